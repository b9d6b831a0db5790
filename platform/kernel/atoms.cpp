#include "platform/kernel/atoms.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/kernel/runtime_dir.h"

// The table is one text file, "atoms", of lines "<atom hex> <references> <name>",
// read and rewritten under an exclusive lock by every call that changes it.
namespace {
constexpr ATOM first_string_atom = 0xC000;
constexpr std::size_t max_atom_name = 255;

struct ENTRY {
  ATOM atom = 0;
  unsigned refs = 0;
  std::string name;
};

class TABLE {
 public:
  explicit TABLE(bool write)
  {
    std::string path = runtime_path("atoms");
    if (path.empty()) return;
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_uid != getuid() || (st.st_mode & 022) != 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    flock(fd_, write ? LOCK_EX : LOCK_SH);
    read_all();
  }
  ~TABLE()
  {
    if (fd_ >= 0) {
      flock(fd_, LOCK_UN);
      close(fd_);
    }
  }
  bool ok() const { return fd_ >= 0; }
  std::vector<ENTRY> entries;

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
  ATOM free_atom() const
  {
    for (unsigned a = first_string_atom; a <= 0xFFFF; ++a) {
      bool used = false;
      for (const ENTRY& e : entries) used = used || e.atom == a;
      if (!used) return static_cast<ATOM>(a);
    }
    return 0;
  }
  void write_all()
  {
    std::string text;
    char head[32];
    for (const ENTRY& e : entries) {
      std::snprintf(head, sizeof head, "%04X %u ", e.atom, e.refs);
      text += head;
      text += e.name;
      text += '\n';
    }
    if (ftruncate(fd_, 0) != 0) return;
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  void read_all()
  {
    std::string text;
    char buf[4096];
    off_t at = 0;
    for (;;) {
      ssize_t n = pread(fd_, buf, sizeof buf, at);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      unsigned atom = 0, refs = 0;
      int used = 0;
      if (std::sscanf(line.c_str(), "%x %u %n", &atom, &refs, &used) < 2 || used <= 0) continue;
      if (atom < first_string_atom || atom > 0xFFFF || refs == 0) continue;
      std::string name = line.substr(static_cast<std::size_t>(used));
      if (name.empty() || name.size() > max_atom_name) continue;
      entries.push_back(ENTRY{static_cast<ATOM>(atom), refs, name});
    }
  }
  int fd_ = -1;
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
  if (end == name + 1 || *end != 0 || v == 0 || v >= first_string_atom) return false;
  *out = static_cast<ATOM>(v);
  return true;
}

bool valid_name(LPCSTR name) { return name && (IS_INTRESOURCE(name) || (*name && std::strlen(name) <= max_atom_name)); }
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
  t.write_all();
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
    if (--t.entries[i].refs == 0) t.entries.erase(t.entries.begin() + static_cast<std::ptrdiff_t>(i));
    t.write_all();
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
  std::size_t n = name.size() < static_cast<std::size_t>(size - 1) ? name.size() : static_cast<std::size_t>(size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}
