/*
 * Builds block, line and formatted transfer on a stream's own getc and putc, so a kind of stream
 * that supplies those and the positioning gets the rest. Block calls report a short transfer
 * through their count; read_exact turns a short read into an error raised by raise_stream_error,
 * which does not return. The integer and short-string readers build on these, and the writers lay
 * out bytes in the order the readers expect.
 */
#include "foundation/stream.h"

#include <cstring>

#include "foundation/errtrap.h"

int STREAM::rewind() { return seek(0, 0); }

std::int32_t STREAM::read(void* buffer, std::int32_t n)
{
  unsigned char* out = static_cast<unsigned char*>(buffer);
  std::int32_t got = 0;
  while (got < n) {
    int c = getc();
    if (c < 0) break;
    out[got++] = static_cast<unsigned char>(c);
  }
  return got;
}

std::int32_t STREAM::write(const void* buffer, std::int32_t n)
{
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  std::int32_t done = 0;
  while (done < n && putc(in[done]) != -1) ++done;
  return done;
}

int STREAM::gets(char* buffer, int n)
{
  if (n <= 0) return 0;
  int stored = 0;
  // One byte is kept for the terminator. The rest of a longer line stays in the stream: with n 4,
  // "abcdef" and its newline arrive as "abc", "def" and an empty line.
  while (stored < n - 1) {
    int c = getc();
    if (c < 0) {
      buffer[stored] = 0;
      return 0;
    }
    if (c == '\n') break;
    buffer[stored++] = static_cast<char>(c);
  }
  buffer[stored] = 0;
  return 1;
}

int STREAM::puts(const char* text)
{
  int r = 0;
  for (; *text; ++text) {
    r = putc(static_cast<unsigned char>(*text));
    if (r == -1) break;
  }
  return r;
}

int STREAM::printf(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  int r = vprintf(format, args);
  va_end(args);
  return r;
}

int STREAM::vprintf(const char* format, va_list args)
{
  char text[1024];
  int count = std::vsnprintf(text, sizeof text, format, args);
  if (count <= 0) return count;
  int r = 0;
  // count can exceed what text holds, so the loop stops at the terminator and not at count.
  for (const char* p = text; *p; ++p) {
    r = putc(static_cast<unsigned char>(*p));
    if (r == -1) break;
  }
  return r;
}

int STREAM::is_file() { return 0; }

void STREAM::read_exact(void* buffer, std::int32_t n, const char* what)
{
  // A negative length, as damaged data may give, is refused before read sees it.
  if (n < 0 || read(buffer, n) != n) raise_stream_error(*this, "data ends inside %s", what);
}

void raise_stream_error(const STREAM& stream, const char* format, ...)
{
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished message goes through %s, so that percent signs in it are not taken as formats
  // again.
  if (stream.name()) ERRTRAP::throw_error(ERR_STREAM_DATA, "%s: %s", stream.name(), text);
  ERRTRAP::throw_error(ERR_STREAM_DATA, "%s", text);
}

void write_int16(int value, STREAM& stream)
{
  unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  stream.write(b, 2);
}

void write_int32(std::int32_t value, STREAM& stream)
{
  std::uint32_t v = static_cast<std::uint32_t>(value);
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  stream.write(b, 4);
}

std::int16_t read_int16(STREAM& stream, const char* what)
{
  unsigned char b[2];
  stream.read_exact(b, 2, what);
  // The cast restores the sign: bytes FF FF give 0xFFFF, which becomes -1.
  return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

std::int32_t read_int32(STREAM& stream, const char* what)
{
  unsigned char b[4];
  stream.read_exact(b, 4, what);
  // Each byte is widened to unsigned first, as shifting a promoted b[3] by 24 could run into the
  // sign bit of int.
  return static_cast<std::int32_t>(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                                   (std::uint32_t(b[3]) << 24));
}

void write_pstring(const char* text, STREAM& stream)
{
  std::size_t len = std::strlen(text);
  // The length is one byte: a longer text is cut rather than written with a
  // length that disagrees with its characters.
  if (len > 255) len = 255;
  stream.putc(static_cast<int>(len));
  stream.write(text, static_cast<std::int32_t>(len));
}

char* read_pstring(char* buffer, STREAM& stream)
{
  int len = stream.getc();
  if (len < 0) len = 0;
  char* text = buffer ? buffer : new char[len + 1];
  // A text allocated here is freed before raising, since control does not come back to do it.
  if (len > 0 && stream.read(text, len) != len) {
    if (buffer)
      buffer[0] = 0;
    else
      delete[] text;
    raise_stream_error(stream, "data ends inside a short string");
  }
  text[len] = 0;
  return text;
}
