/*
 * Finds where the end credits start by reading the log twice. The first pass takes the last frame
 * number from the final 100 bytes; the second averages the statistic over blocks of 25 frames. A
 * backward scan over the blocks then looks for a run above three quarters of the mean. Without
 * such a run, the credits start stays at the last frame.
 */
#include "support/credits_reference.h"

#include <cstdio>

namespace testing_support {
namespace {

// Words of well-formed logs are short; the room here is only generous.
constexpr int kWordRoom = 1024;

struct Fields {
    char words[7][kWordRoom];
    int numbers[7];
};

// Seven words and seven numbers make 14 conversions; fewer, or the end of the file, ends the
// caller's loop.
bool read_frame_line(std::FILE* log, Fields& f) {
    return std::fscanf(log, kFrameLineFormat, f.words[0], &f.numbers[0], f.words[1], &f.numbers[1], f.words[2],
                       &f.numbers[2], f.words[3], &f.numbers[3], f.words[4], &f.numbers[4], f.words[5], &f.numbers[5],
                       f.words[6], &f.numbers[6]) == 14;
}

}  // namespace

ReferenceCredits reference_end_credits(const std::string& log_name, int run_selector) {
    ReferenceCredits result;
    const int run_length = run_selector > 10 ? 3 : 5;
    std::FILE* log = std::fopen(log_name.c_str(), "rt");
    if (log == nullptr) return result;
    result.opened = true;
    Fields fields;

    std::fseek(log, 0, SEEK_END);
    const long length = std::ftell(log);
    std::fseek(log, length > 100 ? length - 100 : 0, SEEK_SET);
    int c;
    // The jump can land inside a line, so the rest of that line is dropped before parsing.
    while ((c = std::fgetc(log)) != EOF && c != '\n') {
    }
    int last_frame = 0;
    while (read_frame_line(log, fields)) last_frame = fields.numbers[0];
    result.last_frame = last_frame;
    result.credits_start = last_frame;

    std::fseek(log, 0, SEEK_SET);
    result.blocks.reserve(static_cast<std::size_t>(last_frame / 25 + 10));
    for (int i = 0; i < 4; ++i) std::fscanf(log, "%s\n%s", fields.words[0], fields.words[1]);
    double running_sum = 0, total = 0;
    while (read_frame_line(log, fields)) {
        running_sum += fields.numbers[4];
        if (fields.numbers[0] % 25 == 0 && fields.numbers[0] != 0) {
            // 0.04 is 1/25. The mean is built from these unrounded values, while the stored blocks
            // are rounded.
            const double value = running_sum * 0.04;
            total += value;
            result.blocks.push_back(static_cast<std::int32_t>(value + 0.5));
            running_sum = 0;
        }
    }
    std::fclose(log);

    const int count = static_cast<int>(result.blocks.size());
    // The scan starts 60 blocks before the end, so a log of 60 blocks or fewer has no scan.
    const int start = count - 60;
    if (start <= 0) return result;
    const int threshold = static_cast<int>(0.75 * (total / count));
    int run = 0;
    for (int i = start; i >= 1; --i) {
        // A low block takes one off the run instead of resetting it, so a single dip does not undo
        // the blocks already counted.
        if (result.blocks[i] > threshold)
            ++run;
        else if (run > 0)
            --run;
        if (run == run_length) {
            // With 100 high blocks and a run length of 5, the scan goes from 40 down to 36, giving
            // (36 + 5 + 31) x 25 = frame 1800.
            const int credits = (i + run_length + 31) * 25;
            result.credits_start = credits > last_frame ? last_frame : credits;
            break;
        }
    }
    return result;
}

}  // namespace testing_support
