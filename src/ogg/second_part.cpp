// The second half: the packet before the cut and the straddling packet on a
// page of their own, then every later packet with its granule position moved
// back by the cut point, and an end-of-stream page at the end; then the
// later links of a chained file as they stand.
#include <vector>

#include "formats/ogg/page_fields.h"
#include "ogg/cut_io.h"
#include "ogg/cut_parts.h"

namespace ogg {
namespace {

// The packet last taken for the second output, held back until the next one
// shows that it is not the last: the stream's last packet carries the end
// mark, however the input ends (end-of-stream page, a page that ends the
// stream early, or no end page at all). A packet taken out of the input
// stream points into libogg's buffer, which stays put until the stream takes
// its next page: only then, by keep(), are the held bytes copied, once per
// page rather than once per packet.
class HeldPacket {
public:
    explicit HeldPacket(const SavedPacket& straddling, std::int64_t granulepos)
        : data_(straddling.data.get()), bytes_(straddling.length), granulepos_(granulepos), packetno_(1),
          opens_audio_(true) {}

    bool opens_audio() const { return opens_audio_; }
    void set_granulepos(std::int64_t granulepos) { granulepos_ = granulepos; }

    // Holds `packet`, whose bytes stay libogg's until keep().
    void hold(const ogg_packet& packet) {
        data_ = packet.packet;
        bytes_ = packet.bytes;
        granulepos_ = packet.granulepos;
        packetno_ = packet.packetno;
        opens_audio_ = false;
        borrowed_ = true;
    }

    // Copies the held bytes if they are still libogg's; called before the
    // input stream takes a page, which may move or reallocate its buffer.
    void keep() {
        if (!borrowed_) return;
        copy_.assign(data_, data_ + bytes_);
        data_ = copy_.data();
        borrowed_ = false;
    }

    // Hands the held packet to `stream` and writes what it gives out.
    // The straddling packet closes the first audio page, which is flushed so
    // that it holds just the two carried packets.
    int write(const OggFunctionTable& lib, ogg_stream_state* stream, std::FILE* file, bool last) {
        ogg_packet packet{};
        packet.packet = data_;
        packet.bytes = bytes_;
        packet.b_o_s = 0;
        packet.e_o_s = last ? 1 : 0;
        packet.granulepos = granulepos_;
        packet.packetno = packetno_;
        lib.ogg_stream_packetin(stream, &packet);
        if (!opens_audio_) return write_pages(lib, stream, file, 0);
        ogg_page page;
        if (lib.ogg_stream_flush(stream, &page) != 0 && !write_page(page, file)) return -1;
        while (lib.ogg_stream_flush(stream, &page) != 0) {
            report("ERROR: First two audio packets did not fit into one\n"
                   "       ogg page. File may not decode correctly.\n",
                   platform::MessageLevel::warning);
            if (!write_page(page, file)) return -1;
        }
        return 0;
    }

private:
    std::vector<unsigned char> copy_;  // reused: grows to the largest packet
    unsigned char* data_;  // into copy_, the straddling packet's copy, or libogg's buffer
    long bytes_;
    std::int64_t granulepos_;
    std::int64_t packetno_;
    bool opens_audio_;
    bool borrowed_ = false;  // data_ points into the input stream's buffer
};

bool begins_stream(const ogg_page& page) { return formats::ogg::begins_stream(page.header); }

// A chained file goes on after the stream's end with further logical
// streams, each beginning with its own first page: audio after the cut point
// too, so from the first such page on (`chained` when it has been written)
// every page goes to the second output unchanged. Until then, pages of
// streams multiplexed with this one are passed over, and bytes that are no
// page (a tag appended to the file) are left behind without a word: they are
// outside the audio.
int copy_chained_links(CutState* state, std::FILE* second_output, bool chained) {
    const OggFunctionTable& lib = *state->lib;
    ogg_page page;
    for (;;) {
        const int result = lib.ogg_sync_pageout(state->sync.get(), &page);
        if (result < 0) continue;
        if (result == 0) {
            if (read_step(state) == 0) return input_failed(state) ? -1 : 0;
            continue;
        }
        chained = chained || begins_stream(page);
        if (chained && !write_page(page, second_output)) return -1;
    }
}

}  // namespace

int write_second_part(CutState* state, ogg_stream_state* second_stream, std::FILE*, std::FILE* second_output) {
    const OggFunctionTable& lib = *state->lib;
    const std::int64_t cut_point = state->cut_point;
    std::int64_t running = state->second_start_granule;
    // The page the first part stopped on may still hold packets after the
    // straddling one: they are bounded by that page and ended by its mark.
    std::int64_t page_granule = state->last_page_granule - cut_point;
    bool eos_seen = state->last_page_eos;
    std::int64_t packet_counter = 2;
    ogg_page page;
    ogg_packet packet;
    bool next_link = false;  // `page` begins the next link of a chained file

    ogg_packet before{};
    before.packet = state->carried_packets[0]->data.get();
    before.bytes = state->carried_packets[0]->length;
    before.granulepos = 0;
    before.packetno = 0;
    lib.ogg_stream_packetin(second_stream, &before);
    // The straddling packet is held like every later one, so that it can end
    // the stream when nothing follows it.
    HeldPacket held(*state->carried_packets[1], running);

    for (;;) {
        const int taken = lib.ogg_stream_packetout(state->input_stream.get(), &packet);
        if (taken < 0) {
            report("Bitstream error\n");
            continue;
        }
        if (taken == 1) {
            const std::int32_t count = take_sample_count(state, &packet);
            if (count < 0) continue;
            if (held.write(lib, second_stream, second_output, false) != 0) return -1;
            running += count;
            // The last page's position trims the decoded end; no packet may
            // claim more than the page it ends on.
            if (running > page_granule) running = page_granule;
            packet.packetno = packet_counter++;
            packet.granulepos = running;
            held.hold(packet);
            continue;
        }
        if (eos_seen) break;
        // The input stream is empty: the next page.
        int result;
        while ((result = lib.ogg_sync_pageout(state->sync.get(), &page)) != 1) {
            if (result < 0) {
                report("Recoverable bitstream error\n", platform::MessageLevel::warning);
                continue;
            }
            if (read_step(state) == 0) break;
        }
        if (result != 1) {
            // Ending the stream here would pass a truncated half for a
            // whole one.
            if (input_failed(state)) return -1;
            report("Update sync returned 0, setting eos\n", platform::MessageLevel::info);
            break;
        }
        // Only the input's own stream bounds and ends this one; pages of
        // other logical streams are passed over (the stream tidies its
        // buffer before it looks at the serial, so the held bytes are kept
        // for those too).
        held.keep();
        if (lib.ogg_stream_pagein(state->input_stream.get(), &page) != 0) {
            // Every stream of a file begins before any of them carries
            // audio, so a stream that begins now is the next link of a
            // chained file: this one ended without its end page.
            if (!begins_stream(page)) continue;
            next_link = true;
            break;
        }
        const std::int64_t granule = lib.ogg_page_granulepos(&page);
        // A page on which no packet ends (-1) bounds nothing.
        if (granule != -1) page_granule = granule - cut_point;
        if (lib.ogg_page_eos(&page)) eos_seen = true;
    }
    if (held.opens_audio()) {
        // The straddling packet is the stream's last: its one page has to
        // trim both ends, and decoders trim only the end of a page that is
        // both the first and the last. It is given every sample from where
        // the packet's own samples begin to the end of the input, so that no
        // audio after the cut is lost; the lead-in before the cut point is
        // also the end of the first output.
        held.set_granulepos(page_granule + cut_point - state->straddling_start);
    }
    if (held.write(lib, second_stream, second_output, true) != 0) return -1;
    if (next_link && !write_page(page, second_output)) return -1;
    return eos_seen || next_link ? copy_chained_links(state, second_output, next_link) : 0;
}

}  // namespace ogg
