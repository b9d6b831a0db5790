#include "platform/kernel/profile.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/kernel/registry.h"
#include "platform/kernel/storefile.h"

namespace {

// The regional settings as Windows sets them up for English (United States).
struct DEFAULT_SETTING {
  const char* key;
  const char* value;
};
constexpr DEFAULT_SETTING intl_defaults[] = {
    {"sLongDate", "dddd, MMMM dd, yyyy"},
    {"sShortDate", "M/d/yy"},
    {"iDate", "0"},
    {"sDate", "/"},
    {"iTime", "0"},
    {"iTLZero", "0"},
    {"s1159", "AM"},
    {"s2359", "PM"},
    {"sTime", ":"},
    {"sCountry", "United States"},
    {"iCountry", "1"},
    {"sDecimal", "."},
    {"sThousand", ","},
    {"sList", ","},
};

std::string trim(const std::string& s)
{
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) a++;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) b--;
  return s.substr(a, b - a);
}

bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::string file_path(LPCSTR file)
{
  if (!file || !file[0]) file = "WIN.INI";
  if (file[0] == '/') return file;
  return profile_folder() + "/" + file;
}

enum LINEKIND { LINE_OTHER, LINE_HEADING, LINE_ENTRY };

// One line of the file as it is: a write replaces or inserts whole lines and keeps the
// bytes of every other line, comments, blanks and line ends included.
struct LINE {
  std::string text;  // without its line end
  std::string end;   // "\n", "\r\n", or "" for a last line without one
  LINEKIND kind = LINE_OTHER;
  std::string name;   // of a heading or an entry's key
  std::string value;  // of an entry
};

struct PROFILE {
  std::vector<LINE> lines;
  std::string tail;             // from the end-of-file mark on: kept, never read
  std::string line_end = "\n";  // the file's own
};

void classify(LINE& line, bool in_section)
{
  std::string t = trim(line.text);
  line.kind = LINE_OTHER;
  if (t.empty() || t[0] == ';') return;
  if (t[0] == '[') {
    std::size_t close = t.find(']');
    line.kind = LINE_HEADING;
    line.name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return;
  }
  // Lines before the first heading belong to no section.
  if (!in_section) return;
  std::size_t eq = t.find('=');
  line.kind = LINE_ENTRY;
  line.name = trim(t.substr(0, eq));
  line.value = eq == std::string::npos ? std::string() : trim(t.substr(eq + 1));
  if (line.value.size() >= 2 && line.value.front() == '"' && line.value.back() == '"')
    line.value = line.value.substr(1, line.value.size() - 2);
}

// Larger files are not profiles: they are read in part and never written.
constexpr std::size_t MAX_FILE_SIZE = 64u << 20;

// False when the file is there but could not be read whole: a write must not replace it.
bool load(const std::string& path, PROFILE& p)
{
  std::string text;
  STORE_READ_RESULT got = read_store_file(path, text, MAX_FILE_SIZE, nullptr);
  if (got == STORE_UNREADABLE) return false;
  bool whole = text.size() <= MAX_FILE_SIZE;
  if (!whole) text.resize(MAX_FILE_SIZE);
  std::size_t eof = text.find('\x1A');
  if (eof != std::string::npos) {
    p.tail = text.substr(eof);
    text.resize(eof);
  }
  if (text.find("\r\n") != std::string::npos) p.line_end = "\r\n";
  bool in_section = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t nl = text.find('\n', at);
    LINE line;
    if (nl == std::string::npos) {
      line.text = text.substr(at);
      at = text.size();
    } else {
      line.text = text.substr(at, nl - at);
      line.end = "\n";
      at = nl + 1;
    }
    if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end = "\r\n";
    }
    classify(line, in_section);
    in_section = in_section || line.kind == LINE_HEADING;
    p.lines.push_back(std::move(line));
  }
  return whole;
}

bool save(const std::string& path, const PROFILE& p)
{
  std::string text;
  for (const LINE& l : p.lines) text += l.text + l.end;
  text += p.tail;
  return save_file_atomic(path, text.data(), text.size());
}

// The line index of the first heading of that name, or -1.
long find_section(const PROFILE& p, LPCSTR section)
{
  for (std::size_t i = 0; i < p.lines.size(); i++)
    if (p.lines[i].kind == LINE_HEADING && same(p.lines[i].name, section)) return static_cast<long>(i);
  return -1;
}

// The line after the last of the section that starts at the heading.
std::size_t section_end(const PROFILE& p, std::size_t heading)
{
  std::size_t i = heading + 1;
  while (i < p.lines.size() && p.lines[i].kind != LINE_HEADING) i++;
  return i;
}

const LINE* find_entry(const PROFILE& p, LPCSTR section, LPCSTR key)
{
  for (std::size_t h = 0; h < p.lines.size(); h++) {
    if (p.lines[h].kind != LINE_HEADING || !same(p.lines[h].name, section)) continue;
    for (std::size_t i = h + 1, end = section_end(p, h); i < end; i++)
      if (p.lines[i].kind == LINE_ENTRY && same(p.lines[i].name, key)) return &p.lines[i];
  }
  return nullptr;
}

const char* builtin_default(LPCSTR section, LPCSTR key)
{
  if (strcasecmp(section, "intl") != 0) return nullptr;
  for (const auto& d : intl_defaults)
    if (strcasecmp(d.key, key) == 0) return d.value;
  return nullptr;
}

DWORD copy_out(const char* text, LPSTR buffer, DWORD size)
{
  if (!buffer || size == 0) return 0;
  std::size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Looks the value up in the file; WIN.INI falls back on the built-in settings.
bool lookup(LPCSTR section, LPCSTR key, LPCSTR file, std::string& value)
{
  if (!section || !key) return false;
  PROFILE p;
  load(file_path(file), p);
  if (const LINE* e = find_entry(p, section, key)) {
    value = e->value;
    return true;
  }
  if (!file) {
    if (const char* d = builtin_default(section, key)) {
      value = d;
      return true;
    }
  }
  return false;
}

UINT leading_number(const std::string& text, int def)
{
  const char* s = text.c_str();
  while (*s == ' ' || *s == '\t') s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  if (!std::isdigit(static_cast<unsigned char>(*s))) return static_cast<UINT>(def);
  UINT n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*s)); s++) n = n * 10 + static_cast<UINT>(*s - '0');
  return negative ? 0u - n : n;
}

// Puts a line before index at, ending as the file's lines end; a last line without its
// end gets one first.
void insert_line(PROFILE& p, std::size_t at, const std::string& text)
{
  if (at > 0 && p.lines[at - 1].end.empty()) p.lines[at - 1].end = p.line_end;
  LINE line;
  line.text = text;
  line.end = p.line_end;
  classify(line, true);
  p.lines.insert(p.lines.begin() + static_cast<long>(at), std::move(line));
}

// A save killed before its rename leaves its temporary file; under the lock no save of this
// file is running, so what a gone writer left can go. Once a file a run is enough.
void remove_stale_temps_once(const std::string& path)
{
  static std::mutex guard;
  static std::set<std::string> cleaned;
  std::lock_guard<std::mutex> hold(guard);
  if (cleaned.insert(path).second) remove_stale_temps(path);
}

BOOL write(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
  if (!section) return FALSE;
  std::string path = file_path(file);
  // The file is read, changed and replaced under its lock, so a writer in another process
  // cannot save over this change with what it read before it.
  STORE_LOCK lock(path);
  PROFILE p;
  if (!lock.held()) return FALSE;
  remove_stale_temps_once(path);
  if (!load(path, p)) return FALSE;
  long heading = find_section(p, section);
  if (heading < 0) {
    if (!key || !value) return TRUE;
    insert_line(p, p.lines.size(), "[" + std::string(section) + "]");
    insert_line(p, p.lines.size(), std::string(key) + "=" + value);
    return save(path, p) ? TRUE : FALSE;
  }
  auto h = static_cast<std::size_t>(heading);
  std::size_t end = section_end(p, h);
  if (!key) {
    p.lines.erase(p.lines.begin() + static_cast<long>(h), p.lines.begin() + static_cast<long>(end));
    return save(path, p) ? TRUE : FALSE;
  }
  std::size_t last_entry = h;
  for (std::size_t i = h + 1; i < end; i++) {
    LINE& line = p.lines[i];
    if (line.kind != LINE_ENTRY) continue;
    last_entry = i;
    if (!same(line.name, key)) continue;
    if (value) {
      line.text = line.name + "=" + value;
      classify(line, true);
    } else {
      p.lines.erase(p.lines.begin() + static_cast<long>(i));
    }
    return save(path, p) ? TRUE : FALSE;
  }
  if (!value) return TRUE;
  insert_line(p, last_entry + 1, std::string(key) + "=" + value);
  return save(path, p) ? TRUE : FALSE;
}

UINT folder_into(LPSTR buffer, UINT size)
{
  std::string f = profile_folder();
  if (!buffer || size <= f.size()) return static_cast<UINT>(f.size() + 1);
  std::memcpy(buffer, f.c_str(), f.size() + 1);
  return static_cast<UINT>(f.size());
}

}  // namespace

std::string profile_folder() { return registry_folder(); }

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size, LPCSTR file)
{
  std::string value;
  if (lookup(section, key, file ? file : "WIN.INI", value)) return copy_out(value.c_str(), buffer, size);
  return copy_out(def ? def : "", buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file)
{
  std::string value;
  if (!lookup(section, key, file ? file : "WIN.INI", value)) return static_cast<UINT>(def);
  return leading_number(value, def);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
  return write(section, key, value, file ? file : "WIN.INI");
}

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size)
{
  std::string value;
  if (lookup(section, key, nullptr, value)) return copy_out(value.c_str(), buffer, size);
  return copy_out(def ? def : "", buffer, size);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def)
{
  std::string value;
  if (!lookup(section, key, nullptr, value)) return static_cast<UINT>(def);
  return leading_number(value, def);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) { return write(section, key, value, nullptr); }

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return folder_into(buffer, size); }
UINT GetSystemDirectory(LPSTR buffer, UINT size) { return folder_into(buffer, size); }
