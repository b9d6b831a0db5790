// Names, records and maintenance of a library file.
#include <cstring>

#include "design/libfile.h"
#include "foundation/bytebuf.h"
#include "foundation/strutil.h"
#include "platform/base/constants.h"
#include "platform/base/lebytes.h"
#include "platform/kernel/file.h"

namespace {

// Bytes that backup moves per step: a file of 40000 bytes goes out as 16384, 16384 and 7232.
constexpr std::int32_t COPY_BLOCK = 16384;

// The path with its extension replaced.
std::string with_extension(const char* path, const char* extension)
{
  std::string p = path;
  // A dot counts only after the last separator: "a/parts.LIB" becomes "a/parts.BAK", while
  // "lib.v2/parts" keeps its directory and becomes "lib.v2/parts.BAK".
  std::string::size_type slash = p.find_last_of("/\\");
  std::string::size_type dot = p.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  return p + "." + extension;
}

// The length counts its own four bytes, since append and record_sum take it as the size of the
// whole record.
std::uint32_t record_length(const std::uint8_t* record) { return get_le32(record); }

// Writes pieces to a file in order: pieces that lie end to end in memory go
// out as one run, short runs are gathered in a buffer first.
class GATHER {
 public:
  // The handle is borrowed: the caller closes it, after finish.
  explicit GATHER(HANDLE file) : file_(file) { buffer_.reserve(CAPACITY); }
  // Only the pointer is kept until the run is drained, so the bytes must stay valid and unchanged
  // until finish returns.
  void put(const std::uint8_t* bytes, size_t count)
  {
    // A piece that starts where the pending run ends just lengthens it: 50 bytes followed by the
    // adjoining 70 make one run of 120.
    if (run_ && run_ + run_count_ == bytes) {
      run_count_ += count;
      return;
    }
    drain();
    run_ = bytes;
    run_count_ = count;
  }
  // True when every byte was written.
  bool finish()
  {
    // The pending run must go to the buffer before the buffer is written, or the last pieces would
    // be left behind.
    drain();
    flush_buffer();
    return ok_;
  }

 private:
  static constexpr size_t CAPACITY = 65536;
  void drain()
  {
    if (!run_) return;
    // A run of a full buffer or more is written straight from its own memory; the buffer goes out
    // first to keep the file in order.
    if (run_count_ >= CAPACITY) {
      flush_buffer();
      write(run_, run_count_);
    } else {
      // With 60000 bytes gathered, a run of 10000 would pass 65536, so the 60000 are written first
      // and the buffer never outgrows its reservation.
      if (buffer_.size() + run_count_ > CAPACITY) flush_buffer();
      buffer_.insert(buffer_.end(), run_, run_ + run_count_);
    }
    run_ = nullptr;
    run_count_ = 0;
  }
  void flush_buffer()
  {
    if (!buffer_.empty()) write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  void write(const std::uint8_t* bytes, size_t count)
  {
    // WriteFile takes a 32-bit count, hence pieces of at most 1 GiB. A failed or short write
    // clears ok_, which turns later writes into no-ops, and finish reports it.
    while (ok_ && count > 0) {
      DWORD piece = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
      DWORD done = 0;
      ok_ = WriteFile(file_, bytes, piece, &done, nullptr) && done == piece;
      bytes += piece;
      count -= piece;
    }
  }

  HANDLE file_;
  std::vector<std::uint8_t> buffer_;
  const std::uint8_t* run_ = nullptr;
  size_t run_count_ = 0;
  bool ok_ = true;
};

}  // namespace

size_t LIBFILE::prefix_length(const char* name) const
{
  // While held, names are used as given, so callers must pass them in the form the directory
  // stores.
  if (held_) return 0;
  // With prefixes "AB" and "ABC", the name "ABCD" gives 3, but "ABC" gives 2, because a prefix
  // equal to the whole name is not taken off.
  size_t best = 0;
  for (std::int32_t i = 0; i < prefixes_.count; ++i) {
    const char* p = prefix_at(i);
    size_t n = 0;
    while (p[n] && p[n] == name[n]) ++n;
    // The whole prefix begins the name and leaves something after it.
    if (!p[n] && name[n] && n > best) best = n;
  }
  return best;
}

void LIBFILE::split_name(const char* name, char prefix[PREFIX_SIZE], const char** rest) const
{
  size_t n = prefix_length(name);
  text_copy_n(prefix, name, static_cast<int>(n));  // a prefix is at most 7 characters
  *rest = name + n;
}

const LIBDIRENTRY* LIBFILE::find(const char* name) const
{
  if (!name) return nullptr;
  // Searches the tables in memory without reading the file again, so a change by another program
  // shows only after the next read_tables.
  return directory_.find(name + prefix_length(name));
}

std::int32_t LIBFILE::offset_of(const char* name) const
{
  const LIBDIRENTRY* e = find(name);
  // 0 can stand for "not found" because the header occupies the start of the file.
  return e ? e->offset : 0;
}

std::unique_ptr<BYTEBUF> LIBFILE::read_record(const LIBDIRENTRY* entry)
{
  if (!entry || !handle_) return nullptr;
  std::uint8_t prefix[4] = {};
  std::int64_t size = file_size();
  // An offset below the end of the tables would read header or directory bytes as a record, so it
  // counts as no record.
  if (entry->offset < tables_end() || !read_at(entry->offset, prefix, prefix_size_)) return nullptr;
  std::uint32_t length = prefix_size_ == 4 ? get_le32(prefix) : get_le16(prefix);
  // The sum is formed in 64 bits, so a huge length cannot wrap round and seem to fit. A length
  // smaller than its own prefix is refused too.
  if (length < static_cast<std::uint32_t>(prefix_size_) || entry->offset + static_cast<std::int64_t>(length) > size)
    return nullptr;
  auto buffer = std::make_unique<BYTEBUF>(static_cast<std::int32_t>(length), prefix_size_ == 4);
  std::uint8_t* p = buffer->append(static_cast<std::int32_t>(length));
  if (!read_at(entry->offset, p, length)) return nullptr;
  // A sum of 0 in the entry means there is nothing to compare with, and the record is returned
  // unchecked.
  if (entry->sum != 0 && record_sum(p, length) != entry->sum) return nullptr;
  return buffer;
}

// Does not check the directory's capacity: callers either test it first or have just removed as
// many entries as they add.
void LIBFILE::take_entry(const char* name, std::int32_t offset, std::uint32_t stamp, std::uint16_t sum)
{
  LIBDIRENTRY e;
  text_copy_n(e.name, name, LIBDIRENTRY::NAME_SIZE - 1);
  e.offset = offset;
  e.stamp = stamp;
  e.sum = sum;
  directory_.insert(e);
}

std::int32_t LIBFILE::write_object(const char* name, const std::uint8_t* record)
{
  require_writable();
  // Read again under the lock, so that the change builds on what other programs last wrote. The
  // prefixes may change here too, so the name is split only afterwards.
  if (!held_) read_tables();
  char prefix[PREFIX_SIZE];
  const char* rest;
  split_name(name, prefix, &rest);
  try {
    // Tested before the append, so a full directory does not leave an unnamed record at the end of
    // the file.
    if (!directory_.find(rest) && directory_.count() >= directory_capacity_)
      ERRTRAP::throw_error(ERR_LIB_FULL, "%s", MSG_LIB_FULL);
    std::uint32_t length = record_length(record);
    // The record goes in before the directory names it: a crash in between leaves unnamed bytes,
    // which compact drops, and not an entry without its record.
    std::int32_t offset = append(record, length);
    take_entry(rest, offset, now(), record_sum(record, length));
    commit();
    return offset;
  } catch (const TRAPERROR&) {
    // Without a hold the lock was taken for this call alone and must not outlive the error; under
    // a hold it belongs to the holder.
    if (!held_) lock(0);
    throw;
  }
}

std::int32_t LIBFILE::rewrite_record(std::int32_t offset, const std::uint8_t* record)
{
  require_writable();
  if (!held_) read_tables();
  try {
    // Always appended: a record overwritten in place and cut short by a crash
    // would be lost under every name it has.
    std::uint32_t length = record_length(record);
    std::int32_t moved = append(record, length);
    std::uint16_t sum = record_sum(record, length);
    std::uint32_t stamp = now();
    // The entries removed are the ones put back, so the capacity cannot be exceeded. All names of
    // the record move together to one offset, stamp and sum; the old bytes stay in the file until
    // compact.
    for (const LIBDIRENTRY& e : directory_.remove_at(offset)) take_entry(e.name, moved, stamp, sum);
    commit();
    return moved;
  } catch (const TRAPERROR&) {
    if (!held_) lock(0);
    throw;
  }
}

void LIBFILE::names_at(std::int32_t offset, std::vector<std::string>& list) const
{
  // Names are added after those already in the list, in their stored form, without prefixes.
  for (std::string& name : directory_.names_at(offset)) list.push_back(std::move(name));
}

void LIBFILE::set_names_at(std::int32_t offset, const std::vector<std::string>& names, std::int64_t stamp)
{
  require_writable();
  if (!held_) read_tables();
  try {
    // Removing first frees the old names' places: in a full directory, a record with two names can
    // still be given two others.
    std::vector<LIBDIRENTRY> removed = directory_.remove_at(offset);
    std::uint32_t given = stamp >= 0        ? static_cast<std::uint32_t>(stamp)
                          : removed.empty() ? now()
                                            : removed.back().stamp;
    // The record itself is untouched, so its sum carries over. With no entry removed it becomes 0,
    // and read_record skips the check.
    std::uint16_t sum = removed.empty() ? 0 : removed.back().sum;
    for (const std::string& name : names) {
      if (name.empty()) continue;
      // Names are looked up and stored as given, with no prefix taken off. A name the directory
      // already has needs no new place.
      if (!directory_.find(name.c_str()) && directory_.count() >= directory_capacity_)
        ERRTRAP::throw_error(ERR_LIB_FULL, "%s", MSG_LIB_FULL);
      take_entry(name.c_str(), offset, given, sum);
    }
    commit();
  } catch (const TRAPERROR&) {
    if (!held_) lock(0);
    throw;
  }
}

void LIBFILE::delete_at(std::int32_t offset)
{
  require_writable();
  if (!held_) read_tables();
  // Only the entries go; the record's bytes remain in the file until compact leaves them out.
  directory_.remove_at(offset);
  commit();
}

int LIBFILE::rename(const char* old_name, const char* new_name)
{
  require_writable();
  if (!held_) read_tables();
  const LIBDIRENTRY* old_entry = find(old_name);
  if (!old_entry) {
    // Nothing has changed, so there is nothing to commit, only the lock from read_tables to
    // release.
    if (!held_) lock(0);
    return 0;
  }
  // Copied because old_entry points into the directory that the next line changes.
  LIBDIRENTRY e = *old_entry;
  directory_.remove(e.name);
  char prefix[PREFIX_SIZE];
  const char* rest;
  split_name(new_name, prefix, &rest);
  // Offset, stamp and sum carry over, since the record is not rewritten. One entry was removed
  // just before, so there is room for this one.
  take_entry(rest, e.offset, e.stamp, e.sum);
  commit();
  return 1;
}

void LIBFILE::get_prefixes(char (*slots)[PREFIX_SIZE], std::int32_t n)
{
  // Slots past the last prefix stay empty, and set_prefixes skips empty slots, so the array can be
  // handed back as it is.
  std::memset(slots, 0, static_cast<size_t>(n) * PREFIX_SIZE);
  if (!held_) read_tables();
  for (std::int32_t i = 0; i < n && i < prefixes_.count; ++i) text_copy_n(slots[i], prefix_at(i), PREFIX_SIZE - 1);
}

void LIBFILE::set_prefixes(const char (*slots)[PREFIX_SIZE], std::int32_t n)
{
  require_writable();
  if (!held_) read_tables();
  // Cleared only after read_tables, which loads the prefixes from the file. Entries in the
  // directory keep their stored names, whatever the new prefixes are.
  prefixes_.clear();
  // Empty slots use up no capacity: "A", "", "B" with a capacity of 2 stores both "A" and "B".
  for (std::int32_t i = 0; i < n && prefixes_.count < prefix_capacity_; ++i) {
    char text[PREFIX_SIZE];
    text_copy_n(text, slots[i], PREFIX_SIZE - 1);
    if (text[0]) prefixes_.add(text);
  }
  commit();
}

std::int32_t LIBFILE::set_read_only(std::int32_t flag)
{
  if (!is_open()) return 1;
  // Path, signature and mode are saved before close, because the reopening below needs them.
  std::string path = path_;
  char signature[16];
  std::memcpy(signature, header_signature_, 16);
  bool was_exclusive = exclusive_;
  DWORD attributes = GetFileAttributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is taken out before combining and put
  // back when no other attribute is left.
  attributes &= ~FILE_ATTRIBUTE_NORMAL;
  attributes = flag ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  close();
  bool changed = SetFileAttributes(path.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
  // Reopened even when the attribute could not be changed, which is how result 1 leaves the
  // library open. An exclusive library comes back held, whether or not it was held before.
  std::int32_t reopened =
      ERRTRAP::protect([&] { open(path.c_str(), signature, was_exclusive ? LIBOPEN_HELD : LIBOPEN_SHARED); });
  if (reopened) return 2;
  return changed ? 0 : 1;
}

void LIBFILE::create(const char* name, const char* signature, std::int32_t prefix_capacity,
                     std::int32_t directory_capacity)
{
  // Checked before CREATE_ALWAYS, which would already have emptied an existing file of that name.
  if (prefix_capacity < 0 || prefix_capacity > 0x7FFF || directory_capacity < 0 || directory_capacity > 0x7FFF)
    ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, name);
  HANDLE h = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, name);
  // Room for the full capacity of both tables is laid out at once: 10 prefixes and 100 entries
  // take 32 + 80 + 3200 = 3312 bytes, and records start after that.
  std::vector<std::uint8_t> bytes(
      static_cast<size_t>(HEADER_SIZE + prefix_capacity * PREFIX_SIZE + directory_capacity * ENTRY_SIZE), 0);
  // Copies 16 bytes whatever the text's length, so the signature must be padded to that size.
  std::memcpy(bytes.data(), signature, 16);
  put_le16(bytes.data() + 16, static_cast<std::uint16_t>(VERSION));
  put_le16(bytes.data() + 18, static_cast<std::uint16_t>(prefix_capacity));
  put_le16(bytes.data() + 20, static_cast<std::uint16_t>(directory_capacity));
  DWORD done = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size() &&
            FlushFileBuffers(h);
  // Closed before the result is tested, so a failure does not leak the handle.
  CloseHandle(h);
  if (!ok) ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, name);
}

void LIBFILE::create_like(const char* name, LIBFILE& library, std::int32_t directory_capacity)
{
  if (directory_capacity == -1) directory_capacity = library.directory_capacity_;
  // Doubling can pass the limit create accepts: 20000 becomes 40000 and is then cut to 32767.
  if (directory_capacity == -2) directory_capacity = library.directory_capacity_ * 2;
  if (directory_capacity > 0x7FFF) directory_capacity = 0x7FFF;
  create(name, library.header_signature_, library.prefix_capacity_, directory_capacity);
  open(name, nullptr, LIBOPEN_HELD);
  // The extra slot keeps the array from being empty when the capacity is 0.
  std::vector<char> slots(static_cast<size_t>(library.prefix_capacity_ + 1) * PREFIX_SIZE);
  auto* table = reinterpret_cast<char(*)[PREFIX_SIZE]>(slots.data());
  library.get_prefixes(table, library.prefix_capacity_);
  // get_prefixes leaves the template locked unless it is held, so the lock is released here.
  if (!library.held_) library.lock(0);
  set_prefixes(table, library.prefix_capacity_);
}

void LIBFILE::backup()
{
  std::string name = with_extension(path_, "BAK");
  HANDLE out = CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, name.c_str());
  // Remembered so that a lock the caller already had is still there afterwards.
  bool was_locked = lock_state_ != 0;
  bool ok = true;
  try {
    lock(1);  // a copy of a library in the middle of another program's update is no copy
    // Measured under the lock, so the size cannot belong to a half-finished update.
    std::int64_t size = file_size();
    std::vector<std::uint8_t> block(COPY_BLOCK);
    for (std::int64_t at = 0; ok && at < size; at += COPY_BLOCK) {
      std::int64_t n = size - at < COPY_BLOCK ? size - at : COPY_BLOCK;
      DWORD done = 0;
      ok = read_at(at, block.data(), n) && WriteFile(out, block.data(), static_cast<DWORD>(n), &done, nullptr) &&
           done == n;
    }
    ok = ok && FlushFileBuffers(out);
  } catch (const TRAPERROR&) {
    CloseHandle(out);
    throw;
  }
  if (!was_locked) lock(0);
  CloseHandle(out);
  if (!ok) ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, name.c_str());
}

// Records move, so offsets obtained before the call must not be used after it.
std::int32_t LIBFILE::compact(const char* temporary_name, std::vector<std::string>* damaged)
{
  require_writable();
  std::string path = path_;
  if (!exclusive_) {
    // Compaction replaces the file: nobody else may have it open.
    close();
    if (ERRTRAP::protect([&] { open(path.c_str(), nullptr, LIBOPEN_HELD); })) {
      // Another program has the file, so the library is reopened shared before the error is
      // raised; a failure of this second open is swallowed in favour of that error.
      ERRTRAP::protect([&] { open(path.c_str(), nullptr, LIBOPEN_SHARED); });
      ERRTRAP::throw_error(ERR_LIB_OPEN, MSG_LIB_OPEN, path.c_str());
    }
  } else if (!held_) {
    hold(1);
  }
  std::string temporary = temporary_name ? temporary_name : with_extension(path.c_str(), "TMP");

  // The records in one read; the copy's offsets worked out first, so that the
  // tables and then the records are written in a few large pieces.
  const std::int64_t start = tables_end();
  std::int64_t size = file_size();
  // At least one byte is allocated, so a library without records, or a bad size, still reaches the
  // check below.
  std::unique_ptr<std::uint8_t[]> records(new std::uint8_t[static_cast<size_t>(size > start ? size - start : 1)]);
  if (size <= 0 || size < start || !read_at(start, records.get(), size - start))
    ERRTRAP::throw_error(ERR_LIB_OPEN, MSG_LIB_OPEN, path.c_str());
  // One per distinct record: where its bytes lie in the block just read, and where they go in the
  // copy.
  struct MOVE {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    std::int32_t to = -1;  // -1 not yet seen, -2 nothing there to copy
    std::int32_t first = 0;
    std::uint16_t sum = 0;
    bool good = true;
  };
  std::int32_t count = 0;
  // Entries that name the same record share a number, which indexes moves.
  std::vector<std::int32_t> number = directory_.record_numbers(&count);
  std::vector<MOVE> moves(static_cast<size_t>(count));
  std::vector<std::int32_t> order;
  order.reserve(static_cast<size_t>(count));
  std::int64_t end = start;
  for (std::int32_t i = 0; i < directory_.count(); ++i) {
    const LIBDIRENTRY& entry = directory_.at(i);
    MOVE& m = moves[static_cast<size_t>(number[static_cast<size_t>(i)])];
    // Each record once, when its first name comes up.
    if (m.to == -1) {
      m.first = i;
      std::uint32_t length = 0;
      const std::uint8_t* record = nullptr;
      // The length is read only if its prefix lies inside the block; otherwise it stays 0 and the
      // next test marks the record as not there.
      if (entry.offset >= start && entry.offset + static_cast<std::int64_t>(prefix_size_) <= size) {
        record = records.get() + (entry.offset - start);
        length = prefix_size_ == 4 ? get_le32(record) : get_le16(record);
      }
      if (length < static_cast<std::uint32_t>(prefix_size_) ||
          entry.offset + static_cast<std::int64_t>(length) > size) {
        m.to = -2;
        continue;
      }
      // Directory offsets are signed 32-bit, so the copy may not grow past what they can address.
      if (end + length > 0x7FFFFFFF) ERRTRAP::throw_error(ERR_LIB_FULL, "%s", MSG_LIB_FULL);
      m.bytes = record;
      m.length = length;
      // The copy keeps the table capacities, so records start at the same place: from 3312,
      // lengths 100 and 50 give offsets 3312 and 3412, and end becomes 3462.
      m.to = static_cast<std::int32_t>(end);
      m.sum = record_sum(record, length);
      end += length;
      // The records must be written in exactly this sequence, because the offsets were assigned in
      // it.
      order.push_back(number[static_cast<size_t>(i)]);
    }
    // Tested for each name, since every entry carries its own sum; one mismatch marks the record
    // as damaged.
    if (m.to >= 0 && entry.sum != 0 && entry.sum != m.sum) m.good = false;
  }
  std::vector<LIBDIRENTRY> kept;
  kept.reserve(static_cast<size_t>(directory_.count()));
  for (std::int32_t i = 0; i < directory_.count(); ++i) {
    const MOVE& m = moves[static_cast<size_t>(number[static_cast<size_t>(i)])];
    // A damaged record is reported once, under its first name.
    if (damaged && m.first == i && (m.to == -2 || !m.good)) damaged->push_back(directory_.at(i).name);
    if (m.to < 0) continue;
    LIBDIRENTRY e = directory_.at(i);
    e.offset = m.to;  // stamp and sum as they were: a damaged record stays damaged
    kept.push_back(e);
  }
  LIBDIRECTORY copied;
  copied.assign_sorted(std::move(kept));
  // table_bytes works from directory_, so the new directory is swapped in for that call and out
  // again; if writing the copy fails, the open library still has its own tables.
  std::swap(directory_, copied);
  std::vector<std::uint8_t> tables = table_bytes();
  std::swap(directory_, copied);

  // The copy is nobody's yet: it needs no recovery block, only to be on disk
  // before it takes the library's name.
  HANDLE h = CreateFile(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, temporary.c_str());
  GATHER out(h);
  // tables and records must outlive finish, because GATHER holds pointers into them.
  out.put(tables.data(), tables.size());
  for (std::int32_t r : order) out.put(moves[static_cast<size_t>(r)].bytes, moves[static_cast<size_t>(r)].length);
  bool ok = out.finish() && FlushFileBuffers(h);
  CloseHandle(h);
  if (!ok) {
    DeleteFile(temporary.c_str());
    ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, temporary.c_str());
  }
  // Cleared directly instead of through hold(0), which would write the tables to the file about to
  // be replaced.
  held_ = 0;
  lock(0);
  CloseHandle(handle_);
  handle_ = nullptr;
  directory_.clear();
  prefixes_.clear();
  // The handle is closed by now, so the file can be replaced. The flags allow no copying between
  // volumes, so the temporary file belongs on the library's own.
  if (!MoveFileEx(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, path.c_str());
  return open(path.c_str(), nullptr, LIBOPEN_HELD);
}
