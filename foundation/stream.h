#pragma once
// The byte stream every binary format is read and written through, with its
// three kinds: over a file descriptor (FILESTREAM), over a growable heap block
// or a caller's block (MEMSTREAM), and over blocks straight from the system's
// virtual memory (VMEMSTREAM).
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Open-mode bits, the program's own values: 8 appends, 0x80 is binary (for a
// text stream: raw). Without the binary bit a FILESTREAM reads text: CR LF
// arrives as LF and Ctrl-Z ends the data. Text is always written with LF.
enum : unsigned {
  OPEN_APPEND = 8,
  OPEN_BINARY = 0x80,
};

// Raised when a stream ends inside a record, or a length read from the data
// claims more than the stream holds.
inline constexpr std::int32_t ERR_STREAM_DATA = 210;

// memcpy for the short records streams mostly move: fixed-size copies that
// the compiler keeps inline, the library call only for longer runs.
inline void copy_bytes(void* to, const void* from, std::size_t n)
{
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  if (n > 16) {
    std::memcpy(d, s, n);
  } else if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
  }
}

class STREAM {
 public:
  virtual ~STREAM() = default;

  // seek(0, 0); the seek's result.
  virtual int rewind();
  // The next byte 0..255, or -1 at the end.
  virtual int getc() = 0;
  // Writes the low byte; 0, or -1 when it cannot.
  virtual int putc(int byte) = 0;
  // The number of bytes stored or written.
  virtual std::int32_t read(void* buffer, std::int32_t n);
  virtual std::int32_t write(const void* buffer, std::int32_t n);
  // whence 0 from the start, 1 from the current position, 2 from the end
  // (the offset is added to the end). FILESTREAM answers 0 on success,
  // the memory streams nonzero on success.
  virtual int seek(std::int64_t offset, int whence) = 0;
  virtual std::int64_t tell() = 0;
  // Reads a line of at most n - 1 characters; the newline is not stored.
  // 1 for a line, 0 when the stream ended (also after some characters).
  virtual int gets(char* buffer, int n);
  // Writes a NUL-terminated text, no newline added.
  virtual int puts(const char* text);
  // Formats at most 1023 characters per call (files: no limit); the result
  // of the last putc, or the character count for an empty text.
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual int vprintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  virtual int is_file();

  // Reads exactly n bytes or raises ERR_STREAM_DATA ("data ends inside <what>").
  void read_exact(void* buffer, std::int32_t n, const char* what);

  // A name for error messages (usually the file's); the caller keeps the text.
  void set_name(const char* name) { name_ = name; }
  const char* name() const { return name_; }

 private:
  const char* name_ = nullptr;
};

// Raises ERR_STREAM_DATA with the message formatted printf-style, after
// "<name>: " when the stream has a name.
[[noreturn]] void raise_stream_error(const STREAM& stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Little-endian fields, read field by field; a short stream raises ERR_STREAM_DATA.
void write_int16(int value, STREAM& stream);
void write_int32(std::int32_t value, STREAM& stream);
std::int16_t read_int16(STREAM& stream, const char* what = "a 16-bit value");
std::int32_t read_int32(STREAM& stream, const char* what = "a 32-bit value");

// Short strings: a length byte and at most 255 characters, no terminator.
void write_pstring(const char* text, STREAM& stream);
// Into a 256-byte buffer, or a new[] text the caller owns when buffer is null.
// A stream that ends before the length byte gives an empty text; one that ends
// inside the characters raises ERR_STREAM_DATA.
char* read_pstring(char* buffer, STREAM& stream);
