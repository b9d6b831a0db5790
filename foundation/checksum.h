// The table checksum that signs a partition's contents. It is the program's
// own (no published CRC) and must not change: stored signatures depend on it.
#pragma once

#include <cstdint>

// Feeds count bytes; a count of 0 or less changes nothing.
void checksum_bytes(std::uint32_t& sum, const void* bytes, int count);
// Feeds the text up to its first byte that is 0 or has the top bit set.
void checksum_string(std::uint32_t& sum, const char* text);
