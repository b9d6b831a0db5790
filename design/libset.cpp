/*
 * Gathers the library files that carry one signature and answers look-ups across them. open fills
 * all_, which owns the members, and apply_order then derives order_ (the visible members in search
 * order) and writable_ (those of them that can be written) as plain pointers into it. A member
 * must therefore leave both pointer lists before all_ frees it. The signature also yields the
 * settings key, so open has to run before the order is stored or read, and close stores it before
 * emptying the lists.
 */
#include "design/libset.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "foundation/config.h"
#include "foundation/fileutil.h"
#include "foundation/strutil.h"
#include "platform/kernel/file.h"

namespace {

// Makes a set treat names that differ only in case as one key.
struct NOCASE {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The file name without its folder and extension.
std::string member_name(const std::string& path)
{
  std::string::size_type slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last extension goes, so "lib/My.Parts.LIB" gives "My.Parts"; a name whose only dot
  // comes first stays whole.
  std::string::size_type dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// False also for a file that cannot be opened or is shorter than 16 bytes. The head goes through
// map_library_signature before the comparison, which covers all 16 bytes, including those after a
// zero.
bool has_signature(const std::string& path, const char* signature)
{
  HANDLE h =
      CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char head[16] = {};
  DWORD done = 0;
  bool ok = ReadFile(h, head, 16, &done, nullptr) && done == 16;
  CloseHandle(h);
  if (!ok) return false;
  map_library_signature(head);
  return std::memcmp(head, signature, 16) == 0;
}

}  // namespace

LIBSET::LIBSET(std::int32_t capacity) : capacity_(capacity)
{
  // Capacity only reserves room; the lists can grow past it.
  all_.reserve(static_cast<size_t>(capacity));
  order_.reserve(static_cast<size_t>(capacity));
  writable_.reserve(static_cast<size_t>(capacity));
}

LIBSET::~LIBSET()
{
  // Each close is trapped on its own, so one failure neither leaves the destructor nor keeps the
  // other files open. The order is not stored here; close does that.
  for (auto& m : all_) ERRTRAP::protect([&] { m->file.close(); });
}

char* LIBSET::type_name(char* buffer, std::size_t size) const
{
  std::size_t n = 0;
  bool word_start = true;
  // A signature may fill all 16 bytes without a terminator, hence the bound on i. The size must be
  // at least 1, because the terminator is written in any case.
  for (int i = 0; i < 16 && signature_[i] && n + 1 < size; ++i) {
    char c = signature_[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bool keep = letter || (c >= '0' && c <= '9') || c == ' ';
    if (!keep) continue;
    // Only a blank starts a new word, so a letter after a digit becomes lower case: "74LS MODELS"
    // gives "74ls Models".
    if (letter) c = word_start ? to_upper_ascii(c) : static_cast<char>(c | 0x20);
    buffer[n++] = c;
    word_start = c == ' ';
  }
  buffer[n] = 0;
  return buffer;
}

std::string LIBSET::type_name() const
{
  char buffer[32];
  return type_name(buffer, sizeof buffer);
}

void LIBSET::append_member(std::unique_ptr<LIBMEMBER> member)
{
  // The pointer is taken before the move empties the unique_ptr. It stays valid when all_ grows,
  // since the member itself lives on the heap.
  LIBMEMBER* m = member.get();
  all_.push_back(std::move(member));
  order_.push_back(m);
  if (!m->file.read_only()) writable_.push_back(m);
}

void LIBSET::open(const char* folders, const char* signature, std::int32_t mode, std::vector<std::string>* failures)
{
  std::memcpy(signature_, signature, 16);
  std::set<std::string, NOCASE> seen;
  // The empty entry stands for the current folder, which is scanned first.
  std::vector<std::string> scan{""};
  std::string list = folders ? folders : "";
  std::string::size_type start = 0;
  while (start < list.size()) {
    std::string::size_type end = list.find(';', start);
    std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry ends the list: "A;;B" scans the current folder and A.
    if (folder.empty()) break;
    scan.push_back(folder);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (const std::string& folder : scan) {
    std::string prefix = folder.empty() ? "" : folder + (folder.back() == '/' ? "" : "/");
    std::vector<std::string> names;
    // find_next takes no handle, so the listing is completed before any file of the folder is
    // opened.
    for (FINDREC* f = find_first((prefix + "*.LIB").c_str(), 0); f; f = find_next()) names.push_back(f->long_name);
    for (const std::string& file : names) {
      // The name counts as seen before the signature is checked, so even a file of another kind
      // hides its namesakes in later folders.
      if (!seen.insert(file).second) continue;
      std::string path = prefix + file;
      if (!has_signature(path, signature_)) continue;
      auto member = std::make_unique<LIBMEMBER>();
      text_copy_n(member->name, member_name(path).c_str(), sizeof member->name - 1);
      if (ERRTRAP::protect([&] { member->file.open(path.c_str(), signature_, mode); })) {
        if (failures) failures->push_back(std::string(member->name) + ": " + ERRTRAP::message());
        continue;
      }
      append_member(std::move(member));
    }
  }
  apply_order(nullptr, 0, nullptr, 0);
}

void LIBSET::close()
{
  save_order();
  for (auto& m : all_) ERRTRAP::protect([&] { m->file.close(); });
  all_.clear();
  order_.clear();
  writable_.clear();
}

LIBMEMBER* LIBSET::add_library(const char* path)
{
  auto member = std::make_unique<LIBMEMBER>();
  text_copy_n(member->name, member_name(path).c_str(), sizeof member->name - 1);
  if (ERRTRAP::protect([&] { member->file.open(path, nullptr, LIBOPEN_SHARED); })) return nullptr;
  LIBMEMBER* m = member.get();
  append_member(std::move(member));
  return m;
}

int LIBSET::delete_library(const char* name)
{
  std::int32_t all = -1, order = -1, writable = -1;
  index_of(name, &all, &order, &writable);
  // Members that are read-only or hidden are not in writable_, so they are refused here.
  if (writable < 0) return 0;
  LIBMEMBER* m = writable_[static_cast<size_t>(writable)];
  // Copied because the member, and its path with it, is freed before the file is deleted. The
  // member leaves the set even when DeleteFile fails and 0 is returned.
  std::string path = m->file.path();
  ERRTRAP::protect([&] { m->file.close(); });
  writable_.erase(writable_.begin() + writable);
  if (order >= 0) order_.erase(order_.begin() + order);
  all_.erase(all_.begin() + all);
  return DeleteFile(path.c_str()) ? 1 : 0;
}

int LIBSET::set_read_only(const char* name, std::int32_t state)
{
  std::int32_t all = -1, order = -1, writable = -1;
  if (!index_of(name, &all, &order, &writable) || all < 0) return 0;
  LIBMEMBER* m = all_[static_cast<size_t>(all)].get();
  bool now = m->file.read_only();
  bool wanted = state < 0 ? !now : state != 0;
  if (wanted == now) return 1;
  std::int32_t result = m->file.set_read_only(wanted ? 1 : 0);
  // On result 2 the member is dropped from the set, pointers first and owner last.
  if (result == 2) {
    if (writable >= 0) writable_.erase(writable_.begin() + writable);
    if (order >= 0) order_.erase(order_.begin() + order);
    all_.erase(all_.begin() + all);
    return 0;
  }
  // The lists follow the state the file reports, not the one asked for. A member that becomes
  // writable goes to the end of writable_ whatever its search position, and a hidden one is not
  // added.
  if (m->file.read_only() && writable >= 0)
    writable_.erase(writable_.begin() + writable);
  else if (!m->file.read_only() && writable < 0 && order >= 0)
    writable_.push_back(m);
  return result == 0;
}

int LIBSET::find_newest(const char* name, const LIBDIRENTRY** entry, LIBMEMBER** library) const
{
  const LIBDIRENTRY* best = nullptr;
  LIBMEMBER* from = nullptr;
  for (LIBMEMBER* m : order_) {
    const LIBDIRENTRY* e = m->file.find(name);
    // The strict comparison keeps the earlier library on a tie: stamps 5, 9, 9 select the second.
    // Hidden members are not searched, as order_ lacks them.
    if (e && (!best || e->stamp > best->stamp)) {
      best = e;
      from = m;
    }
  }
  if (entry) *entry = best;
  if (library) *library = from;
  return best != nullptr;
}

std::unique_ptr<BYTEBUF> LIBSET::load_record(const char* name) const
{
  const LIBDIRENTRY* entry = nullptr;
  LIBMEMBER* library = nullptr;
  if (!find_newest(name, &entry, &library)) return nullptr;
  return library->file.read_record(entry);
}

int LIBSET::index_of(const char* name, std::int32_t* all, std::int32_t* order, std::int32_t* writable) const
{
  auto search = [name](const auto& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (strcasecmp(list[i]->name, name) == 0) return static_cast<std::int32_t>(i);
    return -1;
  };
  // The lists differ in content, so each position is searched separately: with members A, B, C and
  // A hidden, B is 1 in all_ but 0 in order_.
  std::int32_t a = search(all_), o = search(order_), w = search(writable_);
  if (all) *all = a;
  if (order) *order = o;
  if (writable) *writable = w;
  return a >= 0 || o >= 0 || w >= 0;
}

std::vector<std::string> LIBSET::stored_list(const char* which) const
{
  std::vector<std::string> names;
  std::string key = type_name() + "\\" + which;
  // Values are named "000", "001" and so on; the first missing number ends the list, so the
  // numbering must have no gaps.
  for (int i = 0;; ++i) {
    char value_name[12];
    std::snprintf(value_name, sizeof value_name, "%03d", i);
    char text[256];
    if (config_get_string(key.c_str(), value_name, text, sizeof text) < 0) break;
    names.push_back(text);
  }
  return names;
}

void LIBSET::apply_order(const char* const* order, std::int32_t order_count, const char* const* hidden,
                         std::int32_t hidden_count)
{
  std::vector<std::string> order_names, hidden_names;
  // Null means the stored list, whereas a non-null pointer with count 0 means an empty one.
  if (order)
    order_names.assign(order, order + order_count);
  else
    order_names = stored_list("Order");
  if (hidden)
    hidden_names.assign(hidden, hidden + hidden_count);
  else
    hidden_names = stored_list("Hidden");
  std::set<std::string, NOCASE> hide(hidden_names.begin(), hidden_names.end());
  order_.clear();
  writable_.clear();
  std::set<LIBMEMBER*> placed;
  // Adds a member once, even if the order names it twice.
  auto place = [&](LIBMEMBER* m) {
    if (!placed.insert(m).second) return;
    order_.push_back(m);
    if (!m->file.read_only()) writable_.push_back(m);
  };
  // Named members come first, then the rest in the order of all_; hiding wins over both. Members
  // A, B, C, D with order C, A and B hidden give C, A, D. Names without a member are passed over.
  for (const std::string& name : order_names) {
    if (hide.count(name)) continue;
    for (auto& m : all_) {
      if (strcasecmp(m->name, name.c_str()) == 0) {
        place(m.get());
        break;
      }
    }
  }
  for (auto& m : all_)
    if (!hide.count(m->name)) place(m.get());
}

void LIBSET::save_order() const
{
  std::string key = type_name() + "\\Order";
  // Cleared first, because after a change from five members to three the old "003" and "004" would
  // still be read as part of the order.
  config_delete_key(key.c_str());
  for (size_t i = 0; i < order_.size(); ++i) {
    char value_name[12];
    std::snprintf(value_name, sizeof value_name, "%03d", static_cast<int>(i));
    config_put_string(key.c_str(), value_name, order_[i]->name);
  }
}
