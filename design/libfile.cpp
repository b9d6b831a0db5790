// Opening, locking and the tables of a library file, with the recovery block
// that makes each table update survive a crash.
#include "design/libfile.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/sortarray.h"
#include "foundation/strutil.h"
#include "foundation/sysutil.h"
#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/base/lebytes.h"
#include "platform/kernel/file.h"
#include "platform/kernel/process.h"

namespace {

// Ends a recovery block's marker; the block is marker, u32 prior file
// length, u32 table byte count, the table bytes, u32 CRC of the three.
constexpr char RECOVERY_MARKER[16] = "LIBRARY TABLES\x1A";
constexpr std::int64_t RECOVERY_OVERHEAD = 16 + 4 + 4 + 4;
constexpr DWORD LOCK_RETRY_MS = 20;

std::uint32_t system_now() { return static_cast<std::uint32_t>(std::time(nullptr)); }
std::uint32_t (*clock_source)() = system_now;

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* p, std::size_t n)
{
  static std::uint32_t table[256];
  if (!table[1]) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  }
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// natural_compare(a, b) < 0 for two directory names, each ending within its field:
// where they part is found a word at a time, as every directory read is checked so.
bool names_in_order(const char (&a)[LIBDIRENTRY::NAME_SIZE], const char (&b)[LIBDIRENTRY::NAME_SIZE])
{
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  constexpr std::uint64_t HIGHS = 0x8080808080808080u;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= sizeof a; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      std::uint64_t differ = x ^ y;
      std::uint64_t ends = (x - ONES) & ~x & HIGHS;  // exact at its lowest flag
      if (differ | ends) {
        int d = std::countr_zero(differ | ends) / 8;
        return natural_compare_at(a, b, i + static_cast<std::size_t>(d)) < 0;
      }
    }
  }
  while (a[i] && a[i] == b[i]) ++i;
  return natural_compare_at(a, b, i) < 0;
}

}  // namespace

void map_library_signature(char signature[16])
{
  static const char PKG[16] = "DRUV_PKG_LIB\x1A";
  static const char SYM[16] = "DRUV_SYM_LIB\x1A";
  // Only the kind text and 0x1A are compared: what follows is not ours to judge.
  if (std::memcmp(signature, PKG, 13) == 0)
    std::memcpy(signature, "PACKAGE LIBRARY\x1A", 16);
  else if (std::memcmp(signature, SYM, 13) == 0)
    std::memcpy(signature, "SYMBOL LIBRARY\x1A\0", 16);
}

LIBFILE::PREFIXES::~PREFIXES() { clear(); }

void LIBFILE::PREFIXES::add(const char* text)
{
  char* copy = static_cast<char*>(std::malloc(PREFIX_SIZE));
  text_copy_n(copy, text, PREFIX_SIZE - 1);
  insert(copy, copy);
}

LIBFILE::LIBFILE() = default;

LIBFILE::~LIBFILE()
{
  if (!is_open()) return;
  // A destructor cannot let the trap's error out: a failed final write is lost.
  ERRTRAP::protect([&] { close(); });
  if (handle_) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
}

void LIBFILE::set_clock(std::uint32_t (*now)()) { clock_source = now ? now : system_now; }

std::uint32_t LIBFILE::now() { return clock_source(); }

void LIBFILE::corrupt(const char* format, ...)
{
  char place[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(place, sizeof place, format, args);
  va_end(args);
  ERRTRAP::throw_error(ERR_LIB_CORRUPT, "File %s is corrupted or not a library: %s", path_, place);
}

std::int64_t LIBFILE::file_size()
{
  DWORD high = 0;
  DWORD low = GetFileSize(handle_, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

bool LIBFILE::read_at(std::int64_t offset, void* buffer, std::int64_t count)
{
  if (offset < 0 || count < 0 || count > 0x7FFFFFFF) return false;
  OVERLAPPED at;
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  return ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, &at) && done == count;
}

void LIBFILE::write_at(std::int64_t offset, const void* buffer, std::int64_t count)
{
  LONG high = static_cast<LONG>(offset >> 32);
  DWORD done = 0;
  bool ok =
      SetFilePointer(handle_, static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
      GetLastError() == ERROR_SUCCESS;
  if (!ok || !WriteFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr) || done != count)
    ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, path_);
}

std::int32_t LIBFILE::append(const std::uint8_t* bytes, std::uint32_t count)
{
  std::int64_t end = file_size();
  if (end < 0 || end + count > 0x7FFFFFFF) ERRTRAP::throw_error(ERR_LIB_FULL, "%s", MSG_LIB_FULL);
  write_at(end, bytes, count);
  return static_cast<std::int32_t>(end);
}

void LIBFILE::truncate_to(std::int64_t size)
{
  LONG high = static_cast<LONG>(size >> 32);
  SetFilePointer(handle_, static_cast<LONG>(size & 0xFFFFFFFF), &high, FILE_BEGIN);
  SetEndOfFile(handle_);
}

void LIBFILE::flush() { FlushFileBuffers(handle_); }

std::int64_t LIBFILE::tables_end() const
{
  return HEADER_SIZE + static_cast<std::int64_t>(prefix_capacity_) * PREFIX_SIZE +
         static_cast<std::int64_t>(directory_capacity_) * (version_ / 100 > 1 ? ENTRY_SIZE : OLD_ENTRY_SIZE);
}

void LIBFILE::lock(std::int32_t on)
{
  on = on ? 1 : 0;
  if (!handle_ || on == lock_state_) return;
  if (!on) {
    UnlockFile(handle_, 0, 0, 16, 0);
    lock_state_ = 0;
    return;
  }
  DWORD start = GetTickCount();
  while (!LockFile(handle_, 0, 0, 16, 0)) {
    if (GetLastError() != ERROR_LOCK_VIOLATION || GetTickCount() - start >= LOCK_WAIT_MS)
      ERRTRAP::throw_error(ERR_LIB_LOCKED, MSG_LIB_LOCKED, path_);
    Sleep(LOCK_RETRY_MS);
  }
  lock_state_ = 1;
}

void LIBFILE::open_handle(const char* name, std::int32_t mode)
{
  if (!qualify_path(path_, name, false)) ERRTRAP::throw_error(ERR_LIB_OPEN, MSG_LIB_OPEN, name);
  exclusive_ = mode != LIBOPEN_SHARED;
  DWORD share = exclusive_ ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  // A read-only file refuses a writer; it is then opened for reading only.
  read_only_ = 0;
  HANDLE h =
      CreateFile(path_, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    read_only_ = 1;
    h = CreateFile(path_, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) ERRTRAP::throw_error(ERR_LIB_OPEN, MSG_LIB_OPEN, name);
  handle_ = h;
  lock_state_ = 0;
  held_ = 0;
}

int LIBFILE::open(const char* name, const char* signature, std::int32_t mode)
{
  if (is_open()) close();
  open_handle(name, mode);
  try {
    lock(1);
    read_tables();
    if (signature && std::memcmp(header_signature_, signature, 16) != 0)
      ERRTRAP::throw_error(ERR_LIB_CORRUPT, MSG_LIB_CORRUPT, path_);
    apply_recovery(true);
    dirty_ = false;
    if (mode == LIBOPEN_HELD)
      held_ = 1;
    else
      lock(0);
  } catch (const TRAPERROR&) {
    CloseHandle(handle_);
    handle_ = nullptr;
    lock_state_ = 0;
    directory_.clear();
    prefixes_.clear();
    throw;
  }
  return 1;
}

void LIBFILE::close()
{
  if (!handle_) return;
  try {
    if (held_) {
      held_ = 0;
      if (dirty_) write_tables();
      dirty_ = false;
    }
  } catch (const TRAPERROR&) {
    lock(0);
    CloseHandle(handle_);
    handle_ = nullptr;
    directory_.clear();
    prefixes_.clear();
    throw;
  }
  directory_.clear();
  prefixes_.clear();
  lock(0);
  CloseHandle(handle_);
  handle_ = nullptr;
}

std::int32_t LIBFILE::hold(std::int32_t on)
{
  on = on ? 1 : 0;
  if (!handle_ || on == held_) return lock_state_;
  if (on) {
    lock(1);
    read_tables();
    held_ = 1;
    dirty_ = false;
  } else {
    held_ = 0;
    if (dirty_ && !read_only_)
      write_tables();
    else
      lock(0);
    dirty_ = false;
  }
  return lock_state_;
}

// Reads header, prefixes and directory under the lock (taken here, kept).
void LIBFILE::read_tables()
{
  lock(1);
  try {
    read_tables_locked();
  } catch (const TRAPERROR&) {
    if (!held_) lock(0);
    throw;
  }
}

void LIBFILE::read_tables_locked()
{
  no_block_at_ = -1;
  // One buffer serves every read of the tables: no fresh pages per open. The
  // first read takes the header and, mostly, the tables with it.
  static std::vector<std::uint8_t> bytes;
  if (bytes.size() < 65536) bytes.resize(65536);
  std::int64_t size = file_size();
  std::int64_t first = size < static_cast<std::int64_t>(bytes.size()) ? size : static_cast<std::int64_t>(bytes.size());
  if (size < HEADER_SIZE || !read_at(0, bytes.data(), first)) corrupt("the header is cut short");
  std::uint8_t header[HEADER_SIZE];
  std::memcpy(header, bytes.data(), HEADER_SIZE);
  std::int16_t version = static_cast<std::int16_t>(get_le16(header + 16));
  std::int32_t capacity_p = static_cast<std::int16_t>(get_le16(header + 18));
  std::int32_t capacity_d = static_cast<std::int16_t>(get_le16(header + 20));
  std::memcpy(header_signature_, header, 16);
  map_library_signature(header_signature_);
  if (version > VERSION) ERRTRAP::throw_error(ERR_LIB_NEWER, MSG_LIB_NEWER, path_);
  if (version <= 0 || capacity_p < 0 || capacity_d < 0)
    corrupt("header at offset 0: version %d, capacities %d and %d", version, capacity_p, capacity_d);
  version_ = version;
  prefix_size_ = version >= VERSION ? 4 : 2;
  if (version < VERSION) read_only_ = 1;
  prefix_capacity_ = capacity_p;
  directory_capacity_ = capacity_d;
  // A complete recovery block holds tables newer than those in place.
  if (apply_recovery(false, size)) return;
  std::int64_t end = tables_end();
  if (size < end)
    corrupt("the tables need %lld bytes and the file has %lld", static_cast<long long>(end),
            static_cast<long long>(size));
  if (end > first) {
    if (bytes.size() < static_cast<size_t>(end)) bytes.resize(static_cast<size_t>(end));
    if (!read_at(first, bytes.data() + first, end - first)) corrupt("the tables cannot be read");
  }
  parse_tables(bytes.data(), end);
}

void LIBFILE::parse_tables(const std::uint8_t* bytes, std::int64_t size)
{
  std::int32_t prefixes = static_cast<std::int16_t>(get_le16(bytes + 22));
  std::int32_t entries = static_cast<std::int16_t>(get_le16(bytes + 24));
  if (prefixes < 0 || prefixes > prefix_capacity_)
    corrupt("header at offset 22: %d prefixes in a table of %d", prefixes, prefix_capacity_);
  if (entries < 0 || entries > directory_capacity_)
    corrupt("header at offset 24: %d entries in a directory of %d", entries, directory_capacity_);
  if (size < tables_end()) corrupt("the tables are cut short");
  prefixes_.clear();
  directory_.clear();
  const std::uint8_t* p = bytes + HEADER_SIZE;
  for (std::int32_t i = 0; i < prefixes; ++i, p += PREFIX_SIZE) {
    if (!std::memchr(p, 0, PREFIX_SIZE)) corrupt("prefix %d at offset %d has no end", i, HEADER_SIZE + i * PREFIX_SIZE);
    if (*p) prefixes_.add(reinterpret_cast<const char*>(p));
  }
  p = bytes + HEADER_SIZE + static_cast<std::int64_t>(prefix_capacity_) * PREFIX_SIZE;
  bool wide = version_ / 100 > 1;
  std::int32_t entry_size = wide ? ENTRY_SIZE : OLD_ENTRY_SIZE;
  std::int32_t name_size = wide ? LIBDIRENTRY::NAME_SIZE : 12;
  std::vector<LIBDIRENTRY> read;
  read.reserve(static_cast<size_t>(entries));
  bool ordered = true;
  for (std::int32_t i = 0; i < entries; ++i, p += entry_size) {
    if (!*p) continue;
    // Names are padded with zeros: the last byte mostly shows the end.
    if (p[name_size - 1] != 0 && !std::memchr(p, 0, static_cast<size_t>(name_size)))
      corrupt("directory entry %d at offset %lld has a name without its end", i, static_cast<long long>(p - bytes));
    LIBDIRENTRY& e = read.emplace_back();
    std::memcpy(e.name, p, static_cast<size_t>(name_size));
    if (wide) {
      e.offset = static_cast<std::int32_t>(get_le32(p + 20));
      e.stamp = get_le32(p + 24);
      e.sum = static_cast<std::uint16_t>(get_le16(p + 28));
    } else {
      e.offset = static_cast<std::int32_t>(get_le32(p + 12));
    }
    if (ordered && read.size() > 1 && !names_in_order(read[read.size() - 2].name, e.name)) ordered = false;
  }
  // A directory written by us is in name order already; any other is sorted
  // entry by entry, a later equal name replacing an earlier one.
  if (ordered) {
    directory_.assign_sorted(std::move(read));
  } else {
    for (const LIBDIRENTRY& e : read) directory_.insert(e);
  }
  directory_.index_names();
}

std::vector<std::uint8_t> LIBFILE::table_bytes() const
{
  std::vector<std::uint8_t> bytes(static_cast<size_t>(tables_end()), 0);
  std::uint8_t* h = bytes.data();
  std::memcpy(h, header_signature_, 16);
  put_le16(h + 16, static_cast<std::uint16_t>(version_));
  put_le16(h + 18, static_cast<std::uint16_t>(prefix_capacity_));
  put_le16(h + 20, static_cast<std::uint16_t>(directory_capacity_));
  std::int32_t prefixes = prefixes_.count < prefix_capacity_ ? prefixes_.count : prefix_capacity_;
  put_le16(h + 22, static_cast<std::uint16_t>(prefixes));
  put_le16(h + 24, static_cast<std::uint16_t>(directory_.count()));
  std::uint8_t* p = h + HEADER_SIZE;
  for (std::int32_t i = 0; i < prefixes; ++i, p += PREFIX_SIZE)
    text_copy_n(reinterpret_cast<char*>(p), prefix_at(i), PREFIX_SIZE - 1);
  p = h + HEADER_SIZE + static_cast<std::int64_t>(prefix_capacity_) * PREFIX_SIZE;
  for (std::int32_t i = 0; i < directory_.count(); ++i, p += ENTRY_SIZE) {
    const LIBDIRENTRY& e = directory_.at(i);
    std::memcpy(p, e.name, LIBDIRENTRY::NAME_SIZE);
    put_le32(p + 20, static_cast<std::uint32_t>(e.offset));
    put_le32(p + 24, e.stamp);
    put_le16(p + 28, e.sum);
  }
  return bytes;
}

void LIBFILE::commit()
{
  if (held_)
    dirty_ = true;
  else
    write_tables();
}

// Writes the tables through a recovery block, then releases the lock.
void LIBFILE::write_tables()
{
  std::vector<std::uint8_t> tables = table_bytes();
  std::int64_t prior = file_size();
  if (prior < 0) ERRTRAP::throw_error(ERR_LIB_CREATE, MSG_LIB_CREATE, path_);
  std::vector<std::uint8_t> block(static_cast<size_t>(RECOVERY_OVERHEAD) + tables.size());
  std::memcpy(block.data(), RECOVERY_MARKER, 16);
  put_le32(block.data() + 16, static_cast<std::uint32_t>(prior));
  put_le32(block.data() + 20, static_cast<std::uint32_t>(tables.size()));
  std::memcpy(block.data() + 24, tables.data(), tables.size());
  std::uint32_t crc = crc32(0, block.data() + 16, tables.size() + 8);
  put_le32(block.data() + 24 + tables.size(), crc);
  write_at(prior, block.data(), static_cast<std::int64_t>(block.size()));
  flush();
  write_at(0, tables.data(), static_cast<std::int64_t>(tables.size()));
  flush();
  truncate_to(prior);
  lock(0);
  flush();
}

// A complete block at the end of the file: its tables are taken (and, when
// the file is writable, written in place and the block cut off). At open an
// incomplete block, which lies beyond every named record, is cut off too.
bool LIBFILE::apply_recovery(bool at_open, std::int64_t size)
{
  // At open the tables were just read under the same lock, which no writer has had since.
  if (size < 0) size = at_open && no_block_at_ >= 0 ? no_block_at_ : file_size();
  std::int64_t n = tables_end();
  std::int64_t block = RECOVERY_OVERHEAD + n;
  std::int64_t start = size - block;
  char marker[16];
  // At open the tables were just read under the same lock: a file of the
  // size then found without a complete block still has none.
  bool checked = at_open && size == no_block_at_;
  no_block_at_ = -1;
  if (!checked && start >= n && read_at(start, marker, 16) && std::memcmp(marker, RECOVERY_MARKER, 16) == 0) {
    std::vector<std::uint8_t> bytes(static_cast<size_t>(block));
    if (read_at(start, bytes.data(), block) && get_le32(bytes.data() + 16) == static_cast<std::uint64_t>(start) &&
        get_le32(bytes.data() + 20) == static_cast<std::uint64_t>(n) &&
        get_le32(bytes.data() + 24 + n) == crc32(0, bytes.data() + 16, static_cast<size_t>(n) + 8)) {
      const std::uint8_t* tables = bytes.data() + 24;
      // The block must be for this file's layout: same version and capacities.
      if (get_le16(tables + 16) == static_cast<std::uint16_t>(version_) &&
          get_le16(tables + 18) == static_cast<std::uint16_t>(prefix_capacity_) &&
          get_le16(tables + 20) == static_cast<std::uint16_t>(directory_capacity_)) {
        parse_tables(tables, n);
        if (!read_only_) {
          write_at(0, tables, n);
          flush();
          truncate_to(start);
          flush();
        }
        return true;
      }
    }
  }
  if (!at_open) no_block_at_ = size;
  if (!at_open || read_only_ || size <= n) return false;
  std::int64_t records_end = n;
  std::int32_t last = directory_.last_offset();
  if (last > 0) {
    std::uint8_t length[4] = {};
    if (read_at(last, length, prefix_size_))
      records_end = last + (prefix_size_ == 4 ? get_le32(length) : get_le16(length));
  }
  // A file that ends with its last named record has no block to cut.
  if (records_end >= size) return false;
  // An interrupted block: find its marker, whose prior length is its own place.
  std::int64_t from = size - block < records_end ? records_end : size - block;
  std::vector<std::uint8_t> tail(static_cast<size_t>(size - from));
  if (!read_at(from, tail.data(), size - from)) return false;
  for (std::size_t i = 0; i + 20 <= tail.size(); ++i) {
    if (tail[i] != 'L' || std::memcmp(&tail[i], RECOVERY_MARKER, 16) != 0) continue;
    std::int64_t at = from + static_cast<std::int64_t>(i);
    if (get_le32(&tail[i + 16]) == static_cast<std::uint64_t>(at) && at >= records_end) {
      truncate_to(at);
      flush();
      return false;
    }
  }
  return false;
}

void LIBFILE::require_writable()
{
  if (read_only_) {
    if (!held_) lock(0);
    ERRTRAP::throw_error(ERR_LIB_READ_ONLY, "%s", MSG_LIB_READ_ONLY);
  }
}
