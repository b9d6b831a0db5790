#include "platform/kernel/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "platform/kernel/registry_text.h"
#include "platform/kernel/registry_tree.h"
#include "platform/kernel/storefile.h"

namespace {

constexpr std::size_t MAX_FILE_SIZE = 64u << 20;
constexpr std::uint32_t HANDLE_MAGIC = 0x4B455921;

// Index of the sub-key of that name, or of the place where it would go.
std::size_t key_slot(const REGNODE& node, std::string_view name, bool* found)
{
  std::size_t lo = 0, hi = node.keys.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    int r = compare_names(node.keys[mid]->name, name);
    if (r == 0) {
      *found = true;
      return mid;
    }
    if (r < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  *found = false;
  return lo;
}

REGNODE* find_key(REGNODE& node, std::string_view name)
{
  bool found;
  std::size_t i = key_slot(node, name, &found);
  return found ? node.keys[i] : nullptr;
}

// ---- roots and handles ------------------------------------------------------------------

struct FILE_ID {
  bool exists = false;
  int error = 0;  // why stat failed
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long mtime_s = 0;
  long mtime_ns = 0;

  bool operator==(const FILE_ID&) const = default;
};

FILE_ID file_id(const std::string& path)
{
  FILE_ID id;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime_s = st.st_mtim.tv_sec;
    id.mtime_ns = st.st_mtim.tv_nsec;
  } else {
    id.error = errno;
  }
  return id;
}

struct HIVE {
  explicit HIVE(const char* name) : file_name(name) {}

  const char* file_name;
  bool loaded = false;
  std::string path;  // the file the tree came from
  FILE_ID id;        // that file as it was when read or written
  REGTREE tree;
};

HIVE hives[] = {HIVE("HKEY_CLASSES_ROOT.reg"), HIVE("HKEY_CURRENT_USER.reg"), HIVE("HKEY_LOCAL_MACHINE.reg")};
constexpr int HIVE_COUNT = sizeof hives / sizeof hives[0];

// Files this process could not read. It never reads them again, and never writes them:
// a tree it did not read must not replace what they hold.
std::unordered_set<std::string> unreadable_files;

std::string hive_path(int index) { return registry_folder() + "/" + hives[index].file_name; }

LONG refuse_hive(const std::string& path, const std::string& reason)
{
  if (unreadable_files.insert(path).second)
    std::fprintf(stderr,
                 "The registry file %s cannot be read (%s); TALO goes on with default settings and leaves the "
                 "file as it is until it is started again.\n",
                 path.c_str(), reason.c_str());
  return ERROR_CANTREAD;
}

LONG load_hive(HIVE& hive, const std::string& path)
{
  hive.path = path;
  hive.loaded = false;
  hive.id = file_id(path);
  if (!hive.id.exists) {
    hive.tree.clear();
    if (hive.id.error != ENOENT) return refuse_hive(path, std::strerror(hive.id.error));
    // A first save killed before its rename leaves only its temporary file; its writer is gone.
    remove_stale_temps(path);
    hive.loaded = true;
    return ERROR_SUCCESS;
  }
  // Under the lock no other process is half-way through a change, so what an interrupted
  // save left can go, and a damaged file can be set aside without taking a newer one with it.
  STORE_LOCK lock(path);
  if (!lock.held() && !lock.read_only()) {
    hive.tree.clear();
    return refuse_hive(path, lock.error());
  }
  if (lock.held()) remove_stale_temps(path);
  hive.id = file_id(path);
  // The text read before is room for the text read now: a file read again after another
  // process changed it comes into memory the process already has.
  std::string reason, damage;
  STORE_READ_RESULT got = read_registry_file(path, hive.tree, MAX_FILE_SIZE, &reason, &damage);
  if (got == STORE_UNREADABLE) {
    hive.tree.clear();
    return refuse_hive(path, reason);
  }
  if (got == STORE_MISSING || damage.empty()) {
    hive.loaded = true;
    return ERROR_SUCCESS;
  }
  hive.tree.clear();
  std::string aside = lock.held() ? set_aside_file(path, &reason) : std::string();
  if (aside.empty()) {
    unreadable_files.insert(path);
    std::fprintf(stderr,
                 "The registry file %s is damaged (%s) and cannot be moved aside (%s); TALO goes on with default "
                 "settings and leaves the file as it is.\n",
                 path.c_str(), damage.c_str(), lock.held() ? reason.c_str() : lock.error().c_str());
    return ERROR_CANTREAD;
  }
  std::fprintf(stderr, "The registry file %s is damaged (%s); it was kept as %s and the registry starts empty.\n",
               path.c_str(), damage.c_str(), aside.c_str());
  hive.id = file_id(path);
  hive.loaded = true;
  return ERROR_SUCCESS;
}

// The tree of a root as it is on disk now: read again when the file changed under us.
LONG current_hive(int index, HIVE** out)
{
  HIVE& hive = hives[index];
  std::string path = hive_path(index);
  if (unreadable_files.count(path)) return ERROR_CANTREAD;
  if (!hive.loaded || hive.path != path || !(hive.id == file_id(path))) {
    LONG r = load_hive(hive, path);
    if (r != ERROR_SUCCESS) return r;
  }
  *out = &hive;
  return ERROR_SUCCESS;
}

// Every change is made under the root's lock, on the tree as the file holds it then, so two
// processes changing one root keep each other's changes.
// In a batch each root's lock is held from its first change to the end of the batch,
// and its saves wait for the end: the file takes all the batch's changes at once.
int batch_depth = 0;
std::optional<STORE_LOCK> batch_locks[HIVE_COUNT];
bool batch_dirty[HIVE_COUNT] = {};

LONG lock_hive(int index, std::optional<STORE_LOCK>& lock)
{
  std::string path = hive_path(index);
  if (unreadable_files.count(path)) return ERROR_CANTREAD;
  if (batch_depth > 0 && !batch_locks[index]) {
    batch_locks[index].emplace(path);
    if (!batch_locks[index]->held()) {
      batch_locks[index].reset();
      return ERROR_CANTWRITE;
    }
  }
  lock.emplace(path);
  return lock->held() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG write_hive(HIVE& hive);

LONG save_hive(HIVE& hive)
{
  if (batch_depth > 0) {
    batch_dirty[&hive - hives] = true;
    return ERROR_SUCCESS;
  }
  return write_hive(hive);
}

LONG write_hive(HIVE& hive)
{
  std::string text = registry_text(hive.tree.root);
  if (!save_file_atomic(hive.path, text.data(), text.size())) {
    hive.loaded = false;  // memory no longer matches the file: read it again next time
    return ERROR_CANTWRITE;
  }
  hive.id = file_id(hive.path);
  return ERROR_SUCCESS;
}

struct KEYHANDLE {
  std::uint32_t magic = HANDLE_MAGIC;
  int hive = 0;
  std::vector<std::string> path;
  REGSAM access = 0;
};

std::unordered_set<KEYHANDLE*> live_handles;

int predefined_index(HKEY key)
{
  auto v = reinterpret_cast<std::uintptr_t>(key);
  if (v >= 0x80000000u && v < 0x80000000u + HIVE_COUNT) return static_cast<int>(v - 0x80000000u);
  return -1;
}

KEYHANDLE* handle_of(HKEY key)
{
  auto* h = reinterpret_cast<KEYHANDLE*>(key);
  return live_handles.count(h) ? h : nullptr;
}

REGNODE* walk(REGNODE& root, const std::vector<std::string>& path, std::size_t count)
{
  REGNODE* node = &root;
  for (std::size_t i = 0; i < count && node; i++) node = find_key(*node, path[i]);
  return node;
}

// The root and full path of a key handle, checking that it grants the rights asked for.
LONG key_path(HKEY key, REGSAM needed, int* hive, std::vector<std::string>* path)
{
  int root = predefined_index(key);
  if (root >= 0) {
    *hive = root;
    path->clear();
    return ERROR_SUCCESS;
  }
  KEYHANDLE* h = handle_of(key);
  if (!h) return ERROR_INVALID_HANDLE;
  if ((needed & ~h->access & 0xFFFF) != 0) return ERROR_ACCESS_DENIED;
  *hive = h->hive;
  *path = h->path;
  return ERROR_SUCCESS;
}

// The node of a key handle, as the tree is now. With a lock the call is a change, made
// under the root's lock.
LONG resolve(HKEY key, REGSAM needed, HIVE** hive, REGNODE** node, std::optional<STORE_LOCK>* lock = nullptr)
{
  int index;
  std::vector<std::string> path;
  LONG r = key_path(key, needed, &index, &path);
  if (r == ERROR_SUCCESS && lock) r = lock_hive(index, *lock);
  if (r == ERROR_SUCCESS) r = current_hive(index, hive);
  if (r != ERROR_SUCCESS) return r;
  *node = walk((*hive)->tree.root, path, path.size());
  return *node ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Splits a sub-key path at backslashes; empty parts are skipped.
LONG split_path(const char* sub_key, std::vector<std::string>& parts)
{
  if (!sub_key) return ERROR_SUCCESS;
  std::string part;
  for (const char* p = sub_key;; p++) {
    if (*p == '\\' || *p == 0) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == 0) return ERROR_SUCCESS;
    } else {
      part += *p;
      if (part.size() > REG_MAX_KEY_NAME) return ERROR_INVALID_PARAMETER;
    }
  }
}

HKEY new_handle(int hive, std::vector<std::string> path, REGSAM access)
{
  auto* h = new KEYHANDLE;
  h->hive = hive;
  h->path = std::move(path);
  h->access = access;
  live_handles.insert(h);
  return reinterpret_cast<HKEY>(h);
}

LONG open_or_create(HKEY key, const char* sub_key, REGSAM access, bool create, PHKEY result, DWORD* disposition)
{
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  int index;
  std::vector<std::string> base;
  std::vector<std::string> parts;
  LONG r = split_path(sub_key, parts);
  if (r == ERROR_SUCCESS) r = key_path(key, create && !parts.empty() ? KEY_CREATE_SUB_KEY : 0, &index, &base);
  if (r != ERROR_SUCCESS) return r;
  if (base.size() + parts.size() > REG_MAX_DEPTH) return ERROR_INVALID_PARAMETER;
  // Opening an existing key changes nothing; only making a missing one takes the lock.
  std::optional<STORE_LOCK> lock;
  HIVE* hive = nullptr;
  for (;;) {
    if ((r = current_hive(index, &hive)) != ERROR_SUCCESS) return r;
    REGNODE* node = walk(hive->tree.root, base, base.size());
    if (!node) return ERROR_KEY_DELETED;
    std::vector<std::string> path = base;
    bool created = false;
    for (const std::string& part : parts) {
      bool found;
      std::size_t slot = key_slot(*node, part, &found);
      REGNODE* next = found ? node->keys[slot] : nullptr;
      if (!next) {
        if (!create) return ERROR_FILE_NOT_FOUND;
        if (!lock) break;
        next = hive->tree.make_key(*node, slot, part);
        created = true;
      }
      path.emplace_back(next->name);
      node = next;
    }
    if (path.size() < base.size() + parts.size()) {
      if ((r = lock_hive(index, lock)) != ERROR_SUCCESS) return r;
      continue;  // again on the tree as it is under the lock
    }
    if (created && (r = save_hive(*hive)) != ERROR_SUCCESS) return r;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = new_handle(index, std::move(path), access);
    return ERROR_SUCCESS;
  }
}

// Copies a name with its NUL into a buffer of the given size in characters.
LONG copy_name(std::string_view name, char* out, DWORD size)
{
  if (!out) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > size) return ERROR_MORE_DATA;
  if (!name.empty()) std::memcpy(out, name.data(), name.size());
  out[name.size()] = 0;
  return ERROR_SUCCESS;
}

LONG copy_data(const REGVALUE& v, DWORD* type, BYTE* data, DWORD* size)
{
  if (type) *type = v.type;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  DWORD have = *size;
  *size = static_cast<DWORD>(v.size());
  if (!data) return ERROR_SUCCESS;
  if (have < v.size()) return ERROR_MORE_DATA;
  v.copy_data(data);
  return ERROR_SUCCESS;
}

}  // namespace

std::string registry_folder()
{
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
      struct passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : "";
    }
    base = std::string(home) + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/talo";
}

LONG RegCreateKeyEx(HKEY key, const char* sub_key, DWORD, char*, DWORD, REGSAM access, void*, PHKEY result,
                    DWORD* disposition)
{
  return open_or_create(key, sub_key, access, true, result, disposition);
}

LONG RegOpenKeyEx(HKEY key, const char* sub_key, DWORD, REGSAM access, PHKEY result)
{
  return open_or_create(key, sub_key, access, false, result, nullptr);
}

LONG RegCloseKey(HKEY key)
{
  if (predefined_index(key) >= 0) return ERROR_SUCCESS;
  KEYHANDLE* h = handle_of(key);
  if (!h) return ERROR_INVALID_HANDLE;
  live_handles.erase(h);
  delete h;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
  std::string value_name = name ? name : "";
  if (value_name.size() > REG_MAX_VALUE_NAME || size > REG_MAX_DATA || (!data && size > 0))
    return ERROR_INVALID_PARAMETER;
  HIVE* hive;
  REGNODE* node;
  std::optional<STORE_LOCK> lock;
  LONG r = resolve(key, KEY_SET_VALUE, &hive, &node, &lock);
  if (r != ERROR_SUCCESS) return r;
  node->values.set(value_name, type, data, size);
  return save_hive(*hive);
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
  HIVE* hive;
  REGNODE* node;
  LONG r = resolve(key, KEY_QUERY_VALUE, &hive, &node);
  if (r != ERROR_SUCCESS) return r;
  const REGVALUE* v = node->values.find(name ? name : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  return copy_data(*v, type, data, size);
}

LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD name_size)
{
  HIVE* hive;
  REGNODE* node;
  LONG r = resolve(key, KEY_ENUMERATE_SUB_KEYS, &hive, &node);
  if (r != ERROR_SUCCESS) return r;
  if (index >= node->keys.size()) return ERROR_NO_MORE_ITEMS;
  return copy_name(node->keys[index]->name, name, name_size);
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD*, char* class_name, DWORD* class_size,
                  void*)
{
  if (!name_size) return ERROR_INVALID_PARAMETER;
  HIVE* hive;
  REGNODE* node;
  LONG r = resolve(key, KEY_ENUMERATE_SUB_KEYS, &hive, &node);
  if (r != ERROR_SUCCESS) return r;
  if (index >= node->keys.size()) return ERROR_NO_MORE_ITEMS;
  std::string_view key_name = node->keys[index]->name;
  if ((r = copy_name(key_name, name, *name_size)) != ERROR_SUCCESS) return r;
  *name_size = static_cast<DWORD>(key_name.size());
  // Keys carry no class text.
  if (class_name && class_size && *class_size > 0) class_name[0] = 0;
  if (class_size) *class_size = 0;
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD*, DWORD* type, BYTE* data,
                  DWORD* data_size)
{
  if (!name_size) return ERROR_INVALID_PARAMETER;
  HIVE* hive;
  REGNODE* node;
  LONG r = resolve(key, KEY_QUERY_VALUE, &hive, &node);
  if (r != ERROR_SUCCESS) return r;
  std::span<const REGVALUE> values = node->values.all();
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const REGVALUE& v = values[index];
  if ((r = copy_name(v.name(), name, *name_size)) != ERROR_SUCCESS) return r;
  *name_size = static_cast<DWORD>(v.name_size);
  return copy_data(v, type, data, data_size);
}

LONG RegDeleteKey(HKEY key, const char* sub_key)
{
  int index;
  std::vector<std::string> path;
  std::vector<std::string> parts;
  LONG r = split_path(sub_key, parts);
  if (r == ERROR_SUCCESS) r = key_path(key, 0, &index, &path);
  if (r != ERROR_SUCCESS) return r;
  path.insert(path.end(), parts.begin(), parts.end());
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a root cannot be deleted
  std::optional<STORE_LOCK> lock;
  HIVE* hive;
  if ((r = lock_hive(index, lock)) != ERROR_SUCCESS || (r = current_hive(index, &hive)) != ERROR_SUCCESS) return r;
  REGNODE* parent = walk(hive->tree.root, path, path.size() - 1);
  bool found = false;
  std::size_t slot = parent ? key_slot(*parent, path.back(), &found) : 0;
  if (!found) return ERROR_FILE_NOT_FOUND;
  if (!parent->keys[slot]->keys.empty()) return ERROR_ACCESS_DENIED;
  hive->tree.remove_key(*parent, slot);
  return save_hive(*hive);
}

LONG RegDeleteValue(HKEY key, const char* name)
{
  HIVE* hive;
  REGNODE* node;
  std::optional<STORE_LOCK> lock;
  LONG r = resolve(key, KEY_SET_VALUE, &hive, &node, &lock);
  if (r != ERROR_SUCCESS) return r;
  if (!node->values.erase(name ? name : "")) return ERROR_FILE_NOT_FOUND;
  return save_hive(*hive);
}

void RegBeginBatch() { batch_depth++; }

LONG RegEndBatch()
{
  if (batch_depth == 0) return ERROR_INVALID_PARAMETER;
  if (--batch_depth > 0) return ERROR_SUCCESS;
  LONG result = ERROR_SUCCESS;
  for (int i = 0; i < HIVE_COUNT; i++) {
    if (batch_dirty[i]) {
      batch_dirty[i] = false;
      LONG r = write_hive(hives[i]);
      if (r != ERROR_SUCCESS) result = r;
    }
    batch_locks[i].reset();
  }
  return result;
}
