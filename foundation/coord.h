#pragma once
// Overflow-safe helpers for 32-bit design coordinates: sums, products and
// squares are formed in 64-bit or double and brought back into range here.
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/numeric.h"

namespace coord {

inline int32_t clamp(int64_t v)
{
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// round_int's rounding (halves to even), but a value past the 32-bit range
// saturates instead of becoming INT32_MIN; NaN gives 0.
inline int32_t round(double v)
{
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return round_int(v);
}

// Toward zero, clamped; NaN gives 0.
inline int32_t truncate(double v)
{
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

inline int32_t add(int32_t a, int64_t b) { return clamp(int64_t(a) + b); }
inline int32_t sub(int32_t a, int64_t b) { return clamp(int64_t(a) - b); }
inline int32_t neg(int32_t a) { return clamp(-int64_t(a)); }

// Squared distance of two coordinates in double: a difference of two 32-bit
// values needs 33 bits, so its square does not fit in 64.
inline double sq_diff(int32_t a, int32_t b)
{
  double d = double(a) - double(b);
  return d * d;
}

}  // namespace coord
