/*
 * Keeps reference-counted numbers for names in a file shared between processes. Calls on string
 * atoms build a short-lived TABLE, which loads the file into entries; nothing is cached in memory
 * between calls. Adding and deleting take the lock first, edit entries and save them with
 * write_all, and the lock lasts until the TABLE goes out of scope. Lookups load without the lock.
 * Integer atoms are answered before a TABLE is built.
 */
#include "platform/kernel/atoms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/kernel/storefile.h"

// The table is one text file, "atoms", of lines "<atom hex> <references> <name>". A change
// reads it and replaces it whole (temporary file, sync, rename) under the table's lock, so a
// process killed at any moment leaves the table as it was or as it became.
namespace {
constexpr ATOM first_string_atom = 0xC000;
constexpr std::size_t max_atom_name = 255;
constexpr std::size_t max_table_size = 1 << 22;

struct ENTRY {
  ATOM atom = 0;
  unsigned refs = 0;
  std::string name;
};

class TABLE {
 public:
  // The lock must come before the read, or two writers could start from the same entries and one
  // change would be lost. Each early return leaves ok_ false, so callers must test ok() before
  // using entries.
  explicit TABLE(bool write) : path_(runtime_path("atoms"))
  {
    if (path_.empty()) return;
    if (write) {
      lock_.emplace(path_);
      if (!lock_->held()) return;
    }
    remove_stale_temps(path_);
    ok_ = read_all();
  }
  bool ok() const { return ok_; }
  std::vector<ENTRY> entries;

  // The result points into entries, so adding or erasing an entry can invalidate it.
  ENTRY* find(const char* name)
  {
    for (ENTRY& e : entries)
      if (strcasecmp(e.name.c_str(), name) == 0) return &e;
    return nullptr;
  }
  ENTRY* find(ATOM atom)
  {
    for (ENTRY& e : entries)
      if (e.atom == atom) return &e;
    return nullptr;
  }
  // Gives the lowest unused number: with C000 and C002 taken, the result is C001. The subtraction
  // stays in range because read_all drops atoms below 0xC000. Zero means all 16384 numbers are
  // taken.
  ATOM free_atom() const
  {
    std::vector<bool> used(0x10000 - first_string_atom);
    for (const ENTRY& e : entries) used[e.atom - first_string_atom] = true;
    for (std::size_t i = 0; i < used.size(); ++i)
      if (!used[i]) return static_cast<ATOM>(first_string_atom + i);
    return 0;
  }
  bool write_all()
  {
    std::string text;
    char head[32];
    for (const ENTRY& e : entries) {
      std::snprintf(head, sizeof head, "%04X %u ", e.atom, e.refs);
      text += head;
      text += e.name;
      text += '\n';
    }
    return save_file_atomic(path_, text.data(), text.size());
  }

 private:
  // A table another user could have written is not believed.
  bool read_all()
  {
    int fd = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A missing file counts as an empty table, so the first add can create it; other open errors,
    // including a symbolic link at the path, fail.
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    bool trusted = fstat(fd, &st) == 0 && st.st_uid == getuid() && (st.st_mode & 022) == 0;
    close(fd);
    if (!trusted) return false;
    std::string text;
    if (read_store_file(path_, text, max_table_size, nullptr) == STORE_UNREADABLE) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      unsigned atom = 0, refs = 0;
      int used = 0;
      // sscanf does not count %n, so 2 means both numbers were read, and used stays 0 if the line
      // ended early. For "C000 2 Foo" used is 7, and the rest is the name, inner spaces included.
      if (std::sscanf(line.c_str(), "%x %u %n", &atom, &refs, &used) < 2 || used <= 0) continue;
      // Skipped lines vanish from the file at the next write. Of lines with the same atom, the
      // first wins.
      if (atom < first_string_atom || atom > 0xFFFF || refs == 0 || find(static_cast<ATOM>(atom))) continue;
      std::string name = line.substr(static_cast<std::size_t>(used));
      if (name.empty() || name.size() > max_atom_name) continue;
      entries.push_back(ENTRY{static_cast<ATOM>(atom), refs, name});
    }
    return true;
  }

  std::string path_;
  std::optional<STORE_LOCK> lock_;
  bool ok_ = false;
};

// "#123" and MAKEINTATOM values name integer atoms, which need no table.
bool integer_atom(LPCSTR name, ATOM* out)
{
  if (IS_INTRESOURCE(name)) {
    *out = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    return true;
  }
  if (name[0] != '#') return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(name + 1, &end, 10);
  // Text that fails here is treated as an ordinary string name: "#0", "#12x" and "#49152" (0xC000)
  // all go to the table.
  if (end == name + 1 || *end != 0 || v == 0 || v >= first_string_atom) return false;
  *out = static_cast<ATOM>(v);
  return true;
}

// A name is one line of the table: control characters (a newline above all) would let it
// write entries of its own.
bool valid_name(LPCSTR name)
{
  // Null must be refused first, as IS_INTRESOURCE would accept it as the integer 0.
  if (!name) return false;
  if (IS_INTRESOURCE(name)) return true;
  std::size_t n = 0;
  for (const char* p = name; *p; p++, n++)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
  return n > 0 && n <= max_atom_name;
}
}  // namespace

ATOM GlobalAddAtom(LPCSTR name)
{
  if (!valid_name(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ATOM a = 0;
  if (integer_atom(name, &a)) return a < first_string_atom ? a : 0;
  TABLE t(true);
  if (!t.ok()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // A name already present, in whatever case, keeps its number and first spelling and gains a
  // reference.
  if (ENTRY* e = t.find(name)) {
    ++e->refs;
    a = e->atom;
  } else {
    a = t.free_atom();
    if (a == 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    t.entries.push_back(ENTRY{a, 1, name});
  }
  if (!t.write_all()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return a;
}

ATOM GlobalFindAtom(LPCSTR name)
{
  if (!valid_name(name)) return 0;
  ATOM a = 0;
  if (integer_atom(name, &a)) return a < first_string_atom ? a : 0;
  TABLE t(false);
  if (!t.ok()) return 0;
  ENTRY* e = t.find(name);
  if (!e) SetLastError(ERROR_FILE_NOT_FOUND);
  return e ? e->atom : 0;
}

ATOM GlobalDeleteAtom(ATOM atom)
{
  if (atom < first_string_atom) return 0;
  TABLE t(true);
  if (!t.ok()) return atom;
  for (std::size_t i = 0; i < t.entries.size(); ++i) {
    if (t.entries[i].atom != atom) continue;
    // The last reference frees the number for reuse by free_atom. Erasing inside the loop works
    // because both paths below return.
    if (--t.entries[i].refs == 0) t.entries.erase(t.entries.begin() + static_cast<std::ptrdiff_t>(i));
    if (!t.write_all()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return atom;
    }
    return 0;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return atom;
}

UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size)
{
  if (!buffer || size <= 0 || atom == 0) return 0;
  std::string name;
  if (atom < first_string_atom) {
    name = std::to_string(atom);
    name.insert(name.begin(), '#');
  } else {
    TABLE t(false);
    if (!t.ok()) return 0;
    ENTRY* e = t.find(atom);
    if (!e) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    name = e->name;
  }
  // The size includes the terminator: with size 4, "Hello" is cut to "Hel" and 3 is returned.
  std::size_t n = name.size() < static_cast<std::size_t>(size - 1) ? name.size() : static_cast<std::size_t>(size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}
