/*
 * Reads, writes, deletes and lists registry values and keys below a root and base path. The value
 * methods share one counted handle, taken with open_key() and let go with close_key().
 * delete_key() and enum_next() open handles of their own, and the enumeration state is common to
 * all WINREG objects, so one listing must finish or be ended before another starts.
 */
#include "foundation/winreg.h"

#include <cstring>
#include <vector>

#include "platform/kernel/registry.h"

namespace {

// The one registry enumeration of the program.
struct WINREGENUM {
  HKEY key = nullptr;
  DWORD index = 0;
  char name[100] = {};
};

WINREGENUM winreg_enum;

void end_enumeration()
{
  if (winreg_enum.key) RegCloseKey(winreg_enum.key);
  winreg_enum = WINREGENUM{};
}

std::string sub_path(const char* key, const char* name)
{
  return (key && key[0]) ? join_key_path(key, name) : std::string(name);
}

}  // namespace

WINREG::WINREG(HKEY root, const char* base_path) : root_(root), base_path_(base_path ? base_path : "") {}

WINREG::~WINREG() { close_key(true); }

bool WINREG::open_key(const char* key, DWORD access)
{
  if (!root_) return false;
  // Rights the held handle lacks force a reopening with the new rights alone, and the count starts
  // again at 1. The key is looked at just when the count is 0, so nested opens must name the same
  // key.
  if (open_key_ && (access & ~access_) != 0) close_key(true);
  if (open_count_++ == 0) {
    std::string path = join_key_path(base_path_.c_str(), key);
    HKEY handle = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(root_, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &handle,
                       &disposition) != ERROR_SUCCESS) {
      open_key_ = nullptr;
      access_ = 0;
      open_count_ = 0;
      return false;
    }
    open_key_ = handle;
    access_ = access;
  }
  return true;
}

void WINREG::close_key(bool force)
{
  if (!force && open_count_ > 1) {
    open_count_--;
    return;
  }
  if (open_key_) RegCloseKey(open_key_);
  open_key_ = nullptr;
  access_ = 0;
  open_count_ = 0;
}

int WINREG::delete_value(const char* key, const char* name)
{
  if (!open_key(key, KEY_SET_VALUE)) return 0;
  LONG r = RegDeleteValue(open_key_, name);
  close_key();
  return r == ERROR_SUCCESS;
}

int WINREG::delete_key(const char* key)
{
  if (!root_) return 0;
  std::string path = join_key_path(base_path_.c_str(), key);
  // The sub-keys are listed through a handle of this level's own before any is deleted:
  // deleting while enumerating by index would skip every second one.
  std::vector<std::string> subkeys;
  HKEY handle = nullptr;
  if (RegOpenKeyEx(root_, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &handle) == ERROR_SUCCESS) {
    char name[256];
    for (DWORD i = 0; RegEnumKey(handle, i, name, sizeof name) == ERROR_SUCCESS; i++) subkeys.push_back(name);
    RegCloseKey(handle);
  }
  // Children go first because RegDeleteKey may refuse a key that still has sub-keys. A failure
  // stops the work; what was deleted before it stays deleted.
  for (const std::string& name : subkeys)
    if (!delete_key(sub_path(key, name.c_str()).c_str())) return 0;
  return RegDeleteKey(root_, path.c_str()) == ERROR_SUCCESS;
}

int WINREG::read_value(const char* key, const char* name, int type, void* buffer, int size, const void* def,
                       int def_size)
{
  // Read aside first, so that a value that is not taken leaves the caller's buffer alone.
  std::vector<BYTE> data;
  bool taken = false;
  if (size >= 0 && open_key(key, KEY_QUERY_VALUE)) {
    DWORD stored_type = 0, stored = 0;
    // Without a buffer the call reports just type and size, so a value of another type or too
    // large is refused before its data is read.
    if (RegQueryValueEx(open_key_, name, nullptr, &stored_type, nullptr, &stored) == ERROR_SUCCESS &&
        stored_type == static_cast<DWORD>(type) && stored <= static_cast<DWORD>(size)) {
      data.resize(stored);
      taken = RegQueryValueEx(open_key_, name, nullptr, &stored_type, data.data(), &stored) == ERROR_SUCCESS &&
              stored == data.size();
    }
    close_key();
  }
  // A string stored from outside without its NUL is terminated when there is room.
  if (taken && type == REGTYPE_STRING && (data.empty() || data.back() != 0)) {
    // A three-byte "abc" becomes four bytes: size 4 takes it, size 3 gives the default.
    data.push_back(0);
    taken = data.size() <= static_cast<std::size_t>(size);
  }
  if (!taken) return copy_default(buffer, size, def, def_size);
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return static_cast<int>(data.size());
}

int WINREG::write_value(const char* key, const char* name, int type, const void* data, int size)
{
  if (size < 0 || !open_key(key, KEY_SET_VALUE)) return 0;
  LONG r = RegSetValueEx(open_key_, name, 0, static_cast<DWORD>(type), static_cast<const BYTE*>(data),
                         static_cast<DWORD>(size));
  close_key();
  return r == ERROR_SUCCESS;
}

int WINREG::value_size(const char* key, const char* name)
{
  if (!open_key(key, KEY_QUERY_VALUE)) return -1;
  DWORD stored = 0;
  LONG r = RegQueryValueEx(open_key_, name, nullptr, nullptr, nullptr, &stored);
  close_key();
  // -1 sets a missing value apart from an empty one, whose size is 0.
  return r == ERROR_SUCCESS ? static_cast<int>(stored) : -1;
}

// Call it with the same key until it returns null; a null key ends a listing early. The key is
// opened on the first call and not looked at again while the listing runs, and the next call
// overwrites the returned text.
const char* WINREG::enum_next(const char* key, REGENUM what)
{
  if (!key) {
    end_enumeration();
    return nullptr;
  }
  if (!winreg_enum.key) {
    std::string path = join_key_path(base_path_.c_str(), key);
    if (!root_ || RegOpenKeyEx(root_, path.c_str(), 0, KEY_READ, &winreg_enum.key) != ERROR_SUCCESS) {
      end_enumeration();
      return nullptr;
    }
  }
  // The position is a plain index, so deleting entries during a listing shifts the later ones and
  // skips some.
  DWORD index = winreg_enum.index++;
  LONG r;
  if (what == REGENUM_KEYS) {
    r = RegEnumKey(winreg_enum.key, index, winreg_enum.name, sizeof winreg_enum.name);
  } else {
    // The first byte is kept for the type letter, leaving 99 for the name and its NUL.
    DWORD size = sizeof winreg_enum.name - 1, type = 0;
    r = RegEnumValue(winreg_enum.key, index, winreg_enum.name + 1, &size, nullptr, &type, nullptr, nullptr);
    winreg_enum.name[0] = regtype_letter(static_cast<int>(type));
  }
  if (r != ERROR_SUCCESS) {
    end_enumeration();
    return nullptr;
  }
  return winreg_enum.name;
}

void WINREG::begin_batch() { RegBeginBatch(); }

int WINREG::end_batch() { return RegEndBatch() == ERROR_SUCCESS; }
