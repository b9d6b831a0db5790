// Signed little-endian fields of the editor's binary blocks.
#pragma once

#include <cstdint>

#include "platform/base/lebytes.h"

inline int32_t get_i32(const uint8_t* p) { return static_cast<int32_t>(get_le32(p)); }
inline int16_t get_i16(const uint8_t* p) { return static_cast<int16_t>(get_le16(p)); }
