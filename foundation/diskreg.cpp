#include "foundation/diskreg.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "foundation/charclass.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/storefile.h"

namespace {

const std::uint8_t SIGNATURE[16] = {'R', 'E', 'G', 'I', 'S', 'T', 'R', 'Y', ' ', 'F', 'I', 'L', 'E', 0x1A, 0, 0};
constexpr std::size_t SIGNATURE_SIZE = 16;
constexpr long MAX_FILE_SIZE = 64L << 20;
// Smallest item in a file: type, name length, size, no name and no data.
constexpr std::size_t MIN_ITEM_SIZE = 6;

// The one settings-file enumeration of the program.
struct DISKREGENUM {
  DISKREG* key = nullptr;
  int index = 0;
  char name[DISKREG_NAME_MAX + 2] = {};
};

DISKREGENUM diskreg_enum;

bool name_fits(const char* name) { return std::strlen(name) <= static_cast<std::size_t>(DISKREG_NAME_MAX); }

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
  for (int i = 0; i < 4; i++) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

DISKREGITEM* new_item(const char* name, int type)
{
  auto* item = new DISKREGITEM;
  std::memcpy(item->name, name, std::strlen(name) + 1);
  item->type = static_cast<std::uint8_t>(type);
  return item;
}

// Puts an item under its name, releasing one of the same name that was there.
void store_item(DISKREGLIST& list, DISKREGITEM* item)
{
  int i = list.find_index(item->name);
  if (i >= 0) {
    list.delete_item(list.items[i]);
    list.items[i] = item;
  } else {
    list.insert(item->name, item);
  }
}

// A file's name of length bytes into a slot of DISKREG_NAME_MAX + 1, the rest cleared; false
// when the name holds a NUL. With room to read a whole slot it goes a word at a time, not
// byte by byte or through a call per name.
bool copy_name(char* to, const std::uint8_t* from, std::size_t length, bool room)
{
  constexpr std::size_t SLOT = DISKREG_NAME_MAX + 1;
  if (!room || std::endian::native != std::endian::little) {
    std::memset(to, 0, SLOT);
    std::memcpy(to, from, length);
    return !std::memchr(from, 0, length);
  }
  constexpr std::uint64_t ONES = 0x0101010101010101u, HIGHS = 0x8080808080808080u;
  std::uint64_t zero_bytes = 0;
  for (std::size_t k = 0; k < SLOT / 8; k++) {
    std::uint64_t word;
    std::memcpy(&word, from + 8 * k, 8);
    std::size_t keep = length > 8 * k ? length - 8 * k : 0;
    std::uint64_t mask = keep >= 8 ? ~std::uint64_t{0} : keep ? ~std::uint64_t{0} >> (64 - 8 * keep) : 0;
    word &= mask;
    // A zero byte among those kept; the cleared ones count as set.
    std::uint64_t v = word | ~mask;
    zero_bytes |= (v - ONES) & ~v & HIGHS;
    std::memcpy(to + 8 * k, &word, 8);
  }
  return zero_bytes == 0;
}

}  // namespace

// A loaded file's bytes, which its string and binary values point into, and the blocks its
// items are made in: thousands of values cost a few allocations and go together. An item
// is made in its block as it is read; the blocks are released without running anything.
struct DISKREGPOOL {
  std::string bytes;
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  std::size_t used = 0;
  std::size_t block_size = 0;

  DISKREGITEM* take()
  {
    static_assert(std::is_trivially_destructible_v<DISKREGITEM>);
    if (used == block_size) {
      block_size = block_size ? std::min<std::size_t>(block_size * 2, 4096) : 16;
      blocks.emplace_back(new unsigned char[block_size * sizeof(DISKREGITEM)]);
      used = 0;
    }
    auto* item = new (blocks.back().get() + used++ * sizeof(DISKREGITEM)) DISKREGITEM;
    item->pooled = true;
    return item;
  }
};

// Reads the file field by field; every length and count is checked against what is left.
class DISKREGCURSOR {
 public:
  DISKREGCURSOR(DISKREGPOOL& pool, std::size_t at)
      : pool_(pool), data_(reinterpret_cast<std::uint8_t*>(pool.bytes.data())), size_(pool.bytes.size()), at_(at)
  {
  }

  std::size_t left() const { return size_ - at_; }
  std::size_t offset() const { return at_; }
  DISKREGPOOL& pool() { return pool_; }
  // The bytes at the reading point, which stay where they are as long as the pool.
  std::uint8_t* here() { return data_ + at_; }

  bool skip(std::size_t n)
  {
    if (n > left()) return fail("the file ends inside an item");
    at_ += n;
    return true;
  }

  bool take(void* out, std::size_t n)
  {
    if (n > left()) return fail("the file ends inside an item");
    if (n) std::memcpy(out, data_ + at_, n);
    at_ += n;
    return true;
  }
  bool u8(std::uint8_t& v) { return take(&v, 1); }
  bool u32(std::uint32_t& v)
  {
    std::uint8_t b[4] = {};
    if (!take(b, 4)) return false;
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }

  bool fail(const char* what)
  {
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(at_);
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  DISKREGPOOL& pool_;
  std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_;
  std::string error_;
};

void DISKREGITEM::free_data()
{
  if (type == REGTYPE_KEY)
    delete data.key;
  else if (!pooled && (type == REGTYPE_STRING || type == REGTYPE_BINARY))
    delete[] data.bytes;
  data.bytes = nullptr;
}

DISKREGLIST::DISKREGLIST(int n) : SORTARRAY(n, DUP_OVERWRITE, text_compare_nocase) {}

void DISKREGLIST::delete_item(void* item)
{
  auto* p = static_cast<DISKREGITEM*>(item);
  p->free_data();
  if (!p->pooled) delete p;
}

const char* DISKREGLIST::key_of(const void* item) const { return static_cast<const DISKREGITEM*>(item)->name; }

DISKREG::DISKREG(int n) : list(n) {}

DISKREG::~DISKREG()
{
  if (diskreg_enum.key == this) diskreg_enum = DISKREGENUM{};
  list.clear();
}

void DISKREG::clear()
{
  // The items first: they may live in the pool.
  list.clear();
  pool_.reset();
}

DISKREG* DISKREG::find_key(const char* path, bool create)
{
  if (!path) return this;
  if (*path == '\\') path++;
  // The whole path is checked before anything is made, so a refused path leaves no keys behind.
  int depth = 0;
  for (const char* p = path; *p;) {
    const char* end = std::strchr(p, '\\');
    std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (n == 0 || n > static_cast<std::size_t>(DISKREG_NAME_MAX) || ++depth > DISKREG_DEPTH_MAX) return nullptr;
    p += n;
    if (*p == '\\') p++;
  }
  DISKREG* key = this;
  for (const char* p = path; *p;) {
    char name[DISKREG_NAME_MAX + 1];
    std::size_t n = 0;
    while (*p && *p != '\\') name[n++] = *p++;
    name[n] = 0;
    if (*p == '\\') p++;
    int i = key->list.find_index(name);
    if (i >= 0) {
      DISKREGITEM* item = key->list.at(i);
      if (item->type != REGTYPE_KEY) return nullptr;
      key = item->data.key;
    } else if (create) {
      DISKREGITEM* item = new_item(name, REGTYPE_KEY);
      item->data.key = new DISKREG(4);
      key->list.insert(item->name, item);
      key = item->data.key;
    } else {
      return nullptr;
    }
  }
  return key;
}

int DISKREG::remove(const char* path, const char* name, bool is_key)
{
  DISKREG* key = find_key(path, false);
  if (!key || !name) return 0;
  int i = key->list.find_index(name);
  if (i < 0 || (key->list.at(i)->type == REGTYPE_KEY) != is_key) return 0;
  key->list.delete_item(key->list.remove_at(i));
  return 1;
}

int DISKREG::delete_value(const char* key, const char* name) { return remove(key, name, false); }

int DISKREG::delete_key(const char* key)
{
  if (!key) return 0;
  std::string path(key[0] == '\\' ? key + 1 : key);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  std::size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return remove("", path.c_str(), true);
  return remove(path.substr(0, slash).c_str(), path.c_str() + slash + 1, true);
}

int DISKREG::read_value(const char* key, const char* name, int type, void* buffer, int size, const void* def,
                        int def_size)
{
  DISKREG* k = find_key(key, false);
  auto* item = k && name ? static_cast<DISKREGITEM*>(k->list.find(name)) : nullptr;
  if (item && item->type == type && size >= 0) {
    if (type == REGTYPE_DWORD && size >= 4) {
      std::memcpy(buffer, &item->data.dword, 4);
      return 4;
    }
    if ((type == REGTYPE_STRING || type == REGTYPE_BINARY) && item->size <= size) {
      if (item->size > 0) std::memcpy(buffer, item->data.bytes, static_cast<std::size_t>(item->size));
      return item->size;
    }
  }
  return copy_default(buffer, size, def, def_size);
}

int DISKREG::write_value(const char* key, const char* name, int type, const void* data, int size)
{
  // Names are held in 32 bytes: a longer one is refused, never cut or overrun.
  if (!name || !name_fits(name) || !data) return 0;
  if (type == REGTYPE_BINARY && size < 0) return 0;
  if (type == REGTYPE_DWORD && size < 4) return 0;
  if (type != REGTYPE_STRING && type != REGTYPE_BINARY && type != REGTYPE_DWORD) return 0;
  DISKREG* k = find_key(key, true);
  if (!k) return 0;
  DISKREGITEM* item = new_item(name, type);
  if (type == REGTYPE_DWORD) {
    std::memcpy(&item->data.dword, data, 4);
  } else {
    // A string's size is its own length and NUL, whatever the caller passed.
    std::size_t n =
        type == REGTYPE_STRING ? std::strlen(static_cast<const char*>(data)) + 1 : static_cast<std::size_t>(size);
    if (n > 0x7FFFFFFF) {
      delete item;
      return 0;
    }
    item->size = static_cast<std::int32_t>(n);
    item->data.bytes = new std::uint8_t[n ? n : 1];
    if (n) std::memcpy(item->data.bytes, data, n);
  }
  store_item(k->list, item);
  return 1;
}

int DISKREG::value_size(const char* key, const char* name)
{
  DISKREG* k = find_key(key, false);
  auto* item = k && name ? static_cast<DISKREGITEM*>(k->list.find(name)) : nullptr;
  if (!item || item->type == REGTYPE_KEY) return -1;
  return item->type == REGTYPE_DWORD ? 4 : item->size;
}

const char* DISKREG::enum_next(const char* key, REGENUM what)
{
  if (!key) {
    diskreg_enum = DISKREGENUM{};
    return nullptr;
  }
  if (!diskreg_enum.key) {
    diskreg_enum.key = find_key(key, false);
    diskreg_enum.index = 0;
  }
  DISKREG* k = diskreg_enum.key;
  while (k && diskreg_enum.index < k->list.count) {
    DISKREGITEM* item = k->list.at(diskreg_enum.index++);
    if ((item->type == REGTYPE_KEY) != (what == REGENUM_KEYS)) continue;
    if (what == REGENUM_KEYS) {
      std::memcpy(diskreg_enum.name, item->name, sizeof item->name);
    } else {
      diskreg_enum.name[0] = regtype_letter(item->type);
      std::memcpy(diskreg_enum.name + 1, item->name, sizeof item->name);
    }
    return diskreg_enum.name;
  }
  diskreg_enum = DISKREGENUM{};
  return nullptr;
}

bool DISKREG::read(DISKREGCURSOR& cursor, int depth)
{
  std::uint32_t count = 0;
  if (!cursor.u32(count)) return false;
  if (count > cursor.left() / MIN_ITEM_SIZE) return cursor.fail("an item count larger than the file");
  std::printf("DISKREG::read(). Read %d items.\n", static_cast<int>(count));
  // The items are gathered in file order in the key's own slots and sorted once, so a large
  // key in any order reads in n log n rather than by an insertion each.
  list.grow(static_cast<int>(count));
  bool ok = true, ascending = true, descending = true;
  for (std::uint32_t i = 0; i < count && ok; i++) {
    std::uint8_t type = 0, length = 0;
    std::uint32_t size = 0;
    if (!cursor.u8(type) || !cursor.u8(length)) {
      ok = false;
      break;
    }
    const std::uint8_t* name = cursor.here();
    if (type != REGTYPE_STRING && type != REGTYPE_BINARY && type != REGTYPE_DWORD && type != REGTYPE_KEY)
      ok = cursor.fail("an unknown item type");
    else if (length > DISKREG_NAME_MAX)
      ok = cursor.fail("a name longer than 31 characters");
    else if (!cursor.skip(length) || !cursor.u32(size))
      ok = false;
    if (!ok) break;
    // Made first so the name goes straight into it; one refused is released with the pool.
    DISKREGITEM* item = cursor.pool().take();
    if (!copy_name(item->name, name, length, cursor.left() + length + 4 >= sizeof item->name)) {
      ok = cursor.fail("a NUL inside a name");
      break;
    }
    item->type = type;
    // Each name is compared with the one before while both are fresh in the cache.
    if (list.count > 0) {
      int r = list.compare_fn(list.at(list.count - 1)->name, item->name);
      ascending = ascending && r < 0;
      descending = descending && r > 0;
    }
    // The item is kept even when incomplete, so that one release frees everything.
    list.append_in_order(item);
    if (type == REGTYPE_STRING || type == REGTYPE_BINARY) {
      if (size > cursor.left())
        ok = cursor.fail("a value larger than the file");
      else if (type == REGTYPE_STRING && size == 0)
        ok = cursor.fail("a string without its NUL");
      if (ok) {
        item->size = static_cast<std::int32_t>(size);
        item->data.bytes = cursor.here();
        ok = cursor.skip(size);
        if (ok && type == REGTYPE_STRING && item->data.bytes[size - 1] != 0)
          ok = cursor.fail("a string without its NUL");
      }
    } else if (size != 0) {
      ok = cursor.fail("a size on a dword or key");
    } else if (type == REGTYPE_DWORD) {
      ok = cursor.u32(item->data.dword);
    } else if (depth + 1 > DISKREG_DEPTH_MAX) {
      ok = cursor.fail("keys nested too deeply");
    } else {
      item->data.key = new DISKREG(10);
      ok = item->data.key->read(cursor, depth + 1);
    }
  }
  // Files are written in name order; one in the opposite order is only turned round. A name
  // given twice in one key is stored as writing stores it: the later item takes the slot and
  // the earlier one is released.
  auto before = [this](const void* a, const void* b) {
    return list.compare_fn(static_cast<const DISKREGITEM*>(a)->name, static_cast<const DISKREGITEM*>(b)->name) < 0;
  };
  void** slots = list.items;
  const int n = list.count;
  if (descending && !ascending) {
    std::reverse(slots, slots + n);
  } else if (!ascending) {
    std::stable_sort(slots, slots + n, before);
    int kept = 0;
    for (int i = 0; i < n; i++) {
      if (i + 1 < n && !before(slots[i], slots[i + 1]))
        list.delete_item(slots[i]);
      else
        slots[kept++] = slots[i];
    }
    list.count = kept;
  }
  return ok;
}

void DISKREG::write(std::vector<std::uint8_t>& out) const
{
  put_u32(out, static_cast<std::uint32_t>(list.count));
  for (int i = 0; i < list.count; i++) {
    const DISKREGITEM* item = list.at(i);
    std::size_t n = std::strlen(item->name);
    out.push_back(item->type);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), item->name, item->name + n);
    bool sized = item->type == REGTYPE_STRING || item->type == REGTYPE_BINARY;
    put_u32(out, sized ? static_cast<std::uint32_t>(item->size) : 0);
    if (sized)
      out.insert(out.end(), item->data.bytes, item->data.bytes + item->size);
    else if (item->type == REGTYPE_DWORD)
      put_u32(out, item->data.dword);
    else
      item->data.key->write(out);
  }
}

bool DISKREG::read_file(const std::uint8_t* data, std::size_t size)
{
  // A foreign file is not copied only to be refused.
  if (size < SIGNATURE_SIZE || std::memcmp(data, SIGNATURE, SIGNATURE_SIZE - 1) != 0) return read_file(std::string());
  return read_file(std::string(reinterpret_cast<const char*>(data), size));
}

bool DISKREG::read_file(std::string bytes)
{
  clear();
  error_.clear();
  // The signature compares as a NUL-terminated text: its last byte is not looked at.
  if (bytes.size() < SIGNATURE_SIZE || std::memcmp(bytes.data(), SIGNATURE, SIGNATURE_SIZE - 1) != 0) return false;
  pool_ = std::make_unique<DISKREGPOOL>();
  pool_->bytes = std::move(bytes);
  DISKREGCURSOR cursor(*pool_, SIGNATURE_SIZE);
  bool ok = read(cursor, 0);
  if (ok && cursor.left() != 0) ok = cursor.fail("bytes after the last item");
  if (!ok) {
    error_ = cursor.error();
    clear();
  }
  return ok;
}

std::vector<std::uint8_t> DISKREG::write_file() const
{
  std::vector<std::uint8_t> out(SIGNATURE, SIGNATURE + SIGNATURE_SIZE);
  write(out);
  return out;
}

bool DISKREG::load(const char* file_name)
{
  clear();
  error_.clear();
  unreadable_file_.clear();
  if (!file_name || !file_name[0]) return false;
  struct stat st;
  if (stat(file_name, &st) != 0 && errno == ENOENT) {
    // A first save killed before its rename leaves only its temporary file; its writer is gone.
    remove_stale_temps(file_name);
    return false;
  }
  // Under the lock no other process is half-way through a save, so what interrupted saves
  // left can go, and a damaged file can be set aside without taking a newer one with it.
  STORE_LOCK lock(file_name);
  std::string bytes, reason;
  STORE_READ_RESULT got = STORE_UNREADABLE;
  if (!lock.held() && !lock.read_only()) {
    reason = lock.error();
  } else {
    if (lock.held()) remove_stale_temps(file_name);
    got = read_store_file(file_name, bytes, MAX_FILE_SIZE, &reason);
  }
  if (got == STORE_MISSING) return false;
  if (got == STORE_UNREADABLE) {
    // Never written back by this process: what it holds was not read.
    unreadable_file_ = file_name;
    std::fprintf(stderr,
                 "The settings file %s cannot be read (%s); TALO goes on with default settings and leaves the "
                 "file as it is.\n",
                 file_name, reason.c_str());
    return false;
  }
  if (bytes.empty())
    error_ = "it is empty";
  else if (bytes.size() < SIGNATURE_SIZE)
    error_ = "it ends inside its signature";
  else if (bytes.size() > static_cast<std::size_t>(MAX_FILE_SIZE))
    error_ = "it is too large";
  else if (!read_file(std::move(bytes)) && error_.empty())
    error_ = "its signature is not that of a settings file";
  if (error_.empty()) return true;
  clear();
  // Kept aside so that writing the settings back at exit does not destroy it.
  std::string aside = lock.held() ? set_aside_file(file_name, &reason) : std::string();
  if (aside.empty()) {
    unreadable_file_ = file_name;
    std::fprintf(stderr,
                 "The settings file %s is damaged (%s) and cannot be moved aside (%s); TALO goes on with default "
                 "settings and leaves the file as it is.\n",
                 file_name, error_.c_str(), lock.held() ? reason.c_str() : lock.error().c_str());
    return true;
  }
  std::fprintf(stderr, "The settings file %s is damaged (%s); it was kept as %s and the settings start empty.\n",
               file_name, error_.c_str(), aside.c_str());
  return true;
}

bool DISKREG::save(const char* file_name) const
{
  if (!file_name || !file_name[0] || unreadable_file_ == file_name) return false;
  std::vector<std::uint8_t> bytes = write_file();
  // The whole file is written at exit by design; the lock keeps two saves, and a save and
  // another process's reading, from crossing.
  STORE_LOCK lock(file_name);
  return lock.held() && save_file_atomic(file_name, bytes.data(), bytes.size());
}
