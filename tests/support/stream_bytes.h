// What a memory stream holds, as bytes, for comparing what was written.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memstream.h"

// Leaves the stream's position where it is.
inline std::vector<std::uint8_t> bytes_of(const MEMSTREAM& s) { return {s.buffer(), s.buffer() + s.size()}; }
