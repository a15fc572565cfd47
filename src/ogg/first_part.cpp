// The first half: the input's audio packets up to the cut point, ending with
// the packet that holds the cut point, marked end-of-stream at the cut.
#include <algorithm>

#include "formats/ogg/page_fields.h"
#include "ogg/cut_io.h"
#include "ogg/cut_parts.h"
#include "ogg/packet_samples.h"

namespace ogg {
namespace {

// Where phase 1 stopped, for phase 2.
struct Search {
    bool page_read = false;
    bool reached = false;  // a page at or past the cut point was read
    std::int64_t page_granule = 0;
    std::int64_t running = 0;  // end of the last packet of the last completed page
    bool positioned = false;   // running was taken from a page
};

// Takes the next page into the input stream: 1 with a page, 0 when the input
// has ended. Corrupt stretches are reported and skipped.
int next_page(CutState* state, ogg_page* page, Search& search) {
    const OggFunctionTable& lib = *state->lib;
    for (;;) {
        const int result = lib.ogg_sync_pageout(state->sync.get(), page);
        if (result == 0) {
            if (read_step(state) == 0) {
                report("Setting eos: update sync returned 0\n", platform::MessageLevel::info);
                return 0;
            }
            continue;
        }
        if (result < 0) {
            report("Page error. Corrupt input.\n", platform::MessageLevel::warning);
            continue;
        }
        // A page of another logical stream (a multiplexed or chained file)
        // is refused by the input stream, and its position and end mark say
        // nothing about this one: it is passed over.
        if (lib.ogg_stream_pagein(state->input_stream.get(), page) != 0) continue;
        search.page_read = true;
        search.page_granule = lib.ogg_page_granulepos(page);
        // Where the second part's bounds begin if it is the last one read.
        state->last_page_granule = search.page_granule;
        state->last_page_eos = lib.ogg_page_eos(page) != 0;
        return 1;
    }
}

// Where the samples of the first page with a position begin (in phase 1,
// or the cut page when no page before it gave one): the page's own position
// less the samples of the packets that end on it. 0 for a stream that
// starts at the start; more for one recorded from the middle of a
// broadcast, whose positions go on from there; less
// for one whose start is trimmed — unless the page is also the stream's
// last, whose end is trimmed instead. Counted from the page's segment table,
// so that its packets stay in the input stream for the rest of the cut. A
// page whose first packet began earlier cannot be counted: 0 then.
std::int64_t cut_page_start(CutState* state, const ogg_page& page, std::int64_t page_granule) {
    if (formats::ogg::continues_packet(page.header)) return 0;
    const int segments = formats::ogg::segment_count(page.header);
    const unsigned char* lacing = formats::ogg::lacing_values(page.header);
    std::int32_t blocksize = state->previous_blocksize;
    std::int64_t samples = 0;
    long packet_begins = 0, at = 0;
    for (int i = 0; i < segments; ++i) {
        at += lacing[i];
        if (lacing[i] == 255) continue;  // the packet goes on
        ogg_packet packet{};
        packet.packet = page.body + packet_begins;
        packet.bytes = at - packet_begins;
        const std::int32_t count = packet_samples(*state->lib, state->info.get(), blocksize, &packet);
        if (count > 0) samples += count;
        packet_begins = at;
    }
    const std::int64_t start = page_granule - samples;
    return start < 0 && state->last_page_eos ? 0 : start;
}

// The position at the end of a packet that ends at `counted` by the count
// of samples. Writers that put many packets on a page mark only the page's
// last packet with a position (the others carry -1); every packet handed on
// gets its true one, since the output stream pages them anew and a page
// takes the position of the last packet that ends on it. The page's own
// position wins where it is given: on the stream's last page it trims the
// decoded end, and no packet claims more than the page it ends on.
std::int64_t packet_end(std::int64_t counted, const ogg_packet& packet, std::int64_t page_granule) {
    if (packet.granulepos != -1) return packet.granulepos;
    return page_granule != -1 && counted > page_granule ? page_granule : counted;
}

}  // namespace

int write_first_part(CutState* state, ogg_stream_state* first_stream, std::FILE*, std::FILE* first_output) {
    const OggFunctionTable& lib = *state->lib;
    const std::int64_t cut_point = state->cut_point;
    Search search;
    ogg_page page;
    ogg_packet packet;
    // A cut at the stream's very end has no packet past it: the whole
    // stream goes to the first output, as for a cut point past the end.
    const bool past_end = state->stream_end != -1 && cut_point >= state->stream_end;

    // Phase 1: the audio packets of whole pages before the cut page go
    // through unchanged but for their positions.
    while (next_page(state, &page, search) == 1) {
        if (search.page_granule >= cut_point && !past_end) {
            // The cut page: its packets stay in the input stream for phase 2.
            search.reached = true;
        } else {
            // Where the page's first packet begins: the end of the page
            // before, or, on the first page with a position, counted back
            // from that position.
            std::int64_t running = search.positioned || search.page_granule == -1
                                       ? search.running
                                       : cut_page_start(state, page, search.page_granule);
            int taken;
            while ((taken = lib.ogg_stream_packetout(state->input_stream.get(), &packet)) != 0) {
                if (taken < 0) {
                    report("Bitstream error, continuing\n", platform::MessageLevel::warning);
                    continue;
                }
                const std::int32_t count = take_sample_count(state, &packet);
                if (count < 0) continue;
                running = packet_end(running + count, packet, search.page_granule);
                packet.granulepos = running;
                replace_saved_packet(state->carried_packets[0], &packet);
                lib.ogg_stream_packetin(first_stream, &packet);
                if (write_pages(lib, first_stream, first_output, 0) != 0) return -1;
            }
            // A page on which no packet ends carries no position (-1).
            if (search.page_granule != -1) {
                // The first page with a position places the stream's start
                // (or trims it): it is written as it was read, so that it
                // keeps that meaning rather than becoming part of a later
                // page, perhaps the output's last, whose end would be
                // trimmed instead.
                if (!search.positioned && write_pages(lib, first_stream, first_output, 1) != 0) return -1;
                search.running = search.page_granule;
                search.positioned = true;
            }
        }
        if (state->last_page_eos) {
            report("Found EOS before cut point.\n", platform::MessageLevel::info);
            break;
        }
        if (search.reached) break;
    }

    // Phase 2: the cut page.
    if (past_end || !search.page_read || search.page_granule < cut_point) {
        report("Cutpoint not within stream. Second file will be empty\n", platform::MessageLevel::warning);
        // Flushed: without an end mark on the input's last packet, the
        // stream would hold back its last packets.
        state->whole_stream_in_first =
            write_pages(lib, first_stream, first_output, 1) == 0 && !input_failed(state);
        return -1;
    }
    // The straddling packet is the first whose end lies past the cut point.
    // When the cut point is the end of the cut page's last packet, it is the
    // first packet to end on a later page, so the search reads on.
    std::int64_t running = search.running;
    if (!search.positioned && search.page_granule != -1) running = cut_page_start(state, page, search.page_granule);
    // A stream that starts past 0 and is cut on its first page: the first
    // output, a page or two, starts at 0, since one page cannot both place
    // a late start and trim its end. Every later cut keeps the positions.
    const std::int64_t rebase = search.positioned ? 0 : std::max<std::int64_t>(running, 0);
    bool straddling_found = false;
    while (!straddling_found) {
        const int taken = lib.ogg_stream_packetout(state->input_stream.get(), &packet);
        if (taken == 0) {
            // The cut page was the first with a position: written as it was
            // read, like such a page in phase 1.
            if (!search.positioned && write_pages(lib, first_stream, first_output, 1) != 0) return -1;
            search.positioned = true;
            if (state->last_page_eos || next_page(state, &page, search) == 0) break;
            continue;
        }
        if (taken < 0) {
            report("Bitstream error, continuing\n", platform::MessageLevel::warning);
            continue;
        }
        const std::int32_t count = take_sample_count(state, &packet);
        if (count < 0) continue;
        const std::int64_t start = running;
        running += count;
        // The stream's last page trims the decoded end: no packet on it ends
        // past its position, so a cut at the very end finds none.
        if (state->last_page_eos && state->last_page_granule != -1 && running > state->last_page_granule)
            running = state->last_page_granule;
        if (running > cut_point) {
            state->straddling_start = start;
            state->carried_packets[1] = save_packet(&packet);
            packet.granulepos = cut_point - rebase;
            packet.e_o_s = 1;
            lib.ogg_stream_packetin(first_stream, &packet);
            straddling_found = true;
        } else {
            replace_saved_packet(state->carried_packets[0], &packet);
            packet.granulepos = running - rebase;
            lib.ogg_stream_packetin(first_stream, &packet);
            if (write_pages(lib, first_stream, first_output, 0) != 0) return -1;
        }
    }
    if (state->carried_packets[0] == nullptr || state->carried_packets[1] == nullptr) {
        report("Unhandled special case: first file too short?\n");
        return -1;
    }
    // The end mark on the straddling packet makes the stream give out its
    // last page, at granule position cut_point.
    if (write_pages(lib, first_stream, first_output, 0) != 0) return -1;
    state->second_start_granule = running - cut_point;
    return 0;
}

}  // namespace ogg
