#include "credits/encoder_log.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace credits {
namespace {

constexpr double kLambdaPerQuantiser = 118;  // libavcodec's FF_QP2LAMBDA

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of a line, split at blanks.
class Words {
public:
    Words(const char* begin, const char* end) : p_(begin), end_(end) {}
    bool next(std::string_view& word) {
        while (p_ != end_ && is_blank(*p_)) ++p_;
        if (p_ == end_) return false;
        const char* start = p_;
        while (p_ != end_ && !is_blank(*p_)) ++p_;
        word = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

template <typename Number>
bool read_number(std::string_view text, Number& value) {
    if (!text.empty() && text.back() == ';') text.remove_suffix(1);  // the last field ends the frame
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The "key:value" fields of an ffmpeg, x264 or x265 frame line that the
// complexity needs; a line must have each field its kind uses.
struct KeyedFields {
    std::int64_t in = -1;
    double q = -1;
    double itex = -1, ptex = -1, tex = -1, mv = -1;
    double intra = -1, inter = -1, skipped = -1;  // x264's and x265's block kinds, which a line may lack
};

// A plain decimal, "236" or "28.40", read in place; anything else (a sign, an
// exponent) the slower full reading takes.
bool read_decimal(const char* p, const char* end, double& value) {
    double whole = 0;
    const char* digits = p;
    while (p != end && static_cast<unsigned char>(*p - '0') <= 9) whole = whole * 10 + (*p++ - '0');
    if (p == digits) return read_number(std::string_view(digits, static_cast<std::size_t>(end - digits)), value);
    if (p != end && *p == '.') {
        double scale = 1;
        for (++p; p != end && static_cast<unsigned char>(*p - '0') <= 9; ++p) whole += (*p - '0') * (scale *= 0.1);
    }
    if (p != end && *p == ';') ++p;
    if (p != end) return read_number(std::string_view(digits, static_cast<std::size_t>(end - digits)), value);
    value = whole;
    return true;
}

// The fields each kind's complexity uses: ffmpeg's q, itex, ptex and mv;
// x264's and x265's q, tex and mv.
enum class Fields { ffmpeg, x26x };

// The field that a key names among `kind`'s, or null for the fields its
// complexity does not use (x264's tex on an ffmpeg line counts for nothing).
double* field_of(std::string_view key, KeyedFields& fields, Fields kind) {
    const bool ffmpeg = kind == Fields::ffmpeg;
    switch (key.size()) {
        case 1:
            return key[0] == 'q' ? &fields.q : nullptr;
        case 2:
            return key == "mv" ? &fields.mv : nullptr;
        case 3:
            if (ffmpeg) return nullptr;
            if (key == "tex") return &fields.tex;
            if (key == "imb" || key == "icu") return &fields.intra;
            if (key == "pmb" || key == "pcu") return &fields.inter;
            if (key == "smb" || key == "scu") return &fields.skipped;
            return nullptr;
        case 4:
            if (!ffmpeg) return nullptr;
            return key == "itex" ? &fields.itex : key == "ptex" ? &fields.ptex : nullptr;
        default:
            return nullptr;
    }
}

// Reads the fields up to the last of `kind`'s (q, then the bit counts, and
// for x264 and x265 the block kinds after them); the rest of the line is not
// looked at. A figure must be a finite number of 0 or more: "nan" and "inf"
// are read by from_chars, and would spoil every sum.
bool read_keyed_fields(const char* p, const char* end, KeyedFields& fields, Fields kind) {
    const int needed = kind == Fields::ffmpeg ? 4 : 3;
    const int wanted = kind == Fields::ffmpeg ? 4 : 6;
    Words words(p, end);
    std::string_view word;
    if (!words.next(word) || word.substr(0, 3) != "in:") return false;
    if (!read_number(word.substr(3), fields.in) || fields.in < 0) return false;
    int found = 0, fields_read = 0;
    while (fields_read < wanted && words.next(word)) {
        std::size_t colon = 0;
        while (colon < word.size() && word[colon] != ':') ++colon;
        if (colon == word.size()) continue;
        double* target = field_of(word.substr(0, colon), fields, kind);
        if (target == nullptr) continue;
        if (*target < 0) {
            ++fields_read;
            if (target != &fields.intra && target != &fields.inter && target != &fields.skipped) ++found;
        }
        if (!read_decimal(word.data() + colon + 1, word.data() + word.size(), *target) || !std::isfinite(*target) ||
            *target < 0)
            return false;
    }
    return found == needed;
}

// x264's and x265's step of a quantisation parameter.
double quantiser_step(double qp) { return 0.85 * std::exp2((qp - 12) / 6); }

bool parse_ffmpeg(const char* begin, const char* end, EncoderFrame& frame) {
    KeyedFields f;
    if (!read_keyed_fields(begin, end, f, Fields::ffmpeg)) return false;
    frame.number = f.in;
    frame.complexity = (f.itex + f.ptex + f.mv) * (f.q / kLambdaPerQuantiser);
    return true;
}

bool parse_x26x(const char* begin, const char* end, EncoderFrame& frame) {
    KeyedFields f;
    if (!read_keyed_fields(begin, end, f, Fields::x26x)) return false;
    frame.number = f.in;
    frame.complexity = (f.tex + f.mv) * quantiser_step(f.q);
    if (f.intra >= 0 && f.inter >= 0 && f.skipped >= 0) {
        frame.coded_blocks = f.intra + f.inter;
        frame.skipped_blocks = f.skipped;
        frame.texture = f.tex * quantiser_step(f.q);
    }
    return true;
}

bool parse_xvid(const char* begin, const char* end, EncoderFrame& frame) {
    Words words(begin, end);
    std::string_view word;
    if (!words.next(word) || word.size() != 1 || std::strchr("ipbsIPBS", word[0]) == nullptr) return false;
    std::int64_t values[6];  // quant, kblocks, mblocks, ublocks, length, hlength
    for (std::int64_t& value : values)
        if (!words.next(word) || !read_number(word, value) || value < 0) return false;
    if (words.next(word)) return false;
    const std::int64_t quant = values[0], length = values[4], header = values[5];
    frame.number = -1;
    frame.complexity = static_cast<double>(length > header ? length - header : 0) * 8 * static_cast<double>(quant);
    return true;
}

bool contains(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

}  // namespace

const char* log_kind_name(LogKind kind) {
    switch (kind) {
        case LogKind::ffmpeg:
            return "ffmpeg";
        case LogKind::x264:
            return "x264";
        case LogKind::x265:
            return "x265";
        case LogKind::xvid:
            return "xvid";
        case LogKind::statistics:
            break;
    }
    return "statistics";
}

LogKind recognise_log(const char* head, std::size_t length) {
    const std::string_view text(head, length);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t line_end = text.find('\n', at);
        if (line_end == std::string_view::npos) line_end = text.size();
        std::string_view line = text.substr(at, line_end - at);
        at = line_end + 1;
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        EncoderFrame frame;
        if (line.substr(0, 3) == "in:") {
            if (contains(line, " itex:")) return LogKind::ffmpeg;
            if (contains(line, " tex:")) return contains(line, " q-aq:") ? LogKind::x265 : LogKind::x264;
        } else if (parse_xvid(line.data(), line.data() + line.size(), frame)) {
            return LogKind::xvid;
        }
        break;
    }
    return LogKind::statistics;
}

bool parse_encoder_line(LogKind kind, const char* begin, const char* end, EncoderFrame& frame) {
    switch (kind) {
        case LogKind::ffmpeg:
            return parse_ffmpeg(begin, end, frame);
        case LogKind::x264:
        case LogKind::x265:
            return parse_x26x(begin, end, frame);
        case LogKind::xvid:
            return parse_xvid(begin, end, frame);
        case LogKind::statistics:
            break;
    }
    return false;
}

std::size_t shortest_frame_line(LogKind kind) {
    // "in:0 q:0 itex:0 ptex:0 mv:0;", "in:0 q:0 tex:0 mv:0;", "i 0 0 0 0 0 0", each with its line end.
    switch (kind) {
        case LogKind::ffmpeg:
            return 29;
        case LogKind::x264:
        case LogKind::x265:
            return 21;
        case LogKind::xvid:
            return 14;
        case LogKind::statistics:
            break;
    }
    return 28;
}

}  // namespace credits
