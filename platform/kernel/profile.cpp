#include "platform/kernel/profile.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/kernel/registry.h"
#include "platform/kernel/storefile.h"

namespace {

struct ENTRY {
  std::string key;
  std::string value;
};

struct SECTION {
  std::string name;
  std::vector<ENTRY> entries;
};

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

// Lines before the first heading belong to no section and are kept as they are.
struct PROFILE {
  std::vector<std::string> preamble;
  std::vector<SECTION> sections;
};

PROFILE load(const std::string& path)
{
  PROFILE p;
  std::ifstream in(path, std::ios::binary);
  if (!in) return p;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t eof = text.find('\x1A');
  if (eof != std::string::npos) text.resize(eof);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = trim(line);
    if (t.empty() || t[0] == ';') {
      if (p.sections.empty()) p.preamble.push_back(line);
      continue;
    }
    if (t[0] == '[') {
      std::size_t close = t.find(']');
      p.sections.push_back({trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
      continue;
    }
    if (p.sections.empty()) {
      p.preamble.push_back(line);
      continue;
    }
    std::size_t eq = t.find('=');
    ENTRY e;
    e.key = trim(t.substr(0, eq));
    if (eq != std::string::npos) e.value = trim(t.substr(eq + 1));
    if (e.value.size() >= 2 && e.value.front() == '"' && e.value.back() == '"')
      e.value = e.value.substr(1, e.value.size() - 2);
    p.sections.back().entries.push_back(e);
  }
  return p;
}

bool save(const std::string& path, const PROFILE& p)
{
  std::string text;
  for (const auto& l : p.preamble) text += l + "\n";
  for (const auto& s : p.sections) {
    text += "[" + s.name + "]\n";
    for (const auto& e : s.entries) text += e.key + "=" + e.value + "\n";
  }
  return save_file_atomic(path, text.data(), text.size());
}

const ENTRY* find_entry(const PROFILE& p, LPCSTR section, LPCSTR key)
{
  for (const auto& s : p.sections)
    if (same(s.name, section))
      for (const auto& e : s.entries)
        if (same(e.key, key)) return &e;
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
  PROFILE p = load(file_path(file));
  if (const ENTRY* e = find_entry(p, section, key)) {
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

BOOL write(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
  if (!section) return FALSE;
  std::string path = file_path(file);
  PROFILE p = load(path);
  SECTION* target = nullptr;
  for (std::size_t i = 0; i < p.sections.size(); i++)
    if (same(p.sections[i].name, section)) {
      if (!key) {
        p.sections.erase(p.sections.begin() + static_cast<long>(i));
        return save(path, p) ? TRUE : FALSE;
      }
      target = &p.sections[i];
      break;
    }
  if (!key) return TRUE;
  if (!target) {
    if (!value) return TRUE;
    p.sections.push_back({section, {}});
    target = &p.sections.back();
  }
  auto& entries = target->entries;
  for (std::size_t i = 0; i < entries.size(); i++)
    if (same(entries[i].key, key)) {
      if (value)
        entries[i].value = value;
      else
        entries.erase(entries.begin() + static_cast<long>(i));
      return save(path, p) ? TRUE : FALSE;
    }
  if (value) entries.push_back({key, value});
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
