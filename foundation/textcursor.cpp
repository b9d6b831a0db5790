/*
 * Steps through a text in either direction and writes into it, passing over single braces when the
 * mode hides them. A null position stands for the end of the text, or for no text at all. Walking,
 * seeking and writing share the same three pointers into the string's buffer, so reserve() comes
 * before put_char() and renews all three when the string grows.
 */
#include "foundation/textcursor.h"

#include <cstring>

#include "foundation/dynstr.h"

namespace {

bool is_brace(char c) { return c == '{' || c == '}'; }

}  // namespace

// Braces pair up from the left end of a run of the same brace, so an odd run
// ends in one single (hiding) brace. Deciding by the position inside the run
// keeps forward and backward walks in agreement.
static bool is_second_of_pair(const char* start, const char* p)
{
  const char* r = p;
  while (r > start && r[-1] == *p) --r;
  // Offsets in the run count from 0: in "{{{" the middle brace (1) completes a pair and the last
  // (2) is single.
  return (p - r) % 2 == 1;
}

void TEXTCURSOR::bind(DYNSTR* string, BRACEMODE mode)
{
  string_ = string;
  mode_ = mode;
  depth_ = 0;
  start_ = string ? string->text() : nullptr;
  end_ = start_ ? start_ + std::strlen(start_) : nullptr;
  position_ = nullptr;
}

void TEXTCURSOR::init_start(DYNSTR* string, BRACEMODE mode)
{
  bind(string, mode);
  next();
}

void TEXTCURSOR::init_end(DYNSTR* string, BRACEMODE mode)
{
  bind(string, mode);
  prev();
}

bool TEXTCURSOR::run_off()
{
  position_ = nullptr;
  depth_ = 0;
  return false;
}

bool TEXTCURSOR::next()
{
  char* p = start_;
  if (position_) {
    p = position_ + 1;
    // Standing on the first brace of a pair (a raw move can put it there)
    // means standing on the pair.
    if (mode_ == BRACES_HIDE && p < end_ && is_brace(*p) && *p == *position_ && is_second_of_pair(start_, p)) ++p;
  }
  while (p && p < end_) {
    if (mode_ == BRACES_HIDE && is_brace(*p)) {
      if (p + 1 < end_ && p[1] == *p) {
        // Standing on the second brace lets the next step, position_ + 1, leave the whole pair.
        position_ = p + 1;
        return true;
      }
      depth_ += *p == '{' ? 1 : -1;
      ++p;
      continue;
    }
    position_ = p;
    return true;
  }
  return run_off();
}

bool TEXTCURSOR::prev()
{
  if (!start_) return run_off();
  char* p = end_;
  if (position_) {
    p = position_;
    // Back to the pair's first brace, so that the loop's --p leaves the pair instead of finding
    // its other half.
    if (mode_ == BRACES_HIDE && is_brace(*p) && is_second_of_pair(start_, p)) --p;
  }
  while (p > start_) {
    --p;
    if (mode_ == BRACES_HIDE && is_brace(*p)) {
      if (is_second_of_pair(start_, p)) {
        position_ = p;
        return true;
      }
      // Walking backwards enters hidden text at its closing brace, so the signs are the reverse of
      // those in next().
      depth_ += *p == '}' ? 1 : -1;
      continue;
    }
    position_ = p;
    return true;
  }
  return run_off();
}

std::int32_t TEXTCURSOR::index() const
{
  if (!start_) return 0;
  return static_cast<std::int32_t>((position_ ? position_ : end_) - start_);
}

void TEXTCURSOR::set_index(std::int32_t index, std::int16_t depth)
{
  const std::int32_t length = start_ ? static_cast<std::int32_t>(end_ - start_) : 0;
  position_ = index >= 0 && index < length ? start_ + index : nullptr;
  depth_ = depth;
}

std::int32_t TEXTCURSOR::move(std::int32_t offset)
{
  const std::int64_t length = start_ ? end_ - start_ : 0;
  const std::int64_t target = static_cast<std::int64_t>(index()) + offset;
  if (target < 0 || target > length) return -1;
  position_ = target == length ? nullptr : start_ + target;
  return static_cast<std::int32_t>(target);
}

bool TEXTCURSOR::reserve(std::int32_t n)
{
  if (position_ && end_ - position_ >= n) return true;
  if (!string_ || n < 0) return false;
  // Room is asked for beyond the whole text, not beyond the position. The offset is kept because
  // the buffer may move; -1 stands for the end.
  const std::int64_t length = start_ ? end_ - start_ : 0;
  const std::int64_t offset = position_ ? position_ - start_ : -1;
  if (length + n > INT32_MAX) return false;
  char* text = string_->grow(static_cast<std::int32_t>(length + n));
  if (!text) return false;
  start_ = text;
  end_ = text + length;
  position_ = offset >= 0 ? text + offset : nullptr;
  return true;
}

void TEXTCURSOR::put_char(char c)
{
  char* p = position_ ? position_ : end_;
  if (!p) return;
  *p++ = c;
  if (mode_ == BRACES_HIDE && is_brace(c)) *p++ = c;
  // Reaching or passing the old terminator makes this the new end, which needs its own NUL.
  if (p >= end_) {
    end_ = p;
    *end_ = 0;
    position_ = nullptr;
  } else {
    position_ = p;
  }
}
