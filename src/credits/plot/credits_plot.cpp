/*
 * Draws two kinds of chart as SVG text: the block values of a log with the scan's decision marked
 * on them, and the text ink of a film's sampled pictures with thumbnails under the curve. For a
 * log, value_axis picks one scale from the table, draw_legend explains the marks, and draw_panel
 * renders the whole film and, for long ones, its end again, with Panel turning blocks and values
 * into coordinates. For a film, film_thumbnails reads the pictures that film_credits_plot_svg then
 * embeds as base64 PNG. Elements are written back to front, since SVG paints later ones over
 * earlier ones.
 */
#include "credits/plot/credits_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "credits/plot/grey_png.h"
#include "platform/report_text.h"
#include "platform/utf16.h"

namespace credits {
namespace {

using platform::format_time;

// The plot area is 960 - 80 - 20 = 860 units wide. Both kinds of chart use these three figures, so
// a change here moves both.
constexpr double kWidth = 960;
constexpr double kLeft = 80, kRight = 20;
constexpr double kPanelHeight = 330;    // the plot area of the whole film
constexpr double kInsetHeight = 200;    // the plot area of the last minutes
constexpr double kPanelGap = 70;        // between the panels: the first's tick labels and the inset's title
constexpr double kTop = 40, kLegendHeight = 112;
// On 860 units this is still nearly two points per unit, and it bounds the length of the curve's
// text for long films.
constexpr std::size_t kMostPoints = 1600;  // more blocks than this are drawn as bucket means
// A film longer than this many blocks gets an inset of its end: past it, the
// 60 blocks that decide are a few pixels wide in the whole.
constexpr std::size_t kInsetFromBlocks = 400;
constexpr std::int32_t kInsetMargin = 40;  // blocks shown before the first mark of the decision
// Being a double, it keeps the fraction when a frame number is divided by it: frame 3010 lies at
// block 120.4.
constexpr double kFramesPerBlock = 25;

const char* const kValueColour = "#1f5fbf";
const char* const kThresholdColour = "#d08000";
const char* const kAnswerColour = "#c02020";
const char* const kDropColour = "#208040";
const char* const kScannedColour = "#eef4ff";
const char* const kUnscannedColour = "#f2f2f2";

// Makes text fit for both element content and double-quoted attributes. The round trip through
// UTF-16 passes a bare pointer, so text behind an embedded NUL is lost.
std::string xml_text(const std::string& text) {
    std::string out;
    // Bytes that are no UTF-8 become U+FFFD: XML text is UTF-8.
    for (char c : platform::utf8_from_utf16(platform::utf16_from_utf8(text).c_str())) {
        // Works byte by byte: the bytes of a multi-byte character are 0x80 or more, match no case
        // and pass unchanged. The cast to unsigned below matters for them, as a signed char would
        // be negative and become '?'. A line break becomes '?' too.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are not allowed in XML 1.0 text.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                    out += '?';
                else
                    out += c;
        }
    }
    return out;
}

// The step between round tick values that puts about `ticks` of them over
// `span`: 1, 2 or 5 times a power of ten.
double round_step(double span, int ticks) {
    // Zero, negative and NaN spans all fail this test and get step 1, which keeps log10 away from
    // them.
    if (!(span > 0)) return 1;
    const double rough = span / ticks;
    // The power of ten at or below the rough step. A span of 1300000 with 4 ticks gives rough
    // 325000 and power 100000; factors 1 and 2 are too small, so the step is 500000.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough) return factor * power;
    // Reached when rough is more than 5 times the power: 700 gives 1000.
    return 10 * power;
}

// The same in seconds, for a time axis: steps a clock reads at a glance.
double round_time_step(double span, int ticks) {
    // The first listed step that is not below the rough one wins: 7200 s with 6 ticks is 1200 s
    // apart, so 1800. Above an hour the step is rounded up to whole hours: 5000 s gives 7200. The
    // result is never less than 1 s.
    const double rough = span / ticks;
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0})
        if (step >= rough) return step;
    return 3600 * std::ceil(rough / 3600);
}

// h:mm:ss, or m:ss.s where ticks are closer than a second.
std::string clock_text(double seconds, double step) {
    // The step only selects the decimals, so callers that want tenths for a single moment pass
    // 0.001 as the step.
    return format_time(seconds, step < 1 ? 1 : 0);
}

// The value axis: linear from 0 to `top`, or, where a few spikes would
// flatten everything else, logarithmic from `bottom` (a power of ten) to `top`.
struct ValueAxis {
    // The linear scale ignores `bottom` and starts at 0. The logarithmic one needs 0 < bottom <
    // top, which value_axis sees to.
    bool logarithmic = false;
    double bottom = 0, top = 1;
};

// One plot area: blocks [first, last) of the table over a rectangle.
class Panel {
public:
    // Holding `last` at least one block past `first` keeps x() from dividing by zero: an empty
    // table gives the range 0 to 1.
    Panel(double y, double height, double first, double last, const ValueAxis& axis)
        : y_(y), height_(height), first_(first), last_(std::max(last, first + 1)), axis_(axis) {}

    // In a panel of blocks 0 to 400, block 100 lies at 80 + 0.25 * 860 = 295. Positions outside
    // the range are not held back, so callers use shows() or clamp() first.
    double x(double block) const {
        return kLeft + (block - first_) / (last_ - first_) * (kWidth - kLeft - kRight);
    }
    // SVG's y grows downwards, hence the subtraction from the lower edge.
    double y(double value) const {
        if (!axis_.logarithmic) return y_ + height_ - value / axis_.top * height_;
        // Zero has no logarithm, so values below the bottom are drawn on the lower edge. With an
        // axis from 100 to 1000000, the value 10000 gives (4 - 2) / (6 - 2) = 0.5, half way up.
        const double at = std::log10(std::max(value, axis_.bottom));
        const double low = std::log10(axis_.bottom), high = std::log10(axis_.top);
        return y_ + height_ - (at - low) / (high - low) * height_;
    }
    const ValueAxis& axis() const { return axis_; }
    double top() const { return y_; }
    double bottom() const { return y_ + height_; }
    double first() const { return first_; }
    double last() const { return last_; }
    // Both ends count, so a mark exactly on the film's end is still drawn.
    bool shows(double block) const { return block >= first_ && block <= last_; }
    // A block position held to the panel.
    double clamp(double block) const { return std::clamp(block, first_, last_); }

private:
    double y_, height_, first_, last_;
    ValueAxis axis_;
};

// Shades the part of a block range that lies in the panel.
void shaded_range(std::ostringstream& svg, const Panel& panel, double from, double to, const char* colour) {
    from = panel.clamp(from);
    to = panel.clamp(to);
    // A range wholly outside the panel has both ends clamped to the same edge and so draws
    // nothing.
    if (to <= from) return;
    svg << "<rect x=\"" << panel.x(from) << "\" y=\"" << panel.top() << "\" width=\"" << panel.x(to) - panel.x(from)
        << "\" height=\"" << panel.bottom() - panel.top() << "\" fill=\"" << colour << "\"/>\n";
}

// Unlike a shaded range, a mark outside the panel is left out, not moved to the edge, where it
// would show a false position. `dash` is a raw attribute with its leading space, or "" for a solid
// line.
void vertical_mark(std::ostringstream& svg, const Panel& panel, double block, const char* colour, const char* dash) {
    if (!panel.shows(block)) return;
    const double x = panel.x(block);
    svg << "<line x1=\"" << x << "\" y1=\"" << panel.top() << "\" x2=\"" << x << "\" y2=\"" << panel.bottom()
        << "\" stroke=\"" << colour << "\" stroke-width=\"2\"" << dash << "/>\n";
}

// Everything of one detection that falls into the panel, and its axes.
void draw_panel(std::ostringstream& svg, const Panel& panel, const BlockTable& table,
                const Detection& detection, const CreditsDrop& drop, double fps) {
    const std::size_t count = table.count();
    // The blocks the scan looks at (1 to block count - 60), and the end it never reaches.
    if (detection.scanned) shaded_range(svg, panel, 1, detection.start_index + 1, kScannedColour);
    // Starts where the scanned range stops, so the two never overlap. With 400 blocks and a start
    // index of 340 it covers 341 to 400, the 59 blocks the legend speaks of.
    shaded_range(svg, panel, std::max(0, detection.start_index + 1), static_cast<double>(count), kUnscannedColour);

    // Block values over the panel's range; many blocks as bucket means, one per point.
    const std::size_t first = static_cast<std::size_t>(panel.first());
    // The limit to the count matters for an empty table: its panel still reaches to 1, but there
    // is no block 0 to read.
    const std::size_t last = std::min(count, static_cast<std::size_t>(std::ceil(panel.last())));
    if (last > first) {
        const std::size_t blocks = last - first;
        // Never more points than blocks, so that each bucket below holds at least one block and
        // the mean never divides by zero.
        const std::size_t points = std::min(blocks, kMostPoints);
        svg << "<polyline fill=\"none\" stroke=\"" << kValueColour << "\" stroke-width=\"1.2\" points=\"";
        for (std::size_t p = 0; p < points; ++p) {
            // Integer arithmetic spreads the remainder: 5000 blocks over 1600 points give the
            // buckets 0 to 3, 3 to 6 and so on, with one of four blocks now and then, such as 21
            // to 25. Each bucket starts where the one before ended, so no block is lost or counted
            // twice.
            const std::size_t from = first + p * blocks / points, to = first + (p + 1) * blocks / points;
            double sum = 0;
            for (std::size_t i = from; i < to; ++i) sum += table[i];
            // A point stands at the middle of its bucket; for a bucket of one block i that is i +
            // 0.5.
            svg << panel.x((from + to) / 2.0) << "," << panel.y(sum / static_cast<double>(to - from)) << " ";
        }
        svg << "\"/>\n";
    }
    if (detection.scanned) {
        // value_axis counts the threshold into the axis's top, so this line stays inside the panel
        // even when it lies above all the blocks.
        const double y = panel.y(detection.threshold);
        svg << "<line x1=\"" << kLeft << "\" y1=\"" << y << "\" x2=\"" << kWidth - kRight << "\" y2=\"" << y
            << "\" stroke=\"" << kThresholdColour << "\" stroke-dasharray=\"6,4\"/>\n";
    }
    // The drop lies where its first frame is, whatever blocks were lost before it.
    if (drop.block >= 0)
        vertical_mark(svg, panel, static_cast<double>(drop.first_frame) / kFramesPerBlock, kDropColour,
                      " stroke-dasharray=\"3,3\"");
    // Drawn whether or not a run was found, as credits_start is used in both cases; the legend
    // tells which one it is.
    vertical_mark(svg, panel, detection.credits_start / kFramesPerBlock, kAnswerColour, "");
    // The dot sits at the middle of its block, like the curve's points. Its height is the block's
    // own value, so where the curve shows bucket means the dot can lie off it.
    if (detection.run_index >= 0 && panel.shows(detection.run_index + 0.5)) {
        svg << "<circle cx=\"" << panel.x(detection.run_index + 0.5) << "\" cy=\""
            << panel.y(table[static_cast<std::size_t>(detection.run_index)]) << "\" r=\"4\" fill=\""
            << kThresholdColour << "\"/>\n";
    }

    // The axes, with round ticks: frames or times below, values at the side.
    svg << "<line x1=\"" << kLeft << "\" y1=\"" << panel.bottom() << "\" x2=\"" << kWidth - kRight << "\" y2=\""
        << panel.bottom() << "\" stroke=\"black\"/>\n"
        << "<line x1=\"" << kLeft << "\" y1=\"" << panel.top() << "\" x2=\"" << kLeft << "\" y2=\""
        << panel.bottom() << "\" stroke=\"black\"/>\n";
    const double first_frame = panel.first() * kFramesPerBlock, last_frame = panel.last() * kFramesPerBlock;
    // With a known frame rate a tick counts seconds, otherwise frames. The loop below multiplies
    // by this to get frames back.
    const double unit = fps > 0 ? fps : 1;  // frames per unit of the axis
    const double step = fps > 0 ? round_time_step((last_frame - first_frame) / unit, 6)
                                : round_step(last_frame - first_frame, 6);
    // Begins at the first multiple of the step inside the panel, so the inset has round labels
    // too. 10000 frames at 25 fps are 400 s: the step is 120 s and the ticks fall at 0, 2, 4 and 6
    // minutes. The small slack keeps a tick that falls on the right edge.
    for (double tick = std::ceil(first_frame / unit / step) * step; tick * unit <= last_frame + 1e-9; tick += step) {
        // From seconds to frames to blocks: 120 s at 25 fps is frame 3000, block 120.
        const double x = panel.x(tick * unit / kFramesPerBlock);
        const std::string label = fps > 0 ? clock_text(tick, step) : std::to_string(std::llround(tick));
        svg << "<line x1=\"" << x << "\" y1=\"" << panel.bottom() << "\" x2=\"" << x << "\" y2=\""
            << panel.bottom() + 5 << "\" stroke=\"black\"/>\n"
            << "<text x=\"" << x << "\" y=\"" << panel.bottom() + 18 << "\" text-anchor=\"middle\">" << label
            << "</text>\n";
    }
    // Value ticks: round steps, or each power of ten on a logarithmic axis.
    std::vector<std::pair<double, double>> ticks;  // value, step
    const ValueAxis& axis = panel.axis();
    if (axis.logarithmic) {
        // The slack keeps the topmost power of ten if pow() or the repeated products are slightly
        // off. The value serves as its own step, since the distance between ticks changes along
        // the axis.
        for (double value = axis.bottom; value <= axis.top * 1.000001; value *= 10) ticks.push_back({value, value});
    } else {
        const double value_step = round_step(axis.top, 4);
        // The slack makes up for rounding in the repeated additions, which could otherwise drop
        // the top tick.
        for (double value = 0; value <= axis.top + 1e-9; value += value_step) ticks.push_back({value, value_step});
    }
    // On a linear axis all labels are scaled by the top and so share one unit; on a logarithmic
    // one each value picks its own.
    for (const auto& [value, value_step] : ticks) {
        const double y = panel.y(value);
        svg << "<line x1=\"" << kLeft - 5 << "\" y1=\"" << y << "\" x2=\"" << kLeft << "\" y2=\"" << y
            << "\" stroke=\"black\"/>\n"
            << "<text x=\"" << kLeft - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">"
            << value_tick_label(value, value_step, axis.logarithmic ? value : axis.top) << "</text>\n";
    }
    svg << "<text x=\"" << (kLeft + kWidth - kRight) / 2 << "\" y=\"" << panel.bottom() + 36
        << "\" text-anchor=\"middle\">" << (fps > 0 ? "time (h:mm:ss)" : "frame") << "</text>\n"
        << "<text transform=\"translate(18," << (panel.top() + panel.bottom()) / 2
        << ") rotate(-90)\" text-anchor=\"middle\">block value (mean over 25 frames"
        << (axis.logarithmic ? ", log scale" : "") << ")</text>\n";
}

// One entry of the legend: its sample mark, then its text.
void legend_entry(std::ostringstream& svg, double x, double y, const std::string& mark, const std::string& text) {
    svg << "<g transform=\"translate(" << x << "," << y << ")\">" << mark << "<text x=\"30\" y=\"4\">"
        << xml_text(text) << "</text></g>\n";
}

std::string one_decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Without a frame rate the time is left out, since it could not be computed.
std::string frame_text(double frame, double fps) {
    std::string text = "frame " + std::to_string(std::llround(frame));
    if (fps > 0) text += " (" + format_time(frame / fps, 2) + ")";
    return text;
}

// Writes two columns of rows 20 units apart, the right one starting at 80 + 430 = 510. The left
// column's fifth row ends 80 below `y`; credits_plot_svg passes 48, so it lies at 128, above the
// panel at 152. Another row has to fit into kLegendHeight.
void draw_legend(std::ostringstream& svg, double y, const BlockTable& table,
                 const Detection& detection, const CreditsDrop& drop, double fps) {
    const double left = kLeft, right = kLeft + (kWidth - kLeft - kRight) / 2;
    const auto line = [](const char* colour, const char* dash) {
        return std::string("<line x1=\"0\" y1=\"0\" x2=\"24\" y2=\"0\" stroke=\"") + colour +
               "\" stroke-width=\"2\"" + dash + "/>";
    };
    const auto box = [](const char* colour) {
        return std::string("<rect x=\"0\" y=\"-7\" width=\"24\" height=\"14\" fill=\"") + colour +
               "\" stroke=\"#c0c0c0\"/>";
    };
    const std::string count = std::to_string(table.count());
    legend_entry(svg, left, y, line(kValueColour, ""), "block values: the figure per frame, averaged over 25 frames");
    legend_entry(svg, left, y + 20, line(kThresholdColour, " stroke-dasharray=\"6,4\""),
                 detection.scanned ? "threshold " + std::to_string(detection.threshold) + ": 3/4 of the mean block value"
                                   : "no threshold: 60 blocks or fewer, nothing scanned");
    legend_entry(svg, left, y + 40, box(kScannedColour),
                 detection.scanned ? "blocks the backward scan looks at"
                                   : "blocks the backward scan looks at: none, " + count + " blocks are no more than 60");
    legend_entry(svg, left, y + 60, box(kUnscannedColour),
                 detection.scanned ? "the last 59 blocks, never looked at"
                                   : "all " + count + " blocks, never looked at: the rule needs 61");
    const std::string dot = std::string("<circle cx=\"12\" cy=\"0\" r=\"4\" fill=\"") + kThresholdColour + "\"/>";
    std::string run;
    // Three cases: a run was found, a scan found none, or there was no scan. The run index has to
    // be tested first, because a found run also comes with a scan.
    if (detection.run_index >= 0)
        run = "the run of " + std::to_string(detection.run_length) + " blocks above the threshold completes at block " +
              std::to_string(detection.run_index);
    else if (detection.scanned)
        run = "no run of " + std::to_string(detection.run_length) + " blocks above the threshold";
    else
        run = "no run looked for: fewer blocks than the 60 of the tail";
    legend_entry(svg, right, y, dot, run);
    if (drop.block >= 0)
        legend_entry(svg, right, y + 20, line(kDropColour, " stroke-dasharray=\"3,3\""),
                     "drop: " + frame_text(static_cast<double>(drop.first_frame), fps) + ", the film " +
                         one_decimal(drop.contrast) + "x as busy");
    else
        legend_entry(svg, right, y + 20, "", "no drop: the end is as busy as the film");
    legend_entry(svg, right, y + 40, line(kAnswerColour, ""),
                 detection.run_index >= 0
                     ? "credits start, 32 blocks after the run: " + frame_text(detection.credits_start, fps)
                     : "credits start: " + frame_text(detection.credits_start, fps) + ", the last frame: no run");
    // The verdict follows `drop` alone, while the credits line comes from `detection`, so the two
    // can disagree in one plot.
    std::string verdict;
    // There is no default case: a reason added to the enum needs its sentence here, or the row
    // stays empty.
    switch (drop.reason) {
        case DropReason::credits_texture:
            verdict = "credits found: quiet to the end, its few coded blocks as sharp as text";
            break;
        case DropReason::cannot_tell:
            verdict = "credits found by the drop; this log cannot tell them from a calm dark scene";
            break;
        case DropReason::calm_scene:
            verdict = "no credits found: the quiet ending's coded blocks are a calm scene's smooth shading";
            break;
        case DropReason::not_clear:
            verdict = "no credits found: the film is less than twice as busy as its ending";
            break;
        case DropReason::too_short:
            verdict = "no credits found: the quiet ending is shorter than credits";
            break;
        case DropReason::no_drop:
            verdict = "no credits found: nothing at the end is quieter than the film";
            break;
    }
    // The right column stops at y + 40, so this long sentence can run on beneath it.
    legend_entry(svg, left, y + 80, "", verdict);
}

}  // namespace

// Example: value 1200000 with step 200000 on an axis up to 2000000 is divided by 1e6; the step
// becomes 0.2 and needs one decimal, so the label is "1.2M".
std::string value_tick_label(double value, double step, double scale_of) {
    static const struct {
        double scale;
        const char* unit;
    } units[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}};
    // Zero gets neither unit nor decimals, whatever the other labels carry.
    if (value == 0) return "0";
    double scale = 1;
    const char* unit = "";
    // The units go from large to small, so the first that fits is the largest. Below 10000 none is
    // used: 9999 stays plain, while 10000 becomes "10k".
    for (const auto& u : units)
        if (std::fabs(scale_of) >= 1e4 && std::fabs(scale_of) >= u.scale) {
            scale = u.scale;
            unit = u.unit;
            break;
        }
    // Decimals for the step in the unit: a step of 0.2M needs one.
    int decimals = 0;
    // Multiplies the step by ten until it reaches 1, counting the digits: 0.05 needs two. Three is
    // the limit, and the slack keeps a step that rounds to just under 1 from adding a digit.
    for (double scaled = step / scale; decimals < 3 && scaled < 1 - 1e-9 && scaled > 0; scaled *= 10) ++decimals;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f%s", decimals, value / scale, unit);
    return text;
}

namespace {

// Linear from 0 past the highest value; logarithmic where spikes dominate:
// the highest value is 20 or more times the 90th percentile, so that on a
// linear axis nine blocks of ten would lie in its bottom twentieth.
ValueAxis value_axis(const BlockTable& table, const Detection& detection) {
    std::vector<double> values;
    values.reserve(table.count());
    for (std::size_t i = 0; i < table.count(); ++i) values.push_back(table[i]);
    // Starting from 1 keeps the axis from having no height when the table is empty or all zero.
    double top = std::max(1.0, static_cast<double>(detection.threshold));
    for (double value : values) top = std::max(top, value);
    ValueAxis axis;
    if (!values.empty()) {
        std::vector<double> sorted = values;
        // Always a valid index for a non-empty table: 100 values give 90. With ten values or fewer
        // it is the last one, the highest value itself.
        const std::size_t at = sorted.size() * 9 / 10;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
        const double typical = sorted[at];
        // The percentile is 0 when more than nine blocks in ten are, and then the axis stays
        // linear. With a percentile of 30000 and a top of 900000 the ratio is 30, so it becomes
        // logarithmic.
        if (typical > 0 && top >= 20 * typical) {
            axis.logarithmic = true;
            // Looks for the smallest value above zero, as zeros have no place on a logarithmic
            // scale.
            double low = top;
            for (double value : values)
                if (value > 0) low = std::min(low, value);
            // Both ends go outwards to powers of ten: a low of 340 and a top of 900000 give 100 to
            // 1000000. The bottom is never below 1.
            axis.bottom = std::pow(10.0, std::floor(std::log10(std::max(low, 1.0))));
            axis.top = std::pow(10.0, std::ceil(std::log10(top)));
            // Both ends can be the same power, for instance 1 when no value exceeds 1; Panel::y
            // would then divide by zero.
            if (axis.top <= axis.bottom) axis.top = axis.bottom * 10;
            return axis;
        }
    }
    // Rounds up to a whole number of steps: 1300000 has step 500000 and becomes 1500000. That is
    // at most four steps, so draw_panel finds the same step again and its last tick lies on the
    // top.
    axis.top = round_step(top, 4) * std::ceil(top / round_step(top, 4));
    return axis;
}

}  // namespace

std::string credits_plot_svg(const std::string& title, const BlockTable& table, const Detection& detection,
                             const CreditsDrop& drop, double fps) {
    const std::size_t count = table.count();
    // One axis serves both panels, so that a height means the same value in the film and in the
    // magnified end.
    const ValueAxis axis = value_axis(table, detection);

    const bool inset = count > kInsetFromBlocks;
    const double main_top = kTop + kLegendHeight;
    const double inset_top = main_top + kPanelHeight + kPanelGap;
    // With the inset this is 152 + 330 + 70 + 200 + 50 = 802, without it 532. The last 50 hold the
    // tick labels and the axis title.
    const double height = (inset ? inset_top + kInsetHeight : main_top + kPanelHeight) + 50;

    std::ostringstream svg;
    // Six significant digits, so coordinates in the hundreds keep their thousandths.
    svg.precision(6);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << kWidth << " " << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << kLeft << "\" y=\"24\" font-size=\"15\">" << xml_text(title) << "</text>\n";
    draw_legend(svg, kTop + 8, table, detection, drop, fps);

    svg << "<g id=\"film\">\n";
    draw_panel(svg, Panel(main_top, kPanelHeight, 0, static_cast<double>(count), axis), table, detection, drop, fps);
    svg << "</g>\n";
    if (inset) {
        // The end of the film, from a little before the first of the scan's
        // start, its run and the drop, to the last block.
        std::int32_t from = detection.scanned ? detection.start_index : static_cast<std::int32_t>(count);
        // Widens the inset back to the earliest mark. With the start at 4940, a run at 4900 and a
        // drop at block 4840, it begins at 4840 - 40 = 4800.
        if (detection.run_index >= 0) from = std::min(from, detection.run_index);
        if (drop.block >= 0)
            from = std::min<std::int32_t>(from, static_cast<std::int32_t>(drop.first_frame / kFramesPerBlock));
        from = std::max(0, from - kInsetMargin);
        // For blocks 4800 to 5000 at 25 fps: 200 * 25 / 1500 = 3.33, shown as 3 minutes. Without a
        // frame rate the 1 only avoids a division by zero, as the title then counts blocks.
        const double minutes = (static_cast<double>(count) - from) * kFramesPerBlock / (fps > 0 ? fps * 60 : 1);
        svg << "<g id=\"inset\">\n"
            << "<text x=\"" << kLeft << "\" y=\"" << inset_top - 10 << "\" font-size=\"13\">the end magnified: the last "
            << (fps > 0 ? std::to_string(std::llround(minutes)) + " minutes"
                        : std::to_string(count - static_cast<std::size_t>(from)) + " blocks")
            << ", where the decision is made</text>\n";
        draw_panel(svg, Panel(inset_top, kInsetHeight, from, static_cast<double>(count), axis), table, detection,
                   drop, fps);
        svg << "</g>\n";
    }
    svg << "</svg>\n";

    return svg.str();
}

namespace {

const char* const kTextColour = "#1f5fbf";
const char* const kCreditsColour = "#eef4ff";

}  // namespace

// Needs the samples in order of time, as the first and last are taken as the ends of the axis.
// `fps` has to be above 0 when there are thumbnails, since their times are divided by it.
std::string film_credits_plot_svg(const std::string& title, const PictureCredits& found, double fps,
                                  const std::vector<FilmThumbnail>& thumbnails) {
    constexpr double kPlotTop = 110, kPlotHeight = 260, kThumbTop = kPlotTop + kPlotHeight + 60;
    constexpr double kThumbWidth = 280;
    // The tallest thumbnail sets the chart's height: a picture of 1920 by 800 drawn 280 wide is
    // about 117 high. Pictures without width are passed over here and in the drawing loop alike,
    // which avoids dividing by zero.
    double thumb_height = 0;
    for (const FilmThumbnail& thumb : thumbnails)
        if (thumb.picture.width > 0)
            thumb_height = std::max(thumb_height, kThumbWidth * thumb.picture.height / thumb.picture.width);
    const double height = kThumbTop + thumb_height + 50;
    const double from = found.samples.empty() ? 0 : found.samples.front().seconds;
    // At least one second after the start, so that x_of can divide by the span even with a single
    // sample.
    const double to = found.samples.empty() ? 1 : std::max(from + 1, found.samples.back().seconds);
    // Starts at 1 so that the ink axis has a height even if no picture showed text.
    int top_ink = 1;
    for (const PictureSample& sample : found.samples) top_ink = std::max(top_ink, sample.text_ink);
    const double ink_top = round_step(top_ink, 4) * std::ceil(top_ink / round_step(top_ink, 4));
    const double plot_width = kWidth - kLeft - kRight;
    const auto x_of = [&](double seconds) { return kLeft + (seconds - from) / (to - from) * plot_width; };
    const auto y_of = [&](double ink) { return kPlotTop + kPlotHeight - ink / ink_top * kPlotHeight; };

    std::ostringstream svg;
    svg.precision(6);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" << kWidth
        << "\" height=\"" << height << "\" viewBox=\"0 0 " << kWidth << " " << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << kLeft << "\" y=\"24\" font-size=\"15\">" << xml_text(title) << "</text>\n";
    std::ostringstream legend;
    if (found.found)
        legend << "credits (" << credits_kind_name(found.kind) << ") from frame " << found.first_frame << " ("
               << clock_text(found.first_seconds, 0.001) << ") to frame " << found.last_frame << " ("
               << clock_text(found.last_seconds, 0.001) << "), confidence " << one_decimal(found.confidence);
    else
        legend << "no credits found in the pictures read";
    svg << "<text x=\"" << kLeft << "\" y=\"50\">" << xml_text(legend.str()) << "</text>\n"
        << "<text x=\"" << kLeft << "\" y=\"70\" fill=\"" << kTextColour
        << "\">ink of light text lines on a dark ground, per picture read (the last "
        << std::llround(to - from) << " s of the film)</text>\n";
    svg << "<g id=\"film\">\n";
    // Drawn at least one unit wide, so that credits found in a single picture still show. It comes
    // before the curve so as not to cover it.
    if (found.found)
        svg << "<rect x=\"" << x_of(found.first_seconds) << "\" y=\"" << kPlotTop << "\" width=\""
            << std::max(1.0, x_of(found.last_seconds) - x_of(found.first_seconds)) << "\" height=\"" << kPlotHeight
            << "\" fill=\"" << kCreditsColour << "\"/>\n";
    svg << "<rect x=\"" << kLeft << "\" y=\"" << kPlotTop << "\" width=\"" << plot_width << "\" height=\"" << kPlotHeight
        << "\" fill=\"none\" stroke=\"#808080\"/>\n";
    const double ink_step = round_step(ink_top, 4);
    // Half a step of slack is enough for rounding errors and too little to let in a tick above the
    // top.
    for (double tick = 0; tick <= ink_top + ink_step / 2; tick += ink_step)
        svg << "<text x=\"" << kLeft - 6 << "\" y=\"" << y_of(tick) + 4 << "\" text-anchor=\"end\">"
            << static_cast<std::int64_t>(tick) << "</text>\n";
    const double time_step = round_time_step(to - from, 8);
    for (double tick = std::ceil(from / time_step) * time_step; tick <= to; tick += time_step)
        svg << "<text x=\"" << x_of(tick) << "\" y=\"" << kPlotTop + kPlotHeight + 18 << "\" text-anchor=\"middle\">"
            << clock_text(tick, time_step) << "</text>\n";
    // At most one point a pixel column: the highest of the pictures there.
    svg << "<polyline fill=\"none\" stroke=\"" << kTextColour << "\" stroke-width=\"1\" points=\"";
    // -1 means no column yet. Samples that round to the same column are merged by their maximum,
    // so a brief peak survives: positions 100.2, 100.4 and 101.1 with ink 5, 9 and 3 give 9 at
    // column 100 and 3 at 101.
    long column = -1;
    int column_ink = 0;
    // Runs one step past the last sample: the -2 there differs from any real column and so writes
    // out the last one.
    for (std::size_t i = 0; i <= found.samples.size(); ++i) {
        const long at = i < found.samples.size() ? std::lround(x_of(found.samples[i].seconds)) : -2;
        if (at != column) {
            if (column >= 0) svg << column << "," << y_of(column_ink) << " ";
            column = at;
            column_ink = 0;
        }
        if (i < found.samples.size()) column_ink = std::max(column_ink, found.samples[i].text_ink);
    }
    svg << "\"/>\n";
    if (found.found)
        svg << "<line x1=\"" << x_of(found.first_seconds) << "\" y1=\"" << kPlotTop << "\" x2=\""
            << x_of(found.first_seconds) << "\" y2=\"" << kPlotTop + kPlotHeight << "\" stroke=\"" << kAnswerColour
            << "\" stroke-width=\"2\"/>\n";
    svg << "</g>\n<g id=\"thumbnails\">\n";
    // Each picture takes 280 units and a gap of 10, so three start at 80, 370 and 660 and end at
    // 940, the plot's right edge. A fourth would run out of the chart.
    double x = kLeft;
    for (const FilmThumbnail& thumb : thumbnails) {
        if (thumb.picture.width <= 0) continue;
        const double h = kThumbWidth * thumb.picture.height / thumb.picture.width;
        svg << "<text x=\"" << x << "\" y=\"" << kThumbTop - 8 << "\">" << xml_text(thumb.label) << ", frame "
            << thumb.frame << " (" << clock_text(static_cast<double>(thumb.frame) / fps, 0.001) << ")</text>\n"
            << "<image x=\"" << x << "\" y=\"" << kThumbTop << "\" width=\"" << kThumbWidth << "\" height=\"" << h
            << "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," << base64(grey_png(thumb.picture))
            << "\"/>\n";
        x += kThumbWidth + 10;
    }
    svg << "</g>\n</svg>\n";

    return svg.str();
}

// Reads nothing when there are neither credits nor samples. An early stop or an unreadable picture
// shortens the list but keeps the pictures already read.
std::vector<FilmThumbnail> film_thumbnails(FilmFrames& film, const PictureCredits& found, double fps,
                                           const std::function<bool()>& go_on) {
    std::vector<std::pair<std::int64_t, const char*>> wanted;
    if (found.found) {
        // Two seconds in, but not past the end of short credits. For credits of one frame this is
        // the first frame again, and it is then shown twice.
        const std::int64_t inside = std::min<std::int64_t>(found.last_frame, found.first_frame + std::llround(2 * fps));
        wanted = {{found.first_frame - 1, "the last film frame"},
                  {found.first_frame, "the first credits frame"},
                  {inside, "inside the credits"}};
    } else if (!found.samples.empty()) {
        wanted = {{found.samples.back().frame, "the last frame"}};
    }
    std::vector<FilmThumbnail> thumbnails;
    for (const auto& [frame, label] : wanted) {
        // Credits that begin at frame 0 have no film frame before them, so -1 is passed over
        // without asking go_on.
        if (frame < 0) continue;
        if (!go_on()) break;
        if (auto picture = picture_at(film, frame)) thumbnails.push_back({frame, label, std::move(*picture)});
    }
    return thumbnails;
}

}  // namespace credits
