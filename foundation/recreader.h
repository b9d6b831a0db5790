#pragma once
// RECREADER: the one reader every binary format reads through (design,
// section, library, macro and result files). Over a STREAM or a byte block it
// reads little-endian fields, short strings and length-prefixed records, and
// checks every length against the record that encloses it and against what is
// left of the data. A violation raises the error trap with a message that
// places it in the file:
//
//   TEST.DSN: component record 17 at offset 4,312: pin-text count 900
//   exceeds the record (200 bytes left)
//
// The offset is that of the field at fault, in the file (a stream's own
// positions; for a block, its base plus the index). A reader of a format:
//
//   RECREADER in(stream);                              // named after the stream
//   in.expect_signature("TALODSN", 7, "design");       // else ERR_FILE_KIND
//   in.check_version(in.u16("version"), 3, "design");  // else ERR_FILE_NEWER
//   for (std::int32_t n = 1; !in.at_end(); ++n) {
//     in.begin_record("component", n, PREFIX32_WHOLE);
//     std::int32_t id = in.i32("component id");
//     std::uint32_t pins = in.count16("pin-text count", 4);
//     ...
//     in.end_record();  // steps over fields a newer writer added
//   }
//
// `what` names the field in messages, without an article ("pin-text count").
// Its writer twin is RECWRITER (foundation/recwriter.h).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/stream.h"

// The four ways a file read ends in error, each its own code, so callers can
// tell a wrong file from a damaged one. ERR_STREAM_DATA (210) is "corrupt".
inline constexpr std::int32_t ERR_FILE_KIND = 211;   // "<file> is not a <kind> file"
inline constexpr std::int32_t ERR_FILE_NEWER = 212;  // "... of a newer format than this program"
inline constexpr std::int32_t ERR_CANCELLED = 213;   // "<file>: reading cancelled by the user"

// How a record's length prefix is laid out: 16 or 32 bits, counting the
// whole record with the prefix (BYTEBUF's records) or only the bytes after it.
enum RECPREFIX {
  PREFIX16_WHOLE,
  PREFIX32_WHOLE,
  PREFIX16_BODY,
  PREFIX32_BODY,
};

// Whose READCONTEXT a reader uses: its own, made current for its lifetime, or
// the one current when it was made (a record read inside a file's read).
enum RECCONTEXT {
  OWN_CONTEXT,
  SHARED_CONTEXT,
};

// Whether a reader over a stream measures it first, so that a length past
// the end is caught before reading, or takes the bytes as they come (one
// record out of a buffered file, whose buffer a seek to the end would drop).
enum RECMEASURE {
  MEASURE_STREAM,
  UNMEASURED_STREAM,
};

// Asked at the start of every record: nonzero stops the read with
// ERR_CANCELLED (the editor's hook answers whether Escape was pressed).
using CANCELHOOK = int (*)(void* data);

// What one read of one file carries with it, so that a file read inside
// another (a library inside a design) keeps its own.
struct READCONTEXT {
  // Design units per unit of the file; the coordinate readers scale by it
  // (file_unit_factor in foundation/coordio.h names the current one).
  std::int32_t unit_factor = 1;
  CANCELHOOK cancel = nullptr;
  void* cancel_data = nullptr;
};

// The context of the newest RECREADER alive, else the program's own. Each
// reader makes its context current for its lifetime (readers are scoped, so
// they end newest first); the one before it is current again when it ends.
READCONTEXT& current_read_context();

class RECREADER {
 public:
  // Over a stream from its current position, which should be binary. The
  // name in messages is file, else the stream's name. A stream that can seek
  // is measured first (unless told not to), so a length past the end is
  // caught before reading.
  explicit RECREADER(STREAM& stream, const char* file = nullptr, RECMEASURE measure = MEASURE_STREAM);
  // Over size bytes at data (kept by the caller); base is the offset of
  // data[0] in its file, for messages.
  RECREADER(const void* data, std::int64_t size, const char* file, std::int64_t base = 0);
  // Over one record of size bytes held in memory, its file unknown here:
  // messages place a fault in the record ("<kind> record at offset 12: ..."),
  // offsets counting from its first byte.
  RECREADER(const void* record, std::int64_t size, const char* kind, RECCONTEXT context);
  ~RECREADER();
  RECREADER(const RECREADER&) = delete;
  RECREADER& operator=(const RECREADER&) = delete;

  // --- Fields, little-endian; a field the record cannot hold is corrupt.
  std::uint8_t u8(const char* what);
  std::int16_t i16(const char* what);
  std::uint16_t u16(const char* what);
  std::int32_t i32(const char* what);
  std::uint32_t u32(const char* what);
  std::int64_t i64(const char* what);
  double f64(const char* what);
  void bytes(void* out, std::int64_t n, const char* what);
  // n bytes in place: into the block, or (from a stream) into a buffer of the
  // reader's that holds until the next call to view.
  const std::uint8_t* view(std::int64_t n, const char* what);
  void skip(std::int64_t n, const char* what);
  // Raises as a read of n bytes here would when the data cannot hold them.
  void check_room(std::int64_t n, const char* what) const;

  // A short string: a length byte and that many characters, no terminator.
  // Into a 256-byte buffer, NUL-terminated; the length.
  int pstring(char* out, const char* what);
  std::string pstring(const char* what);
  // A NUL-terminated text that must end inside the record, of at most
  // size - 1 characters; the length. Without its terminator it is corrupt.
  int cstring(char* out, int size, const char* what);

  // A count of elements that follow, each at least element_size bytes: one
  // that the rest of the record cannot hold is corrupt.
  std::uint32_t count16(const char* what, std::int64_t element_size);
  std::uint32_t count32(const char* what, std::int64_t element_size);
  void check_count(std::int64_t count, std::int64_t element_size, const char* what);

  // --- Records. kind names it in messages ("component"); number counts
  // records of the kind from 1 (negative: none shown). The prefix is read and
  // checked: shorter than itself, or past the enclosing record or the data,
  // is corrupt. Asks the cancel hook first.
  void begin_record(const char* kind, std::int32_t number, RECPREFIX prefix);
  // A record of length bytes starting here, its length known from elsewhere
  // (a header, an offset table).
  void begin_sized_record(const char* kind, std::int32_t number, std::int64_t length);
  // Steps over what is left of the innermost record and closes it.
  void end_record();
  // Records open (0 at file level).
  int depth() const { return static_cast<int>(nested_.size()); }

  // Bytes left in the innermost record, or in the data; -1 for a stream of
  // unknown size at file level.
  std::int64_t left() const;
  // Nothing left in the innermost record (at file level: the data ended).
  bool at_end();
  // The file offset of the next byte.
  std::int64_t offset() const { return position_; }
  // Moves to a file offset inside the innermost record (or the data), for
  // offsets read from the file; one outside it is corrupt.
  void move_to(std::int64_t offset, const char* what);

  // --- What kind of file this is.
  // Reads n bytes that must equal signature, else ERR_FILE_KIND.
  void expect_signature(const void* signature, int n, const char* kind_of_file);
  // A version above newest raises ERR_FILE_NEWER.
  void check_version(std::int64_t version, std::int64_t newest, const char* kind_of_file);
  [[noreturn]] void not_this_kind(const char* kind_of_file) const;
  // Raises ERR_STREAM_DATA with the place and the printf-style text.
  [[noreturn]] void corrupt(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // Asks the cancel hook; raises ERR_CANCELLED when it answers nonzero.
  void check_cancel() const;

  READCONTEXT& context() { return *context_; }
  const READCONTEXT& context() const { return *context_; }
  std::int32_t unit_factor() const { return context_->unit_factor; }
  void set_unit_factor(std::int32_t factor) { context_->unit_factor = factor; }
  void set_cancel_hook(CANCELHOOK hook, void* data)
  {
    context_->cancel = hook;
    context_->cancel_data = data;
  }
  const char* file() const { return file_; }

 private:
  struct FRAME {
    const char* kind;
    std::int32_t number;
    std::int64_t start;
    std::int64_t end;  // -1: unknown (a stream that cannot be measured)
  };

  void fetch(void* out, std::int64_t n, const char* what);
  // The innermost record, else the data as a whole.
  FRAME& top() { return nested_.empty() ? outer_ : nested_.back(); }
  const FRAME& top() const { return nested_.empty() ? outer_ : nested_.back(); }
  [[noreturn]] void raise_at(std::int32_t code, std::int64_t at, const char* text) const;
  [[noreturn]] void corrupt_at(std::int64_t at, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void check_count_at(std::int64_t at, std::int64_t count, std::int64_t element_size, const char* what);
  const char* scope() const;

  STREAM* stream_ = nullptr;
  const std::uint8_t* block_ = nullptr;
  std::int64_t base_ = 0;
  std::int64_t position_ = 0;
  // A byte read ahead from a stream of unknown size by at_end.
  int peeked_ = -1;
  const char* file_;
  // The data as a whole, then the records open in it: a reader over one
  // record (made for every object read) allocates nothing.
  FRAME outer_;
  std::vector<FRAME> nested_;
  std::vector<std::uint8_t> scratch_;
  READCONTEXT own_context_;
  READCONTEXT* context_ = &own_context_;
  READCONTEXT* previous_context_;
};

// 4312 as "4,312", for offsets and counts in messages; the text is buffer.
const char* group_digits(std::int64_t value, char (&buffer)[32]);
