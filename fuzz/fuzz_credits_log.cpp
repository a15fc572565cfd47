// The end-credits detector on arbitrary bytes as a statistics log and as each
// encoder's first-pass log, and its frame-line reader against the C library's
// sscanf on the input's first line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "credits/any_log.h"
#include "credits/credits_drop.h"
#include "credits/end_credits.h"
#include "credits/frame_line_masks.h"
#include "credits/log_reader.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// sscanf's view of one line (no NUL, no line end): the same pairs read as
// 64-bit numbers, so that a number outside 32 bits shows as one, and how far
// the seven pairs reached.
void check_against_sscanf(const std::string& line) {
    std::vector<std::vector<char>> words(7, std::vector<char>(line.size() + 1));
    long long n[7] = {};
    int consumed = -1;
    const int got =
        std::sscanf(line.c_str(), "%s%lld: %s%lld, %s%lld, %s%lld, %s%lld, %s%lld, %s%lld%n", words[0].data(), &n[0],
                    words[1].data(), &n[1], words[2].data(), &n[2], words[3].data(), &n[3], words[4].data(), &n[4],
                    words[5].data(), &n[5], words[6].data(), &n[6], &consumed);
    bool scanf_frame_line = got == 14 && consumed >= 0;
    for (int i = 0; scanf_frame_line && i < 7; ++i) scanf_frame_line = n[i] >= -2147483648LL && n[i] <= 2147483647LL;
    for (std::size_t i = consumed < 0 ? line.size() : consumed; scanf_frame_line && i < line.size(); ++i)
        scanf_frame_line = is_blank(line[i]);

    credits::FrameLine read;
    const bool ours = credits::parse_frame_line(line.data(), line.data() + line.size(), read);
    // The quick reading never takes a line that the whole reading refuses.
    credits::FrameLine quick;
    if (credits::read_common_frame_line(line.data(), line.data() + line.size(), quick) &&
        (!ours || quick.frame != read.frame || quick.statistic != read.statistic)) {
        std::fprintf(stderr, "quick reading differs\n");
        std::abort();
    }
    if (ours != scanf_frame_line) {
        std::fprintf(stderr, "frame line: ours %d, sscanf %d\n", ours, scanf_frame_line);
        std::abort();
    }
    if (ours && (read.frame != n[0] || read.statistic != n[4])) {
        std::fprintf(stderr, "frame line values differ\n");
        std::abort();
    }
}

void check_detection(const std::uint8_t* data, std::size_t size, credits::LogKind kind) {
    if (size == 0) return;
    std::FILE* log = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    if (log == nullptr) return;
    credits::BlockTable table;
    credits::BlockDetails details;
    const std::int32_t selector = data[0] & 1 ? 11 : 10;
    const credits::Detection detection =
        kind == credits::LogKind::statistics
            ? credits::detect_end_credits(log, selector, table, &details)
            : credits::detect_end_credits_in_encoder_log(log, kind, selector, table, &details);
    std::fclose(log);
    const credits::CreditsDrop drop = credits::measure_drop(details);
    if (detection.credits_start > detection.last_frame || table.count() > table.capacity() ||
        (detection.scanned && detection.start_index != static_cast<std::int64_t>(table.count()) - 60) ||
        details.blocks().size() > table.count() + 1 ||
        (drop.block >= 0 && static_cast<std::size_t>(drop.block) >= details.blocks().size())) {
        std::fprintf(stderr, "detection out of bounds\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const std::size_t line_end = std::find(text, text + size, '\n') - text;
    std::string line(text, line_end);
    if (line.find('\0') == std::string::npos) check_against_sscanf(line);
    for (const auto kind : {credits::LogKind::statistics, credits::LogKind::ffmpeg, credits::LogKind::x264,
                             credits::LogKind::xvid})
        check_detection(data, size, kind);
    return 0;
}
