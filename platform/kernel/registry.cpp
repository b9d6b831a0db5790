#include "platform/kernel/registry.h"

#include <algorithm>
#include <array>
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
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/kernel/storefile.h"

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

// From the end: names of one key mostly differ in a number at the end.
bool same_name(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t i = a.size(); i-- > 0;)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Puts every key's sub-keys in name order, below node too; the name of a value given twice
// in one key, or null.
const std::string* order_tree(REGNODE& node)
{
  auto before = [](const auto& a, const auto& b) { return compare_names(a->name, b->name) < 0; };
  // Files are written in order; one in the opposite order is only turned round.
  if (!std::is_sorted(node.keys.begin(), node.keys.end(), before)) {
    std::reverse(node.keys.begin(), node.keys.end());
    if (!std::is_sorted(node.keys.begin(), node.keys.end(), before))
      std::sort(node.keys.begin(), node.keys.end(), before);
  }
  const std::vector<REGVALUE>& values = node.values;
  if (values.size() <= 16) {
    for (std::size_t i = 0; i < values.size(); i++)
      for (std::size_t j = i + 1; j < values.size(); j++)
        if (same_name(values[i].name, values[j].name)) return &values[j].name;
  } else {
    std::vector<const std::string*> names;
    names.reserve(values.size());
    for (const REGVALUE& v : values) names.push_back(&v.name);
    std::sort(names.begin(), names.end(),
              [](const std::string* a, const std::string* b) { return compare_names(*a, *b) < 0; });
    for (std::size_t i = 1; i < names.size(); i++)
      if (same_name(*names[i - 1], *names[i])) return names[i];
  }
  for (auto& key : node.keys)
    if (const std::string* twice = order_tree(*key)) return twice;
  return nullptr;
}

// While a file is read, sub-keys are found through a hash table, and every key is put in
// order once at the end (order_tree), so a large file in any order reads in n log n.
class LOAD_INDEX {
 public:
  REGNODE* key(REGNODE& parent, const std::string& name)
  {
    // A key line mostly goes on from the path of the line before.
    if (!parent.keys.empty() && same_name(parent.keys.back()->name, name)) return parent.keys.back().get();
    auto it = keys_.find(SLOT{&parent, name});
    if (it != keys_.end()) return it->second;
    parent.keys.push_back(std::make_unique<REGNODE>());
    REGNODE* child = parent.keys.back().get();
    child->name = name;
    keys_.emplace(SLOT{&parent, child->name}, child);
    return child;
  }

 private:
  struct SLOT {
    const REGNODE* parent;
    std::string_view name;  // the child's own name, which lives as long as the tree
  };
  struct SLOT_HASH {
    std::size_t operator()(const SLOT& s) const
    {
      std::size_t h = std::hash<const void*>()(s.parent);
      for (char c : s.name) h = (h ^ static_cast<std::size_t>(lower(static_cast<unsigned char>(c)))) * 1099511628211u;
      return h;
    }
  };
  struct SLOT_EQUAL {
    bool operator()(const SLOT& a, const SLOT& b) const { return a.parent == b.parent && same_name(a.name, b.name); }
  };
  std::unordered_map<SLOT, REGNODE*, SLOT_HASH, SLOT_EQUAL> keys_;
};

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

// The value of each byte as a hex digit, -1 for any other; values are mostly hex, and a
// table reads them without a branch per digit.
constexpr auto HEX_VALUE = [] {
  std::array<signed char, 256> t{};
  for (int c = 0; c < 256; c++)
    t[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                           : -1);
  return t;
}();

int hex_digit(char c) { return HEX_VALUE[static_cast<unsigned char>(c)]; }

// Reads one line of the store file; any fault names the line and what was wrong.
class STORE_READER {
 public:
  STORE_READER(const std::string& text) : text_(text) {}

  bool read(REGNODE& root)
  {
    if (!read_lines(root)) return false;
    if (const std::string* twice = order_tree(root)) {
      error_ = "the value \"" + *twice + "\" is named twice in one key";
      return false;
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool read_lines(REGNODE& root)
  {
    if (!next_line() || line_ != SIGNATURE) return fail("not a registry file");
    REGNODE* current = &root;
    while (next_line()) {
      pos_ = 0;
      std::string_view word = take_word();
      if (word == "end") {
        keep_values(*current);
        if (pos_ != line_.size()) return fail("text after the end mark");
        if (at_ < text_.size()) return fail("lines after the end mark");
        return true;
      }
      if (word == "key") {
        keep_values(*current);
        current = &root;
        std::size_t depth = 0;
        while (pos_ < line_.size()) {
          std::string name;
          if (!take_space() || !take_name(name, REG_MAX_KEY_NAME)) return false;
          if (name.empty() || name.find('\\') != std::string::npos) return fail("bad key name");
          if (++depth > REG_MAX_DEPTH) return fail("keys nested too deeply");
          current = index_.key(*current, name);
        }
        if (depth == 0) return fail("key line without a name");
      } else if (word == "value") {
        REGVALUE& v = pending_.emplace_back();
        if (!take_space() || !take_name(v.name, REG_MAX_VALUE_NAME) || !take_space() || !take_type(v.type) ||
            !take_space() || !take_data(v.data))
          return false;
        if (pos_ != line_.size()) return fail("text after the value");
      } else {
        return fail("unknown line");
      }
    }
    return fail("the file ends before its end mark");
  }

  // A key's values are gathered and go over in one move, rather than growing its list
  // one value at a time.
  void keep_values(REGNODE& node)
  {
    if (pending_.empty()) return;
    // Only a key's first run is sized exactly: one named again grows as usual.
    if (node.values.empty()) node.values.reserve(pending_.size());
    for (REGVALUE& v : pending_) node.values.push_back(std::move(v));
    pending_.clear();
  }

  bool next_line()
  {
    if (at_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', at_);
    if (end == std::string::npos) end = text_.size();
    line_ = std::string_view(text_).substr(at_, end - at_);
    at_ = end + 1;
    line_no_++;
    return true;
  }

  bool fail(const char* what)
  {
    error_ = "line " + std::to_string(line_no_) + ": " + what;
    return false;
  }

  std::string_view take_word()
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
      // Plain characters go over in one run.
      std::size_t run = pos_;
      while (run < line_.size()) {
        auto c = static_cast<unsigned char>(line_[run]);
        if (c == '"' || c == '%' || c < 0x20 || c == 0x7F) break;
        run++;
      }
      if (name.size() + (run - pos_) > limit) return fail("name too long");
      name.append(line_.data() + pos_, run - pos_);
      pos_ = run;
      if (pos_ >= line_.size()) return fail("unterminated name");
      auto c = static_cast<unsigned char>(line_[pos_++]);
      if (c == '"') break;
      if (c < 0x20 || c == 0x7F) return fail("control character in a name");
      int hi = pos_ + 1 < line_.size() ? hex_digit(line_[pos_]) : -1;
      int lo = hi >= 0 ? hex_digit(line_[pos_ + 1]) : -1;
      if (lo < 0) return fail("bad escape in a name");
      pos_ += 2;
      c = static_cast<unsigned char>(hi * 16 + lo);
      if (c == 0) return fail("NUL in a name");
      if (name.size() >= limit) return fail("name too long");
      name += static_cast<char>(c);
    }
    return true;
  }

  bool take_type(DWORD& type)
  {
    std::string_view word = take_word();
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
    std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ') pos_++;
    std::size_t n = pos_ - start;
    if (n == 1 && line_[start] == '-') return true;
    if (n == 0 || n % 2 != 0 || n / 2 > REG_MAX_DATA) return fail("bad value data");
    data.resize(n / 2);
    for (std::size_t i = 0; i < n / 2; i++) {
      int hi = hex_digit(line_[start + 2 * i]), lo = hex_digit(line_[start + 2 * i + 1]);
      if (hi < 0 || lo < 0) return fail("bad value data");
      data[i] = static_cast<char>(hi * 16 + lo);
    }
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
  std::string_view line_;
  std::size_t pos_ = 0;
  int line_no_ = 0;
  std::string error_;
  LOAD_INDEX index_;
  std::vector<REGVALUE> pending_;
};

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
  REGNODE root;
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
  hive.root = REGNODE{};
  hive.path = path;
  hive.loaded = false;
  hive.id = file_id(path);
  if (!hive.id.exists) {
    if (hive.id.error != ENOENT) return refuse_hive(path, std::strerror(hive.id.error));
    // A first save killed before its rename leaves only its temporary file; its writer is gone.
    remove_stale_temps(path);
    hive.loaded = true;
    return ERROR_SUCCESS;
  }
  // Under the lock no other process is half-way through a change, so what an interrupted
  // save left can go, and a damaged file can be set aside without taking a newer one with it.
  STORE_LOCK lock(path);
  if (!lock.held() && !lock.read_only()) return refuse_hive(path, lock.error());
  if (lock.held()) remove_stale_temps(path);
  hive.id = file_id(path);
  std::string text, reason;
  STORE_READ_RESULT got = read_store_file(path, text, MAX_FILE_SIZE, &reason);
  if (got == STORE_UNREADABLE) return refuse_hive(path, reason);
  STORE_READER reader(text);
  if (got == STORE_MISSING || (text.size() <= MAX_FILE_SIZE && reader.read(hive.root))) {
    hive.loaded = true;
    return ERROR_SUCCESS;
  }
  hive.root = REGNODE{};
  std::string damage = text.size() > MAX_FILE_SIZE ? std::string("it is too large") : reader.error();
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
    REGNODE* node = walk(hive->root, base, base.size());
    if (!node) return ERROR_KEY_DELETED;
    std::vector<std::string> path = base;
    bool created = false;
    for (const std::string& part : parts) {
      REGNODE* next = find_key(*node, part);
      if (!next) {
        if (!create) return ERROR_FILE_NOT_FOUND;
        if (!lock) break;
        next = add_key(*node, part);
        created = true;
      }
      path.push_back(next->name);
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
  std::optional<STORE_LOCK> lock;
  HIVE* hive;
  if ((r = lock_hive(index, lock)) != ERROR_SUCCESS || (r = current_hive(index, &hive)) != ERROR_SUCCESS) return r;
  REGNODE* parent = walk(hive->root, path, path.size() - 1);
  bool found = false;
  std::size_t slot = parent ? key_slot(*parent, path.back(), &found) : 0;
  if (!found) return ERROR_FILE_NOT_FOUND;
  if (!parent->keys[slot]->keys.empty()) return ERROR_ACCESS_DENIED;
  parent->keys.erase(parent->keys.begin() + static_cast<std::ptrdiff_t>(slot));
  return save_hive(*hive);
}

LONG RegDeleteValue(HKEY key, const char* name)
{
  HIVE* hive;
  REGNODE* node;
  std::optional<STORE_LOCK> lock;
  LONG r = resolve(key, KEY_SET_VALUE, &hive, &node, &lock);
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
