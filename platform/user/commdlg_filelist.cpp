// The file dialog's model: filters, matching, folder listing and the checks
// of a chosen name.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/user/commdlg_filelist.h"

namespace {
// The cast is needed because std::tolower is undefined for negative values, and a plain char
// beyond ASCII can be negative.
int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// '*' runs back to its last position when a later part fails: linear in practice.
bool glob(const char* p, const char* pe, const char* s)
{
  // star marks the last '*' and resume the place in the name up to which it has matched. For "*ab"
  // and "aab", 'b' fails on the second 'a'; the star then takes one more character and "ab"
  // matches from there.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (p < pe && (*p == '?' || lower(*p) == lower(*s))) {
      ++p, ++s;
    } else if (p < pe && *p == '*') {
      star = p++;
      resume = s;
    } else if (star) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (p < pe && *p == '*') ++p;
  // A match needs the whole pattern used up; the name has ended by now, and left-over stars stand
  // for nothing.
  return p == pe;
}

bool one_pattern(const char* p, const char* pe, const char* name)
{
  if (glob(p, pe, name)) return true;
  // A trailing ".*" also fits a name without a dot: "*.*" is tried again as "*" and so matches
  // "Makefile".
  return pe - p >= 2 && pe[-2] == '.' && pe[-1] == '*' && !std::strchr(name, '.') && glob(p, pe - 2, name);
}

bool less_name(const FOLDER_ENTRY& a, const FOLDER_ENTRY& b)
{
  if (a.folder != b.folder) return a.folder;
  int c = strcasecmp(a.name.c_str(), b.name.c_str());
  // Names that differ only in case are ordered by their exact bytes, so the sorted order is the
  // same every time.
  return c != 0 ? c < 0 : a.name < b.name;
}

// stat() follows links, so a link to a folder counts as a folder. On failure *folder is not
// written.
bool exists(const std::string& path, bool* folder = nullptr)
{
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (folder) *folder = S_ISDIR(st.st_mode);
  return true;
}
}  // namespace

bool file_pattern_match(const char* patterns, const char* name)
{
  if (!patterns || !name) return false;
  const char* p = patterns;
  // Each turn takes the piece up to the next semicolon and trims its outer spaces: "*.c; *.h" is
  // tried as "*.c", then "*.h". Empty pieces are skipped, so an empty list matches nothing.
  while (*p) {
    while (*p == ' ' || *p == ';') ++p;
    const char* e = p;
    while (*e && *e != ';') ++e;
    const char* t = e;
    while (t > p && t[-1] == ' ') --t;
    if (t > p && one_pattern(p, t, name)) return true;
    p = e;
  }
  return false;
}

std::vector<FILE_FILTER> parse_file_filters(LPCSTR filter)
{
  std::vector<FILE_FILTER> out;
  if (!filter) return out;
  const char* p = filter;
  while (*p) {
    FILE_FILTER f;
    f.description = p;
    p += f.description.size() + 1;
    f.patterns = p;
    // The step over the terminator is left out when the pattern is empty, since p may then already
    // stand on the final zero. "Text\0*.txt\0\0" moves p by 5, then by 6, and stops.
    p += f.patterns.size() + (*p ? 1 : 0);
    out.push_back(std::move(f));
    if (!*p) break;
  }
  return out;
}

std::vector<FOLDER_ENTRY> list_folder(const std::string& folder, const std::string& patterns)
{
  std::vector<FOLDER_ENTRY> out;
  DIR* d = opendir(folder.c_str());
  // A folder that cannot be opened looks the same as an empty one.
  if (!d) return out;
  std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    FOLDER_ENTRY f;
    f.name = e->d_name;
    if (e->d_type == DT_DIR) {
      f.folder = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      if (!exists(base + f.name, &f.folder)) continue;  // a dangling link opens nothing
    }
    // Folders skip the pattern test, so the user can still move about under a narrow filter.
    if (f.folder || file_pattern_match(patterns.c_str(), f.name.c_str())) out.push_back(std::move(f));
  }
  closedir(d);
  std::sort(out.begin(), out.end(), less_name);
  return out;
}

std::vector<std::string> folder_chain(const std::string& folder)
{
  std::vector<std::string> out;
  std::filesystem::path p(folder);
  for (;;) {
    out.push_back(p.string());
    std::filesystem::path up = p.parent_path();
    // The root is its own parent, which ends an absolute path; a relative one ends when no parent
    // is left. "/home/a" yields "/home/a", "/home" and "/", then turned round.
    if (up == p || up.empty()) break;
    p = up;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string resolve_typed_path(const std::string& folder, const std::string& typed)
{
  std::filesystem::path p(typed);
  if (p.is_relative()) p = std::filesystem::path(folder) / p;
  // The path is tidied as text alone: nothing has to exist and links are not followed. "../b/"
  // typed in "/home/a" becomes "/home/b/", and the final slash is then dropped, except for the
  // root itself.
  std::string s = p.lexically_normal().string();
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

FILE_CHECK check_chosen_file(const OPENFILENAME& ofn, bool save, std::string& path,
                             bool (*ask)(HWND, const std::string&), HWND owner)
{
  std::size_t slash = path.rfind('/');
  std::string name = path.substr(slash + 1);
  // Done before the other checks, so that length and existence are judged on the name really used.
  // With "txt" as the extension "notes" becomes "notes.txt", while "notes." already has a dot and
  // stays.
  if (ofn.lpstrDefExt && *ofn.lpstrDefExt && name.find('.') == std::string::npos)
    path += std::string(".") + ofn.lpstrDefExt;
  // The terminating zero needs room too: 259 characters just fit a buffer of 260.
  if (path.size() + 1 > ofn.nMaxFile) return FILE_CHECK::too_long;
  bool folder = false;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && (!exists(dir, &folder) || !folder))
    return FILE_CHECK::no_path;
  bool there = exists(path);
  if (!save && (ofn.Flags & OFN_FILEMUSTEXIST) && !there) return FILE_CHECK::no_file;
  // The question comes last, so the user is not asked about a name that would be refused anyway.
  // Without an ask function an existing file is not replaced.
  if (save && there && (ofn.Flags & OFN_OVERWRITEPROMPT) && !(ask && ask(owner, path))) return FILE_CHECK::not_replaced;
  return FILE_CHECK::ok;
}

void store_chosen_file(OPENFILENAME& ofn, const std::string& path, DWORD filter_index)
{
  // The path must have passed check_chosen_file() with the same structure, as its length is not
  // tested again here.
  std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
  std::size_t name = path.rfind('/') + 1;
  std::size_t dot = path.rfind('.');
  ofn.nFileOffset = static_cast<WORD>(name);
  // For "/home/a/b.txt" the name starts at 8 and the extension at 10. A dot in a folder name does
  // not count; without an extension the offset points at the terminating zero.
  ofn.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : path.size());
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
    // A title longer than its buffer is cut to fit, with the last place kept for the zero.
    std::size_t n = std::min<std::size_t>(path.size() - name, ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, path.c_str() + name, n);
    ofn.lpstrFileTitle[n] = 0;
  }
  if (filter_index) ofn.nFilterIndex = filter_index;
  if (!(ofn.Flags & OFN_NOCHANGEDIR)) {
    std::string dir = name <= 1 ? "/" : path.substr(0, name - 1);
    // The file is chosen even when its folder cannot become the current one.
    [[maybe_unused]] int kept = chdir(dir.c_str());
  }
}

std::string starting_folder(const OPENFILENAME& ofn)
{
  bool folder = false;
  // A bare file name says nothing about a folder, so only a text with a slash is considered.
  if (ofn.lpstrFile && std::strchr(ofn.lpstrFile, '/')) {
    std::string dir = std::filesystem::path(ofn.lpstrFile).parent_path().string();
    if (dir.empty()) dir = "/";
    std::error_code ec;
    dir = std::filesystem::absolute(dir, ec).lexically_normal().string();
    // Resolving "." against the folder gives it the form used elsewhere in the dialog, without a
    // final slash.
    if (exists(dir, &folder) && folder) return resolve_typed_path(dir, ".");
  }
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir && exists(ofn.lpstrInitialDir, &folder) && folder) {
    std::error_code ec;
    return resolve_typed_path(std::filesystem::absolute(ofn.lpstrInitialDir, ec).string(), ".");
  }
  std::error_code ec;
  // The error_code form does not throw on a failed lookup; the result is then empty.
  return std::filesystem::current_path(ec).string();
}
