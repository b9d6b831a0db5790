// Files: opening along a folder list, short names and 32-bit values on open
// files, temporary names, folder chains, backup names and numbered backup
// series, and a file search with an attribute filter.
// Failures are reported by the result (null, 0 or -1); nothing is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "foundation/pathname.h"

// The full path of the file found by the last open_on_path.
const char* found_path();

// With a null mode open_on_path answers this mark when the file exists. It is
// no open file: never read from it or close it.
extern FILE* const FOUND_MARK;

// Looks for name as given, then in each folder of the ';'-separated list.
// Found: the file opened with mode, or FOUND_MARK without a mode. Not found:
// with fallback the name as given opened with mode (so a file to be written
// is made where the caller named it), otherwise null.
FILE* open_on_path(const char* list, const char* name, const char* mode, int fallback);

// One 32-bit value as 4 bytes, low byte first. 1 on success.
int write_dword(std::uint32_t value, FILE* file);
// Missing bytes read as 0.
std::uint32_t read_dword(FILE* file);

// A length byte and the characters. A name over 255 characters is refused
// (0, nothing written); 1 on success.
int write_name(const char* name, FILE* file);
// Into a 256-byte buffer, or a new[] text the caller owns when buffer is null.
// The end of the file before the length byte gives an empty text; a name cut
// short by the end of the file gives null.
char* read_name(char* buffer, FILE* file);
template <size_t N>
char* read_name(char (&buffer)[N], FILE* file)
{
  static_assert(N >= 256, "a short name needs 256 bytes");
  return read_name(static_cast<char*>(buffer), file);
}

// Makes and creates, exclusively, a new empty file named "%s%04d.TMP" from
// prefix and a counter, in the folder named by TMP or else the current folder.
// The counter starts at the time in seconds modulo 10,000 and steps on while
// the name is taken. Null and an empty out when no file can be made.
char* make_temp_name(char* out, size_t size, const char* prefix);
template <size_t N>
char* make_temp_name(char (&out)[N], const char* prefix)
{
  return make_temp_name(out, N, prefix);
}

// Creates every folder of path; folders that exist are passed over. A
// trailing '/' is removed from path. 0 when the last folder was created.
int make_dir_path(char* path);

// "Backup of " and the name part of path, in the same folder.
char* backup_name(char* out, size_t size, const char* path, const char* ext);
template <size_t N>
char* backup_name(char (&out)[N], const char* path, const char* ext)
{
  return backup_name(out, N, path, ext);
}

// Keeps numbered backups "<path without extension>.<suffix><n>", 1 the newest,
// and makes the file itself backup 1. 1 on success (also when the file does
// not exist), 0 when a delete or rename failed.
int rotate_backups(const char* path, const char* suffix, int count);

// File attributes, with the system's bit values.
constexpr std::uint32_t FIND_READONLY = 0x01;
constexpr std::uint32_t FIND_HIDDEN = 0x02;
constexpr std::uint32_t FIND_SYSTEM = 0x04;
constexpr std::uint32_t FIND_DIRECTORY = 0x10;
constexpr std::uint32_t FIND_ARCHIVE = 0x20;
constexpr std::uint32_t FIND_NORMAL = 0x80;

struct FINDREC {
  std::uint32_t attributes;
  std::uint16_t write_date;  // file-system date: (year - 1980) << 9 | month << 5 | day
  std::uint16_t write_time;  // hour << 11 | minute << 5 | second / 2
  std::uint16_t create_date;
  std::uint16_t create_time;
  std::uint32_t size;  // low 32 bits
  char short_name[16];
  char long_name[260];
  std::uint64_t created;  // 100 ns since 1601-01-01 UTC
  std::uint64_t accessed;
  std::uint64_t written;
};

// Starts a search of the folder of pattern for names matching its name part
// ('*' and '?', ignoring case; "*.*" matches every name), in name order.
// An entry is passed over when filter lacks FIND_DIRECTORY and it is a
// folder, or when its hidden and system bits differ from the filter's.
// Names starting with '.' are hidden. The program-wide record or null.
FINDREC* find_first(const char* pattern, std::uint32_t filter);
// The next entry, or null (the search is then closed).
FINDREC* find_next();
void find_close();
