/*
 * Collects file helpers: opening along a folder list, small binary values, temporary and backup
 * names, and a folder search. Two things are shared by the whole program: the path left by
 * open_on_path and the one running search. find_first takes a sorted snapshot of matching names,
 * and find_next then looks up each one's attributes as it is reached. A new open_on_path or
 * find_first replaces the earlier result, so callers copy what they want to keep.
 */
#include "foundation/fileutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/charclass.h"
#include "foundation/strutil.h"

namespace {

char found_buffer[PATH_SIZE];
// Only the address of this byte matters: it gives FOUND_MARK a value that no opened file can have.
char found_mark_object;

bool exists(const char* path)
{
  struct stat st;
  // Folders count as existing too; an empty path does not.
  return *path && stat(path, &st) == 0;
}

}  // namespace

FILE* const FOUND_MARK = reinterpret_cast<FILE*>(&found_mark_object);

const char* found_path() { return found_buffer; }

// The name as given wins over the list. After a null result found_path() may still hold the last
// candidate tried, so the result has to be checked first.
FILE* open_on_path(const char* list, const char* name, const char* mode, int fallback)
{
  bool found = text_copy_fit(found_buffer, sizeof found_buffer, name) && exists(found_buffer);
  if (!found && list) {
    for (const char* entry = list; *entry && !found;) {
      const char* end = strchr(entry, ';');
      size_t len = end ? static_cast<size_t>(end - entry) : strlen(entry);
      if (len > 0) {
        std::string folder(entry, len);
        found = path_join(found_buffer, folder.c_str(), name) && exists(found_buffer);
      }
      // Steps over the ';' or, at the last entry, onto the closing NUL that ends the loop. In
      // "a;;b" the empty entry is skipped, not taken as the current folder.
      entry += end ? len + 1 : len;
    }
  }
  if (found) return mode ? fopen(found_buffer, mode) : FOUND_MARK;
  if (fallback && mode) {
    text_copy_fit(found_buffer, sizeof found_buffer, name);
    return fopen(name, mode);
  }
  return nullptr;
}

int write_dword(std::uint32_t value, FILE* file)
{
  // 0x12345678 is written as 78 56 34 12, whatever the machine's byte order. After a failure some
  // of the bytes may already be in the file.
  for (int i = 0; i < 4; i++)
    if (fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file) == EOF) return 0;
  return 1;
}

std::uint32_t read_dword(FILE* file)
{
  std::uint32_t value = 0;
  for (int i = 0; i < 4; i++) {
    int c = fgetc(file);
    if (c == EOF) break;
    // The cast comes before the shift, since a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    value |= static_cast<std::uint32_t>(c) << (8 * i);
  }
  return value;
}

int write_name(const char* name, FILE* file)
{
  size_t len = strlen(name);
  // The length has to fit the single byte in front of the characters.
  if (len > 255) return 0;
  if (fputc(static_cast<int>(len), file) == EOF) return 0;
  return fwrite(name, 1, len, file) == len;
}

char* read_name(char* buffer, FILE* file)
{
  int len = fgetc(file);
  // A missing length byte is treated as length 0, so the caller gets an empty text and not null.
  if (len == EOF) len = 0;
  char* text = buffer ? buffer : new char[static_cast<size_t>(len) + 1];
  size_t got = fread(text, 1, static_cast<size_t>(len), file);
  text[got] = 0;
  // A cut name leaves nothing to release: a text allocated here is freed, and a caller's buffer is
  // made empty.
  if (got != static_cast<size_t>(len)) {
    if (!buffer)
      delete[] text;
    else
      buffer[0] = 0;
    return nullptr;
  }
  return text;
}

char* make_temp_name(char* out, size_t size, const char* prefix)
{
  std::string folder;
  const char* tmp = getenv("TMP");
  if (tmp && *tmp) {
    folder = tmp;
  } else {
    char cwd[PATH_SIZE];
    if (!getcwd(cwd, sizeof cwd)) {
      if (size) out[0] = 0;
      return nullptr;
    }
    folder = cwd;
  }
  int counter = static_cast<int>(time(nullptr) % 10000);
  // The counter wraps from 9999 to 0, so 10,000 tries cover each number once.
  for (int tries = 0; tries < 10000; tries++, counter = (counter + 1) % 10000) {
    std::string name = prefix;
    char digits[16];
    snprintf(digits, sizeof digits, "%04d.TMP", counter);
    name += digits;
    if (!path_join(out, size, folder.c_str(), name.c_str())) return nullptr;
    // Creating the file is the test: nobody can take the name in between.
    int fd = open(out, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return out;
    }
    // Only a taken name is worth another number; an error such as a missing folder would come back
    // each time.
    if (errno != EEXIST) break;
  }
  out[0] = 0;
  return nullptr;
}

int make_dir_path(char* path)
{
  size_t len = strlen(path);
  if (len > 1 && path[len - 1] == '/') path[--len] = 0;
  // For "a/b/c" this makes "a" and "a/b", cutting the path at each '/' for a moment, so path must
  // be writable. Starting at 1 keeps a leading '/' from becoming an empty path. Results are
  // ignored here because these folders often exist already.
  for (size_t i = 1; i < len; i++) {
    if (path[i] != '/') continue;
    path[i] = 0;
    mkdir(path, 0777);
    path[i] = '/';
  }
  // The last folder alone decides the result, so -1 also comes back when it was there before.
  return mkdir(path, 0777) == 0 ? 0 : -1;
}

char* backup_name(char* out, size_t size, const char* path, const char* /*ext*/)
{
  char folder[PATH_SIZE];
  std::string name = "Backup of ";
  name += path_find_name(path);
  if (!path_dir(folder, path)) return nullptr;
  return path_join(out, size, folder, name.c_str());
}

namespace {

// Names in a folder matching a file pattern, ignoring case, as the system's
// directory search matches them.
bool pattern_match(const char* p, const char* n)
{
  // The position after the latest '*' and the name position it was tried at. On a mismatch that
  // '*' takes one more character and matching resumes behind it: "*ab" against "aab" fails at the
  // second 'a', lets the star take the first, then matches. Earlier stars never need another try.
  const char* star_p = nullptr;
  const char* star_n = nullptr;
  for (;;) {
    if (*p == '*') {
      star_p = ++p;
      star_n = n;
      continue;
    }
    if (*n && *p && (*p == '?' || to_lower_ascii(*p) == to_lower_ascii(*n))) {
      p++;
      n++;
      continue;
    }
    if (!*p && !*n) return true;
    if (!star_p || !*star_n) return false;
    n = ++star_n;
    p = star_p;
  }
}

bool file_pattern_match(const char* pattern, const char* name)
{
  if (pattern_match(pattern, name)) return true;
  // "x.*" also matches "x", as "*.*" matches names without a dot.
  size_t len = strlen(pattern);
  if (len >= 2 && strcmp(pattern + len - 2, ".*") == 0)
    return pattern_match(std::string(pattern, len - 2).c_str(), name);
  return false;
}

// The names of a folder that match a pattern, in name order.
bool scan_folder(const char* pattern, std::string* folder, std::vector<std::string>* names)
{
  char dir[PATH_SIZE];
  if (!path_dir(dir, pattern)) return false;
  *folder = dir;
  const char* name_pattern = path_find_name(pattern);
  DIR* d = opendir(*dir ? dir : ".");
  if (!d) return false;
  while (dirent* entry = readdir(d))
    if (file_pattern_match(name_pattern, entry->d_name)) names->push_back(entry->d_name);
  closedir(d);
  // readdir gives no fixed order. The sort compares bytes, so capitals come before small letters.
  std::sort(names->begin(), names->end());
  return true;
}

std::uint64_t file_time(const timespec& t)
{
  constexpr std::int64_t epoch_1601 = 11644473600;
  // Seconds become units of 100 ns counted from 1601: Unix time 0 gives 116444736000000000. Times
  // before 1601 become 0.
  std::int64_t ticks = (static_cast<std::int64_t>(t.tv_sec) + epoch_1601) * 10000000 + t.tv_nsec / 100;
  return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

// Uses local time. 2024-03-05 14:30:10 gives date 44 << 9 | 3 << 5 | 5 = 22629 and clock 14 << 11
// | 30 << 5 | 5 = 29637. Odd seconds are rounded down, as only half the seconds are stored.
void dos_date_time(time_t t, std::uint16_t* date, std::uint16_t* clock)
{
  tm local;
  if (!localtime_r(&t, &local) || local.tm_year < 80) {
    *date = (1 << 5) | 1;  // 1980-01-01, the earliest the encoding holds
    *clock = 0;
    return;
  }
  *date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  *clock = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

bool fill_record(FINDREC* rec, const std::string& folder, const std::string& name)
{
  char path[PATH_SIZE];
  if (!path_join(path, folder.c_str(), name.c_str())) return false;
  struct stat st;
  // The entry may have gone since the folder was read, or be a link that leads nowhere; find_next
  // then moves on to the next name.
  if (stat(path, &st) != 0) return false;
  memset(rec, 0, sizeof *rec);
  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FIND_DIRECTORY;
  if (name[0] == '.' && name != "." && name != "..") attributes |= FIND_HIDDEN;
  if (!(st.st_mode & S_IWUSR)) attributes |= FIND_READONLY;
  // FIND_NORMAL stands alone: it is set only when no other attribute is.
  rec->attributes = attributes ? attributes : FIND_NORMAL;
  dos_date_time(st.st_mtim.tv_sec, &rec->write_date, &rec->write_time);
  // No creation time here: the last change stands in for it.
  dos_date_time(st.st_ctim.tv_sec, &rec->create_date, &rec->create_time);
  // A file of 5 GiB is reported as 1 GiB.
  rec->size = static_cast<std::uint32_t>(st.st_size & 0xFFFFFFFF);
  text_copy_fit(rec->long_name, sizeof rec->long_name, name.c_str());
  rec->created = file_time(st.st_ctim);
  rec->accessed = file_time(st.st_atim);
  rec->written = file_time(st.st_mtim);
  return true;
}

// The state of the one search. names is fixed when the search starts and next is the index of the
// name to look at next; record is what callers get a pointer to, so each step overwrites it.
struct SEARCH {
  bool open = false;
  std::uint32_t filter = 0;
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
  FINDREC record{};

  ~SEARCH() { find_close(); }
};

SEARCH search;

bool passes(const FINDREC& rec, std::uint32_t filter)
{
  if (!(filter & FIND_DIRECTORY) && (rec.attributes & FIND_DIRECTORY)) return false;
  constexpr std::uint32_t mask = FIND_HIDDEN | FIND_SYSTEM;
  // The hidden bit must agree, not merely be allowed: a filter with FIND_HIDDEN gives hidden
  // entries only, one without it gives none of them.
  return (rec.attributes & mask) == (filter & mask);
}

}  // namespace

void find_close()
{
  search.open = false;
  search.names.clear();
  search.next = 0;
}

FINDREC* find_first(const char* pattern, std::uint32_t filter)
{
  // Closing first means that a failed scan leaves no older search for find_next to continue.
  find_close();
  if (!scan_folder(pattern, &search.folder, &search.names)) return nullptr;
  search.open = true;
  search.filter = filter;
  return find_next();
}

FINDREC* find_next()
{
  while (search.open && search.next < search.names.size()) {
    const std::string& name = search.names[search.next++];
    if (!fill_record(&search.record, search.folder, name)) continue;
    if (passes(search.record, search.filter)) return &search.record;
    printf("skip [%s]\n", search.record.long_name);
  }
  find_close();
  return nullptr;
}

int rotate_backups(const char* path, const char* suffix, int count)
{
  if (!exists(path)) return 1;
  // Suffix and number together make at most three characters: "bak" is cut to "ba" with numbers 1
  // to 9, while "b" allows 1 to 99. A larger count is lowered to that limit.
  std::string cut(suffix, std::min<size_t>(strlen(suffix), 2));
  int highest = cut.size() == 2 ? 9 : 99;
  count = std::min(count, highest);
  char stem[PATH_SIZE];
  if (!path_strip_ext(stem, path)) return 0;
  std::string base = std::string(stem) + "." + cut;

  // The backups that exist, by number, under the names they have: the stem exactly as the
  // file system has it (wildcard characters in it are just characters, and a design whose
  // name differs in case is another design), a dot, the suffix in any case and a number.
  std::vector<std::string> existing(static_cast<size_t>(highest) + 1);
  char folder[PATH_SIZE];
  if (!path_dir(folder, stem)) return 0;
  std::string prefix = std::string(path_find_name(stem)) + ".";
  if (DIR* d = opendir(*folder ? folder : ".")) {
    while (dirent* entry = readdir(d)) {
      const char* name = entry->d_name;
      if (strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
      const char* p = name + prefix.size();
      if (text_compare_nocase_n(p, cut.c_str(), static_cast<int>(cut.size())) != 0) continue;
      p += cut.size();
      // Reading stops as soon as n passes highest, so a long run of digits cannot overflow; the
      // digits left over then make the name fail the test below.
      int n = 0;
      while (is_digit(*p) && n <= highest) n = n * 10 + (*p++ - '0');
      char full[PATH_SIZE];
      if (*p == 0 && n > 0 && n <= highest && path_join(full, folder, name)) existing[static_cast<size_t>(n)] = full;
    }
    closedir(d);
  }
  auto numbered = [&](int n) { return base + std::to_string(n); };

  // With count 3 this deletes backup 3 and above, then renames 2 to 3 and 1 to 2, and the file
  // itself becomes 1. Going from high to low keeps a rename from landing on a backup that has
  // still to move. Gaps in the numbers are passed over.
  for (int n = std::max(count, 1); n <= highest; n++)
    if (!existing[static_cast<size_t>(n)].empty() && unlink(existing[static_cast<size_t>(n)].c_str()) != 0) return 0;
  for (int n = count - 1; n >= 1; n--)
    if (!existing[static_cast<size_t>(n)].empty() &&
        rename(existing[static_cast<size_t>(n)].c_str(), numbered(n + 1).c_str()) != 0)
      return 0;
  // On success path no longer exists under its own name, so the caller has to write the file anew.
  return rename(path, numbered(1).c_str()) == 0;
}
