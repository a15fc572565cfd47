#include "credits/picture/picture_features.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace credits {
namespace {

// Video luma: black is 16. A ground this dark or darker counts as dark.
constexpr int kDarkLuma = 56;
// A stroke: at least this light, and this much lighter than a pixel two
// columns away (letters are a few pixels wide at the sizes read here).
constexpr int kInkLuma = 96;
constexpr int kInkContrast = 48;
// Faint ink: text still fading in, or a line only partly risen into view.
constexpr int kFaintLuma = 52;
constexpr int kFaintContrast = 26;
// Over a picture: the ground between a line's strokes at least this much
// darker than they are on average, and the picture's mean luma no higher.
constexpr double kGroundBelowInk = 90;
constexpr double kDimmedPicture = 110;

struct Region {
    int begin = 0;
    int end = 0;
};

struct RegionText {
    int lines = 0;
    int ink = 0;
    bool text = false;
    bool some_text = false;  // a line or more holding nearly all the ink: too little to be sure
};

// Text lines in one column region: runs of rows holding ink (gaps of one row
// joined), each no taller than a sixth of the picture, mostly dark around its
// strokes, and cut into several strokes along its fullest row.
RegionText region_text(const Picture& picture, const std::vector<std::uint8_t>& ink, const std::vector<std::uint8_t>& dark,
                       Region region) {
    const int width = region.end - region.begin;
    const int height = picture.height;
    std::vector<int> rows(static_cast<std::size_t>(height), 0);
    int ink_total = 0;
    int dark_total = 0;
    std::int64_t luma_total = 0;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
        for (int x = region.begin; x < region.end; ++x) {
            rows[static_cast<std::size_t>(y)] += ink[row + static_cast<std::size_t>(x)];
            dark_total += dark[row + static_cast<std::size_t>(x)];
            luma_total += picture.luma[row + static_cast<std::size_t>(x)];
        }
        ink_total += rows[static_cast<std::size_t>(y)];
    }
    RegionText result;
    if (ink_total == 0) return result;
    const double region_dark = static_cast<double>(dark_total) / (static_cast<double>(width) * height);
    const double region_luma = static_cast<double>(luma_total) / (static_cast<double>(width) * height);
    const int row_needs = std::max(2, width / 80);
    const int tallest = std::max(4, height / 6);
    int ink_in_lines = 0;
    for (int y = 0; y < height;) {
        if (rows[static_cast<std::size_t>(y)] < row_needs) {
            ++y;
            continue;
        }
        int end = y + 1;
        for (;;) {
            if (end < height && rows[static_cast<std::size_t>(end)] >= row_needs) ++end;
            else if (end + 1 < height && rows[static_cast<std::size_t>(end + 1)] >= row_needs) end += 2;
            else break;
        }
        const int line_height = end - y;
        int line_ink = 0;
        int line_dark = 0;
        int fullest = y;
        // The strokes' luma against the ground's between them: over a picture
        // the ground need not be dark, only much darker than the letters.
        std::int64_t ink_luma = 0, ground_luma = 0;
        for (int r = y; r < end; ++r) {
            line_ink += rows[static_cast<std::size_t>(r)];
            if (rows[static_cast<std::size_t>(r)] > rows[static_cast<std::size_t>(fullest)]) fullest = r;
            const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(picture.width);
            for (int x = region.begin; x < region.end; ++x) {
                const std::size_t at = row + static_cast<std::size_t>(x);
                line_dark += dark[at];
                (ink[at] ? ink_luma : ground_luma) += picture.luma[at];
            }
        }
        // Words: runs of columns holding ink in the line, gaps no wider than
        // the line is tall joined (letters and the spaces between words). A
        // text line holds a word at least three times as wide as the line is
        // tall, mostly inked, of three strokes or more along the fullest row;
        // sparse specks of light (stars, a few live cells) stand apart.
        std::vector<std::uint8_t> inked(static_cast<std::size_t>(width), 0);
        for (int r = y; r < end; ++r) {
            const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(picture.width);
            for (int x = region.begin; x < region.end; ++x)
                inked[static_cast<std::size_t>(x - region.begin)] |= ink[row + static_cast<std::size_t>(x)];
        }
        const std::size_t fullest_row = static_cast<std::size_t>(fullest) * static_cast<std::size_t>(picture.width);
        const int widest_gap = std::max(3, line_height);
        bool word = false;
        for (int x = 0; x < width && !word;) {
            if (!inked[static_cast<std::size_t>(x)]) {
                ++x;
                continue;
            }
            int last = x, columns = 0, strokes = 0;
            for (int at = x, gap = 2; at < width && at - last <= widest_gap; ++at) {
                const bool fullest_ink = ink[fullest_row + static_cast<std::size_t>(region.begin + at)] != 0;
                if (fullest_ink) {
                    if (gap >= 2) ++strokes;
                    gap = 0;
                } else {
                    ++gap;
                }
                if (inked[static_cast<std::size_t>(at)]) {
                    last = at;
                    ++columns;
                }
            }
            const int span = last - x + 1;
            word = span >= 3 * line_height && columns * 2 >= span && strokes >= 3;
            x = last + 1;
        }
        const double area = static_cast<double>(line_height) * width;
        const bool dark_ground =
            line_dark >= area * 0.45 ||
            (line_ink > 0 && static_cast<double>(ground_luma) / (area - line_ink) + kGroundBelowInk <=
                                 static_cast<double>(ink_luma) / line_ink);
        const bool line = line_height >= 2 && line_height <= tallest && line_ink <= area * 0.45 && dark_ground && word;
        if (line) {
            ++result.lines;
            ink_in_lines += line_ink;
        }
        y = end;
    }
    result.ink = ink_in_lines;
    // Most of the region's ink lies in the lines, and the region's ground is
    // dark: a picture full of edges makes a line of its own here and there.
    const bool lines_hold_ink = ink_in_lines >= ink_total * 0.8;
    const int enough_ink = std::max(12, width * height / 2000);
    // Over a picture (dimmed, blurred: a picture full of edges puts ink
    // outside the lines) more lines are asked for, and nearly all the ink.
    const bool on_dark = (result.lines >= 2 && region_dark >= 0.6) || (result.lines >= 1 && region_dark >= 0.85);
    const bool over_picture = result.lines >= 3 && region_luma <= kDimmedPicture && ink_in_lines >= ink_total * 0.9;
    result.text = lines_hold_ink && ink_in_lines >= enough_ink && (on_dark || over_picture);
    result.some_text = result.lines >= 1 && ink_in_lines >= ink_total * 0.9 && ink_in_lines >= enough_ink / 2 &&
                       region_luma <= kDimmedPicture;
    return result;
}

}  // namespace

PictureFeatures measure_picture(const Picture& picture) {
    PictureFeatures features;
    const int width = picture.width;
    const int height = picture.height;
    features.row_ink.assign(static_cast<std::size_t>(std::max(height, 0)), 0);
    if (width < 8 || height < 8 || picture.luma.size() < static_cast<std::size_t>(width) * height) return features;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> ink(count, 0);
    std::vector<std::uint8_t> dark(count, 0);
    std::int64_t luma_total = 0;
    int dark_total = 0;
    int faint_total = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = picture.luma.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* ink_line = ink.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* dark_line = dark.data() + static_cast<std::size_t>(y) * width;
        int row_ink = 0;
        for (int x = 0; x < width; ++x) {
            const int v = line[x];
            luma_total += v;
            if (v <= kDarkLuma) {
                dark_line[x] = 1;
                ++dark_total;
                continue;
            }
            const int left = x >= 2 ? line[x - 2] : v;
            const int right = x + 2 < width ? line[x + 2] : v;
            const int lower = std::min(left, right);
            if (v >= kInkLuma && v - lower >= kInkContrast) {
                ink_line[x] = 1;
                ++row_ink;
            } else if (v >= kFaintLuma && v - lower >= kFaintContrast && lower <= kDarkLuma) {
                ++faint_total;
            }
        }
        features.row_ink[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(row_ink);
        features.ink += row_ink;
    }
    features.dark_fraction = static_cast<double>(dark_total) / static_cast<double>(count);
    features.mean_luma = static_cast<double>(luma_total) / static_cast<double>(count);
    const Region regions[] = {{0, width},
                              {0, width / 2},
                              {width / 2, width},
                              {0, width / 3},
                              {width / 3, 2 * width / 3},
                              {2 * width / 3, width}};
    for (const Region region : regions) {
        const RegionText found = region_text(picture, ink, dark, region);
        features.faint_text = features.faint_text || found.some_text;
        if (found.text > features.text || (found.text == features.text && found.ink > features.text_ink)) {
            features.text = found.text;
            features.text_lines = found.lines;
            features.text_ink = found.ink;
        }
    }
    // Faint ink on a picture that is nearly all dark ground.
    const int some = std::max(6, width * height / 6000);
    features.faint_text = features.faint_text || (features.dark_fraction >= 0.9 && features.ink + faint_total >= some &&
                                                  features.ink + faint_total <= static_cast<int>(count / 20));
    return features;
}

int profile_shift(const std::vector<std::uint16_t>& earlier, const std::vector<std::uint16_t>& later, int reach) {
    const int height = static_cast<int>(std::min(earlier.size(), later.size()));
    int best_shift = 0;
    double best = std::numeric_limits<double>::max();
    bool any = false;
    for (int r = 0; r < height; ++r) any = any || earlier[static_cast<std::size_t>(r)] || later[static_cast<std::size_t>(r)];
    if (!any) return 0;
    for (int shift = -reach; shift <= reach; ++shift) {
        // Rows of `later` that `earlier` covers at this shift; the mean
        // difference over them, with too small an overlap refused.
        std::int64_t difference = 0;
        std::int64_t mass = 0;
        int overlap = 0;
        for (int r = 0; r < height; ++r) {
            const int from = r - shift;
            if (from < 0 || from >= height) continue;
            ++overlap;
            const int a = earlier[static_cast<std::size_t>(from)];
            const int b = later[static_cast<std::size_t>(r)];
            difference += std::abs(a - b);
            mass += a + b;
        }
        if (overlap < height / 2 || mass == 0) continue;
        const double score = static_cast<double>(difference) / static_cast<double>(mass);
        if (score < best - 1e-9 || (std::abs(score - best) <= 1e-9 && std::abs(shift) < std::abs(best_shift))) {
            best = score;
            best_shift = shift;
        }
    }
    return best_shift;
}

}  // namespace credits
