#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

// Whole numbers from the window's single-precision geometry.
namespace pictures {

// Nearest whole number, halves to even (the default rounding mode): the one
// rounding of single-precision geometry. The two forms below build on it.
inline long long RoundHalfEven(double value) {
    return static_cast<long long>(std::nearbyint(value));
}

// Rounded as above, for a widget coordinate or size: held within +/- 2^30 so
// that a far-off value (a bar reaching far above the window, a picture
// scrolled a long way) never overflows an int; NaN gives 0.
inline int ToPixels(double value) {
    constexpr double kLimit = 1 << 30;
    if (std::isnan(value)) return 0;
    return static_cast<int>(RoundHalfEven(std::clamp(value, -kLimit, kLimit)));
}

// Rounded as above; empty when the value does not fit 16 signed bits, so a
// caller reports the overflow instead of wrapping.
inline std::optional<std::int16_t> ToInt16(double value) {
    if (!(value > -32769.0 && value < 32768.0)) return std::nullopt;  // NaN too
    const long long rounded = RoundHalfEven(value);
    if (rounded < -32768 || rounded > 32767) return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

// Largest side and area of any picture the program holds: every side fits a
// 16-bit coordinate and every saved BMP can be read back.
inline constexpr int kMaxPictureSide = 32767;
inline constexpr long long kMaxPicturePixels = 268435456LL;  // 16384 * 16384

inline bool FitsPictureLimits(long long width, long long height) {
    return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

}  // namespace pictures
