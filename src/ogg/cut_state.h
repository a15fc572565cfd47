// The state of one Ogg Vorbis cut and the heap copies of packets it keeps.
#ifndef CONVKIT_OGG_CUT_STATE_H
#define CONVKIT_OGG_CUT_STATE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "ogg/ogg_function_table.h"

namespace ogg {

// A heap copy of one packet's bytes; the packet it came from points into
// libogg's buffers, which the next page handed in may move.
struct SavedPacket {
    std::int32_t length;
    std::unique_ptr<unsigned char[]> data;  // `capacity` bytes, of which the first `length` are the packet's
    std::int32_t capacity;
};

// Told of the cut's progress after each read step: the input's bytes read
// so far and its size (0 when not known). Answers false to stop the cut,
// which then ends as CutOutcome::cancelled with the outputs left as they
// were.
struct CutWatch {
    bool (*step)(void* user, std::int64_t done, std::int64_t total);
    void* user;
};

// One per cut, owned by cut_ogg_file's OwnedCutState from the opening of the
// input to its closing. The five library records are allocated with the
// state and initialised as the cut reaches them; free_cut_state clears only
// those it reached (see the flags). Everything the state points to is its
// own, so that a cut that ends by an exception (memory ran out) frees all.
struct CutState {
    std::unique_ptr<ogg_sync_state> sync;
    std::unique_ptr<ogg_stream_state> input_stream;  // the input's logical stream (first page's serial)
    std::unique_ptr<vorbis_dsp_state> dsp;
    std::unique_ptr<vorbis_block> block;
    std::unique_ptr<vorbis_info> info;  // filled by the three headers; block sizes come from it
    std::int32_t previous_blocksize;  // of the last audio packet taken out; 0 before the first
    std::int64_t second_start_granule;  // straddling packet's granule in the second output
    std::int64_t cut_point;
    std::uint32_t serial;  // of the input's first page
    // Null until saved.
    std::array<std::unique_ptr<SavedPacket>, 3> header_packets;   // identification, comment, setup
    std::array<std::unique_ptr<SavedPacket>, 2> carried_packets;  // the packet before the straddling one, and that one
    // The caller's; they outlive the state.
    std::FILE* input;
    std::FILE* first_output;
    std::FILE* second_output;

    // The entry points the cut calls, checked before the cut began.
    const OggFunctionTable* lib;
    // The last page of the input stream that the first part read: where the
    // second part's bounds start, since packets of it can still be waiting.
    std::int64_t last_page_granule;
    bool last_page_eos;
    // Input granule position at which the straddling packet's samples begin.
    std::int64_t straddling_start;
    // The stream's last position as its last page gives it, -1 when not
    // known; a cut point at or past it leaves the second half empty.
    std::int64_t stream_end;
    // The cut point lay at or past the stream's end, and the first output
    // holds the whole stream: the one failure whose outputs are kept.
    bool whole_stream_in_first;
    // The caller's watch (null without one), the input's bytes read and its
    // size, and whether the watch stopped the cut: every read step after
    // that reads nothing, and the stages take it for a failed read.
    const CutWatch* watch;
    std::int64_t read_bytes;
    std::int64_t input_bytes;
    bool stopped;
    // Which library records have been initialised.
    bool input_stream_ready;
    bool synthesis_ready;
};

// Releases the state and everything it owns; the files stay open. Takes a
// state that its creation left half made (an allocation failed), and null.
void free_cut_state(CutState* state) noexcept;

struct CutStateRelease {
    void operator()(CutState* state) const noexcept { free_cut_state(state); }
};
using OwnedCutState = std::unique_ptr<CutState, CutStateRelease>;

// A new zero-filled state for a cut at `cut_point` over the three open files.
OwnedCutState create_cut_state(const OggFunctionTable& lib, std::FILE* input, std::FILE* first_output,
                               std::FILE* second_output, std::int64_t cut_point);

// A heap copy of `packet`'s bytes.
std::unique_ptr<SavedPacket> save_packet(const ogg_packet* packet);

// Makes `*slot` a copy of `packet`: a new one when it is null, else the same
// record, whose bytes are reused while the packet fits in them. The packet
// before the straddling one is replaced by every audio packet of the first
// half; this spares an allocation and a release per packet.
void replace_saved_packet(std::unique_ptr<SavedPacket>& slot, const ogg_packet* packet);

}  // namespace ogg

#endif
