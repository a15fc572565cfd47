/*
 * Builds and tears down the record one cut works on, and keeps heap copies of packets for it.
 * Creation allocates the library records but initialises none of them; free_cut_state reads the
 * state's flags to learn which ones need clearing. Packet copies sit in slots that start null, are
 * filled or refilled during the cut, and are freed with the state.
 */
#include "ogg/cut_state.h"

#include <cstring>

namespace ogg {

CutState* create_cut_state(const OggFunctionTable& lib, std::FILE* input, std::FILE* first_output,
                           std::FILE* second_output, std::int64_t cut_point) {
    CutState* state = new CutState{};
    state->sync = new ogg_sync_state{};
    state->input_stream = new ogg_stream_state{};
    state->dsp = new vorbis_dsp_state{};
    state->block = new vorbis_block{};
    state->info = new vorbis_info{};
    state->header_packets = new SavedPacket*[3]{};
    state->carried_packets = new SavedPacket*[2]{};
    state->input = input;
    state->first_output = first_output;
    state->second_output = second_output;
    state->cut_point = cut_point;
    // Zero would read as a known end at position 0, and write_first_part would then take a cut
    // point of 0 or more as past the end.
    state->stream_end = -1;
    state->lib = &lib;
    return state;
}

SavedPacket* save_packet(const ogg_packet* packet) {
    SavedPacket* saved = new SavedPacket;
    saved->length = static_cast<std::int32_t>(packet->bytes);
    // An empty packet still gets a one-byte buffer, while length stays 0 and nothing is copied.
    saved->capacity = saved->length > 0 ? saved->length : 1;
    saved->data = new unsigned char[saved->capacity];
    if (saved->length > 0) std::memcpy(saved->data, packet->packet, static_cast<std::size_t>(saved->length));
    return saved;
}

void replace_saved_packet(SavedPacket** slot, const ogg_packet* packet) {
    SavedPacket* saved = *slot;
    if (saved == nullptr) {
        *slot = save_packet(packet);
        return;
    }
    const std::int32_t length = static_cast<std::int32_t>(packet->bytes);
    // Capacity only grows here: a 100-byte buffer takes an 80-byte packet and keeps capacity 100,
    // and a 120-byte packet then replaces it with a 120-byte one.
    if (length > saved->capacity) {
        // The record stays whole (no bytes, no packet) if the allocation fails.
        delete[] saved->data;
        saved->data = nullptr;
        saved->length = 0;
        saved->capacity = 0;
        saved->data = new unsigned char[length];
        saved->capacity = length;
    }
    saved->length = length;
    if (length > 0) std::memcpy(saved->data, packet->packet, static_cast<std::size_t>(length));
}

void free_saved_packet(SavedPacket* packet) {
    if (packet == nullptr) return;
    delete[] packet->data;
    delete packet;
}

void free_cut_state(CutState* state) {
    if (state == nullptr) return;
    const OggFunctionTable& lib = *state->lib;
    if (state->carried_packets != nullptr) {
        for (int i = 0; i < 2; ++i) free_saved_packet(state->carried_packets[i]);
        delete[] state->carried_packets;
    }
    if (state->header_packets != nullptr) {
        for (int i = 0; i < 3; ++i) free_saved_packet(state->header_packets[i]);
        delete[] state->header_packets;
    }
    // Cleared in this order because the block and the synthesis state point
    // into each other and into `info`; sync and info are initialised by
    // every cut that got this far.
    if (state->synthesis_ready) {
        lib.vorbis_block_clear(state->block);
        lib.vorbis_dsp_clear(state->dsp);
    }
    delete state->block;
    delete state->dsp;
    // Clearing releases what the library allocated inside the record and delete releases the
    // record itself, so the clear has to come first.
    lib.vorbis_info_clear(state->info);
    delete state->info;
    if (state->input_stream_ready) lib.ogg_stream_clear(state->input_stream);
    delete state->input_stream;
    lib.ogg_sync_clear(state->sync);
    delete state->sync;
    delete state;
}

}  // namespace ogg
