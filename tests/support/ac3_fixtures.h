// Raw AC-3 streams built bit by bit for the tests: syncframes whose sync
// information and bit stream information are chosen field by field, junk at
// any bit offset, and the RIFF/WAVE header fields as a WAVE reader sees them.
#ifndef CONVKIT_TESTS_SUPPORT_AC3_FIXTURES_H
#define CONVKIT_TESTS_SUPPORT_AC3_FIXTURES_H

#include <cstdint>
#include <vector>

#include "support/files.h"

namespace testing_support {

// Appends fields most significant bit first.
class BitWriter {
public:
    void put(std::uint32_t value, int width);
    void put_bytes(const Bytes& bytes);
    std::uint64_t bit_count() const { return bits_; }
    // The bits so far, the last byte padded with zero bits.
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
    std::uint64_t bits_ = 0;
};

struct SyncframeFields {
    unsigned fscod = 0;       // 0 48 kHz, 1 44.1 kHz, 2 32 kHz, 3 reserved
    unsigned frmsizecod = 30; // 448 kbit/s
    unsigned bsid = 8;
    unsigned acmod = 7;
    unsigned lfeon = 1;
    bool compre = false, langcode = false, audprodie = false;
    bool timecod1e = false, timecod2e = false;
    int addbsil = -1;  // -1: addbsie clear; 0..63: addbsil + 1 bytes of addbsi follow
};

// Words per syncframe from A/52's frame size code table, written out here
// independently of the library's copy.
unsigned words_per_syncframe(unsigned fscod, unsigned frmsizecod);

// Writes one syncframe: sync word, crc1 0, the fields, then zero bytes up to
// the frame's length (a 64-word frame when fscod or frmsizecod is reserved).
void put_syncframe(BitWriter& out, const SyncframeFields& fields);

// `count` equal syncframes.
Bytes ac3_stream(const SyncframeFields& fields, int count);

// Synthesized streams with the answers GetAc3Info must give for them; the
// POSIX tests and the Wine harness share these.
struct ProbeCase {
    const char* name;
    Bytes stream;
    int bitrate, channels, samplerate;
};
std::vector<ProbeCase> probe_cases();

// Inputs in which no stream is found.
struct NoStreamCase {
    const char* name;
    Bytes bytes;
};
std::vector<NoStreamCase> no_stream_cases();

}  // namespace testing_support

#endif
