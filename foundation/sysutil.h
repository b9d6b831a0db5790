// System utilities over the platform layer: dates and times in the user's
// regional settings (WIN.INI [intl]), the platform's identity, memory
// figures, full paths, file handles behind descriptors, and small texts:
// colours, grouped numbers, capitals.
// The window, clipboard and text-measuring utilities are in winframe/sysutil_win.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/base/types.h"

// ---- dates and times (results in static buffers, valid until the next call
// of the same function)

// The date in the short or long picture of [intl] (see the .cpp); null is now.
const char* format_date(const std::time_t* time, bool long_form);
// Hour, minute and second with the [intl] separator and suffixes; null is now.
const char* format_time(const std::time_t* time);
// A WIN.INI switch: YES, ON, TRUE, 1 give 1; NO, OFF, FALSE, 0 give 0; anything
// else, and nothing stored, the default.
std::int16_t read_ini_bool(const char* section, const char* key, int def);

// ---- the platform
constexpr std::int32_t OS_UNKNOWN = 0;
constexpr std::int32_t OS_WIN16 = 1;  // only names an entry of the name table
constexpr std::int32_t OS_WIN32S = 2;
constexpr std::int32_t OS_WIN95 = 3;
constexpr std::int32_t OS_WINNT = 4;

struct OSVERSION {
  std::int32_t platform;
  const char* name;
  std::uint8_t major;
  std::uint8_t minor;
  std::uint16_t build;
  std::uint16_t debug;      // the debug metric; for Win32s the fourth number of its version
  std::uint8_t host_major;  // Win32s: the 16-bit Windows underneath
  std::uint8_t host_minor;
  std::uint16_t host_debug;
};

// The platform code; fills the record when one is given.
std::int32_t get_os_version(OSVERSION* record);
// WIN32S.INI [WIN32S] VERSION of the form "a.b.c.d"; the outputs given are
// filled only when it is.
bool read_win32s_version(std::uint8_t* major, std::uint8_t* minor, std::uint16_t* build, std::uint16_t* fourth);

struct MEMINFO {
  std::uint32_t total_physical;
  std::uint32_t available_physical;
  std::uint32_t total_virtual;
  std::uint32_t available_virtual;
  std::uint32_t total_page_file;
  std::uint32_t available_page_file;
  std::uint32_t memory_load;  // percent
};
void get_memory_info(MEMINFO* info);

// The full path of name as the system resolves it (against the current folder,
// "." and ".." removed, '\' read as a separator), without opening it. With
// fixed_disk the file must also lie on a local file system, not a network share.
// Null and an empty out when that fails or the result does not fit.
char* qualify_path(char* out, std::size_t size, const char* name, bool fixed_disk);
template <std::size_t N>
char* qualify_path(char (&out)[N], const char* name, bool fixed_disk)
{
  return qualify_path(out, N, name, fixed_disk);
}

// The system handle behind a descriptor 0 to 59 (null outside that range or
// when it is not open), and the descriptor behind such a handle (-1 for null).
HANDLE os_file_handle(int descriptor);
int os_file_descriptor(HANDLE handle);

// ---- texts
// A COLORREF as "(r,g,b)" or "(0xRR,0xGG,0xBB)"; out holds COLOUR_TEXT_SIZE bytes.
constexpr std::size_t COLOUR_TEXT_SIZE = 20;
char* format_colour(char* out, COLORREF colour, bool hex);
// "(r,g,b)" with decimal or 0x-hexadecimal components, each cut to 8 bits;
// the cursor moves past ')' only on success.
bool parse_colour(const char** cursor, COLORREF* colour);
// The number with ',' between groups of three digits; buffer (at least
// THOUSANDS_SIZE bytes) or a static one when null. Also traced to standard output.
constexpr std::size_t THOUSANDS_SIZE = 16;
char* format_thousands(std::int32_t number, char* buffer);
// In place: lower case with a capital at the start of every run of letters;
// with keep_mixed a text that has any lower-case letter is left alone.
char* title_case(char* text, bool keep_mixed);
