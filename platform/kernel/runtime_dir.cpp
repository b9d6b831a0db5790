#include "platform/kernel/runtime_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
std::string dir_cache;
std::string dir_error;
bool resolved = false;

// A directory that is ours and private, made when missing; otherwise what is wrong with it.
bool private_dir(const std::string& path, std::string* why)
{
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = path + " cannot be made (" + std::strerror(errno) + ")";
      return false;
    }
    if (lstat(path.c_str(), &st) != 0) {
      *why = path + " cannot be read (" + std::strerror(errno) + ")";
      return false;
    }
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = path + " is not a folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    *why = path + " belongs to another user";
    return false;
  }
  // A sticky folder is a shared temp folder (/tmp itself): never ours to close.
  if ((st.st_mode & 077) != 0 && ((st.st_mode & S_ISVTX) != 0 || chmod(path.c_str(), 0700) != 0)) {
    *why = path + " is open to other users";
    return false;
  }
  return true;
}

// The parent of the fallback folder: $TMPDIR when it names one, else /tmp.
std::string temp_parent()
{
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

void resolve()
{
  resolved = true;
  dir_cache.clear();
  std::string why;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) {
    struct stat st {};
    std::string base = xdg;
    if (stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0) {
      if (private_dir(base + "/talo", &why)) {
        dir_cache = base + "/talo/";
        return;
      }
    }
  }
  std::string fallback = temp_parent() + "/talo-" + std::to_string(getuid());
  if (private_dir(fallback, &why)) {
    dir_cache = fallback + "/";
    return;
  }
  // Without the folder, atoms and finding other programs' windows cannot work: say so once,
  // rather than have them fail without a word.
  dir_error = "The runtime folder " + why +
              "; TALO cannot share atoms with other programs or find their windows. Remove that folder, or set "
              "XDG_RUNTIME_DIR (or TMPDIR) to a folder of your own, and start TALO again.";
  std::fprintf(stderr, "%s\n", dir_error.c_str());
}
}  // namespace

const std::string& runtime_dir(std::string* error)
{
  if (!resolved) resolve();
  if (dir_cache.empty() && error) *error = dir_error;
  return dir_cache;
}

std::string runtime_path(const char* name)
{
  const std::string& d = runtime_dir();
  if (d.empty()) return {};
  return d + name;
}

bool owned_by_user(const char* path)
{
  struct stat st {};
  if (lstat(path, &st) != 0) return false;
  return st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

unsigned long long process_start_time(long pid)
{
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  std::ifstream in(path);
  if (!in) return 0;
  std::string line;
  std::getline(in, line);
  // The command name may hold spaces and parentheses: fields count from the last ')'.
  auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  // Field 3 is the state; the start time is field 22.
  for (int i = 3; i <= 22; ++i) {
    if (!(rest >> field)) return 0;
  }
  if (line.size() > close + 2 && line[close + 2] == 'Z') return 0;  // a zombie no longer runs
  return std::strtoull(field.c_str(), nullptr, 10);
}

void set_runtime_dir_for_tests(const std::string& dir)
{
  if (dir.empty()) {
    resolve();
    return;
  }
  std::string why;
  resolved = true;
  dir_cache.clear();
  if (private_dir(dir, &why))
    dir_cache = dir.back() == '/' ? dir : dir + "/";
  else
    dir_error = why;
}
