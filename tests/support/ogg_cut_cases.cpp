/*
 * Builds named cut cases from freshly encoded sample streams. Cut points are derived from each
 * stream's own page and packet positions, so they keep their place at boundaries or inside packets
 * if the encoding changes. Some inputs are altered first by adding empty packets, chaining a
 * second stream or shifting positions. A cut's second half can be fed back in to make a further
 * set of cases.
 */
#include "support/ogg_cut_cases.h"

#include <algorithm>

#include "support/ogg_fixtures.h"

namespace testing_support {
namespace {

struct Sample {
    VorbisParams params;
    const char* name;
};

// The interop tests' samples, with their seeds.
constexpr const char kTrimsStart[] = "in-packet-third";

// The names become the first part of the case names, so they must differ. Lengths run from 1.5 s
// (72000 frames at 48000) to 3.5 s (77175 at 22050).
const Sample kSamples[] = {
    {{44100, 2, 0.3f, 110250, 101, 1}, "cd-stereo-q3"},
    {{48000, 1, 0.9f, 96000, 102, 2}, "mono-48k-q9"},
    {{22050, 2, -0.1f, 77175, 103, 3}, "stereo-22k-lowest"},
    {{8000, 1, 0.4f, 24000, 104, 4}, "mono-8k"},
    {{48000, 6, 0.2f, 72000, 105, 5}, "surround-48k"},
};

// Needs a fixture with at least one audio page, since the loop has no other end.
std::size_t first_audio_page(const VorbisFixture& fixture) {
    std::size_t page = 0;
    while (fixture.pages[page].header) ++page;
    return page;
}

void add_sample_cases(const Sample& sample, std::vector<OggCutCase>& cases) {
    const VorbisFixture fixture = encode_vorbis(sample.params);
    const auto& ends = fixture.packet_ends;
    // The input is taken by value, so each case owns its bytes. A result of 0 is expected unless
    // one is given.
    const auto add = [&](const char* what, Bytes input, std::int64_t cut, int result = 0) {
        cases.push_back({std::string(sample.name) + "-" + what, std::move(input), cut, result});
    };

    const std::size_t first_audio = first_audio_page(fixture);
    const std::size_t middle_page = (first_audio + fixture.pages.size()) / 2;
    // A page's granule is the position where it ends, so the next-to-last page's granule is where
    // the last page starts.
    const std::int64_t last_page_start = fixture.pages[fixture.pages.size() - 2].granule;
    add("in-first-page", fixture.bytes, ends[2] - 5);
    add("end-of-first-page", fixture.bytes, fixture.pages[first_audio].granule);
    add("packet-boundary", fixture.bytes, ends[ends.size() / 3]);
    // 17 samples past a packet's end falls inside the next packet. The name's ending is what
    // makes_trimmed_start looks for.
    add(kTrimsStart, fixture.bytes, ends[ends.size() / 3] + 17);
    add("in-packet", fixture.bytes, ends[ends.size() / 2] + 17);
    add("page-boundary", fixture.bytes, fixture.pages[middle_page].granule);
    add("past-page-boundary", fixture.bytes, fixture.pages[middle_page].granule + 1);
    add("in-last-page", fixture.bytes, last_page_start + (ends[ends.size() - 2] - last_page_start) / 2);
    // The larger of the two keeps the cut past the last page's start even when the third packet
    // from the end finishes before it.
    add("after-last-page-first-packet", fixture.bytes, (std::max)(last_page_start + 1, ends[ends.size() - 3] + 1));
    add("in-final-packet", fixture.bytes, (ends[ends.size() - 2] + fixture.frames) / 2);

    const std::size_t before = ends.size() / 2;
    // The cut falls in packet before + 1, so empty packets placed after before - 1, before and
    // before + 1 come two ahead of it, directly ahead of it and directly behind it.
    const std::int64_t straddled = ends[before] + 17;
    add("empty-packet-two-before", with_empty_audio_packets(fixture, {before - 1}), straddled);
    add("empty-packet-before", with_empty_audio_packets(fixture, {before}), straddled);
    add("empty-packet-after", with_empty_audio_packets(fixture, {before + 1}), straddled);
    add("empty-packet-last-page", with_empty_audio_packets(fixture, {ends.size() - 3}), straddled);

    VorbisParams other = sample.params;
    // A different serial number lets a reader tell the second link from the first. The cut stays
    // within the first link.
    other.serial += 1000;
    other.seed += 50;
    other.frames /= 2;
    Bytes chain = fixture.bytes;
    const Bytes link = encode_vorbis(other).bytes;
    chain.insert(chain.end(), link.begin(), link.end());
    add("chained", chain, straddled);

    const std::int64_t offset = 1000000;
    const Bytes late = with_granule_offset(fixture, offset);
    const std::int64_t first_page_end = fixture.pages[first_audio].granule;
    add("late-in-first-page", late, offset + first_page_end / 2);
    add("late-end-of-first-page", late, offset + first_page_end);
    add("late-past-first-page", late, offset + first_page_end + 1);
    add("late-middle", late, offset + fixture.frames / 2);
    // Samples start at 1000000 here, so a cut at 999999 precedes them all; it is the one case per
    // sample that expects 1.
    add("late-before-first-sample", late, offset - 1, 1);
}

}  // namespace

std::vector<OggCutCase> interop_cut_cases() {
    std::vector<OggCutCase> cases;
    for (const Sample& sample : kSamples) add_sample_cases(sample, cases);
    return cases;
}

bool makes_trimmed_start(const OggCutCase& c) {
    const std::string suffix = std::string("-") + kTrimsStart;
    // The strict size test requires a sample name before the suffix and keeps the subtraction from
    // wrapping.
    return c.name.size() > suffix.size() && c.name.compare(c.name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<OggCutCase> trimmed_start_cases(const std::string& name, const Bytes& second_half) {
    const auto pages = read_ogg(second_half).pages;
    // Header pages have granule 0, so the first other value marks the first audio page. If there
    // is none, no cases are made.
    std::size_t first_audio = 0;
    while (first_audio < pages.size() && pages[first_audio].granule == 0) ++first_audio;
    if (first_audio >= pages.size()) return {};
    const std::int64_t first_page_end = pages[first_audio].granule;
    return {
        {name + "-trimmed-end-of-first-page", second_half, first_page_end, 0},
        {name + "-trimmed-past-first-page", second_half, first_page_end + 1, 0},
        {name + "-trimmed-middle", second_half, pages.back().granule / 2, 0},
    };
}

}  // namespace testing_support
