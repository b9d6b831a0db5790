/*
 * Presents a DYNSTR as a standard stream buffer, with one cursor for both reading and writing.
 * underflow() gathers a logical line into line_ and notes in origin_ where its characters came
 * from; overflow() collects output in put_, and write_pending() passes it through the cursor.
 * Switching to writing first returns unread characters with give_back(), and switching to reading
 * first writes pending output. sync() does both, so seeking and closing begin with it.
 */
#include "foundation/textstream.h"

#include <climits>

#include "foundation/charclass.h"
#include "foundation/dynstr.h"

// A newline ends the scan, so an empty line does not continue on the strength of a backslash in
// the line above.
bool line_continues(const char* begin, const char* end)
{
  while (end > begin && end[-1] != '\n' && is_blank(end[-1])) --end;
  return end > begin && end[-1] == '\\';
}

TEXTBUF::TEXTBUF()
{
  line_.reserve(BUFFER_SIZE);
  origin_.reserve(BUFFER_SIZE);
}

TEXTBUF::~TEXTBUF() { close(); }

bool TEXTBUF::open(DYNSTR* string, unsigned mode)
{
  if (is_open()) close();
  if (!string) return false;
  string_ = string;
  mode_ = mode;
  cursor_.init_start(string, raw() ? BRACES_RAW : BRACES_HIDE);
  if (mode & OPEN_APPEND) cursor_.set_index(INT32_MAX, 0);
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  return true;
}

bool TEXTBUF::close()
{
  if (!is_open()) return true;
  // Must run while string_ is still set: sync() does nothing on a closed buffer, and pending
  // output would be lost.
  const bool ok = sync() == 0;
  string_ = nullptr;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  return ok;
}

void TEXTBUF::follow_string()
{
  // The string was given a new text while the stream was open (emptied by
  // its owner, say): rebind rather than write through a stale pointer.
  if (cursor_.start() == string_->text()) return;
  const std::int32_t index = cursor_.index();
  cursor_.init_start(string_, raw() ? BRACES_RAW : BRACES_HIDE);
  cursor_.set_index(index, 0);
}

bool TEXTBUF::write_pending()
{
  follow_string();
  const std::int32_t count = static_cast<std::int32_t>(pptr() - pbase());
  if (count <= 0) return true;
  // In brace mode a character may take two places, so a full buffer of 1024 asks for 2048.
  const bool ok = cursor_.reserve(raw() ? count : 2 * count);
  if (ok) {
    for (const char* p = pbase(); p < pptr(); ++p) cursor_.put_char(*p);
  }
  setp(put_, put_ + BUFFER_SIZE);
  return ok;
}

void TEXTBUF::give_back()
{
  if (gptr() && gptr() < egptr()) {
    // line_ and origin_ run in step, so the read offset finds the raw index and depth of the first
    // unread character.
    const ORIGIN& o = origin_[gptr() - eback()];
    cursor_.set_index(o.index, o.depth);
  }
  setg(nullptr, nullptr, nullptr);
}

TEXTBUF::int_type TEXTBUF::underflow()
{
  if (!is_open()) return traits_type::eof();
  if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (pbase() && !write_pending()) return traits_type::eof();
  // Without a put area the next write has to go through overflow(), which gives back what was read
  // ahead.
  setp(nullptr, nullptr);

  follow_string();
  line_.clear();
  origin_.clear();
  const char* text = cursor_.start();
  while (!cursor_.at_end()) {
    const char c = cursor_.current();
    const ORIGIN here{cursor_.index(), cursor_.depth()};
    if (c == '\n' && !raw() && line_continues(text, cursor_.position())) {
      // The backslash, the blanks after it and the line end become one space.
      const char* b = cursor_.position();
      while (is_blank(b[-1])) --b;
      ORIGIN joint{static_cast<std::int32_t>(b - 1 - text), here.depth};
      // Drops what was already taken from the backslash on. For "ab\", a blank and the line end,
      // joint.index is 2, so entries 3 and 2 go and "ab " remains.
      while (!origin_.empty() && origin_.back().index >= joint.index) {
        joint.depth = origin_.back().depth;
        origin_.pop_back();
        line_.pop_back();
      }
      line_.push_back(' ');
      origin_.push_back(joint);
      cursor_.next();
      continue;
    }
    line_.push_back(c);
    origin_.push_back(here);
    cursor_.next();
    if (c == '\n') break;
  }
  if (line_.empty()) {
    setg(nullptr, nullptr, nullptr);
    return traits_type::eof();
  }
  setg(line_.data(), line_.data(), line_.data() + line_.size());
  return traits_type::to_int_type(line_[0]);
}

TEXTBUF::int_type TEXTBUF::overflow(int_type c)
{
  if (!is_open()) return traits_type::eof();
  give_back();
  const bool ok = write_pending();
  if (!pbase()) setp(put_, put_ + BUFFER_SIZE);
  if (!ok) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int TEXTBUF::sync()
{
  if (!is_open()) return 0;
  const bool ok = !pbase() || write_pending();
  give_back();
  return ok ? 0 : -1;
}

TEXTBUF::pos_type TEXTBUF::seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode)
{
  const pos_type failed(off_type(-1));
  if (!is_open() || sync() != 0) return failed;
  if (offset < INT_MIN || offset > INT_MAX) return failed;
  follow_string();
  const BRACEMODE braces = raw() ? BRACES_RAW : BRACES_HIDE;
  if (direction == std::ios_base::beg) {
    cursor_.init_start(string_, braces);
  } else if (direction == std::ios_base::end) {
    cursor_.init_end(string_, braces);
    // init_end() stands on the last visible character; one more step reaches the end.
    cursor_.next();
  }
  const std::int32_t index = cursor_.move(static_cast<std::int32_t>(offset));
  return index < 0 ? failed : pos_type(index);
}

TEXTBUF::pos_type TEXTBUF::seekpos(pos_type position, std::ios_base::openmode which)
{
  return seekoff(off_type(position), std::ios_base::beg, which);
}

TEXTSTREAM::TEXTSTREAM(DYNSTR* string, unsigned mode) : std::iostream(nullptr)
{
  // The base got no buffer because buffer_ was not yet constructed; setting it here also clears
  // the bad state this caused.
  rdbuf(&buffer_);
  if (string) open(string, mode);
}

// A failed write goes unreported here; call close() first to see it in the stream's state.
TEXTSTREAM::~TEXTSTREAM() { buffer_.close(); }

void TEXTSTREAM::open(DYNSTR* string, unsigned mode)
{
  if (buffer_.open(string, mode))
    clear();
  else
    setstate(std::ios_base::failbit);
}

void TEXTSTREAM::close()
{
  if (!buffer_.close()) setstate(std::ios_base::failbit);
}
