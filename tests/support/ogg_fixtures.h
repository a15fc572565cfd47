// Ogg Vorbis inputs for the cutter's tests, encoded here with libvorbisenc,
// with the facts a test needs to choose cut points: where every page lies
// and where every audio packet ends.
#ifndef CONVKIT_TESTS_SUPPORT_OGG_FIXTURES_H
#define CONVKIT_TESTS_SUPPORT_OGG_FIXTURES_H

#include <cstdint>
#include <vector>

#include "support/files.h"

namespace testing_support {

struct VorbisParams {
    long rate = 44100;
    int channels = 2;
    float quality = 0.3f;    // libvorbisenc's VBR quality, -0.1 to 1.0
    long frames = 44100;     // PCM sample frames per channel
    int serial = 1234;
    unsigned seed = 1;       // of the noise mixed into the tones
};

struct OggPageFacts {
    std::size_t offset;  // in bytes from the file's start
    std::size_t length;  // header and body
    std::int64_t granule;
    bool header;  // one of the pages that carry the three header packets
    bool eos;
};

struct VorbisFixture {
    Bytes bytes;
    std::vector<OggPageFacts> pages;
    std::vector<std::int64_t> packet_ends;  // granule position at the end of each audio packet
    std::int64_t frames = 0;                // the stream's length: its last granule position
};

VorbisFixture encode_vorbis(const VorbisParams& params);

// The same facts of an Ogg Vorbis file that another writer made (its first
// logical stream): packet ends counted with libvorbis's block sizes from the
// first audio page's position on, and bounded by each page's position.
VorbisFixture vorbis_facts(const Bytes& bytes);

// The pages of `a` with the audio pages of `b` (another serial) placed after
// each of a's audio pages in turn: a file with a second logical stream.
Bytes interleave_audio_pages(const VorbisFixture& a, const VorbisFixture& b);

// `fixture`'s stream paged anew with an audio packet of no bytes after each
// audio packet listed in `after` (indices into packet_ends), each ending its
// page. Vorbis allows such packets; a decoder skips them (no samples, no
// change of block size).
Bytes with_empty_audio_packets(const VorbisFixture& fixture, const std::vector<std::size_t>& after);

// The bytes of `fixture` up to (not including) page `page`.
Bytes bytes_before_page(const VorbisFixture& fixture, std::size_t page);

// The bytes of `fixture` with every audio page's position moved on by
// `offset`: a stream whose first sample is at `offset`, as a recording
// started in the middle of a broadcast has it.
Bytes with_granule_offset(const VorbisFixture& fixture, std::int64_t offset);

// The bytes of `fixture` without the end-of-stream mark on its last page
// (with the page's checksum made right again), as a writer that was stopped
// before it finished leaves them.
Bytes without_eos_mark(const VorbisFixture& fixture);

// What libogg reads back from an Ogg file: its pages in order, and the
// packets of the first logical stream.
struct OggPageRead {
    std::int64_t granule;
    std::uint32_t serial;
    bool bos;
    bool eos;
};
struct OggPacketRead {
    std::int64_t granulepos;  // -1 unless the packet is the last to end on its page
    std::int64_t packetno;
    Bytes data;
    bool eos;
};
struct OggFileRead {
    std::vector<OggPageRead> pages;
    std::vector<OggPacketRead> packets;
    bool damaged = false;  // a checksum or sequence error was met
};
OggFileRead read_ogg(const Bytes& bytes);

// Recomputes the Ogg checksum of the page that starts at `offset`.
void fix_page_checksum(Bytes& bytes, std::size_t offset);

}  // namespace testing_support

#endif
