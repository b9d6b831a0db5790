/*
 * Buffers reads and writes over a descriptor with one buffer that serves a single direction at a
 * time. state_ tells which: when reading, base_ is the file offset of the buffer's start and
 * length_ the bytes held; when writing, pos_ counts the bytes still pending. Every change of
 * direction must first settle base_, by flush() after writing or begin_writing() after reading.
 * The descriptor's own position is not relied on: fill, direct reads and write_through set it
 * before each transfer.
 */
#include "foundation/filestream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int CTRL_Z = 0x1A;

}  // namespace

FILESTREAM::FILESTREAM(int fd, unsigned mode) : fd_(fd), mode_(mode)
{
  buffer_ = new unsigned char[BUFFER_SIZE];
  int flags = fcntl(fd_, F_GETFL);
  // A descriptor opened for appending writes at the end whatever lseek says, so the mode has to
  // follow it for tell() to be right.
  if (flags != -1 && (flags & O_APPEND)) mode_ |= OPEN_APPEND;
  off_t at = lseek(fd_, 0, SEEK_CUR);
  base_ = at < 0 ? 0 : at;
}

FILESTREAM::FILESTREAM(FILE* file, unsigned mode) : FILESTREAM(file ? (std::fflush(file), fileno(file)) : -1, mode)
{
  file_ = file;
  // The C library may have read ahead: start where the owner stands.
  if (file_) {
    long at = std::ftell(file_);
    if (at >= 0) {
      base_ = at;
      lseek(fd_, at, SEEK_SET);
    }
  }
}

FILESTREAM::~FILESTREAM()
{
  // The flush comes before tell(), so the C file is placed after bytes that have really been
  // written.
  flush();
  if (file_) std::fseek(file_, static_cast<long>(tell()), SEEK_SET);
  delete[] buffer_;
}

int FILESTREAM::flush()
{
  if (state_ != STATE::WRITING) {
    return 0;
  }
  std::int32_t n = pos_;
  // The buffer counts as empty before the write is tried: bytes that fail are dropped, not tried
  // again, and failed_ remembers it.
  state_ = STATE::IDLE;
  pos_ = length_ = 0;
  if (!write_through(buffer_, n)) return -1;
  return 0;
}

bool FILESTREAM::write_through(const unsigned char* bytes, std::int64_t n)
{
  if (mode_ & OPEN_APPEND) {
    off_t end = lseek(fd_, 0, SEEK_END);
    if (end >= 0) base_ = end;
  } else if (lseek(fd_, base_, SEEK_SET) < 0) {
    failed_ = true;
    return false;
  }
  // A write may take only part of the bytes; base_ advances by what was accepted, so it stays
  // correct even when a later round fails.
  while (n > 0) {
    ssize_t w = ::write(fd_, bytes, static_cast<std::size_t>(n));
    if (w < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    bytes += w;
    n -= w;
    base_ += w;
  }
  return true;
}

int FILESTREAM::fill()
{
  // Called with the buffer used up: the next bytes start at base_ + length_.
  base_ += length_;
  pos_ = length_ = 0;
  state_ = STATE::READING;
  // End of file, a failed seek and a read error all give 0; callers cannot tell them apart.
  if (lseek(fd_, base_, SEEK_SET) < 0) return 0;
  for (;;) {
    ssize_t r = ::read(fd_, buffer_, BUFFER_SIZE);
    if (r < 0 && errno == EINTR) continue;
    length_ = r > 0 ? static_cast<std::int32_t>(r) : 0;
    return length_;
  }
}

int FILESTREAM::raw_getc()
{
  // The flush leaves base_ just after the written bytes, so reading goes on from there. The empty
  // buffer then makes fill() start at base_.
  if (state_ == STATE::WRITING && flush() < 0) return -1;
  if (state_ != STATE::READING) {
    state_ = STATE::READING;
    length_ = pos_ = 0;
  }
  if (pos_ >= length_ && fill() == 0) return -1;
  return buffer_[pos_++];
}

int FILESTREAM::getc_slow()
{
  // Once the end mark is met, text reads keep failing until a successful seek() clears at_end_.
  if (at_end_) return -1;
  int c = raw_getc();
  if (mode_ & OPEN_BINARY) return c;
  if (c == CTRL_Z) {
    // The end mark of a text file: the data ends here, the mark stays.
    --pos_;
    at_end_ = true;
    return -1;
  }
  // "\r\n" becomes '\n', while a '\r' on its own is returned as it is. Stepping back works even
  // when the pair is split between two buffers: after a refill pos_ is 1, so the byte looked at is
  // still there.
  if (c == '\r') {
    int next = raw_getc();
    if (next == '\n') return '\n';
    if (next >= 0) --pos_;
  }
  return c;
}

bool FILESTREAM::begin_writing()
{
  if (state_ == STATE::WRITING) return true;
  if (state_ == STATE::READING) {
    // Writing starts where reading stands, not where the read-ahead ended.
    base_ += pos_;
  }
  state_ = STATE::WRITING;
  length_ = pos_ = 0;
  return true;
}

int FILESTREAM::putc_slow(int byte)
{
  begin_writing();
  if (pos_ == BUFFER_SIZE && flush() < 0) return -1;
  // A flush of the full buffer has set the state to IDLE; without this line the new byte would
  // never be written out.
  state_ = STATE::WRITING;
  buffer_[pos_++] = static_cast<unsigned char>(byte);
  return failed_ ? -1 : 0;
}

std::int32_t FILESTREAM::read_slow(void* buffer, std::int32_t n)
{
  if (n <= 0) return 0;
  if (!(mode_ & OPEN_BINARY)) return STREAM::read(buffer, n);
  if (state_ == STATE::WRITING && flush() < 0) return 0;
  if (state_ != STATE::READING) {
    state_ = STATE::READING;
    length_ = pos_ = 0;
  }
  unsigned char* out = static_cast<unsigned char*>(buffer);
  std::int32_t got = 0;
  while (got < n) {
    if (pos_ >= length_) {
      // A large request goes straight to the caller's memory.
      if (n - got >= BUFFER_SIZE) {
        // The buffer is used up here, so base_ moves past it first and then past the bytes read
        // directly; tell() stays right without the buffer being touched.
        base_ += length_;
        pos_ = length_ = 0;
        if (lseek(fd_, base_, SEEK_SET) < 0) break;
        ssize_t r = ::read(fd_, out + got, static_cast<std::size_t>(n - got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        base_ += r;
        got += static_cast<std::int32_t>(r);
        continue;
      }
      if (fill() == 0) break;
    }
    std::int32_t take = std::min(length_ - pos_, n - got);
    std::memcpy(out + got, buffer_ + pos_, static_cast<std::size_t>(take));
    pos_ += take;
    got += take;
  }
  return got;
}

std::int32_t FILESTREAM::write_slow(const void* buffer, std::int32_t n)
{
  if (n <= 0) return 0;
  begin_writing();
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  if (pos_ + n <= BUFFER_SIZE) {
    std::memcpy(buffer_ + pos_, in, static_cast<std::size_t>(n));
    pos_ += n;
    return failed_ ? 0 : n;
  }
  if (flush() < 0) return 0;
  // After the flush a block of at least BUFFER_SIZE skips the buffer, and the state stays IDLE
  // with base_ behind the written bytes. A smaller one opens a new buffer.
  if (n >= BUFFER_SIZE) return write_through(in, n) ? n : 0;
  state_ = STATE::WRITING;
  std::memcpy(buffer_, in, static_cast<std::size_t>(n));
  pos_ = n;
  return n;
}

int FILESTREAM::seek(std::int64_t offset, int whence)
{
  std::int64_t target;
  if (whence == 0) {
    target = offset;
  } else if (whence == 1) {
    target = tell() + offset;
  } else if (whence == 2) {
    // Pending bytes may lengthen the file, so they are written before its end is looked up.
    if (flush() < 0) return -1;
    off_t end = lseek(fd_, 0, SEEK_END);
    if (end < 0) return -1;
    target = end + offset;
  } else {
    return -1;
  }
  if (target < 0) return -1;
  at_end_ = false;
  // A target inside the read-ahead only moves pos_. One equal to base_ + length_ is allowed too:
  // the buffer then counts as used up and the next read refills it.
  if (state_ == STATE::READING && target >= base_ && target <= base_ + length_) {
    pos_ = static_cast<std::int32_t>(target - base_);
    return 0;
  }
  if (flush() < 0) return -1;
  base_ = target;
  length_ = pos_ = 0;
  state_ = STATE::IDLE;
  return 0;
}

std::int64_t FILESTREAM::tell()
{
  // Pending appended bytes will land at the current end of the file, not at base_.
  if (state_ == STATE::WRITING && (mode_ & OPEN_APPEND)) {
    off_t end = lseek(fd_, 0, SEEK_END);
    return (end < 0 ? base_ : end) + pos_;
  }
  return base_ + pos_;
}

int FILESTREAM::vprintf(const char* format, va_list args)
{
  va_list copy;
  // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for the
  // second pass. Up to 1023 characters fit the small buffer; the closing NUL is not written to the
  // stream.
  va_copy(copy, args);
  char small[1024];
  int count = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (count < 0) return count;
  if (count < static_cast<int>(sizeof small)) return write(small, count) == count ? count : -1;
  char* big = new char[static_cast<std::size_t>(count) + 1];
  std::vsnprintf(big, static_cast<std::size_t>(count) + 1, format, args);
  int r = write(big, count) == count ? count : -1;
  delete[] big;
  return r;
}

int FILESTREAM::is_file() { return 1; }
