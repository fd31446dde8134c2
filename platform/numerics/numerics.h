// The program's integer and rounding arithmetic.
//
// Pixel results depend on these rules, so every routine uses these helpers
// instead of the C++ defaults wherever the two could differ:
//  - Round rounds halves to the even neighbour (round(0.5) = 0, round(1.5) = 2);
//  - Trunc drops the fraction toward zero;
//  - Div/Mod truncate toward zero, Mod takes the sign of the dividend;
//  - Shr of a negative value is arithmetic (rounds toward minus infinity);
//  - MulDiv rounds halves away from zero.
// Conversions from NaN or infinities, and divisions by zero, never invoke
// undefined behaviour: they give the documented fallback values instead.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// On a pixel loop that the compiler vectorises: chosen at load time, AVX2
// where the processor has it, the baseline elsewhere.
#define QTX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QTX_VECTOR_CLONES
#endif

namespace qtx {

namespace detail {
// Saturating conversion of an already integral double to int64.
inline int64_t SaturateToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// Whether a double converts to int64 directly (|v| < 2^62; false for NaN).
inline bool FitsInt64(double v) { return v > -4611686018427387904.0 && v < 4611686018427387904.0; }
}  // namespace detail

// Integer part, toward zero. NaN gives 0; out-of-range values saturate.
inline int64_t Trunc(double v) {
  if (detail::FitsInt64(v)) return static_cast<int64_t>(v);  // the conversion truncates
  return detail::SaturateToInt64(std::trunc(v));
}

inline int64_t Floor(double v) {
  if (detail::FitsInt64(v)) {
    const int64_t i = static_cast<int64_t>(v);
    return i - static_cast<int64_t>(v < static_cast<double>(i));  // no branch on the data
  }
  return detail::SaturateToInt64(std::floor(v));
}

inline int64_t Ceil(double v) {
  if (detail::FitsInt64(v)) {
    const int64_t i = static_cast<int64_t>(v);
    return i + static_cast<int64_t>(v > static_cast<double>(i));
  }
  return detail::SaturateToInt64(std::ceil(v));
}

// Nearest integer, halves to even. NaN gives 0; values beyond the int64
// range saturate.
inline int64_t Round(double v) {
  // std::nearbyint follows the current rounding mode, which the program never
  // changes from round-to-nearest-even; compute explicitly to be independent of it.
  if (detail::FitsInt64(v)) {
    const int64_t f = Floor(v);
    const double diff = v - static_cast<double>(f);
    // Up above the half, and at the half when f is odd; computed without a
    // branch, as pixel loops round values that fall either way at random.
    return f + static_cast<int64_t>(diff > 0.5) + (static_cast<int64_t>(diff == 0.5) & (f & 1));
  }
  double f = std::floor(v);
  double diff = v - f;
  double r;
  if (diff > 0.5) {
    r = f + 1.0;
  } else if (diff < 0.5) {
    r = f;
  } else {
    r = (std::fmod(f, 2.0) == 0.0) ? f : f + 1.0;
  }
  return detail::SaturateToInt64(r);
}

// Round held to the 32-bit range: an Integer argument made from any double.
inline int32_t RoundInt32(double v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(Round(v), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Integer division truncating toward zero; a zero divisor gives 0.
template <typename T>
constexpr T Div(T a, T b) {
  if (b == 0) return 0;
  if constexpr (std::numeric_limits<T>::is_signed) {
    if (b == -1) return static_cast<T>(T(0) - a);  // avoids the MIN / -1 trap
  }
  return a / b;
}

// Remainder with the sign of the dividend; a zero divisor gives 0.
template <typename T>
constexpr T Mod(T a, T b) {
  if (b == 0) return 0;
  if constexpr (std::numeric_limits<T>::is_signed) {
    if (b == -1) return 0;
  }
  return a % b;
}

// Division rounded toward minus infinity; a zero divisor gives 0.
template <typename T>
constexpr T FloorDiv(T a, T b) {
  if (b == 0) return 0;
  T q = Div(a, b);
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Arithmetic right shift (a negative value rounds toward minus infinity).
constexpr int32_t Shr(int32_t v, int n) { return v >> n; }
constexpr int64_t Shr(int64_t v, int n) { return v >> n; }

// a * b / c with a 64-bit intermediate, rounded half away from zero.
// Gives -1 when c is 0 or the result does not fit in 32 bits.
constexpr int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t ap = p < 0 ? -p : p;
  int64_t ac = c < 0 ? -static_cast<int64_t>(c) : c;
  int64_t q = (ap + ac / 2) / ac;
  if ((p < 0) != (c < 0)) q = -q;
  if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min()) return -1;
  return static_cast<int32_t>(q);
}

template <typename T>
constexpr T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// 0 when v <= 0, 255 when v >= 255, else v.
constexpr int32_t ClampChannel(int32_t v) { return v <= 0 ? 0 : (v >= 255 ? 255 : v); }

// ClampChannel(Trunc(v)) for any v, with no intermediate that could overflow: 0 for a NaN.
constexpr int32_t TruncChannel(double v) {
  // Held first (a NaN becomes 0), then truncated; no branch to mispredict on noisy values.
  return static_cast<int32_t>(std::min(255.0, std::max(0.0, v)));
}

// Clamp(Round(v), 0, 255) of a float, halves to even, 0 for a NaN; the
// same value as through Round, in float arithmetic that vectorises.
inline int32_t RoundToByte(float v) {
  // Without branches, so that loops over many values vectorise.
  float c = v > 0.0f ? v : 0.0f;      // a NaN compares false: 0
  c = c < 255.5f ? c : 255.0f;
  const int32_t f = static_cast<int32_t>(c);      // c >= 0: truncation is the floor
  const float diff = c - static_cast<float>(f);   // exact: f <= c < f + 1
  return f + static_cast<int32_t>(diff > 0.5f) + (static_cast<int32_t>(diff == 0.5f) & (f & 1));
}

// x held to [lower, upper].
constexpr int32_t ClampIntRange(int32_t lower, int32_t upper, int32_t x) {
  return x > upper ? upper : (x >= lower ? x : lower);
}

// Trunc(x) when lower <= x < upper; upper when x >= upper; lower otherwise (NaN too).
inline int32_t TruncToRange(int32_t lower, int32_t upper, double x) {
  if (x >= lower && x < upper) return static_cast<int32_t>(std::trunc(x));
  if (x >= upper) return upper;
  return lower;
}

}  // namespace qtx
