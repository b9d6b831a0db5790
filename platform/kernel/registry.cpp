#include "platform/kernel/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

// The store file of one root is a text file:
//
//   TALO REGISTRY 1
//   value "RootValue" 1 414200          values of the root come first
//   key "Software" "Zandrel Electronics"  a key by its full path, then its values
//   value "TitleDelay" 4 d0070000        name, type in decimal, data in hex ("-" when empty)
//   end
//
// Names are quoted; a quote, a percent sign and control bytes inside them are written
// as %XX. Every key appears after its parent, and the last line says the file is whole.

namespace {

const char SIGNATURE[] = "TALO REGISTRY 1";
constexpr std::size_t MAX_FILE_SIZE = 64u << 20;
constexpr std::uint32_t HANDLE_MAGIC = 0x4B455921;

struct REGVALUE {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct REGNODE {
  std::string name;
  std::vector<std::unique_ptr<REGNODE>> keys;  // in case-insensitive name order
  std::vector<REGVALUE> values;                // in creation order
};

int lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Names compare without regard to ASCII case; other bytes compare as they are.
int compare_names(const std::string& a, const std::string& b)
{
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; i++) {
    int d = lower(static_cast<unsigned char>(a[i])) - lower(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Index of the sub-key of that name, or of the place where it would go.
std::size_t key_slot(const REGNODE& node, const std::string& name, bool* found)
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

REGNODE* find_key(REGNODE& node, const std::string& name)
{
  bool found;
  std::size_t i = key_slot(node, name, &found);
  return found ? node.keys[i].get() : nullptr;
}

REGNODE* add_key(REGNODE& node, const std::string& name)
{
  bool found;
  std::size_t i = key_slot(node, name, &found);
  if (found) return node.keys[i].get();
  auto key = std::make_unique<REGNODE>();
  key->name = name;
  REGNODE* p = key.get();
  node.keys.insert(node.keys.begin() + static_cast<std::ptrdiff_t>(i), std::move(key));
  return p;
}

REGVALUE* find_value(REGNODE& node, const std::string& name)
{
  for (REGVALUE& v : node.values)
    if (compare_names(v.name, name) == 0) return &v;
  return nullptr;
}

// ---- the store file ---------------------------------------------------------------------

const char HEX[] = "0123456789abcdef";

void put_name(std::string& out, const std::string& name)
{
  out += '"';
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '%') {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void put_values(std::string& out, const REGNODE& node)
{
  for (const REGVALUE& v : node.values) {
    out += "value ";
    put_name(out, v.name);
    out += ' ';
    out += std::to_string(v.type);
    out += ' ';
    if (v.data.empty()) out += '-';
    for (unsigned char c : v.data) {
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
    out += '\n';
  }
}

void put_keys(std::string& out, const REGNODE& node, std::string& path)
{
  for (const auto& key : node.keys) {
    std::size_t mark = path.size();
    path += ' ';
    put_name(path, key->name);
    out += "key";
    out += path;
    out += '\n';
    put_values(out, *key);
    put_keys(out, *key, path);
    path.resize(mark);
  }
}

std::string store_text(const REGNODE& root)
{
  std::string out = SIGNATURE;
  out += '\n';
  put_values(out, root);
  std::string path;
  put_keys(out, root, path);
  out += "end\n";
  return out;
}

int hex_digit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one line of the store file; any fault names the line and what was wrong.
class STORE_READER {
 public:
  STORE_READER(const std::string& text) : text_(text) {}

  bool read(REGNODE& root)
  {
    if (!next_line() || line_ != SIGNATURE) return fail("not a registry file");
    REGNODE* current = &root;
    while (next_line()) {
      pos_ = 0;
      std::string word = take_word();
      if (word == "end") {
        if (pos_ != line_.size()) return fail("text after the end mark");
        if (at_ < text_.size()) return fail("lines after the end mark");
        return true;
      }
      if (word == "key") {
        current = &root;
        std::size_t depth = 0;
        while (pos_ < line_.size()) {
          std::string name;
          if (!take_space() || !take_name(name, REG_MAX_KEY_NAME)) return false;
          if (name.empty() || name.find('\\') != std::string::npos) return fail("bad key name");
          if (++depth > REG_MAX_DEPTH) return fail("keys nested too deeply");
          current = add_key(*current, name);
        }
        if (depth == 0) return fail("key line without a name");
      } else if (word == "value") {
        REGVALUE v;
        if (!take_space() || !take_name(v.name, REG_MAX_VALUE_NAME) || !take_space() || !take_type(v.type) ||
            !take_space() || !take_data(v.data))
          return false;
        if (pos_ != line_.size()) return fail("text after the value");
        if (find_value(*current, v.name)) return fail("value named twice");
        current->values.push_back(std::move(v));
      } else {
        return fail("unknown line");
      }
    }
    return fail("the file ends before its end mark");
  }

  const std::string& error() const { return error_; }

 private:
  bool next_line()
  {
    if (at_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', at_);
    if (end == std::string::npos) end = text_.size();
    line_.assign(text_, at_, end - at_);
    at_ = end + 1;
    line_no_++;
    return true;
  }

  bool fail(const char* what)
  {
    error_ = "line " + std::to_string(line_no_) + ": " + what;
    return false;
  }

  std::string take_word()
  {
    std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ') pos_++;
    return line_.substr(start, pos_ - start);
  }

  bool take_space()
  {
    if (pos_ >= line_.size() || line_[pos_] != ' ') return fail("missing field");
    pos_++;
    return true;
  }

  bool take_name(std::string& name, std::size_t limit)
  {
    if (pos_ >= line_.size() || line_[pos_] != '"') return fail("name not quoted");
    pos_++;
    for (;;) {
      if (pos_ >= line_.size()) return fail("unterminated name");
      unsigned char c = static_cast<unsigned char>(line_[pos_++]);
      if (c == '"') break;
      if (c < 0x20 || c == 0x7F) return fail("control character in a name");
      if (c == '%') {
        int hi = pos_ + 1 < line_.size() ? hex_digit(line_[pos_]) : -1;
        int lo = hi >= 0 ? hex_digit(line_[pos_ + 1]) : -1;
        if (lo < 0) return fail("bad escape in a name");
        pos_ += 2;
        c = static_cast<unsigned char>(hi * 16 + lo);
        if (c == 0) return fail("NUL in a name");
      }
      if (name.size() >= limit) return fail("name too long");
      name += static_cast<char>(c);
    }
    return true;
  }

  bool take_type(DWORD& type)
  {
    std::string word = take_word();
    if (word.empty() || word.size() > 10) return fail("bad value type");
    unsigned long long t = 0;
    for (char c : word) {
      if (c < '0' || c > '9') return fail("bad value type");
      t = t * 10 + static_cast<unsigned>(c - '0');
    }
    if (t > 0xFFFFFFFFull) return fail("bad value type");
    type = static_cast<DWORD>(t);
    return true;
  }

  bool take_data(std::string& data)
  {
    std::string word = take_word();
    if (word == "-") return true;
    if (word.empty() || word.size() % 2 != 0 || word.size() / 2 > REG_MAX_DATA) return fail("bad value data");
    data.reserve(word.size() / 2);
    for (std::size_t i = 0; i < word.size(); i += 2) {
      int hi = hex_digit(word[i]), lo = hex_digit(word[i + 1]);
      if (hi < 0 || lo < 0) return fail("bad value data");
      data += static_cast<char>(hi * 16 + lo);
    }
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
  std::string line_;
  std::size_t pos_ = 0;
  int line_no_ = 0;
  std::string error_;
};

// ---- roots and handles ------------------------------------------------------------------

struct FILE_ID {
  bool exists = false;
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
  }
  return id;
}

struct HIVE {
  explicit HIVE(const char* name) : file_name(name) {}

  const char* file_name;
  bool loaded = false;
  std::string path;  // the file the tree came from
  FILE_ID id;        // that file as it was when read or written
  REGNODE root;
};

HIVE hives[] = {HIVE("HKEY_CLASSES_ROOT.reg"), HIVE("HKEY_CURRENT_USER.reg"), HIVE("HKEY_LOCAL_MACHINE.reg")};
constexpr int HIVE_COUNT = sizeof hives / sizeof hives[0];

bool read_whole_file(const std::string& path, std::string& out)
{
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || out.size() + static_cast<std::size_t>(n) > MAX_FILE_SIZE) {
      close(fd);
      return n == 0;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

void load_hive(HIVE& hive, const std::string& path)
{
  hive.root = REGNODE{};
  hive.path = path;
  hive.loaded = true;
  hive.id = file_id(path);
  if (!hive.id.exists) return;
  std::string text;
  STORE_READER reader(text);
  bool ok = read_whole_file(path, text);
  if (ok && reader.read(hive.root)) return;
  // A damaged file is kept aside for the user rather than overwritten by the next change.
  std::string aside = path + ".bad";
  std::fprintf(stderr, "The registry file %s is damaged (%s); it was moved to %s and the registry starts empty.\n",
               path.c_str(), ok ? reader.error().c_str() : "it cannot be read", aside.c_str());
  std::rename(path.c_str(), aside.c_str());
  hive.root = REGNODE{};
  hive.id = file_id(path);
}

// The tree of a root as it is on disk now: read again when the file changed under us.
HIVE& current_hive(int index)
{
  HIVE& hive = hives[index];
  std::string path = registry_folder() + "/" + hive.file_name;
  if (!hive.loaded || hive.path != path || !(hive.id == file_id(path))) load_hive(hive, path);
  return hive;
}

LONG save_hive(HIVE& hive)
{
  std::string text = store_text(hive.root);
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

// The node of a key handle, as the tree is now.
LONG resolve(HKEY key, REGSAM needed, HIVE** hive, REGNODE** node)
{
  int index;
  std::vector<std::string> path;
  LONG r = key_path(key, needed, &index, &path);
  if (r != ERROR_SUCCESS) return r;
  *hive = &current_hive(index);
  *node = walk((*hive)->root, path, path.size());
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
  std::vector<std::string> path;
  std::vector<std::string> parts;
  LONG r = split_path(sub_key, parts);
  if (r == ERROR_SUCCESS) r = key_path(key, create && !parts.empty() ? KEY_CREATE_SUB_KEY : 0, &index, &path);
  if (r != ERROR_SUCCESS) return r;
  if (path.size() + parts.size() > REG_MAX_DEPTH) return ERROR_INVALID_PARAMETER;
  HIVE& hive = current_hive(index);
  REGNODE* node = walk(hive.root, path, path.size());
  if (!node) return ERROR_KEY_DELETED;
  bool created = false;
  for (const std::string& part : parts) {
    REGNODE* next = find_key(*node, part);
    if (!next) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      next = add_key(*node, part);
      created = true;
    }
    path.push_back(next->name);
    node = next;
  }
  if (created && (r = save_hive(hive)) != ERROR_SUCCESS) return r;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = new_handle(index, std::move(path), access);
  return ERROR_SUCCESS;
}

// Copies a name with its NUL into a buffer of the given size in characters.
LONG copy_name(const std::string& name, char* out, DWORD size)
{
  if (!out) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > size) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), name.size() + 1);
  return ERROR_SUCCESS;
}

LONG copy_data(const REGVALUE& v, DWORD* type, BYTE* data, DWORD* size)
{
  if (type) *type = v.type;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  DWORD have = *size;
  *size = static_cast<DWORD>(v.data.size());
  if (!data) return ERROR_SUCCESS;
  if (have < v.data.size()) return ERROR_MORE_DATA;
  std::memcpy(data, v.data.data(), v.data.size());
  return ERROR_SUCCESS;
}

bool make_folders(const std::string& dir)
{
  if (dir.empty()) return true;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !make_folders(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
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

bool save_file_atomic(const std::string& path, const void* data, std::size_t size)
{
  std::size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
  if (!make_folders(dir)) return false;
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0;
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (ok && left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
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
  LONG r = resolve(key, KEY_SET_VALUE, &hive, &node);
  if (r != ERROR_SUCCESS) return r;
  REGVALUE* v = find_value(*node, value_name);
  if (!v) {
    node->values.push_back(REGVALUE{value_name, type, {}});
    v = &node->values.back();
  }
  v->type = type;
  v->data.assign(reinterpret_cast<const char*>(data), size);
  return save_hive(*hive);
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
  HIVE* hive;
  REGNODE* node;
  LONG r = resolve(key, KEY_QUERY_VALUE, &hive, &node);
  if (r != ERROR_SUCCESS) return r;
  REGVALUE* v = find_value(*node, name ? name : "");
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
  const std::string& key_name = node->keys[index]->name;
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
  if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
  const REGVALUE& v = node->values[index];
  if ((r = copy_name(v.name, name, *name_size)) != ERROR_SUCCESS) return r;
  *name_size = static_cast<DWORD>(v.name.size());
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
  HIVE& hive = current_hive(index);
  REGNODE* parent = walk(hive.root, path, path.size() - 1);
  bool found = false;
  std::size_t slot = parent ? key_slot(*parent, path.back(), &found) : 0;
  if (!found) return ERROR_FILE_NOT_FOUND;
  if (!parent->keys[slot]->keys.empty()) return ERROR_ACCESS_DENIED;
  parent->keys.erase(parent->keys.begin() + static_cast<std::ptrdiff_t>(slot));
  return save_hive(hive);
}

LONG RegDeleteValue(HKEY key, const char* name)
{
  HIVE* hive;
  REGNODE* node;
  LONG r = resolve(key, KEY_SET_VALUE, &hive, &node);
  if (r != ERROR_SUCCESS) return r;
  std::string value_name = name ? name : "";
  for (auto it = node->values.begin(); it != node->values.end(); ++it) {
    if (compare_names(it->name, value_name) == 0) {
      node->values.erase(it);
      return save_hive(*hive);
    }
  }
  return ERROR_FILE_NOT_FOUND;
}
