/*
 * Keeps a string in one malloc block and moves it to and from length-prefixed records. assign and
 * load both end in the virtual set, so a derived class's storage takes effect there, while the
 * constructors copy directly. A null text and an empty one stay distinct in a record: length 0
 * against length 1.
 */
#include "foundation/dynstr.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "foundation/reccursor.h"
#include "foundation/stream.h"

namespace {

char* copy_text(const char* text)
{
  const size_t n = std::strlen(text) + 1;
  void* block = std::malloc(n);
  // The handler raises an error and does not return, so memcpy never sees a null block.
  if (!block) out_of_memory_handler();
  return static_cast<char*>(std::memcpy(block, text, n));
}

}  // namespace

DYNSTR::DYNSTR(const char* text) : text_(text ? copy_text(text) : nullptr) {}

DYNSTR::DYNSTR(const DYNSTR& other) : text_(other.text_ ? copy_text(other.text_) : nullptr) {}

DYNSTR& DYNSTR::operator=(const DYNSTR& other)
{
  assign(other);
  return *this;
}

DYNSTR::~DYNSTR() { std::free(text_); }

void DYNSTR::assign(const DYNSTR& other)
{
  if (&other != this) set(other.text_);
}

void DYNSTR::set(const char* text)
{
  // Copy before releasing: the text may be part of the old one.
  char* copy = text ? copy_text(text) : nullptr;
  std::free(text_);
  text_ = copy;
}

char* DYNSTR::grow(std::int32_t n)
{
  if (n < 0) return nullptr;
  const bool fresh = !text_;
  // On failure realloc leaves the old block valid, and text_ still points to it.
  char* block = static_cast<char*>(std::realloc(text_, static_cast<size_t>(n) + 1));
  if (!block) return nullptr;
  if (fresh) block[0] = 0;
  // Ends the text at n: "abcdef" grown to 3 becomes "abc".
  block[n] = 0;
  text_ = block;
  return block;
}

void DYNSTR::save(BYTEBUF& buffer) const
{
  const size_t length = text_ ? std::strlen(text_) + 1 : 0;
  const int width = buffer.prefix_size();
  // The length counts the NUL, so a 16-bit prefix takes at most 65534 characters.
  if (length > (buffer.wide() ? 0x7FFFFFFFu : 0xFFFFu))
    ERRTRAP::throw_error(ERR_STREAM_DATA, "a text of %zu characters does not fit its record length", length - 1);
  std::uint8_t* p = buffer.append(width + static_cast<std::int32_t>(length));
  // Low byte first: "hello" has length 6 and a narrow prefix of 06 00.
  p[0] = static_cast<std::uint8_t>(length);
  p[1] = static_cast<std::uint8_t>(length >> 8);
  if (width == 4) {
    p[2] = static_cast<std::uint8_t>(length >> 16);
    p[3] = static_cast<std::uint8_t>(length >> 24);
  }
  if (length) std::memcpy(p + width, text_, length);
}

void DYNSTR::load(RECCURSOR& cursor)
{
  const std::uint32_t length = cursor.take_length("text length");
  if (length == 0) {
    set(nullptr);
    return;
  }
  const std::uint8_t* bytes = cursor.take(static_cast<std::int64_t>(length), "text");
  // The stored NUL is not trusted: the copy ends where the record says.
  std::vector<char> text(bytes, bytes + length);
  text.push_back(0);
  set(text.data());
}
