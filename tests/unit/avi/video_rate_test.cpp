// A frame's start at the true rate, rounded up to the millisecond, against
// the exact 128-bit quotient, at the rates and scales whose products pass
// 64 bits.
#include <gtest/gtest.h>

#include <cstdint>

#include "avi/video_rate.h"

namespace {

TEST(VideoRate, FrameStartsAreTheExactQuotientRoundedUp) {
    const avi::VideoRate rates[] = {{25, 1}, {30000, 1001}, {24000, 1001}, {4294967295u, 4294967291u},
                                    {7, 4294967295u}, {1, 3}};
    for (const avi::VideoRate& r : rates)
        for (const std::int64_t frame : {std::int64_t{0}, std::int64_t{1}, std::int64_t{86313}, std::int64_t{INT32_MAX},
                                         std::int64_t{0xFFFFFFFFll}}) {
            const unsigned __int128 numerator = static_cast<unsigned __int128>(frame) * r.scale * 1000;
            const auto exact = static_cast<std::int64_t>((numerator + r.rate - 1) / r.rate);
            EXPECT_EQ(r.frame_start_ms(frame), exact) << r.rate << "/" << r.scale << " frame " << frame;
        }
}

}  // namespace
