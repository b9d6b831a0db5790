// Fields of the editor's binary blocks: signed little-endian values, and the
// clamp that brings a loaded number into its dialog's range.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/base/lebytes.h"

inline int32_t get_i32(const uint8_t* p) { return static_cast<int32_t>(get_le32(p)); }
inline int16_t get_i16(const uint8_t* p) { return static_cast<int16_t>(get_le16(p)); }

// World units per inch and per thousandth of an inch.
inline constexpr int32_t INCH = 2540000;
inline constexpr int32_t THOU = 2540;

template <typename T>
T clamped(T v, long lo, long hi)
{
  return static_cast<T>(std::clamp(static_cast<long>(v), lo, hi));
}
