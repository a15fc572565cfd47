#include <ctime>
#include <memory>
#include <random>

#include "ogg/cut_io.h"
#include "ogg/cut_parts.h"
#include "ogg/packet_samples.h"

namespace ogg {
namespace {

// The run's own library records, cleared on every way out, an exception's
// (memory ran out) included.
struct CommentClear {
    const OggFunctionTable* lib;
    void operator()(vorbis_comment* comment) const noexcept { lib->vorbis_comment_clear(comment); }
};
struct StreamClear {
    const OggFunctionTable* lib;
    void operator()(ogg_stream_state* stream) const noexcept { lib->ogg_stream_clear(stream); }
};
using ClearedComment = std::unique_ptr<vorbis_comment, CommentClear>;
using ClearedStream = std::unique_ptr<ogg_stream_state, StreamClear>;

enum class HeaderFailure { none, not_ogg, first_page, first_packet, primary_header, secondary_header, end_of_input };

const char* header_failure_message(HeaderFailure failure) {
    switch (failure) {
        case HeaderFailure::not_ogg: return "Input not ogg.\n";
        case HeaderFailure::first_page: return "Error in first page\n";
        case HeaderFailure::first_packet: return "error in first packet\n";
        case HeaderFailure::primary_header: return "Error in primary header: not vorbis?\n";
        case HeaderFailure::secondary_header: return "Secondary header corrupt\n";
        case HeaderFailure::end_of_input: return "EOF in headers\n";
        case HeaderFailure::none: break;
    }
    return "";
}

// Reads and saves the identification, comment and setup headers, and takes
// one more read step after the third.
HeaderFailure read_headers(CutState* state, vorbis_comment* comment) {
    const OggFunctionTable& lib = *state->lib;
    ogg_page page;
    ogg_packet packet;
    read_step(state);
    // One read step only: a first page that is not whole within the first
    // 4096 bytes is taken as "not Ogg".
    if (lib.ogg_sync_pageout(state->sync.get(), &page) != 1) return HeaderFailure::not_ogg;
    state->serial = static_cast<std::uint32_t>(lib.ogg_page_serialno(&page));
    lib.ogg_stream_init(state->input_stream.get(), static_cast<int>(state->serial));
    state->input_stream_ready = true;
    if (lib.ogg_stream_pagein(state->input_stream.get(), &page) < 0) return HeaderFailure::first_page;
    if (lib.ogg_stream_packetout(state->input_stream.get(), &packet) != 1) return HeaderFailure::first_packet;
    if (lib.vorbis_synthesis_headerin(state->info.get(), comment, &packet) < 0) return HeaderFailure::primary_header;
    state->header_packets[0] = save_packet(&packet);

    int count = 0;
    while (count < 2) {
        const int result = lib.ogg_sync_pageout(state->sync.get(), &page);
        if (result == -1) continue;
        if (result == 1) {
            // A page of another logical stream is refused here and so ignored.
            lib.ogg_stream_pagein(state->input_stream.get(), &page);
            while (count < 2) {
                const int taken = lib.ogg_stream_packetout(state->input_stream.get(), &packet);
                if (taken == 0) break;
                if (taken < 0) return HeaderFailure::secondary_header;
                state->header_packets[count + 1] = save_packet(&packet);
                if (lib.vorbis_synthesis_headerin(state->info.get(), comment, &packet) < 0)
                    return HeaderFailure::secondary_header;
                ++count;
            }
            if (count < 2) continue;
        }
        if (read_step(state) == 0 && count < 2) return HeaderFailure::end_of_input;
    }
    return HeaderFailure::none;
}

// A serial number for the second output from the cut's own generator,
// seeded with the time in whole seconds: 0 to 32767, and the host's rand
// sequence is not disturbed. Cuts started in the same second draw the same.
int draw_serial() {
    std::minstd_rand engine(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    return static_cast<int>(engine() % 32768);
}

// The three saved headers into `stream` at granule position 0, the first
// opening the stream, then flushed so that audio begins on a page of its own.
int write_header_pages(CutState* state, ogg_stream_state* stream, std::FILE* file) {
    const OggFunctionTable& lib = *state->lib;
    for (int k = 0; k < 3; ++k) {
        ogg_packet packet{};
        packet.packet = state->header_packets[k]->data.get();
        packet.bytes = state->header_packets[k]->length;
        packet.b_o_s = k == 0 ? 1 : 0;
        packet.e_o_s = 0;
        packet.granulepos = 0;
        packet.packetno = k;
        lib.ogg_stream_packetin(stream, &packet);
    }
    return write_pages(lib, stream, file, 1);
}

}  // namespace

std::int32_t take_sample_count(CutState* state, ogg_packet* packet) {
    return packet_samples(*state->lib, state->info.get(), state->previous_blocksize, packet);
}

int read_cut_headers(CutState* state) {
    const OggFunctionTable& lib = *state->lib;
    vorbis_comment comment;
    lib.ogg_sync_init(state->sync.get());
    lib.vorbis_info_init(state->info.get());
    lib.vorbis_comment_init(&comment);
    HeaderFailure failure;
    {
        const ClearedComment cleared(&comment, CommentClear{&lib});
        failure = read_headers(state, &comment);
    }
    if (failure != HeaderFailure::none) {
        report(header_failure_message(failure));
        report("Error reading headers\n");
        return -1;
    }
    lib.vorbis_synthesis_init(state->dsp.get(), state->info.get());
    lib.vorbis_block_init(state->dsp.get(), state->block.get());
    state->synthesis_ready = true;
    return 0;
}

int write_cut(CutState* state) {
    const OggFunctionTable& lib = *state->lib;
    ogg_stream_state first_stream, second_stream;
    lib.ogg_stream_init(&first_stream, static_cast<int>(state->serial));
    const ClearedStream first_cleared(&first_stream, StreamClear{&lib});
    lib.ogg_stream_init(&second_stream, draw_serial());
    const ClearedStream second_cleared(&second_stream, StreamClear{&lib});
    int result = 0;
    if (write_header_pages(state, &first_stream, state->first_output) != 0 ||
        write_header_pages(state, &second_stream, state->second_output) != 0) {
        result = -1;
    } else if (write_first_part(state, &first_stream, state->input, state->first_output) != 0) {
        report("Error writing first output file\n");
        result = -1;
    } else {
        lib.ogg_stream_clear(&first_stream);
        if (write_second_part(state, &second_stream, state->input, state->second_output) != 0) {
            report("Error writing second output file\n");
            result = -1;
        }
    }
    // Both streams are cleared on the way out: ogg_stream_clear leaves a
    // stream zeroed, and clearing a zeroed one does nothing.
    return result;
}

int run_cut(CutState* state) { return read_cut_headers(state) != 0 ? -1 : write_cut(state); }

}  // namespace ogg
