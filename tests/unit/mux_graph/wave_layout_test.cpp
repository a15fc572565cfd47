// WAVE files as the muxer reads their PCM: chunks passed over and padded,
// the extensible format, data sizes a streamed or cut-short file leaves,
// and what is refused; then the packets the samples are read in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "mux/audio/pcm_input.h"
#include "mux/audio/wave_layout.h"
#include "platform/byte_order.h"

namespace {

using mux::graph::Bytes;
using formats::MemoryBytes;

// Adds the characters alone, without a terminating zero, as chunk names have none.
void append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
// Writes the lowest `count` bytes, the low one first: 44100 (0xAC44) in four bytes is 44 AC 00 00.
// Higher bytes are dropped silently.
void append_le(Bytes& out, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// The size field is given apart from the body, so that a test can state a size the body does not
// have. The pad byte follows the body's real length and is not part of the stated size.
void chunk(Bytes& out, const std::string& id, const Bytes& body, std::uint32_t size_field) {
    append(out, id);
    append_le(out, size_field, 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 == 1) out.push_back(0);  // the pad byte of an odd chunk
}

// A fmt chunk's body: PCM, or WAVE_FORMAT_EXTENSIBLE with `subformat`.
Bytes fmt_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, bool extensible = false,
               std::uint16_t subformat = 1) {
    Bytes body;
    // Whole bytes only: 2 channels of 16 bits give 4, 1 channel of 12 bits gives 1, and 1 channel
    // of 4 bits gives 0.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    append_le(body, extensible ? 0xFFFE : tag, 2);
    append_le(body, channels, 2);
    append_le(body, rate, 4);
    // Wraps at 32 bits: 200000000 Hz × 32 bytes is stored as 2105032704. The test that expects
    // 6400000000 in the message thus shows that the reader works out the product itself instead of
    // taking this field.
    append_le(body, rate * align, 4);
    append_le(body, align, 2);
    append_le(body, bits, 2);
    // The extension is 22 bytes long: 2 for the valid bits, 4 for the speaker mask and 16 for the
    // subformat's identifier, whose first two bytes hold the real format tag. The `tag` argument
    // goes unused in this form.
    if (extensible) {
        append_le(body, 22, 2);
        append_le(body, bits, 2);
        append_le(body, 0x3f, 4);
        append_le(body, subformat, 2);
        for (std::uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            body.push_back(b);
    }
    return body;
}

struct Wave {
    // The whole file as it would lie on disk.
    Bytes bytes;
    // Offset of the first sample byte, just past the data chunk's size field.
    std::size_t data_at = 0;
};

// RIFF, then `before` chunks, fmt, more chunks, and data of `samples`
// bytes whose size field says `data_size` (the true size when negative).
Wave wave(const Bytes& fmt, std::size_t samples, std::int64_t data_size = -1, bool odd_list = false) {
    Wave w;
    append(w.bytes, "RIFF");
    append_le(w.bytes, 0, 4);  // never read: streamed files leave it unset
    append(w.bytes, "WAVE");
    chunk(w.bytes, "fmt ", fmt, static_cast<std::uint32_t>(fmt.size()));
    // 27 bytes of body take up 28 in the file. A reader that moved on by the stated size alone
    // would land on the pad byte and miss every later chunk.
    if (odd_list) chunk(w.bytes, "LIST", Bytes(27, 'i'), 27);
    chunk(w.bytes, "fact", Bytes(4, 0), 4);
    Bytes data(samples);
    // Neighbouring bytes differ and the sequence repeats only after 256, so samples read from a
    // slightly wrong offset do not compare equal.
    for (std::size_t i = 0; i < samples; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    append(w.bytes, "data");
    // Written by hand and not through chunk(), so an odd amount of data gets no pad byte: the file
    // with 801 bytes ends at its last sample. The 64-bit data_size leaves room for 0xFFFFFFFF
    // beside the negative values that mean the true size.
    append_le(w.bytes, data_size < 0 ? static_cast<std::uint32_t>(samples) : static_cast<std::uint32_t>(data_size), 4);
    w.data_at = w.bytes.size();
    w.bytes.insert(w.bytes.end(), data.begin(), data.end());
    return w;
}

TEST(WaveLayout, FindsTheSamplesPastOtherChunks) {
    struct Row {
        const char* what;
        Wave file;
        std::uint16_t channels, bits;
        std::uint64_t data_bytes;
    };
    const Bytes stereo16 = fmt_body(1, 2, 44100, 16);
    // The stated data size counts only when it is not 0 and lies within the file: 3000 of 4000
    // bytes are taken as stated, while 0, 100000 and 0xFFFFFFFF all give the 4000 bytes up to the
    // file's end.
    for (const Row& row : {Row{"16-bit stereo", wave(stereo16, 4000), 2, 16, 4000},
                           Row{"an odd LIST chunk and its pad byte", wave(stereo16, 4000, -1, true), 2, 16, 4000},
                           Row{"8-bit mono", wave(fmt_body(1, 1, 8000, 8), 801), 1, 8, 801},
                           Row{"24-bit 5.1, extensible", wave(fmt_body(1, 6, 48000, 24, true), 1800), 6, 24, 1800},
                           Row{"32-bit", wave(fmt_body(1, 2, 96000, 32), 800), 2, 32, 800},
                           Row{"data size 0: written to a pipe", wave(stereo16, 4000, 0), 2, 16, 4000},
                           Row{"data size 0xFFFFFFFF: ffmpeg to a pipe", wave(stereo16, 4000, 0xFFFFFFFF), 2, 16, 4000},
                           Row{"data size past the end: cut short", wave(stereo16, 4000, 100000), 2, 16, 4000},
                           Row{"a data chunk shorter than the file", wave(stereo16, 4000, 3000), 2, 16, 3000}}) {
        SCOPED_TRACE(row.what);
        MemoryBytes bytes(row.file.bytes.data(), row.file.bytes.size());
        mux::graph::WaveLayout layout;
        std::string error;
        ASSERT_TRUE(mux::graph::read_wave_layout(bytes, layout, error)) << error;
        // Also 1 for the extensible file, whose own tag is 0xFFFE: the layout reports the
        // subformat's tag.
        EXPECT_EQ(layout.format.format_tag, 1);
        EXPECT_EQ(layout.format.channels, row.channels);
        EXPECT_EQ(layout.format.bits_per_sample, row.bits);
        // For 24-bit 5.1 that is 6 × 24 / 8 = 18 bytes, so its 1800 bytes of data are 100 sample
        // frames.
        EXPECT_EQ(layout.format.block_align, row.channels * row.bits / 8);
        EXPECT_EQ(layout.format.bytes_per_second, layout.format.rate * layout.format.block_align);
        EXPECT_EQ(layout.data_offset, row.file.data_at);
        EXPECT_EQ(layout.data_bytes, row.data_bytes);
    }
}

TEST(WaveLayout, RefusesWhatIsNotIntegerPcm) {
    Wave truncated = wave(fmt_body(1, 2, 44100, 16), 0);
    // 12 bytes of RIFF header and 8 of chunk header come first, which leaves 10 of the 16 bytes
    // the fmt chunk states. The message names the stated 16.
    truncated.bytes.resize(30);  // inside the fmt chunk
    Bytes data_first;
    append(data_first, "RIFF");
    append_le(data_first, 0, 4);
    append(data_first, "WAVE");
    chunk(data_first, "data", Bytes(16, 1), 0);
    struct Row {
        const char* what;
        Bytes file;
        const char* error;
    };
    // The ADPCM row has 4 bits a sample as well, yet its error names the format, so the tag is
    // judged before the bit depth. In the extensible rows the 1 passed as the tag has no effect,
    // and the error comes from the subformat, 3 or 0x2000.
    for (const Row& row :
         {Row{"IMA ADPCM", wave(fmt_body(0x11, 1, 22050, 4), 400).bytes, "0x0011 (IMA ADPCM), not PCM"},
          Row{"float", wave(fmt_body(3, 2, 48000, 32), 400).bytes, "0x0003 (IEEE float), not PCM"},
          Row{"extensible float", wave(fmt_body(1, 2, 48000, 32, true, 3), 400).bytes, "0x0003 (IEEE float), not PCM"},
          Row{"extensible AC-3, as ffmpeg writes 5.1 AC-3", wave(fmt_body(1, 6, 48000, 16, true, 0x2000), 400).bytes,
              "0x2000 (AC-3), not PCM"},
          Row{"12 bits", wave(fmt_body(1, 1, 48000, 12), 400).bytes, "not one of 8, 16, 24 or 32 bits"},
          Row{"no channels", wave(fmt_body(1, 0, 48000, 16), 400).bytes, "not one of 8, 16, 24 or 32 bits"},
          Row{"more bytes a second than 32 bits hold", wave(fmt_body(1, 8, 200000000, 32), 400).bytes,
              "more bytes a second (6400000000)"},
          Row{"the fmt chunk cut short", truncated.bytes, "fmt chunk is 16 bytes long"},
          Row{"samples before any fmt", data_first, "no fmt chunk before its samples"},
          Row{"an AVI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "no WAVE file"},
          Row{"empty", Bytes{}, "no WAVE file"}}) {
        SCOPED_TRACE(row.what);
        MemoryBytes bytes(row.file.data(), row.file.size());
        mux::graph::WaveLayout layout;
        std::string error;
        EXPECT_FALSE(mux::graph::read_wave_layout(bytes, layout, error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

TEST(PcmInput, ReadsEverySampleInPacketsOfASixteenthOfASecond) {
    // 44100 Hz stereo 16-bit: packets of 2756 sample frames, 11024 bytes;
    // the last holds what is left; a sample frame cut short is no sample.
    struct Row {
        std::size_t data;
        std::vector<std::size_t> packets;
    };
    for (const Row& row : {Row{11024 * 2 + 400, {11024, 11024, 400}}, Row{11024, {11024}}, Row{4 * 3 + 3, {12}},
                           Row{3, {}}}) {
        SCOPED_TRACE(row.data);
        // The size field of 0xFFFFFFFF makes the reader take everything up to the file's end, so a
        // sample frame cut short does reach the packets' arithmetic.
        const Wave file = wave(fmt_body(1, 2, 44100, 16), row.data, 0xFFFFFFFF);
        MemoryBytes bytes(file.bytes.data(), file.bytes.size());
        mux::graph::PcmInput input;
        ASSERT_TRUE(input.open(bytes, "in.wav")) << input.error();
        // 44100 / 16 is 2756.25, rounded down to whole sample frames.
        EXPECT_EQ(input.format().frame_samples, 2756);
        Bytes packet, joined;
        std::vector<std::size_t> sizes;
        // 1 means that a packet was read; any other result ends the loop.
        while (input.next(packet) == 1) {
            sizes.push_back(packet.size());
            joined.insert(joined.end(), packet.begin(), packet.end());
        }
        EXPECT_EQ(sizes, row.packets);
        // The bytes in whole sample frames of 4: 15 bytes of data count as 12, and 3 as none.
        const std::size_t whole = row.data - row.data % 4;
        EXPECT_TRUE(Bytes(file.bytes.begin() + static_cast<std::ptrdiff_t>(file.data_at),
                          file.bytes.begin() + static_cast<std::ptrdiff_t>(file.data_at + whole)) == joined);
    }
}

// A header stating a rate far beyond any sound card's still gives packets
// of a bounded size.
TEST(PcmInput, PacketsStaySmallWhateverTheRate) {
    // A sixteenth of a second at this rate would be 6250000 sample frames, or 25000000 bytes.
    const Wave file = wave(fmt_body(1, 2, 100000000, 16), 3 << 20);
    MemoryBytes bytes(file.bytes.data(), file.bytes.size());
    mux::graph::PcmInput input;
    ASSERT_TRUE(input.open(bytes, "in.wav")) << input.error();
    // The limit is 1 MiB a packet, which at 4 bytes a sample frame is 262144 frames.
    EXPECT_EQ(input.format().frame_samples, (1 << 20) / 4);
    Bytes packet;
    std::vector<std::size_t> sizes;
    while (input.next(packet) == 1) sizes.push_back(packet.size());
    // 3 MiB of data fill three packets exactly, and no empty one follows them.
    EXPECT_EQ(sizes, std::vector<std::size_t>(3, 1 << 20));
}

// What players read: 8-bit samples as 16-bit ones, 24- and 32-bit ones as
// 32-bit float of the same value (full scale 1.0), 16-bit ones as they are.
TEST(PcmInput, CarriesSamplesAsPlayersReadThem) {
    // The bytes of a float, low one first, taken by shifts so that they come out the same on any
    // host: 1.0 (0x3F800000) gives 00 00 80 3F.
    const auto as_float = [](float value) {
        std::uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        return Bytes{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                     static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    };
    const auto joined = [](std::vector<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Row {
        std::uint16_t bits;
        Bytes samples;  // one channel
        std::uint16_t tag, carried_bits;
        Bytes carried;
    };
    // 8-bit samples are unsigned around 0x80: 0x80 becomes 0, 0x00 becomes -128 × 256 = -32768
    // (bytes 00 80) and 0x81 becomes 256 (bytes 00 01). The 24-bit ones are divided by 2^23 and
    // the 32-bit ones by 2^31, so 0x40000000 gives 0.5. The values chosen here all fit a float's
    // 24 bits of precision, so the bytes can be compared exactly.
    const std::vector<Row> rows = {
        {8, {0x80, 0x00, 0xFF, 0x81}, 1, 16, {0x00, 0x00, 0x00, 0x80, 0x00, 0x7F, 0x00, 0x01}},
        {16, {0x01, 0x80, 0xFF, 0x7F}, 1, 16, {0x01, 0x80, 0xFF, 0x7F}},
        {24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00}, 3, 32,
         joined({as_float(-1.0f), as_float(8388607.0f / 8388608.0f), as_float(1.0f / 8388608.0f)})},
        {32, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01, 0x00, 0x00}, 3, 32,
         joined({as_float(-1.0f), as_float(0.5f), as_float(256.0f / 2147483648.0f)})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bits);
        mux::graph::AudioFormat input;
        input.format_tag = 1;
        input.rate = 8000;
        input.channels = 1;
        input.bits_per_sample = row.bits;
        input.block_align = static_cast<std::uint16_t>(row.bits / 8);
        // The rate stays as it is while the sample's width changes, so 24-bit mono goes from 24000
        // bytes a second to 32000 once carried as 32-bit float.
        input.bytes_per_second = 8000u * input.block_align;
        const mux::graph::AudioFormat carried = mux::graph::carried_pcm_format(input);
        EXPECT_EQ(carried.format_tag, row.tag);
        EXPECT_EQ(carried.bits_per_sample, row.carried_bits);
        EXPECT_EQ(carried.block_align, row.carried_bits / 8);
        EXPECT_EQ(carried.bytes_per_second, 8000u * carried.block_align);
        Bytes out;
        // The count is in sample frames, not bytes: the 24-bit row's 9 bytes are 3 frames, which
        // come out as 12 bytes.
        mux::graph::carry_pcm(input, row.samples.data(), row.samples.size() / input.block_align, out);
        EXPECT_EQ(out, row.carried);
    }
}

}  // namespace
