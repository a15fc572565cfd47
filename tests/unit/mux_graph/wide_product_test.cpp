// The engine's 128-bit arithmetic against the compiler's own 128-bit type
// (which the 32-bit Windows build lacks), on the products the engine forms
// and on random ones of every size, carries and borrows included.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "mux/ogm/wide_product.h"
#include "support/test_seed.h"

namespace {

using mux::graph::WideProduct;
using Native = unsigned __int128;

// a * b * c + d, divided by e, both ways; false when they differ.
bool agrees(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d, std::uint64_t e) {
    const Native product = static_cast<Native>(a) * b * c + d;
    const WideProduct wide = WideProduct(a) * b * c + d;
    const Native quotient = product / e;
    const WideProduct divided = wide / e;
    return wide.low() == static_cast<std::uint64_t>(product) && wide.fits_64() == (product >> 64 == 0) &&
           divided.low() == static_cast<std::uint64_t>(quotient) && divided.fits_64() == (quotient >> 64 == 0);
}

TEST(WideProduct, AgreesWithTheNativeTypeOnTheEnginesProducts) {
    // frame x scale x sample rate, rounded over the frame rate; a time
    // in 100 ns units x frame rate over scale x 10^7; the largest values
    // of each field.
    EXPECT_TRUE(agrees(2147483647u, 0xFFFFFFFFu, 192000, 0xFFFFFFFFu, 2 * std::uint64_t{0xFFFFFFFFu}));
    EXPECT_TRUE(agrees(21474836470000u, 30000, 1, 0, 1001 * std::uint64_t{10000000}));
    EXPECT_TRUE(agrees(0x7FFFFFFFFFFFFFFFu, 0xFFFFFFFFu, 1, 0, 10000000));
    EXPECT_TRUE(agrees(0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFFu, 1, 0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFFu));
    EXPECT_TRUE(agrees(0xFFFFFFFFFFFFFFFFu, 1, 1, 1, 1));
    EXPECT_TRUE(agrees(0, 0, 0, 0, 3));
}

TEST(WideProduct, AgreesWithTheNativeTypeOnRandomOperands) {
    const unsigned seed = testing_support::test_seed();
    SCOPED_TRACE(testing_support::seed_trace(seed));
    std::mt19937_64 random(seed);
    // Operands of every width, so that products fill the high half to any
    // depth and divisors run from 1 to 2^64 - 1.
    const auto draw = [&random] {
        const int bits = static_cast<int>(random() % 65);
        return bits == 0 ? 0 : random() >> (64 - bits);
    };
    for (int k = 0; k < 20000; ++k) {
        std::uint64_t a = draw(), b = draw(), c = 1, d = draw(), e = draw();
        if (e == 0) e = 1;
        // Keep a * b * c within 128 bits.
        if (random() % 2 == 0) c = draw() >> 32;
        const Native ab = static_cast<Native>(a) * b;
        if (c != 0 && ab > ~Native{0} / c) c = 1;
        if (static_cast<Native>(ab * c) > ~Native{0} - d) d = 0;
        ASSERT_TRUE(agrees(a, b, c, d, e)) << a << " * " << b << " * " << c << " + " << d << " / " << e;
    }
}

}  // namespace
