// A bounds-checked walk over the little-endian fields of compiled resources
// (.res headers, dialog templates, icon directories). A read past the end
// marks the reader failed and gives zeros, so a caller checks `ok` once after
// a run of reads instead of after each.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/lebytes.h"
#include "platform/base/types.h"

// The one narrowing of the resources' 16-bit text: each code unit becomes its
// low byte (the program's texts are 8-bit; a kind code 0x94 arrives as 0x94).
inline char narrow_unit(WORD unit) { return static_cast<char>(unit & 0xFF); }

class RESREAD {
 public:
  RESREAD(const BYTE* data, std::size_t size, std::size_t pos = 0) : data_(data), size_(size), pos_(pos)
  {
    if (pos > size) failed_ = true, pos_ = size;
  }

  bool ok() const { return !failed_; }
  std::size_t pos() const { return pos_; }
  std::size_t left() const { return size_ - pos_; }
  const BYTE* here() const { return data_ + pos_; }

  WORD word()
  {
    if (!take(2)) return 0;
    return static_cast<WORD>(get_le16(data_ + pos_ - 2));
  }
  DWORD dword()
  {
    if (!take(4)) return 0;
    return get_le32(data_ + pos_ - 4);
  }
  SHORT sword() { return static_cast<SHORT>(word()); }
  void skip(std::size_t n) { take(n); }
  // To the next multiple of n bytes from the start of the data.
  void align(std::size_t n)
  {
    std::size_t r = pos_ % n;
    if (r) take(n - r);
  }
  // A NUL-terminated 16-bit text, narrowed; `units` gets the raw code units
  // when asked (the build check looks at them).
  std::string text(std::u16string* units = nullptr)
  {
    std::string out;
    for (;;) {
      WORD u = word();
      if (failed_ || u == 0) break;
      out.push_back(narrow_unit(u));
      if (units) units->push_back(static_cast<char16_t>(u));
    }
    return out;
  }
  // A name or an ordinal: 0xFFFF followed by the 16-bit ordinal (the name is
  // then empty), else a text (the ordinal is then 0).
  void id(WORD* ordinal, std::string* name, std::u16string* units = nullptr)
  {
    *ordinal = 0;
    name->clear();
    std::size_t at = pos_;
    if (word() == 0xFFFF) {
      *ordinal = word();
      return;
    }
    if (failed_) return;
    pos_ = at;
    *name = text(units);
  }

 private:
  bool take(std::size_t n)
  {
    if (failed_ || n > size_ - pos_) {
      failed_ = true;
      pos_ = size_;
      return false;
    }
    pos_ += n;
    return true;
  }

  const BYTE* data_;
  std::size_t size_;
  std::size_t pos_;
  bool failed_ = false;
};
