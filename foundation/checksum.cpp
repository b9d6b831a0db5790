#include "foundation/checksum.h"

#include <array>

namespace {

// Linear in the bits of the index: entry i is the XOR of the basis entries of
// the bits set in i; each basis entry is the previous one shifted left, folded
// with 4179A003 when a one is shifted out.
constexpr std::array<std::uint32_t, 256> make_table()
{
  std::array<std::uint32_t, 8> basis{};
  std::uint32_t b = 0x9EEE75D5u;
  for (int bit = 0; bit < 8; ++bit) {
    basis[bit] = b;
    bool carry = b & 0x80000000u;
    b <<= 1;
    if (carry) b ^= 0x4179A003u;
  }
  std::array<std::uint32_t, 256> table{};
  for (int i = 0; i < 256; ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (i & (1 << bit)) table[i] ^= basis[bit];
  return table;
}

constexpr std::array<std::uint32_t, 256> TABLE = make_table();

static_assert(TABLE[1] == 0x9EEE75D5u && TABLE[2] == 0x7CA54BA9u && TABLE[4] == 0xF94A9752u &&
              TABLE[8] == 0xB3EC8EA7u && TABLE[16] == 0x26A0BD4Du && TABLE[32] == 0x4D417A9Au &&
              TABLE[64] == 0x9A82F534u && TABLE[128] == 0x747C4A6Bu);

inline std::uint32_t update(std::uint32_t sum, std::uint8_t byte) { return (sum >> 24) ^ TABLE[(sum ^ byte) & 0xFF]; }

}  // namespace

void checksum_bytes(std::uint32_t& sum, const void* bytes, int count)
{
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (int i = 0; i < count; ++i) sum = update(sum, p[i]);
}

void checksum_string(std::uint32_t& sum, const char* text)
{
  for (const auto* p = reinterpret_cast<const std::uint8_t*>(text); *p && *p < 0x80; ++p) sum = update(sum, *p);
}
