/*
 * Builds AC-3 test streams in memory, one bit field after another, and pairs them with the answers
 * expected of a probe. BitWriter collects the bits, put_syncframe() lays out one frame on it and
 * fills it to the tabled length, and ac3_stream() repeats that frame. The two case lists are put
 * together from these pieces at each call.
 */
#include "support/ac3_fixtures.h"

namespace testing_support {

// Bits of value above width are ignored. A zero byte is appended whenever the count stands at a
// byte boundary, so just the ones need setting: put(5, 3) on an empty writer leaves 0xA0.
void BitWriter::put(std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (bits_ % 8));
        ++bits_;
    }
}

void BitWriter::put_bytes(const Bytes& bytes) {
    for (std::uint8_t b : bytes) put(b, 8);
}

unsigned words_per_syncframe(unsigned fscod, unsigned frmsizecod) {
    // A syncframe carries 1536 samples: rate * 1536 / sample rate bits, in
    // 16-bit words; at 44.1 kHz rounded down, the odd code adding one word.
    static const unsigned kbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                                      192, 224, 256, 320, 384, 448, 512, 576, 640};
    // Reserved codes get a fixed size, which also keeps the table index within its 19 entries.
    if (fscod > 2 || frmsizecod > 37) return 64;
    const unsigned rate = kbps[frmsizecod / 2];
    switch (fscod) {
        case 0: return rate * 2;
        case 2: return rate * 3;
        default: return rate * 96000 / 44100 + (frmsizecod & 1);
    }
}

void put_syncframe(BitWriter& out, const SyncframeFields& f) {
    const std::uint64_t start = out.bit_count();
    out.put(0x0B77, 16);
    out.put(0, 16);  // crc1
    out.put(f.fscod, 2);
    out.put(f.frmsizecod, 6);
    out.put(f.bsid, 5);
    out.put(0, 3);  // bsmod
    out.put(f.acmod, 3);
    // The mix fields exist just for some channel modes: 3, 5 and 7 carry the centre level, 4 to 7
    // the surround level, so 7 has both, and 2 has dsurmod alone.
    if ((f.acmod & 1) && f.acmod != 1) out.put(1, 2);  // cmixlev
    if (f.acmod & 4) out.put(1, 2);                      // surmixlev
    if (f.acmod == 2) out.put(0, 2);                     // dsurmod
    out.put(f.lfeon, 1);
    out.put(27, 5);  // dialnorm
    out.put(f.compre, 1);
    if (f.compre) out.put(0xA5, 8);
    out.put(f.langcode, 1);
    if (f.langcode) out.put(0x09, 8);
    out.put(f.audprodie, 1);
    if (f.audprodie) out.put(0x7F, 7);
    // Mode 0 is two separate mono channels, so the level and the optional fields come a second
    // time, 23 bits in all.
    if (f.acmod == 0) {
        out.put(27, 5);
        out.put(1, 1);
        out.put(0x3C, 8);
        out.put(0, 1);
        out.put(1, 1);
        out.put(0x55, 7);
    }
    out.put(1, 1);  // copyrightb
    out.put(1, 1);  // origbs
    out.put(f.timecod1e, 1);
    if (f.timecod1e) out.put(0x2AAA, 14);
    out.put(f.timecod2e, 1);
    if (f.timecod2e) out.put(0x1555, 14);
    out.put(f.addbsil >= 0, 1);
    if (f.addbsil >= 0) {
        out.put(static_cast<std::uint32_t>(f.addbsil), 6);
        // Bytes that look like syncframe starts, which must not be taken for one.
        for (int i = 0; i <= f.addbsil; ++i) out.put(i % 2 ? 0x77 : 0x0B, 8);
    }
    // Measured from where this frame began, so a frame may start at any bit offset, as after the
    // 333 junk bits.
    const std::uint64_t end = start + 16ull * words_per_syncframe(f.fscod, f.frmsizecod);
    while (out.bit_count() < end) out.put(0, 1);
}

Bytes ac3_stream(const SyncframeFields& fields, int count) {
    BitWriter out;
    for (int i = 0; i < count; ++i) put_syncframe(out, fields);
    return out.bytes();
}

std::vector<ProbeCase> probe_cases() {
    struct Row {
        const char* name;
        unsigned acmod, lfeon, fscod, frmsizecod;
        int bitrate, channels, samplerate;
    };
    // The answers are written out, not worked out from the fields, and can differ from them: code
    // 16 is 128 kbit/s in the table, yet 192 is listed.
    static const Row rows[] = {
        {"5.1 448k 48k", 7, 1, 0, 30, 448, 5, 48000},
        {"2/0 192k", 2, 0, 0, 20, 192, 2, 48000},
        {"2/0 128k reads 192", 2, 0, 0, 16, 192, 2, 48000},
        {"2/0 384k", 2, 0, 0, 28, 384, 2, 48000},
        {"2/0 640k reads 192", 2, 0, 0, 37, 192, 2, 48000},
        {"1/0 96k reads 384", 1, 0, 0, 12, 384, 1, 48000},
        {"2/2 384k: 4 channels read 5", 6, 0, 0, 29, 384, 5, 48000},
        {"3/1 224k", 5, 1, 0, 22, 224, 5, 48000},
        {"3/0 448k 44.1k", 3, 0, 1, 31, 448, 3, 44100},
        {"2/1 256k 32k", 4, 1, 2, 24, 256, 3, 32000},
        {"1+1 320k", 0, 0, 0, 26, 320, 2, 48000},
        {"1+1 32k reads 192", 0, 1, 2, 1, 192, 2, 32000},
    };
    std::vector<ProbeCase> cases;
    for (const Row& r : rows) {
        SyncframeFields f;
        f.acmod = r.acmod;
        f.lfeon = r.lfeon;
        f.fscod = r.fscod;
        f.frmsizecod = r.frmsizecod;
        // Ties the optional fields to the mode so that the rows cover both groups on, both off and
        // each alone: 3 has both, 2 neither, 7 the first, 6 the second.
        f.compre = f.langcode = f.audprodie = (r.acmod % 2 == 1);
        f.timecod1e = f.timecod2e = (r.acmod % 3 == 0);
        cases.push_back({r.name, ac3_stream(f, 4), r.bitrate, r.channels, r.samplerate});
    }
    SyncframeFields extra;
    extra.addbsil = 63;  // 64 bytes alternating 0x0B, 0x77
    extra.timecod1e = extra.timecod2e = true;
    cases.push_back({"addbsil 63", ac3_stream(extra, 3), 448, 5, 48000});
    BitWriter junk;
    // Sends the sync word's bits lowest first, and leaves the frames starting 5 bits into a byte,
    // as 333 is 41 * 8 + 5.
    for (int i = 0; i < 333; ++i) junk.put(0x0B77u >> (i % 16), 1);
    for (int i = 0; i < 3; ++i) put_syncframe(junk, SyncframeFields{});
    cases.push_back({"333 bits of junk first", junk.bytes(), 448, 5, 48000});
    return cases;
}

// Two good frames must not be enough, while the probe cases succeed with three, so the threshold
// is held from both sides.
std::vector<NoStreamCase> no_stream_cases() {
    SyncframeFields reserved;
    reserved.fscod = 3;
    return {
        {"empty", {}},
        {"one byte", {0x0B}},
        {"three bytes", {0x0B, 0x77, 0x0B}},
        {"two syncframes", ac3_stream(SyncframeFields{}, 2)},
        {"reserved fscod in every frame", ac3_stream(reserved, 4)},
        {"zeros", Bytes(100000, 0)},
    };
}

}  // namespace testing_support
