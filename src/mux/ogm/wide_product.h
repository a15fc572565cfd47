// Exact products and quotients of the engine's time arithmetic: a frame or
// sample count times a rate times a scale outgrows 64 bits before the
// division brings it back, and the 32-bit Windows build has no 128-bit
// integer type. One implementation for every build, so that the DLL and
// the shared library place splits and granules alike.
#ifndef CONVKIT_MUX_OGM_WIDE_PRODUCT_H
#define CONVKIT_MUX_OGM_WIDE_PRODUCT_H

#include <cstdint>

namespace mux::graph {

// An unsigned 128-bit number: the few operations the engine needs, each
// exact as long as its result fits 128 bits.
class WideProduct {
public:
    constexpr WideProduct(std::uint64_t value = 0) : high_(0), low_(value) {}

    WideProduct operator*(std::uint64_t factor) const;
    WideProduct operator+(std::uint64_t addend) const;
    // Rounded toward zero; `divisor` is not 0.
    WideProduct operator/(std::uint64_t divisor) const;

    bool fits_64() const { return high_ == 0; }
    // The low 64 bits (the value itself when fits_64()).
    std::uint64_t low() const { return low_; }

private:
    constexpr WideProduct(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}
    std::uint64_t high_;
    std::uint64_t low_;
};

}  // namespace mux::graph

#endif
