// Names that try a sorted list's order: lengths 0-13 over a few letters, so short
// names, shared eight-letter prefixes, duplicates and case variants all occur.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Adds names to `out` until it holds `until`; the same names every run.
inline void add_mixed_names(std::vector<std::string>& out, std::size_t until, const char* letters)
{
  const std::uint32_t kinds = static_cast<std::uint32_t>(std::strlen(letters));
  std::uint32_t seed = 12345;
  while (out.size() < until) {
    seed = seed * 1103515245 + 12345;
    std::string t;
    for (int k = static_cast<int>(seed >> 16) % 14; k > 0; --k) {
      seed = seed * 1103515245 + 12345;
      t += letters[(seed >> 16) % kinds];
    }
    out.push_back(t);
  }
}
