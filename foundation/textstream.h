#pragma once
// Formatted text streams (standard iostreams) that read and write a DYNSTR
// line by line. Unless opened raw (OPEN_BINARY), reading joins continued
// lines (see line_continues) into one line with a space where the backslash
// and the line end were, hides single braces and reads a doubled brace as
// one; writing doubles every brace. Writing overwrites the text in place from
// the cursor (from the start, or from the end with OPEN_APPEND) and extends
// it past its end; closing writes what is pending.
#include <cstdint>
#include <istream>
#include <streambuf>
#include <vector>

#include "foundation/stream.h"
#include "foundation/textcursor.h"

class DYNSTR;

// The one continuation rule of every text with backslash-continued lines:
// a physical line [begin, end), its newline not included, continues on the
// next line when its last character other than a blank is a backslash.
bool line_continues(const char* begin, const char* end);

class TEXTBUF : public std::streambuf {
 public:
  TEXTBUF();
  ~TEXTBUF() override;
  TEXTBUF(const TEXTBUF&) = delete;
  TEXTBUF& operator=(const TEXTBUF&) = delete;

  // Binds the string with the open-mode bits OPEN_APPEND and OPEN_BINARY.
  bool open(DYNSTR* string, unsigned mode);
  // Writes pending output back and unbinds; false when the write failed.
  bool close();
  bool is_open() const { return string_ != nullptr; }
  bool raw() const { return (mode_ & OPEN_BINARY) != 0; }

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  // Where a character of the get area came from, to give back what was
  // read ahead and not consumed.
  struct ORIGIN {
    std::int32_t index;
    std::int16_t depth;
  };

  bool write_pending();
  void give_back();
  void follow_string();

  static constexpr int BUFFER_SIZE = 1024;

  DYNSTR* string_ = nullptr;
  unsigned mode_ = 0;
  TEXTCURSOR cursor_;
  std::vector<char> line_;
  std::vector<ORIGIN> origin_;
  char put_[BUFFER_SIZE];
};

class TEXTSTREAM : public std::iostream {
 public:
  // Opens the string when one is given.
  explicit TEXTSTREAM(DYNSTR* string = nullptr, unsigned mode = 0);
  ~TEXTSTREAM() override;

  // Binds the string; the stream fails when it cannot.
  void open(DYNSTR* string, unsigned mode = 0);
  // Writes pending output into the string and unbinds; the stream fails
  // when that write fails.
  void close();
  bool is_open() const { return buffer_.is_open(); }

 private:
  TEXTBUF buffer_;
};
