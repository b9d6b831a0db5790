#pragma once
// A buffered stream over an open file. The owner opens and closes the file;
// the stream keeps its own buffer over the descriptor, so while it lives the
// file is used only through it, and it is destroyed before the file is
// closed. flush() (also run by the destructor) writes what is pending; check
// its result after writing.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/stream.h"

class FILESTREAM : public STREAM {
 public:
  // mode: OPEN_BINARY for binary data (the default), 0 for text, OPEN_APPEND
  // to put every write at the end of the file.
  explicit FILESTREAM(int fd, unsigned mode = OPEN_BINARY);
  // Over a C file: its buffer is flushed first, and when the stream is
  // destroyed the file is positioned where the stream stands.
  explicit FILESTREAM(FILE* file, unsigned mode = OPEN_BINARY);
  ~FILESTREAM() override;
  FILESTREAM(const FILESTREAM&) = delete;
  FILESTREAM& operator=(const FILESTREAM&) = delete;

  // The common cases stay inline: a byte or a record from or into the buffer.
  int getc() override
  {
    if (state_ == STATE::READING && (mode_ & OPEN_BINARY) && pos_ < length_) return buffer_[pos_++];
    return getc_slow();
  }
  int putc(int byte) override
  {
    if (state_ == STATE::WRITING && pos_ < BUFFER_SIZE && !failed_) {
      buffer_[pos_++] = static_cast<unsigned char>(byte);
      return 0;
    }
    return putc_slow(byte);
  }
  std::int32_t read(void* buffer, std::int32_t n) override
  {
    if (state_ == STATE::READING && (mode_ & OPEN_BINARY) && n > 0 && n <= length_ - pos_) {
      copy_bytes(buffer, buffer_ + pos_, static_cast<std::size_t>(n));
      pos_ += n;
      return n;
    }
    return read_slow(buffer, n);
  }
  std::int32_t write(const void* buffer, std::int32_t n) override
  {
    if (state_ == STATE::WRITING && n > 0 && n <= BUFFER_SIZE - pos_ && !failed_) {
      copy_bytes(buffer_ + pos_, buffer, static_cast<std::size_t>(n));
      pos_ += n;
      return n;
    }
    return write_slow(buffer, n);
  }
  int seek(std::int64_t offset, int whence) override;
  std::int64_t tell() override;
  __attribute__((format(printf, 2, 0))) int vprintf(const char* format, va_list args) override;
  int is_file() override;

  // Writes pending output: 0, or -1 when the system refused it.
  int flush();
  // A write has failed since the stream was made.
  bool failed() const { return failed_; }
  int fd() const { return fd_; }

 private:
  enum class STATE { IDLE, READING, WRITING };
  static constexpr std::int32_t BUFFER_SIZE = 64 * 1024;

  int getc_slow();
  int putc_slow(int byte);
  std::int32_t read_slow(void* buffer, std::int32_t n);
  std::int32_t write_slow(const void* buffer, std::int32_t n);
  int fill();
  int raw_getc();
  bool begin_writing();
  bool write_through(const unsigned char* bytes, std::int64_t n);

  int fd_ = -1;
  FILE* file_ = nullptr;
  unsigned mode_ = OPEN_BINARY;
  STATE state_ = STATE::IDLE;
  unsigned char* buffer_ = nullptr;
  std::int64_t base_ = 0;    // file offset of buffer_[0]
  std::int32_t length_ = 0;  // bytes read into the buffer
  std::int32_t pos_ = 0;     // next byte to read, or bytes pending to write
  bool at_end_ = false;      // text mode met Ctrl-Z
  bool failed_ = false;
};
