/*
 * Publishes this process's windows as small files in the runtime directory and reads back those of
 * other processes. Adding and removing touch files named with this process's own id; the listing
 * and the alive check read a file through one helper and compare its stored start time with that
 * of the process now holding the id. There is no lock: an entry is written under a temporary name
 * and renamed, so a reader finds a whole entry or none. Without a usable directory the calls do
 * nothing or report no windows.
 */
#include "platform/kernel/window_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/kernel/runtime_dir.h"

// One small file per window, "windows/<pid>-<handle hex>", holding the
// process's start time and the class name. A file whose process has gone (or
// whose id now belongs to a later process) is stale and is removed by whoever
// reads it.
namespace {
// Gives the path with its closing slash, or an empty string, which callers must test. The result
// of mkdir is not examined: another process may have just made the directory, and the ownership
// test decides either way.
std::string windows_dir()
{
  std::string d = runtime_path("windows");
  if (d.empty()) return d;
  struct stat st {};
  if (lstat(d.c_str(), &st) != 0) mkdir(d.c_str(), 0700);
  if (!owned_by_user(d.c_str())) return {};
  return d + "/";
}

// Process 4242 and handle 0x1a give "4242-1a"; registry_other_windows parses this form, so the two
// must change together.
std::string entry_name(long pid, unsigned long long handle)
{
  char name[64];
  std::snprintf(name, sizeof name, "%ld-%llx", pid, handle);
  return name;
}

bool read_entry(const std::string& path, unsigned long long* start, std::string* cls)
{
  if (!owned_by_user(path.c_str())) return false;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  *start = std::strtoull(line.c_str(), nullptr, 10);
  // An empty class name still passes, since its line break is there to be read.
  if (!std::getline(in, *cls)) return false;
  return true;
}
}  // namespace

void registry_add_window(unsigned long long local_handle, const char* class_name)
{
  std::string dir = windows_dir();
  if (dir.empty()) return;
  long pid = static_cast<long>(getpid());
  std::string path = dir + entry_name(pid, local_handle);
  std::string tmp = path + ".new";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text = std::to_string(process_start_time(pid)) + "\n" + (class_name ? class_name : "") + "\n";
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) unlink(tmp.c_str());
}

void registry_remove_window(unsigned long long local_handle)
{
  std::string dir = windows_dir();
  if (dir.empty()) return;
  unlink((dir + entry_name(static_cast<long>(getpid()), local_handle)).c_str());
}

std::vector<WINDOW_ENTRY> registry_other_windows()
{
  std::vector<WINDOW_ENTRY> out;
  std::string dir = windows_dir();
  if (dir.empty()) return out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  long self = static_cast<long>(getpid());
  while (dirent* de = readdir(d)) {
    long pid = 0;
    unsigned long long handle = 0;
    int used = 0;
    // %n is not counted in the result, so 2 means both numbers were read. Text left after them
    // rules the name out: "4242-1a.new" stops at the dot.
    if (std::sscanf(de->d_name, "%ld-%llx%n", &pid, &handle, &used) != 2 || de->d_name[used] != 0) continue;
    if (pid == self || pid <= 0) continue;
    std::string path = dir + de->d_name;
    unsigned long long start = 0;
    WINDOW_ENTRY e;
    if (!read_entry(path, &start, &e.class_name)) continue;
    unsigned long long now = process_start_time(pid);
    if (now == 0 || now != start) {
      unlink(path.c_str());
      continue;
    }
    e.pid = pid;
    e.local_handle = handle;
    out.push_back(e);
  }
  closedir(d);
  return out;
}

bool registry_window_alive(long pid, unsigned long long local_handle)
{
  std::string dir = windows_dir();
  if (dir.empty()) return false;
  unsigned long long start = 0;
  std::string cls;
  if (!read_entry(dir + entry_name(pid, local_handle), &start, &cls)) return false;
  // Without the zero test, a stored 0 would match the 0 of a process that cannot be found.
  return process_start_time(pid) == start && start != 0;
}
