/*
 * Formats dates and times by the user's profile settings, formats and parses other small texts,
 * qualifies paths, and reports the platform and its memory. format_date and format_time read their
 * settings on each call and return a static buffer that their next call overwrites, as
 * format_thousands does when given no buffer. get_os_version asks read_win32s_version for one
 * field under Win32s, and qualify_path asks get_os_version which platform is running before it
 * looks for a network share.
 */
#include "foundation/sysutil.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/scanner.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/sysinfo.h"
#include "platform/user/sysparams.h"
#include "platform/user/user.h"

namespace {

const char* const day_names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Indexed by the platform value, so the order must follow the OS_ constants.
const char* const os_names[] = {"Unknown OS", "Windows (16-bit Kernel)", "Win32s", "Windows 95", "Windows NT"};

// A bounded text being built; what does not fit is cut.
struct OUTTEXT {
  char* text;
  std::size_t size;
  std::size_t length = 0;

  // capacity must be at least 1, since the terminator is stored at once.
  OUTTEXT(char* buffer, std::size_t capacity) : text(buffer), size(capacity) { text[0] = 0; }
  void put(char c)
  {
    // One byte is left for the terminator: size 4 takes three characters.
    if (length + 1 < size) {
      text[length++] = c;
      text[length] = 0;
    }
  }
  void put(const char* s, std::size_t n)
  {
    for (std::size_t i = 0; i < n && s[i]; i++) put(s[i]);
  }
  void put(const char* s) { put(s, std::strlen(s)); }
  void number(int value, bool two_digits)
  {
    char digits[16];
    std::snprintf(digits, sizeof digits, two_digits ? "%02d" : "%d", value);
    put(digits);
  }
};

std::tm local_time(const std::time_t* time)
{
  std::time_t t = time ? *time : std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

const char* ordinal_suffix(int day)
{
  // 11, 12 and 13 are not listed, so they fall through to th.
  if (day == 1 || day == 21 || day == 31) return "st";
  if (day == 2 || day == 22) return "nd";
  if (day == 3 || day == 23) return "rd";
  return "th";
}

}  // namespace

// ---- dates and times

std::int16_t read_ini_bool(const char* section, const char* key, int def)
{
  // Six characters and the terminator, enough for FALSE, the longest word below, with one blank.
  char text[7];
  if (GetProfileString(section, key, "", text, sizeof text) == 0) return static_cast<std::int16_t>(def);
  char* s = text;
  while (*s == ' ' || *s == '\t') s++;
  char* end = s;
  // Only the first word counts; it is upper-cased so the comparisons below ignore case.
  while (*end && *end != ' ' && *end != '\t') {
    *end = static_cast<char>(std::toupper(static_cast<unsigned char>(*end)));
    end++;
  }
  *end = 0;
  static const char* const yes[] = {"YES", "ON", "TRUE", "1"};
  static const char* const no[] = {"NO", "OFF", "FALSE", "0"};
  for (const char* w : yes)
    if (std::strcmp(s, w) == 0) return 1;
  for (const char* w : no)
    if (std::strcmp(s, w) == 0) return 0;
  return static_cast<std::int16_t>(def);
}

// The picture is read as runs of one repeated character: d (day), M (month),
// y (year), quoted literal text, and anything else copied as it stands.
const char* format_date(const std::time_t* time, bool long_form)
{
  static char result[256];
  std::tm tm = local_time(time);
  char picture[32];
  GetProfileString("intl", long_form ? "sLongDate" : "sShortDate", "", picture, sizeof picture);
  if (!picture[0]) std::strcpy(picture, "dd-mm-yy");
  bool suffix = long_form && read_ini_bool("intl", "sLongDateSuffix", 0) != 0;

  OUTTEXT out(result, sizeof result);
  for (const char* p = picture; *p;) {
    char c = *p;
    if (c == '\'') {
      p++;
      while (*p && *p != '\'') out.put(*p++);
      if (*p) p++;
      continue;
    }
    int run = 0;
    while (p[run] == c) run++;
    // run is at least 1, so each round moves on, and it stopped at the terminator at the latest
    // because c is not NUL.
    p += run;
    switch (c) {
      case 'd':
      case 'D':
        // On Tuesday the 7th, d gives 7, dd 07, ddd Tue and dddd Tuesday; the suffix goes only
        // with the number.
        if (run <= 2) {
          out.number(tm.tm_mday, run == 2);
          if (suffix) out.put(ordinal_suffix(tm.tm_mday));
        } else {
          out.put(day_names[tm.tm_wday], run == 3 ? 3 : std::strlen(day_names[tm.tm_wday]));
        }
        break;
      case 'M':
      case 'm':
        if (run <= 2)
          out.number(tm.tm_mon + 1, run == 2);
        else
          out.put(month_names[tm.tm_mon], run == 3 ? 3 : std::strlen(month_names[tm.tm_mon]));
        break;
      case 'y':
      case 'Y':
        // tm_year counts from 1900: 105 gives 05 for yy, and 2005 for any other length of run.
        if (run == 2)
          out.number((tm.tm_year + 1900) % 100, true);
        else
          out.number(tm.tm_year + 1900, false);
        break;
      default:
        for (int i = 0; i < run; i++) out.put(c);
    }
  }
  return result;
}

// The hour after midnight shows as 12 in the 12-hour form, as clocks show it.
const char* format_time(const std::time_t* time)
{
  static char result[64];
  std::tm tm = local_time(time);
  bool twenty_four = GetProfileInt("intl", "iTime", 0) != 0;
  bool leading_zero = GetProfileInt("intl", "iTLZero", 0) != 0;
  char separator[8], am[16], pm[16];
  GetProfileString("intl", "sTime", "", separator, sizeof separator);
  GetProfileString("intl", "s1159", "", am, sizeof am);
  GetProfileString("intl", "s2359", "", pm, sizeof pm);
  int hour = tm.tm_hour;
  // The 24-hour form keeps this s2359 text at every hour.
  const char* suffix = pm;
  if (!twenty_four) {
    // The suffix is chosen before the hour changes: 0 becomes 12 with am, 12 stays with pm, 13
    // becomes 1 with pm.
    if (hour < 12) suffix = am;
    if (hour > 12) hour -= 12;
    if (hour == 0) hour = 12;
  }
  std::snprintf(result, sizeof result, leading_zero ? "%02d%s%02d%s%02d%s" : "%d%s%02d%s%02d%s", hour, separator,
                tm.tm_min, separator, tm.tm_sec, suffix);
  return result;
}

// ---- the platform

bool read_win32s_version(std::uint8_t* major, std::uint8_t* minor, std::uint16_t* build, std::uint16_t* fourth)
{
  char folder[4096];
  UINT n = GetSystemDirectory(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return false;
  std::string path = std::string(folder) + "/WIN32S.INI";
  char text[64];
  GetPrivateProfileString("WIN32S", "VERSION", "", text, sizeof text, path.c_str());
  const char* p = text;
  std::uint32_t part[4];
  for (int i = 0; i < 4; i++) {
    while (*p == ' ' || *p == '\t') p++;
    if (!std::isdigit(static_cast<unsigned char>(*p)) || !scan_uint(&p, &part[i])) return false;
    if (i < 3 && *p++ != '.') return false;
  }
  while (*p == ' ' || *p == '\t') p++;
  if (*p) return false;
  // The results are stored only once the whole text has passed, so on false they are untouched. A
  // null pointer skips its part, and the casts keep the low bits.
  if (major) *major = static_cast<std::uint8_t>(part[0]);
  if (minor) *minor = static_cast<std::uint8_t>(part[1]);
  if (build) *build = static_cast<std::uint16_t>(part[2]);
  if (fourth) *fourth = static_cast<std::uint16_t>(part[3]);
  return true;
}

std::int32_t get_os_version(OSVERSION* record)
{
  OSVERSION v{};
  DWORD raw = GetVersion();
  std::uint16_t debug_metric = static_cast<std::uint16_t>(GetSystemMetrics(SM_DEBUG));
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionEx(&info)) {
    v.name = os_names[0];
    if (record) *record = v;
    return 0;
  }
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      v.platform = OS_WIN32S;
      break;
    case VER_PLATFORM_WIN32_WINDOWS:
      v.platform = OS_WIN95;
      break;
    case VER_PLATFORM_WIN32_NT:
      v.platform = OS_WINNT;
      break;
    default:
      v.platform = OS_UNKNOWN;
  }
  v.name = os_names[v.platform];
  v.major = static_cast<std::uint8_t>(info.dwMajorVersion);
  v.minor = static_cast<std::uint8_t>(info.dwMinorVersion);
  v.build = static_cast<std::uint16_t>(info.dwBuildNumber);
  v.debug = debug_metric;
  if (v.platform == OS_WIN32S) {
    // GetVersion keeps the major number in the low byte and the minor in the next: 0x0A03 gives 3
    // and 10.
    v.host_major = static_cast<std::uint8_t>(raw & 0xFF);
    v.host_minor = static_cast<std::uint8_t>((raw >> 8) & 0xFF);
    v.host_debug = debug_metric;
    std::uint16_t fourth = 0;
    // The fourth number replaces the debug metric in v.debug; if it cannot be read the metric
    // stays, and host_debug has it in either case.
    if (read_win32s_version(nullptr, nullptr, nullptr, &fourth)) v.debug = fourth;
  }
  if (record) *record = v;
  return v.platform;
}

void get_memory_info(MEMINFO* info)
{
  if (!info) return;
  MEMORYSTATUS m{};
  m.dwLength = sizeof m;
  GlobalMemoryStatus(&m);
  info->total_physical = m.dwTotalPhys;
  info->available_physical = m.dwAvailPhys;
  info->total_virtual = m.dwTotalVirtual;
  info->available_virtual = m.dwAvailVirtual;
  info->total_page_file = m.dwTotalPageFile;
  info->available_page_file = m.dwAvailPageFile;
  info->memory_load = m.dwMemoryLoad;
}

namespace {

bool on_network_share(const std::string& path)
{
  // The nearest existing folder says where a file that does not exist yet would go.
  std::string probe = path;
  struct statfs fs {};
  // Each failure drops the last component, so /mnt/a/new is tried as /mnt/a, then /mnt, then /; a
  // failure at / ends the search.
  while (statfs(probe.c_str(), &fs) != 0) {
    std::size_t slash = probe.find_last_of('/');
    if (slash == std::string::npos || probe == "/") return false;
    probe = slash == 0 ? "/" : probe.substr(0, slash);
  }
  switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42ul:  // CIFS
    case 0xFE534D42ul:  // SMB2
    case CODA_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

char* qualify_path(char* out, std::size_t size, const char* name, bool fixed_disk)
{
  if (!out || size == 0) return nullptr;
  // Emptied first, so that every later failure leaves an empty text; name must therefore not share
  // this storage.
  out[0] = 0;
  if (!name || !name[0]) return nullptr;
  std::string text = name;
  for (char& c : text)
    if (c == '\\') c = '/';
  if (text[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return nullptr;
    text = std::string(cwd) + "/" + text;
  }
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t next = text.find('/', at);
    if (next == std::string::npos) next = text.size();
    std::string part = text.substr(at, next - at);
    // Resolved by text alone, without following links: /a/./b/../c gives /a/c, and .. at the root
    // stays there.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = next + 1;
  }
  std::string full;
  for (const auto& p : parts) full += "/" + p;
  if (full.empty()) full += '/';
  if (full.size() + 1 > size) return nullptr;
  // The file system is probed only when fixed_disk is set and the platform is not OS_WIN95.
  if (fixed_disk && get_os_version(nullptr) != OS_WIN95 && on_network_share(full)) return nullptr;
  std::memcpy(out, full.c_str(), full.size() + 1);
  return out;
}

// The handle carries descriptor + 1, so that descriptor 0 is not null.
HANDLE os_file_handle(int descriptor)
{
  // fcntl fails for a descriptor that is not open, so a handle is given only for an open one from
  // 0 to 59.
  if (descriptor < 0 || descriptor > 59 || fcntl(descriptor, F_GETFD) == -1) return nullptr;
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor) + 1);
}

int os_file_descriptor(HANDLE handle)
{
  // Undoes the + 1: handle value 6 is descriptor 5, and null gives -1.
  return handle ? static_cast<int>(reinterpret_cast<std::intptr_t>(handle) - 1) : -1;
}

// ---- texts

char* format_colour(char* out, COLORREF colour, bool hex)
{
  std::snprintf(out, COLOUR_TEXT_SIZE, hex ? "(0x%02X,0x%02X,0x%02X)" : "(%d,%d,%d)", GetRValue(colour),
                GetGValue(colour), GetBValue(colour));
  return out;
}

bool parse_colour(const char** cursor, COLORREF* colour)
{
  // Scanning moves a copy of the cursor, so on failure both *cursor and *colour keep their values.
  const char* p = *cursor;
  if (!scan_char(&p, '(')) return false;
  std::uint32_t part[3];
  for (int i = 0; i < 3; i++) {
    skip_blanks(&p);
    bool ok;
    // The prefix is tested for each part, so decimal and hex may mix, as in (255,0x80,0).
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      p += 2;
      ok = std::isxdigit(static_cast<unsigned char>(*p)) && scan_hex(&p, &part[i]);
    } else {
      ok = scan_uint(&p, &part[i]);
    }
    if (!ok || !scan_char(&p, i < 2 ? ',' : ')')) return false;
    // Larger numbers keep their low byte: 300 becomes 44.
    part[i] &= 0xFF;
  }
  *colour = RGB(static_cast<int>(part[0]), static_cast<int>(part[1]), static_cast<int>(part[2]));
  *cursor = p;
  return true;
}

char* format_thousands(std::int32_t number, char* buffer)
{
  // A caller's buffer needs 15 bytes for the longest result, -2,147,483,648 and its terminator.
  static char own[THOUSANDS_SIZE];
  char* out = buffer ? buffer : own;
  // The magnitude in 64 bits, so that the most negative number has one too.
  std::int64_t magnitude = number < 0 ? -static_cast<std::int64_t>(number) : number;
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(magnitude));
  std::size_t length = 0;
  if (number < 0) out[length++] = '-';
  for (int i = 0; i < n; i++) {
    // A comma goes where a multiple of three digits remains, but not first: 1234567 gets them at i
    // 1 and i 4, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out[length++] = ',';
    out[length++] = digits[i];
  }
  out[length] = 0;
  std::printf("'%s'\n", out);
  return out;
}

char* title_case(char* text, bool keep_mixed)
{
  if (!text) return text;
  // With keep_mixed, a single lowercase letter leaves the whole text alone, so only text without
  // any is changed.
  if (keep_mixed)
    for (const char* p = text; *p; p++)
      if (std::islower(static_cast<unsigned char>(*p))) return text;
  bool in_word = false;
  for (char* p = text; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    // A character that is not a letter ends the word, so AB2CD becomes Ab2Cd.
    if (std::isalpha(c)) {
      *p = static_cast<char>(in_word ? std::tolower(c) : std::toupper(c));
      in_word = true;
    } else {
      in_word = false;
    }
  }
  return text;
}
