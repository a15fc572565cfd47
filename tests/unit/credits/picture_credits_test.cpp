// The end-credits detector over synthetic pictures: a fake film whose
// pictures are drawn on demand, so that a two-hour film costs only the
// pictures the detector asks for.
#include "credits/picture/picture_credits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "credits/picture/picture_features.h"

namespace {

using credits::Picture;

constexpr int kWidth = 192, kHeight = 108;
constexpr std::uint8_t kBlack = 16, kWhite = 235;

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    return x ^ (x >> 16);
}

Picture filled(std::uint8_t luma) {
    Picture p;
    p.width = kWidth;
    p.height = kHeight;
    p.luma.assign(static_cast<std::size_t>(kWidth) * kHeight, luma);
    return p;
}

void put(Picture& p, int x, int y, std::uint8_t luma) {
    if (x >= 0 && x < p.width && y >= 0 && y < p.height) p.luma[static_cast<std::size_t>(y) * p.width + x] = luma;
}

// A line of letters: each letter a 4×7 pattern of light pixels, two dark
// columns between letters, a wider gap between words.
void text_line(Picture& p, int x, int y, int letters, std::uint32_t seed, std::uint8_t luma = kWhite) {
    for (int i = 0; i < letters; ++i) {
        const std::uint32_t bits = mix(seed * 977 + static_cast<std::uint32_t>(i)) | 0x1111111u;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 4; ++column)
                if (bits >> (row * 4 + column) & 1) put(p, x + column, y + row, luma);
        x += i % 6 == 5 ? 10 : 6;
    }
}

// Dense light cells on a dark ground: a cellular automaton's picture.
Picture cells(std::int64_t frame) {
    Picture p = filled(40);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (mix(static_cast<std::uint32_t>(frame * 40000 + y * kWidth + x)) % 3 == 0) put(p, x, y, 220);
    return p;
}

// Specks of light on black, a few pixels each: stars, or a few live cells.
Picture specks(std::int64_t frame) {
    Picture p = filled(kBlack);
    for (int i = 0; i < 150; ++i) {
        const std::uint32_t at = mix(static_cast<std::uint32_t>(frame / 10 * 1000 + i));
        const int x = static_cast<int>(at % kWidth), y = static_cast<int>(at / kWidth % kHeight);
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                if ((at >> (16 + dy * 3 + dx)) & 1) put(p, x + dx, y + dy, kWhite);
    }
    return p;
}

// Coloured bars and noise, moving: a busy scene.
Picture busy(std::int64_t frame) {
    Picture p = filled(0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            put(p, x, y,
                static_cast<std::uint8_t>(60 + ((x + frame * 3) / 16 % 4) * 40 +
                                          mix(static_cast<std::uint32_t>(frame * 40000 + y * kWidth + x)) % 30));
    return p;
}

// A dark, calm scene at night: a slow gradient and a dim moon.
Picture dark_calm(std::int64_t frame) {
    Picture p = filled(0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double moon = std::hypot(x - 120 - frame % 50 * 0.2, y - 30);
            put(p, x, y, static_cast<std::uint8_t>(moon < 9 ? 90 : 20 + (x + y) / 30));
        }
    return p;
}

// Names rising from the bottom: three lines per name, `speed` rows a second.
Picture rolling(double seconds, double speed) {
    Picture p = filled(kBlack);
    const int top = kHeight - static_cast<int>(seconds * speed);
    for (int line = 0; line < 400; ++line) {
        const int y = top + line * 12 + line / 2 * 8;
        if (y < -8 || y >= kHeight) continue;
        text_line(p, 40 + line % 3 * 6, y, 14 + line % 5, static_cast<std::uint32_t>(line));
    }
    return p;
}

// Cards of four seconds, each fading in and out over half a second.
Picture cards(double seconds) {
    Picture p = filled(kBlack);
    const int card = static_cast<int>(seconds / 4);
    const double into = seconds - card * 4;
    const double alpha = std::min(1.0, std::min(into, 4 - into) * 2);
    const auto luma = static_cast<std::uint8_t>(kBlack + (kWhite - kBlack) * alpha);
    text_line(p, 50, 40, 16, static_cast<std::uint32_t>(card * 2), luma);
    text_line(p, 60, 56, 12, static_cast<std::uint32_t>(card * 2 + 1), luma);
    return p;
}

// The picture at each time of a film, and the spans asked for.
class FakeFilm final : public credits::FilmFrames {
public:
    FakeFilm(double fps, std::int64_t frames, std::function<Picture(std::int64_t, double)> draw)
        : fps_(fps), frames_(frames), draw_(std::move(draw)) {}
    credits::FilmFacts facts() const override {
        credits::FilmFacts f;
        f.fps = fps_;
        f.frame_count = frames_;
        f.duration_seconds = static_cast<double>(frames_) / fps_;
        f.width = kWidth;
        f.height = kHeight;
        return f;
    }
    bool read(double from, double to, const std::function<bool(std::int64_t, const Picture&)>& sink) override {
        earliest = std::min(earliest, from);
        for (auto frame = static_cast<std::int64_t>(std::ceil(from * fps_ - 1e-6)); frame < frames_; ++frame) {
            const double at = static_cast<double>(frame) / fps_;
            if (at >= to - 1e-6) break;
            ++decoded_;
            if (!sink(frame, draw_(frame, at))) break;
        }
        return true;
    }
    std::int64_t pictures_decoded() const override { return decoded_; }
    double earliest = 1e300;

private:
    double fps_;
    std::int64_t frames_;
    std::function<Picture(std::int64_t, double)> draw_;
    std::int64_t decoded_ = 0;
};

// A film of `scenes` seconds of shots cut every 4 s between the busy kinds,
// then `ending` from its own start.
struct Case {
    std::string name;
    double fps;
    double scenes;
    double ending_seconds;
    std::function<Picture(std::int64_t, double)> ending;  // frame and seconds from the ending's start
    double after_seconds = 0;                             // a busy scene after the ending
    bool credits = true;
    credits::CreditsKind kind = credits::CreditsKind::unknown;
    double credits_end = -1;  // seconds from the ending's start to its last credits picture; -1: its end
};

FakeFilm film_of(const Case& c) {
    const auto frames = static_cast<std::int64_t>(std::llround((c.scenes + c.ending_seconds + c.after_seconds) * c.fps));
    return FakeFilm(c.fps, frames, [c](std::int64_t frame, double at) {
        if (at < c.scenes || at >= c.scenes + c.ending_seconds)
            return static_cast<int>(at / 4) % 2 ? cells(frame) : busy(frame);
        const double into = at - c.scenes;
        return c.ending(static_cast<std::int64_t>(std::llround(into * c.fps)), into);
    });
}

TEST(PictureCredits, FindsTheFirstCreditsPictureWithinASecondAndNoneWithout) {
    using Kind = credits::CreditsKind;
    const Case cases[] = {
        {"rolling on black", 25, 60, 50, [](std::int64_t, double s) { return rolling(s, 20); }, 0, true, Kind::rolling},
        {"rolling at 24000/1001", 24000.0 / 1001, 40, 30, [](std::int64_t, double s) { return rolling(s, 12); }, 0,
         true, Kind::rolling},
        {"cards fading", 25, 60, 20, [](std::int64_t, double s) { return cards(s); }, 0, true, Kind::cards, 19.75},
        {"credits, then a scene", 25, 60, 30, [](std::int64_t, double s) { return rolling(s, 20); }, 40, true,
         Kind::rolling},
        {"a dark calm scene, then credits", 25, 20, 50,
         [](std::int64_t f, double s) { return s < 20 ? dark_calm(f) : rolling(s - 20, 20); }, 0, true, Kind::rolling},
        {"a dark calm ending", 25, 40, 40, [](std::int64_t f, double) { return dark_calm(f); }, 0, false},
        {"a busy ending", 25, 80, 0, nullptr, 0, false},
        {"specks of light on black", 25, 40, 40, [](std::int64_t f, double) { return specks(f); }, 0, false},
        {"a fade to black", 25, 40, 20,
         [](std::int64_t f, double s) {
             Picture p = busy(f);
             for (auto& v : p.luma) v = static_cast<std::uint8_t>(kBlack + (v - kBlack) * std::max(0.0, 1 - s / 3));
             return p;
         },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFilm film = film_of(c);
        const credits::PictureCredits found = credits::find_credits_in_pictures(film);
        ASSERT_EQ(found.found, c.credits) << found.first_seconds;
        if (!c.credits) continue;
        // The dark scene's case counts its credits from 20 s into the ending.
        const double truth = c.scenes + (c.name.find("dark calm") != std::string::npos ? 20 : 0);
        EXPECT_NEAR(found.first_seconds, truth, 1.0);
        const double end = c.scenes + (c.credits_end >= 0 ? c.credits_end : c.ending_seconds - 1 / c.fps);
        EXPECT_NEAR(found.last_seconds, end, 1.0);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_GT(found.confidence, 0.5);
    }
}

// Only the end is read: a two-hour film with five minutes of credits asks for
// no picture before the twenty seconds ahead of the credits' first minute.
TEST(PictureCredits, ReadsOnlyTheEndOfALongFilm) {
    const Case c{"two hours", 25, 115 * 60, 300, [](std::int64_t, double s) { return rolling(s, 20); }};
    FakeFilm film = film_of(c);
    const credits::PictureCredits found = credits::find_credits_in_pictures(film);
    ASSERT_TRUE(found.found);
    EXPECT_NEAR(found.first_seconds, 115 * 60, 1.0);
    EXPECT_GE(film.earliest, 115 * 60 - 80);
    EXPECT_LE(film.pictures_decoded(), 25 * 400);
}

// The search tells how far it got after each picture, within the most it
// may read (about 3 minutes here), and stops where told: no more pictures decoded,
// its answer marked void.
TEST(PictureCredits, TellsItsStepsAndStopsWhenTold) {
    const Case c{"a busy quarter of an hour", 25, 15 * 60, 0, nullptr, 0, false};
    FakeFilm whole = film_of(c);
    credits::PictureSearch search;
    search.longest_search_seconds = 3 * 60;
    std::int64_t steps = 0, last = 0, total = 0;
    search.step = [&](std::int64_t done, std::int64_t most) {
        EXPECT_TRUE(done == last + 1 || done == most) << done;
        last = done;
        total = most;
        ++steps;
        return true;
    };
    const credits::PictureCredits found = credits::find_credits_in_pictures(whole, search);
    EXPECT_FALSE(found.cancelled);
    // 4 windows of a minute: 3 minutes from the end, the first one ending past the last picture.
    EXPECT_EQ(total, 25 * 4 * 60);
    EXPECT_EQ(last, total);
    EXPECT_GE(steps, found.pictures_read);

    FakeFilm stopped = film_of(c);
    search.step = [](std::int64_t done, std::int64_t most) { return done * 2 < most; };
    const credits::PictureCredits half = credits::find_credits_in_pictures(stopped, search);
    EXPECT_TRUE(half.cancelled);
    EXPECT_EQ(stopped.pictures_decoded(), 25 * 4 * 60 / 2);
}

TEST(PictureFeatures, TextLinesOnDarkGroundAreTextAndDenseCellsAreNot) {
    Picture names = filled(kBlack);
    text_line(names, 40, 30, 18, 1);
    text_line(names, 40, 50, 14, 2);
    EXPECT_TRUE(credits::measure_picture(names).text);
    EXPECT_EQ(credits::measure_picture(names).text_lines, 2);
    EXPECT_FALSE(credits::measure_picture(cells(3)).text);
    EXPECT_FALSE(credits::measure_picture(specks(3)).text);
    EXPECT_FALSE(credits::measure_picture(busy(3)).text);
    EXPECT_FALSE(credits::measure_picture(dark_calm(3)).text);
    EXPECT_FALSE(credits::measure_picture(filled(kBlack)).text);
    // Names beside a busy picture on the left.
    Picture beside = busy(5);
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth / 2; x < kWidth; ++x) put(beside, x, y, kBlack);
    text_line(beside, kWidth / 2 + 6, 30, 12, 3);
    text_line(beside, kWidth / 2 + 6, 46, 10, 4);
    EXPECT_TRUE(credits::measure_picture(beside).text);
    // Names over a dimmed, blurred picture: a smooth ground far darker than
    // the letters; a single line is only a sign that text is coming.
    Picture over = filled(0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) put(over, x, y, static_cast<std::uint8_t>(50 + (x + 2 * y) / 6));
    Picture one_line = over;
    text_line(one_line, 40, 90, 16, 8);
    for (int line = 0; line < 4; ++line) text_line(over, 40, 20 + line * 16, 16, static_cast<std::uint32_t>(line + 5));
    EXPECT_TRUE(credits::measure_picture(over).text);
    EXPECT_FALSE(credits::measure_picture(one_line).text);
    EXPECT_TRUE(credits::measure_picture(one_line).faint_text);
}

TEST(PictureFeatures, ProfileShiftIsNegativeForTextMovingUp) {
    const auto a = credits::measure_picture(rolling(3.0, 20)).row_ink;
    const auto b = credits::measure_picture(rolling(3.2, 20)).row_ink;
    EXPECT_EQ(credits::profile_shift(a, b, 12), -4);
    EXPECT_EQ(credits::profile_shift(a, a, 12), 0);
    EXPECT_EQ(credits::profile_shift(std::vector<std::uint16_t>(50), std::vector<std::uint16_t>(50), 12), 0);
}

}  // namespace
