/*
 * Works out the program's folders from its own path and the environment, and builds the default
 * preference paths from them. Deriving the paths is plain string work, so the folders named need
 * not exist; make_private_dir is the step that creates them. Defaults that exceed their field are
 * replaced whole, as a cut path would name another folder.
 */
#include "editor/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

PROGRAM_PATHS program_paths;

namespace {

// The folder holding a path: "/a/b/c" gives "/a/b", "/a" gives "/".
std::string parent_of(const std::string& path)
{
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  // An empty program path also ends here, which makes the data folder "./share/talo".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string join(const std::string& dir, const char* name)
{
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

PROGRAM_PATHS derive_program_paths(const std::string& program_path, const char* xdg_data_home, const char* home)
{
  PROGRAM_PATHS paths;
  paths.program_dir = parent_of(program_path);
  // "/opt/x/bin/talo" gives "/opt/x/bin" and then "/opt/x/share/talo".
  paths.data_dir = join(parent_of(paths.program_dir), "share/talo");
  std::string base;
  if (xdg_data_home && xdg_data_home[0] == '/') {
    base = xdg_data_home;
  } else {
    base = join(home && *home ? home : "/", ".local/share");
  }
  paths.user_dir = join(base, "talo");
  return paths;
}

std::string self_program_path()
{
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  // readlink writes no NUL, so the length has to come from its result.
  return std::string(buffer, static_cast<size_t>(n));
}

std::string home_dir()
{
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

DEFAULT_PATHS default_paths(const PROGRAM_PATHS& paths)
{
  DEFAULT_PATHS d;
  d.library = paths.user_dir + ";" + paths.data_dir;
  d.module = join(paths.user_dir, "MODELS");
  d.results = join(paths.user_dir, "RESULTS");
  // The ';' counts too: two folders of 131 characters just fit in 263.
  if (d.library.size() > LIBRARY_PATH_MAX) {
    d.library = paths.data_dir.size() <= LIBRARY_PATH_MAX ? paths.data_dir : "";
    d.shortened = true;
  }
  if (d.module.size() > MODULE_PATH_MAX) {
    d.module.clear();
    d.shortened = true;
  }
  if (d.results.size() > RESULTS_PATH_MAX) {
    d.results.clear();
    d.shortened = true;
  }
  return d;
}

bool make_private_dir(const std::string& dir)
{
  if (dir.empty()) return false;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string parent = parent_of(dir);
  // The recursion stops at "/" or ".", each its own parent.
  if (parent != dir && !make_private_dir(parent)) return false;
  // EEXIST covers a folder that another process made since the stat.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}
