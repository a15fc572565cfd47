#include "ogg/cut_state.h"

#include <cstring>

namespace ogg {

OwnedCutState create_cut_state(const OggFunctionTable& lib, std::FILE* input, std::FILE* first_output,
                               std::FILE* second_output, std::int64_t cut_point) {
    OwnedCutState state(new CutState{});
    // Set before anything can fail: free_cut_state clears through it.
    state->lib = &lib;
    state->sync = std::make_unique<ogg_sync_state>();
    state->input_stream = std::make_unique<ogg_stream_state>();
    state->dsp = std::make_unique<vorbis_dsp_state>();
    state->block = std::make_unique<vorbis_block>();
    state->info = std::make_unique<vorbis_info>();
    state->input = input;
    state->first_output = first_output;
    state->second_output = second_output;
    state->cut_point = cut_point;
    state->stream_end = -1;
    return state;
}

std::unique_ptr<SavedPacket> save_packet(const ogg_packet* packet) {
    auto saved = std::make_unique<SavedPacket>();
    saved->length = static_cast<std::int32_t>(packet->bytes);
    saved->capacity = saved->length > 0 ? saved->length : 1;
    saved->data.reset(new unsigned char[saved->capacity]);
    if (saved->length > 0) std::memcpy(saved->data.get(), packet->packet, static_cast<std::size_t>(saved->length));
    return saved;
}

void replace_saved_packet(std::unique_ptr<SavedPacket>& slot, const ogg_packet* packet) {
    if (slot == nullptr) {
        slot = save_packet(packet);
        return;
    }
    SavedPacket& saved = *slot;
    const std::int32_t length = static_cast<std::int32_t>(packet->bytes);
    if (length > saved.capacity) {
        // The record stays whole (no bytes, no packet) if the allocation fails.
        saved.data.reset();
        saved.length = 0;
        saved.capacity = 0;
        saved.data.reset(new unsigned char[length]);
        saved.capacity = length;
    }
    saved.length = length;
    if (length > 0) std::memcpy(saved.data.get(), packet->packet, static_cast<std::size_t>(length));
}

void free_cut_state(CutState* state) noexcept {
    if (state == nullptr) return;
    const OggFunctionTable& lib = *state->lib;
    // Cleared in this order because the block and the synthesis state point
    // into each other and into `info`. A zero-filled sync state or info, as
    // a cut that ended before the headers leaves them, clears as nothing.
    if (state->synthesis_ready) {
        lib.vorbis_block_clear(state->block.get());
        lib.vorbis_dsp_clear(state->dsp.get());
    }
    if (state->info != nullptr) lib.vorbis_info_clear(state->info.get());
    if (state->input_stream_ready) lib.ogg_stream_clear(state->input_stream.get());
    if (state->sync != nullptr) lib.ogg_sync_clear(state->sync.get());
    // The records and the saved packets go with the state.
    delete state;
}

}  // namespace ogg
