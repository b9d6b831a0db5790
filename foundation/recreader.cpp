/*
 * Reads little-endian fields and nested records from a stream or a memory block. Reads are
 * compared with what is left in the innermost frame, then fetch copies the bytes and advances
 * position_; bad data ends in raise_at, which adds the place to the message. begin_record and
 * begin_sized_record push a frame, and end_record skips its rest and pops it, so they must pair
 * up. Readers also share the current_context pointer: one with its own context sets it when made
 * and restores it when destroyed, so readers must end newest first.
 */
#include "foundation/recreader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/errtrap.h"

namespace {

// Reads from a stream of unknown size go in steps, so a huge length read
// from a damaged file fails at the data's end instead of allocating first.
constexpr std::int64_t STREAM_STEP = 1 << 16;

// "200 bytes left", "1 byte left".
const char* left_text(std::int64_t n, char (&buffer)[48])
{
  char digits[32];
  std::snprintf(buffer, sizeof buffer, "%s byte%s left", group_digits(n, digits), n == 1 ? "" : "s");
  return buffer;
}

READCONTEXT program_context;
READCONTEXT* current_context = &program_context;

int prefix_width(RECPREFIX prefix) { return prefix == PREFIX16_WHOLE || prefix == PREFIX16_BODY ? 2 : 4; }

}  // namespace

READCONTEXT& current_read_context() { return *current_context; }

const char* group_digits(std::int64_t value, char (&buffer)[32])
{
  char plain[24];
  std::snprintf(plain, sizeof plain, "%lld", static_cast<long long>(value));
  const char* digits = plain[0] == '-' ? plain + 1 : plain;
  const int n = static_cast<int>(std::strlen(digits));
  char* out = buffer;
  if (digits != plain) *out++ = '-';
  for (int i = 0; i < n; ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: for 4312 that is
    // at i = 1, giving "4,312".
    if (i > 0 && (n - i) % 3 == 0) *out++ = ',';
    *out++ = digits[i];
  }
  *out = 0;
  return buffer;
}

RECREADER::RECREADER(STREAM& stream, const char* file, RECMEASURE measure)
    : stream_(&stream), file_(file ? file : stream.name()), previous_context_(current_context)
{
  current_context = context_;
  std::int64_t here = stream.tell();
  std::int64_t end = -1;
  // A stream that cannot tell its position is numbered from 0, and its end stays unknown (-1).
  if (here < 0) {
    here = 0;
  } else if (measure == MEASURE_STREAM) {
    stream.seek(0, 2);
    end = stream.tell();
    stream.seek(here, 0);
    // If the stream did not come back to where it was, or its end lies before that point, the
    // measurement is dropped and the size counts as unknown.
    if (stream.tell() != here || end < here) end = -1;
  }
  base_ = position_ = here;
  outer_ = {nullptr, -1, here, end};
}

RECREADER::RECREADER(const void* data, std::int64_t size, const char* file, std::int64_t base)
    : block_(static_cast<const std::uint8_t*>(data)),
      base_(base),
      position_(base),
      file_(file),
      outer_{nullptr, -1, base, base + (size > 0 ? size : 0)},
      previous_context_(current_context)
{
  current_context = context_;
}

RECREADER::RECREADER(const void* record, std::int64_t size, const char* kind, RECCONTEXT context)
    : block_(static_cast<const std::uint8_t*>(record)),
      file_(nullptr),
      outer_{kind, -1, 0, size > 0 ? size : 0},
      previous_context_(current_context)
{
  // Pointing context_ at the surrounding context makes its unit factor and cancel hook apply here
  // too; a factor set through this reader changes it for the surrounding one as well.
  if (context == SHARED_CONTEXT)
    context_ = current_context;
  else
    current_context = context_;
}

RECREADER::~RECREADER()
{
  // A reader sharing the context never made one current.
  if (context_ == &own_context_) current_context = previous_context_;
}

// --- Messages

const char* RECREADER::scope() const { return depth() > 0 || outer_.kind ? "record" : "file"; }

void RECREADER::raise_at(std::int32_t code, std::int64_t at, const char* text) const
{
  const FRAME& f = top();
  char offset[32];
  group_digits(at, offset);
  char place[128];
  if (f.kind && f.number >= 0)
    std::snprintf(place, sizeof place, "%s record %d at offset %s", f.kind, static_cast<int>(f.number), offset);
  else if (f.kind)
    std::snprintf(place, sizeof place, "%s record at offset %s", f.kind, offset);
  else
    std::snprintf(place, sizeof place, "at offset %s", offset);
  // With a record kind the file name is followed by a colon, as in "TEST.DSN: component record 17
  // at offset 4,312"; without one it reads "TEST.DSN at offset 4,312".
  if (file_) ERRTRAP::throw_error(code, "%s%s%s: %s", file_, f.kind ? ": " : " ", place, text);
  ERRTRAP::throw_error(code, "%s: %s", place, text);
}

void RECREADER::corrupt_at(std::int64_t at, const char* format, ...) const
{
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished text travels on as a %s argument, so a percent sign in it is not taken as a
  // format.
  raise_at(ERR_STREAM_DATA, at, text);
}

void RECREADER::corrupt(const char* format, ...) const
{
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  raise_at(ERR_STREAM_DATA, position_, text);
}

void RECREADER::not_this_kind(const char* kind_of_file) const
{
  if (file_) ERRTRAP::throw_error(ERR_FILE_KIND, "%s is not a %s file", file_, kind_of_file);
  ERRTRAP::throw_error(ERR_FILE_KIND, "not a %s file", kind_of_file);
}

void RECREADER::check_version(std::int64_t version, std::int64_t newest, const char* kind_of_file)
{
  if (version <= newest) return;
  ERRTRAP::throw_error(
      ERR_FILE_NEWER, "%s is a %s file of a newer format (version %lld) than this program reads (up to %lld)",
      file_ ? file_ : "the data", kind_of_file, static_cast<long long>(version), static_cast<long long>(newest));
}

void RECREADER::check_cancel() const
{
  if (!context_->cancel || !context_->cancel(context_->cancel_data)) return;
  if (file_) ERRTRAP::throw_error(ERR_CANCELLED, "%s: reading cancelled by the user", file_);
  ERRTRAP::throw_error(ERR_CANCELLED, "reading cancelled by the user");
}

// --- Bytes

std::int64_t RECREADER::left() const
{
  const std::int64_t end = top().end;
  return end < 0 ? -1 : end - position_;
}

bool RECREADER::at_end()
{
  const std::int64_t n = left();
  if (n >= 0) return n == 0;
  // Only data of unknown size gets this far. The byte read ahead is kept for fetch, and position_
  // stays put because the caller has not consumed it yet.
  if (peeked_ < 0) peeked_ = stream_->getc();
  return peeked_ < 0;
}

void RECREADER::check_room(std::int64_t n, const char* what) const
{
  const std::int64_t room = left();
  if (n < 0) corrupt_at(position_, "the %s has a negative size", what);
  // A read of exactly the room left is allowed. Unknown room (-1) passes here, and fetch reports
  // the end when it meets it.
  if (room >= 0 && n > room) {
    char buffer[48];
    corrupt_at(position_, "the %s ends inside the %s (%s)", scope(), what, left_text(room, buffer));
  }
}

// Makes no bounds check against the record or block, so callers compare n with left() first; for a
// block, that comparison is what keeps the copy inside the data.
void RECREADER::fetch(void* out, std::int64_t n, const char* what)
{
  if (n <= 0) return;
  auto* to = static_cast<std::uint8_t*>(out);
  if (block_) {
    // position_ counts in file offsets while block_ starts at base_: with base 1,000 and position
    // 1,012 the copy starts at index 12.
    std::memcpy(to, block_ + (position_ - base_), static_cast<std::size_t>(n));
    position_ += n;
    return;
  }
  std::int64_t got = 0;
  // This byte has already left the stream, so it goes out first and counts toward n.
  if (peeked_ >= 0) {
    to[got++] = static_cast<std::uint8_t>(peeked_);
    peeked_ = -1;
  }
  while (got < n) {
    const std::int64_t step = n - got < STREAM_STEP ? n - got : STREAM_STEP;
    const std::int32_t r = stream_->read(to + got, static_cast<std::int32_t>(step));
    if (r > 0) got += r;
    if (r != step) {
      // Advances to where the data stopped, so the message gives that offset and not the start of
      // the field.
      position_ += got;
      corrupt_at(position_, "the file ends inside the %s", what);
    }
  }
  position_ += n;
}

void RECREADER::bytes(void* out, std::int64_t n, const char* what)
{
  check_room(n, what);
  fetch(out, n, what);
}

const std::uint8_t* RECREADER::view(std::int64_t n, const char* what)
{
  check_room(n, what);
  if (block_) {
    const std::uint8_t* p = block_ + (position_ - base_);
    position_ += n;
    return p;
  }
  scratch_.clear();
  // Grows with the data when its size is unknown.
  for (std::int64_t done = 0; done < n;) {
    // With a known size the room is already checked and one step does it. Otherwise 150,000 bytes
    // go as 65,536, 65,536 and 18,928.
    const std::int64_t step = left() >= 0 || n - done < STREAM_STEP ? n - done : STREAM_STEP;
    scratch_.resize(static_cast<std::size_t>(done + step));
    fetch(scratch_.data() + done, step, what);
    done += step;
  }
  // The pointer is taken after the last resize, since growing the vector can move its storage.
  return scratch_.data();
}

void RECREADER::skip(std::int64_t n, const char* what)
{
  check_room(n, what);
  if (block_) {
    position_ += n;
    return;
  }
  std::uint8_t chunk[512];
  while (n > 0) {
    // A stream is skipped by reading, which needs no seek and also uses up a peeked byte: 1,200
    // bytes go as 512, 512 and 176.
    const std::int64_t step = n < 512 ? n : 512;
    fetch(chunk, step, what);
    n -= step;
  }
}

void RECREADER::move_to(std::int64_t offset, const char* what)
{
  const FRAME& f = top();
  // The end itself is a valid target; it leaves nothing to read.
  if (offset < f.start || (f.end >= 0 && offset > f.end)) {
    char a[32], b[32], c[32];
    if (f.end >= 0)
      corrupt_at(position_, "the %s %s lies outside the %s (%s to %s)", what, group_digits(offset, a), scope(),
                 group_digits(f.start, b), group_digits(f.end, c));
    corrupt_at(position_, "the %s %s lies before the %s (from %s)", what, group_digits(offset, a), scope(),
               group_digits(f.start, b));
  }
  if (stream_) {
    // The peeked byte belongs to the old position and would otherwise come out as the first byte
    // at the new one.
    peeked_ = -1;
    stream_->seek(offset, 0);
    char a[32];
    if (stream_->tell() != offset) corrupt_at(position_, "the %s %s cannot be reached", what, group_digits(offset, a));
  }
  position_ = offset;
}

// --- Fields

std::uint8_t RECREADER::u8(const char* what)
{
  std::uint8_t b;
  bytes(&b, 1, what);
  return b;
}

std::uint16_t RECREADER::u16(const char* what)
{
  std::uint8_t b[2];
  bytes(b, 2, what);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::int16_t RECREADER::i16(const char* what) { return static_cast<std::int16_t>(u16(what)); }

std::uint32_t RECREADER::u32(const char* what)
{
  std::uint8_t b[4];
  bytes(b, 4, what);
  // Without the casts, a top byte of 0x80 or more would be shifted into the sign bit of an int.
  return b[0] | static_cast<std::uint32_t>(b[1]) << 8 | static_cast<std::uint32_t>(b[2]) << 16 |
         static_cast<std::uint32_t>(b[3]) << 24;
}

std::int32_t RECREADER::i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }

std::int64_t RECREADER::i64(const char* what)
{
  std::uint8_t b[8];
  bytes(b, 8, what);
  std::uint64_t v = 0;
  // Going from the last byte down leaves byte 0 lowest, whatever the byte order of the machine.
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return static_cast<std::int64_t>(v);
}

double RECREADER::f64(const char* what)
{
  const std::int64_t bits = i64(what);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

int RECREADER::pstring(char* out, const char* what)
{
  const int n = u8(what);
  const std::int64_t room = left();
  if (room >= 0 && n > room) {
    char buffer[48];
    // The length byte is already read, so position_ - 1 places the fault on it.
    corrupt_at(position_ - 1, "the %s length %d exceeds the %s (%s)", what, n, scope(), left_text(room, buffer));
  }
  fetch(out, n, what);
  // n comes from one byte and is at most 255, so the terminator fits the 256-byte buffer.
  out[n] = 0;
  return n;
}

std::string RECREADER::pstring(const char* what)
{
  char text[256];
  const int n = pstring(text, what);
  return std::string(text, static_cast<std::size_t>(n));
}

int RECREADER::cstring(char* out, int size, const char* what)
{
  const std::int64_t at = position_;
  const std::int64_t room = left();
  for (int n = 0;; ++n) {
    // Tested before each fetch, so the search for the terminator stops at the record's end and
    // does not run into the bytes after it.
    if (room >= 0 && n == room) {
      char buffer[48];
      position_ = at + n;
      corrupt_at(at, "the %s has no terminator before the end of the %s (%s)", what, scope(), left_text(room, buffer));
    }
    std::uint8_t c;
    fetch(&c, 1, what);
    if (c == 0) {
      out[n] = 0;
      return n;
    }
    // With size 8, seven characters and the terminator fit; an eighth character raises. The
    // terminator is tested first, so a text that just fits passes.
    if (n >= size - 1) corrupt_at(at, "the %s is longer than %d characters", what, size - 1);
    out[n] = static_cast<char>(c);
  }
}

void RECREADER::check_count(std::int64_t count, std::int64_t element_size, const char* what)
{
  check_count_at(position_, count, element_size, what);
}

void RECREADER::check_count_at(std::int64_t at, std::int64_t count, std::int64_t element_size, const char* what)
{
  const std::int64_t room = left();
  if (element_size < 1) element_size = 1;
  // Dividing the room avoids a product that could overflow: with 200 bytes left and 4-byte
  // elements, 50 pass and 900 do not. With unknown room only a negative count is refused.
  if (count < 0 || (room >= 0 && count > room / element_size)) {
    char buffer[48], digits[32];
    corrupt_at(at, "%s %s exceeds the %s (%s)", what, group_digits(count, digits), scope(), left_text(room, buffer));
  }
}

std::uint32_t RECREADER::count16(const char* what, std::int64_t element_size)
{
  const std::uint32_t n = u16(what);
  // The room is measured after the count field, but the fault is placed on the field itself, 2
  // bytes back.
  check_count_at(position_ - 2, n, element_size, what);
  return n;
}

std::uint32_t RECREADER::count32(const char* what, std::int64_t element_size)
{
  const std::uint32_t n = u32(what);
  check_count_at(position_ - 4, n, element_size, what);
  return n;
}

// --- Records

void RECREADER::begin_record(const char* kind, std::int32_t number, RECPREFIX prefix)
{
  check_cancel();
  const std::int64_t at = position_;
  const int width = prefix_width(prefix);
  // Worked out before the push, because afterwards depth() would count the new record and the
  // message could not tell a file from an enclosing record.
  const char* parent = depth() > 0 || outer_.kind ? "enclosing record" : "file";
  const std::int64_t room = left();
  // The new record names the place from here on, even of its own prefix.
  nested_.push_back({kind, number, at, top().end});
  char buffer[48], digits[32];
  if (room >= 0 && room < width)
    corrupt_at(at, "the %s ends inside the record length (%s)", parent, left_text(room, buffer));
  std::uint8_t b[4] = {};
  fetch(b, width, "record length");
  std::int64_t length = b[0] | b[1] << 8;
  if (width == 4) length |= static_cast<std::int64_t>(b[2]) << 16 | static_cast<std::int64_t>(b[3]) << 24;
  std::int64_t body = length;
  if (prefix == PREFIX16_WHOLE || prefix == PREFIX32_WHOLE) {
    if (length < width)
      corrupt_at(at, "length %lld is shorter than its %d-byte prefix", static_cast<long long>(length), width);
    // At offset 100 with a 16-bit prefix, a whole length of 20 leaves a body of 18 and ends the
    // record at 120; the same number as a body length ends it at 122.
    body = length - width;
  }
  // room was measured before the prefix was read, so its width comes off before the body is
  // compared.
  if (room >= 0 && body > room - width)
    corrupt_at(at, "length %s exceeds the %s (%s)", group_digits(length, digits), parent,
               left_text(room - width, buffer));
  // Until now the frame carried its parent's end. From here the record has a known end even in a
  // stream of unknown size.
  nested_.back().end = position_ + body;
}

void RECREADER::begin_sized_record(const char* kind, std::int32_t number, std::int64_t length)
{
  check_cancel();
  const std::int64_t room = left();
  const char* parent = depth() > 0 || outer_.kind ? "enclosing record" : "file";
  nested_.push_back({kind, number, position_, top().end});
  if (length < 0 || (room >= 0 && length > room)) {
    char buffer[48], digits[32];
    corrupt_at(position_, "length %s exceeds the %s (%s)", group_digits(length, digits), parent,
               left_text(room, buffer));
  }
  // No prefix is read here, so the whole length counts from the current position.
  nested_.back().end = position_ + length;
}

void RECREADER::end_record()
{
  if (depth() == 0) return;
  // Must come before the pop: left() has to measure this record, as afterwards it would give the
  // parent's remainder and skip that too.
  skip(left(), "rest of the record");
  nested_.pop_back();
}

void RECREADER::expect_signature(const void* signature, int n, const char* kind_of_file)
{
  const std::int64_t room = left();
  if (n < 0 || (room >= 0 && room < n)) not_this_kind(kind_of_file);
  scratch_.resize(static_cast<std::size_t>(n));
  // A stream of unknown size can pass the room check and still end inside the signature. protect
  // turns that error into a code, so the file is reported as the wrong kind and not as corrupt.
  const std::int32_t code = ERRTRAP::protect([&] { fetch(scratch_.data(), n, "signature"); });
  if (code == ERR_STREAM_DATA || std::memcmp(scratch_.data(), signature, static_cast<std::size_t>(n)) != 0)
    not_this_kind(kind_of_file);
  if (code) ERRTRAP::rethrow();
}
