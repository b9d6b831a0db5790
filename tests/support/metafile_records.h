#pragma once
// Record walkers for metafile tests: they check that the records' size fields
// chain up to the end of the bytes, and return the records.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/lebytes.h"

struct WMFRECORD {
  unsigned function;
  std::vector<int> params;  // 16-bit words after the function, signed
};

// The records of a Windows metafile (header first, no placeable header).
inline std::vector<WMFRECORD> wmf_records(const std::vector<std::uint8_t>& b)
{
  std::vector<WMFRECORD> out;
  std::size_t at = 18;
  while (at + 6 <= b.size()) {
    const std::uint32_t words = get_le32(&b[at]);
    EXPECT_GE(words, 3u);
    if (words < 3 || at + std::size_t{words} * 2 > b.size()) {
      ADD_FAILURE() << "record at " << at << " runs past the end";
      break;
    }
    WMFRECORD r{get_le16(&b[at + 4]), {}};
    for (std::size_t i = 3; i < words; ++i) r.params.push_back(static_cast<std::int16_t>(get_le16(&b[at + i * 2])));
    out.push_back(r);
    at += std::size_t{words} * 2;
    if (r.function == 0) break;
  }
  EXPECT_EQ(at, b.size()) << "bytes after the end-of-file record";
  return out;
}

struct EMFRECORD {
  std::uint32_t type;
  std::size_t at;
  std::uint32_t size;
};

// The records of an enhanced metafile, its header the first.
inline std::vector<EMFRECORD> emf_records(const std::vector<std::uint8_t>& b)
{
  std::vector<EMFRECORD> out;
  std::size_t at = 0;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = get_le32(&b[at + 4]);
    EXPECT_EQ(size % 4, 0u) << "record at " << at;
    if (size < 8 || at + size > b.size()) {
      ADD_FAILURE() << "record at " << at << " runs past the end";
      break;
    }
    out.push_back(EMFRECORD{get_le32(&b[at]), at, size});
    at += size;
  }
  EXPECT_EQ(at, b.size());
  return out;
}

// Checks the placeable header at the start of `b`: its key, no handle, the
// area from (0, 0) to (right, bottom) at `inch` units per inch, nothing
// reserved, and the checksum that makes the XOR of its eleven words zero.
inline void expect_placeable_header(const std::vector<std::uint8_t>& b, unsigned right, unsigned bottom, unsigned inch)
{
  ASSERT_GE(b.size(), 22u);
  EXPECT_EQ(get_le32(&b[0]), 0x9AC6CDD7u);
  EXPECT_EQ(get_le16(&b[4]), 0u);
  EXPECT_EQ(get_le16(&b[6]), 0u);
  EXPECT_EQ(get_le16(&b[8]), 0u);
  EXPECT_EQ(get_le16(&b[10]), right);
  EXPECT_EQ(get_le16(&b[12]), bottom);
  EXPECT_EQ(get_le16(&b[14]), inch);
  EXPECT_EQ(get_le32(&b[16]), 0u);
  unsigned all = 0;
  for (std::size_t i = 0; i < 22; i += 2) all ^= get_le16(&b[i]);
  EXPECT_EQ(all, 0u) << "the checksum makes the XOR of all eleven words zero";
}
