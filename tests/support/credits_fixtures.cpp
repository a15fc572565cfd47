/*
 * Turns a film's block values into the text of a per-frame log. A statistic is worked out for each
 * frame, formatted into a line by the style, and collected in a buffer that goes to a callback
 * once it holds 1 MiB. The in-memory and the file version both run through that one writer, so a
 * film and style give the same bytes either way.
 */
#include "support/credits_fixtures.h"

#include <stdexcept>

namespace testing_support {
namespace {

// The reference reader skips the header as four reads of two words, so there must be eight words
// however they are spread over lines.
constexpr const char* kHeaderWords[8] = {"#", "per-frame", "statistics", "log", "written", "by", "a", "generator"};

// Lengthens only: "stat" padded to 6 becomes "statxx", while a length of 3 or 0 leaves it whole.
std::string padded(const std::string& word, std::size_t length) {
    return word.size() >= length ? word : word + std::string(length - word.size(), 'x');
}

// The frame's statistic in a block of value `value`: pairs of frames above
// and below it by `jitter`, the 25th frame on it, so the block sums to 25 x value.
std::int32_t block_statistic(std::int32_t value, int frame_in_block, std::int32_t jitter) {
    // Frames 0 to 23 form twelve pairs that cancel out. With value 740 and jitter 3 the sum is 12
    // x 737 + 12 x 743 + 740 = 18500, which is 25 x 740.
    if (frame_in_block == 24) return value;
    return frame_in_block % 2 == 0 ? value - jitter : value + jitter;
}

}  // namespace

std::vector<std::int32_t> block_runs(const std::vector<std::pair<int, std::int32_t>>& runs) {
    std::vector<std::int32_t> blocks;
    for (const auto& run : runs) blocks.insert(blocks.end(), static_cast<std::size_t>(run.first), run.second);
    return blocks;
}

std::string credits_frame_line(std::int32_t frame, std::int32_t statistic, const CreditsLogStyle& style) {
    const std::size_t n = style.word_length;
    // Numbers that a first pass would plausibly write, none of them used.
    const std::int64_t f = frame < 0 ? -static_cast<std::int64_t>(frame) : frame;
    // The absolute frame number keeps the remainders from going negative, and 64 bits keep the
    // products from overflowing. Frame 251 gives kind 1, quant 3, bytes 11669, mv 581 and header
    // 59.
    const std::int32_t others[5] = {f % 250 == 1 ? 1 : 0, static_cast<std::int32_t>(2 + f % 5),
                                    static_cast<std::int32_t>(4000 + f * 7919 % 20000),
                                    static_cast<std::int32_t>(f * 31 % 900), static_cast<std::int32_t>(48 + f % 16)};
    std::string line = style.indent + padded("frame", n) + style.gap + std::to_string(frame) + ":";
    const char* labels[6] = {"kind", "quant", "bytes", "stat", "mv", "header"};
    const std::int32_t values[6] = {others[0], others[1], others[2], statistic, others[3], others[4]};
    for (int i = 0; i < 6; ++i) {
        line += style.after_mark + padded(labels[i], n) + style.gap + std::to_string(values[i]);
        if (i < 5) line += ",";
    }
    return line + style.line_end;
}

std::string credits_header(const CreditsLogStyle& style) {
    const int lines = style.header_lines;
    // Only divisors of 8 share the words out evenly; the check also keeps 0 out of the division
    // below.
    if (lines != 1 && lines != 2 && lines != 4 && lines != 8) throw std::invalid_argument("header_lines");
    std::string header;
    const int per_line = 8 / lines;
    for (int i = 0; i < 8; ++i) {
        header += padded(kHeaderWords[i], style.word_length);
        // With 2 lines there are 4 words per line, so words 3 and 7 take the line end and the
        // others the gap.
        header += (i % per_line == per_line - 1) ? style.line_end : style.gap;
    }
    return header;
}

void write_credits_log(const CreditsFilm& film, const CreditsLogStyle& style,
                       const std::function<void(const std::string&)>& write) {
    // 25 tail frames would close another block.
    if (film.tail_frames < 0 || film.tail_frames >= 25) throw std::invalid_argument("tail_frames");
    std::string text = credits_header(style);
    std::int64_t lines_written = 0;
    const std::int64_t frame_count = static_cast<std::int64_t>(film.blocks.size()) * 25 + film.tail_frames;
    auto add = [&](std::int32_t frame, std::int32_t statistic) {
        std::string line = credits_frame_line(frame, statistic, style);
        ++lines_written;
        // Frame numbers start at 1, so the last one equals the count. In a film with no other
        // frames, frame 0 is itself the last.
        const bool last = frame == frame_count;
        if (last && !style.final_line_end) line.resize(line.size() - style.line_end.size());
        text += line;
        // Blank lines alternate between truly empty and a tab with a space, starting with the
        // empty kind. None follows the last frame line.
        if (!last && style.blank_line_every > 0 && lines_written % style.blank_line_every == 0)
            text += (lines_written / style.blank_line_every % 2 ? "" : "\t ") + style.line_end;
        // Checked after a whole line is added, so a piece ends at a line's end and may run
        // slightly over 1 MiB.
        if (text.size() >= (1u << 20)) {
            write(text);
            text.clear();
        }
    };
    if (film.frame_zero) add(0, film.frame_zero_statistic);
    for (std::size_t b = 0; b < film.blocks.size(); ++b)
        for (int k = 0; k < 25; ++k)
            add(static_cast<std::int32_t>(b * 25 + k + 1), block_statistic(film.blocks[b], k, style.jitter));
    for (std::int32_t t = 1; t <= film.tail_frames; ++t)
        add(static_cast<std::int32_t>(film.blocks.size() * 25 + t), film.tail_statistic);
    if (!text.empty()) write(text);
}

std::string credits_log(const CreditsFilm& film, const CreditsLogStyle& style) {
    std::string log;
    write_credits_log(film, style, [&](const std::string& piece) { log += piece; });
    return log;
}

void write_credits_log_file(const std::string& path, const CreditsFilm& film, const CreditsLogStyle& style) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + path);
    write_credits_log(film, style, [&](const std::string& piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
    // Closing flushes what is still buffered, so a failure there throws too.
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace testing_support
