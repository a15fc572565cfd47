/*
 * Draws a log's block values and the end-credits result as one SVG picture. Axes turns block
 * numbers and values into pixel positions, and write_credits_plot uses it for the shapes it places
 * by data. SVG paints in document order, so the shaded areas come first and the curve, threshold
 * and markers lie on top of them. The whole text is built in memory, and the output file is opened
 * only when it is complete.
 */
#include "credits_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "cli.h"
#include "units.h"

namespace cli {
namespace {

constexpr double kWidth = 960, kHeight = 400;
// The margins leave a plot area of 870 by 310: x runs from 70 to 940 and y from 40 to 350.
constexpr double kLeft = 70, kRight = 20, kTop = 40, kBottom = 50;
constexpr std::size_t kMostPoints = 1600;  // more blocks than this are drawn as bucket means

// Makes text fit for an element's content or a quoted attribute. Of the control characters only
// the tab is kept; a newline becomes a question mark.
std::string xml_text(const std::string& text) {
    std::string out;
    for (char c : valid_utf8(text)) {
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
            // The cast in the test below keeps bytes from 0x80 up, the parts of multi-byte UTF-8
            // characters, from counting as negative and so as control characters where char is
            // signed.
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

class Axes {
public:
    // At least one block is assumed, so that x() does not divide by zero for an empty log.
    // top_value must be above 0 for the same reason in y().
    Axes(std::size_t blocks, double top_value) : blocks_(std::max<std::size_t>(blocks, 1)), top_(top_value) {}
    double x(double block) const { return kLeft + block / blocks_ * (kWidth - kLeft - kRight); }
    // SVG's y grows downwards, so values are subtracted from the bottom edge: 0 lies at y = 350
    // and top_ at y = 40.
    double y(double value) const { return kHeight - kBottom - value / top_ * (kHeight - kTop - kBottom); }

private:
    double blocks_;
    double top_;
};

}  // namespace

void write_credits_plot(const std::string& path, const std::string& title, const credits::BlockTable& table,
                        const credits::Detection& detection, double fps) {
    const std::size_t count = table.count();
    // Starting from 1 keeps the scale above zero when all values are 0, and including the
    // threshold keeps its line inside the plot.
    double top = std::max(1.0, static_cast<double>(detection.threshold));
    for (std::size_t i = 0; i < count; ++i) top = std::max(top, static_cast<double>(table[i]));
    // Headroom above the highest value: with a greatest value of 100 the scale ends at 108, and
    // 100 is drawn at about y = 63. The tick labels below divide by the same 1.08, so both must
    // change together.
    top *= 1.08;
    const Axes axes(count, top);
    std::ostringstream svg;
    svg.precision(6);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
        << "\" viewBox=\"0 0 " << kWidth << " " << kHeight << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << kLeft << "\" y=\"22\" font-size=\"14\">" << xml_text(title) << "</text>\n";

    // The blocks the scan looks at (1 to block count - 60) and the end it never reaches.
    if (detection.scanned) {
        // Block b covers the stretch from x(b) to x(b + 1), so the area ends at start_index + 1 to
        // include block start_index itself. The grey area begins at that same edge.
        svg << "<rect x=\"" << axes.x(1) << "\" y=\"" << kTop << "\" width=\""
            << axes.x(detection.start_index + 1) - axes.x(1) << "\" height=\"" << kHeight - kTop - kBottom
            << "\" fill=\"#eef4ff\"><title>blocks the backward scan looks at</title></rect>\n"
            << "<text x=\"" << axes.x(1) + 4 << "\" y=\"" << kHeight - kBottom - 6
            << "\" fill=\"#6080b0\">scanned from block " << detection.start_index << " back to 1</text>\n";
    }
    // A negative start_index makes the grey area begin at the left edge instead of outside the
    // plot.
    svg << "<rect x=\"" << axes.x(std::max(0, detection.start_index + 1)) << "\" y=\"" << kTop << "\" width=\""
        << axes.x(static_cast<double>(count)) - axes.x(std::max(0, detection.start_index + 1)) << "\" height=\""
        << kHeight - kTop - kBottom << "\" fill=\"#f2f2f2\"><title>the last blocks, never looked at</title></rect>\n"
        << "<text x=\"" << kWidth - kRight - 4 << "\" y=\"" << kHeight - kBottom - 6
        << "\" text-anchor=\"end\" fill=\"#808080\">never looked at</text>\n";

    // Block values; a long log as bucket means, one per point.
    const std::size_t points = std::min(count, kMostPoints);
    svg << "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1.2\" points=\"";
    for (std::size_t p = 0; p < points; ++p) {
        // Each bucket ends where the next begins, so every block is counted once. With 4000 blocks
        // and 1600 points the first bucket holds blocks 0 and 1, the second 2 to 4. As points
        // never exceeds count, no bucket is empty and the division by last - first is sound; up to
        // 1600 blocks, each bucket is a single block.
        const std::size_t first = p * count / points, last = (p + 1) * count / points;
        double sum = 0;
        for (std::size_t i = first; i < last; ++i) sum += table[i];
        // The middle of the bucket: blocks 2 to 4 give 3, and the 0.5 added below moves the point
        // to the centre of that block, x(3.5).
        const double block = (first + last - 1) / 2.0;
        svg << axes.x(block + 0.5) << "," << axes.y(sum / (last - first)) << " ";
    }
    svg << "\"><title>block values (mean statistic over 25 frames)</title></polyline>\n";

    if (detection.scanned) {
        const double y = axes.y(detection.threshold);
        svg << "<line x1=\"" << kLeft << "\" y1=\"" << y << "\" x2=\"" << kWidth - kRight << "\" y2=\"" << y
            << "\" stroke=\"#d08000\" stroke-dasharray=\"6,4\"/>\n"
            << "<text x=\"" << kLeft + 4 << "\" y=\"" << y - 4 << "\" fill=\"#d08000\">threshold "
            << detection.threshold << " (3/4 of the mean block value)</text>\n";
    }
    // A negative run_index means that no run was found; it must not reach the table as an index.
    if (detection.run_index >= 0) {
        const double x = axes.x(detection.run_index + 0.5);
        svg << "<circle cx=\"" << x << "\" cy=\"" << axes.y(table[detection.run_index])
            << "\" r=\"4\" fill=\"#d08000\">"
            << "<title>the run of " << detection.run_length << " completes at block " << detection.run_index
            << "</title></circle>\n";
    }
    {
        // credits_start is a frame number. Dividing by 25.0 keeps the fraction, so frame 1010 lies
        // at block 40.4 and not at the edge of block 40.
        const double x = axes.x(detection.credits_start / 25.0);
        std::string label = "credits at frame " + std::to_string(detection.credits_start);
        if (fps > 0) label += " (" + format_time(detection.credits_start / fps, 2) + ")";
        if (detection.run_index < 0) label += ": none found, the last frame";
        // Beyond 60 % of the width (x above 576) the label is anchored at its end and placed left
        // of the line, so that it does not run off the picture.
        svg << "<line x1=\"" << x << "\" y1=\"" << kTop << "\" x2=\"" << x << "\" y2=\"" << kHeight - kBottom
            << "\" stroke=\"#c02020\" stroke-width=\"2\"/>\n"
            << "<text x=\"" << (x > kWidth * 0.6 ? x - 4 : x + 4) << "\" y=\"" << kTop + 14 << "\" fill=\"#c02020\""
            << (x > kWidth * 0.6 ? " text-anchor=\"end\"" : "") << ">" << xml_text(label) << "</text>\n";
    }

    // Axes: block numbers below, values at the side.
    svg << "<line x1=\"" << kLeft << "\" y1=\"" << kHeight - kBottom << "\" x2=\"" << kWidth - kRight << "\" y2=\""
        << kHeight - kBottom << "\" stroke=\"black\"/>\n"
        << "<line x1=\"" << kLeft << "\" y1=\"" << kTop << "\" x2=\"" << kLeft << "\" y2=\"" << kHeight - kBottom
        << "\" stroke=\"black\"/>\n";
    for (int tick = 0; tick <= 5; ++tick) {
        const double block = static_cast<double>(count) * tick / 5;
        // Fifths of the block count, cut to whole numbers for the label only: with 1003 blocks the
        // second tick stands at 200.6 and reads 200.
        svg << "<text x=\"" << axes.x(block) << "\" y=\"" << kHeight - kBottom + 16 << "\" text-anchor=\"middle\">"
            << static_cast<long long>(block) << "</text>\n";
        // Without the headroom, so the last tick is the greatest value itself: 0, 20, 40 up to 100
        // for a greatest value of 100.
        const double value = top / 1.08 * tick / 5;
        svg << "<text x=\"" << kLeft - 6 << "\" y=\"" << axes.y(value) + 4 << "\" text-anchor=\"end\">"
            << std::llround(value) << "</text>\n";
    }
    svg << "<text x=\"" << (kLeft + kWidth - kRight) / 2 << "\" y=\"" << kHeight - 12
        << "\" text-anchor=\"middle\">block (25 frames each)</text>\n"
        << "</svg>\n";

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) throw OperationFailed{"cannot write '" + path + "'"};
    const std::string text = svg.str();
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It stands first
    // in the condition so that the file is closed after a short write too.
    if (std::fclose(out) != 0 || !written) throw OperationFailed{"cannot write '" + path + "'"};
}

}  // namespace cli
