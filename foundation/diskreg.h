// The settings-file backend of the configuration store: a tree of keys and
// values held in memory and kept in a file of its own format.
//
// The file, little-endian, written and read in one pass:
//   16 bytes  "REGISTRY FILE", 0x1A, two zero bytes
//    4 bytes  item count of the root, then its items in name order
// Item: type (1 byte: 1 string, 3 binary, 4 dword, 255 key), name length n
// (1 byte, at most 31), n name bytes, size (4 bytes; 0 for a dword and a key),
// then the data: size bytes for a string (with its NUL) or binary value, the
// 32-bit value for a dword, or an item count and that many items for a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/sortarray.h"

class DISKREG;

// Longest name of a key or value; longer names are refused.
constexpr int DISKREG_NAME_MAX = 31;
// Deepest nesting of keys, in files and in the tree alike.
constexpr int DISKREG_DEPTH_MAX = 64;

struct DISKREGITEM {
  char name[DISKREG_NAME_MAX + 1] = {};
  std::uint8_t type = 0;
  // Made in a loaded file's pool, its string or binary bytes inside the file's own: released
  // with the pool, never one by one.
  bool pooled = false;
  std::int32_t size = 0;  // bytes of a string (with its NUL) or binary value; 0 otherwise
  union {
    std::uint8_t* bytes;  // string and binary
    std::uint32_t dword;
    DISKREG* key;
  } data{};

  void free_data();
};

// The items of one key, sorted by name ignoring case; values and keys share the names.
class DISKREGLIST : public SORTARRAY {
 public:
  explicit DISKREGLIST(int n);
  // Releases the item's data (a key's whole tree), then the item.
  void delete_item(void* item) override;
  const char* key_of(const void* item) const override;
  DISKREGITEM* at(int index) const { return static_cast<DISKREGITEM*>(items[index]); }
  // Puts an item after the last; the caller keeps the order (a file's items, sorted).
  void append_in_order(DISKREGITEM* item)
  {
    if (count < capacity)
      items[count++] = item;
    else
      place(item, -1);
  }
};

class DISKREGCURSOR;
struct DISKREGPOOL;

class DISKREG : public REGBASE {
 public:
  // Room for n items (10 for the root and for keys read from a file, 4 for keys made by writing).
  explicit DISKREG(int n = 10);
  ~DISKREG() override;
  DISKREG(const DISKREG&) = delete;
  DISKREG& operator=(const DISKREG&) = delete;

  int delete_value(const char* key, const char* name) override;
  // Removes the last key of the path from its parent.
  int delete_key(const char* key) override;
  int read_value(const char* key, const char* name, int type, void* buffer, int size, const void* def = nullptr,
                 int def_size = 0) override;
  int write_value(const char* key, const char* name, int type, const void* data, int size) override;
  int value_size(const char* key, const char* name) override;
  const char* enum_next(const char* key, REGENUM what) override;

  // Whether the file could be opened. A file that was read whole but is not a whole settings
  // file (empty, foreign or damaged) is set aside under a name of its own (name.bad, name.bad.1,
  // ...) with a message on the standard error, and the tree starts empty. A file that exists but
  // cannot be read is reported, and this store never writes it (unreadable()).
  bool load(const char* file_name);
  // Whether the file could be written; it is replaced atomically under the file's lock.
  // Refused for a file that load could not read.
  bool save(const char* file_name) const;
  // The file load could not read, or empty.
  const std::string& unreadable() const { return unreadable_file_; }

  // The whole file in memory. read_file is false for a foreign file and for a damaged one,
  // and then leaves the tree empty; error() says what was wrong with a damaged one.
  bool read_file(const std::uint8_t* data, std::size_t size);
  // The same, keeping the bytes: the values are read in place.
  bool read_file(std::string bytes);
  std::vector<std::uint8_t> write_file() const;
  const char* error() const { return error_.c_str(); }

  // A key's count and items.
  bool read(DISKREGCURSOR& cursor, int depth);
  void write(std::vector<std::uint8_t>& out) const;

  // The key the path names, made on the way with create; null when a part is missing,
  // names a value, is longer than DISKREG_NAME_MAX or goes deeper than DISKREG_DEPTH_MAX.
  DISKREG* find_key(const char* path, bool create);
  // Takes a value (or with is_key a key) out of the key at path and releases it; 1 or 0.
  int remove(const char* path, const char* name, bool is_key);
  void clear();

  DISKREGLIST list;

 private:
  std::string error_;
  std::string unreadable_file_;
  // What the last file read was made in; the tree's items point into it.
  std::unique_ptr<DISKREGPOOL> pool_;
};
