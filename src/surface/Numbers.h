#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

// Whole numbers from the window's single-precision geometry.
namespace surface {

// Nearest whole number, halves to even (the default rounding mode).
inline long long RoundHalfEven(double value) {
    return static_cast<long long>(std::nearbyint(value));
}

// Rounded as above; empty when the value does not fit 16 signed bits, so a
// caller reports the overflow instead of wrapping.
inline std::optional<std::int16_t> ToInt16(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

// Largest side and area of any picture the program holds: every side fits a
// 16-bit coordinate and every saved BMP can be read back.
inline constexpr int kMaxPictureSide = 32767;
inline constexpr long long kMaxPicturePixels = 268435456LL;  // 16384 * 16384

inline bool FitsPictureLimits(long long width, long long height) {
    return width >= 0 && height >= 0 && width <= kMaxPictureSide &&
           height <= kMaxPictureSide && width * height <= kMaxPicturePixels;
}

}  // namespace surface
