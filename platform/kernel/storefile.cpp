/*
 * Reads, replaces and locks the files that hold a store. The functions that read and save do not
 * take the STORE_LOCK themselves, so a caller that reads and then saves must hold one across both;
 * held_locks counts the holders by path. A save writes a temporary whose name carries the writer's
 * pid, and remove_stale_temps reads that pid back to tell a dead writer's file from a live one's.
 */
#include "platform/kernel/storefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/kernel/runtime_dir.h"

namespace {

struct HELD_LOCK {
  int fd = -1;
  int depth = 0;
};

// The store locks this process holds, by store path.
std::map<std::string, HELD_LOCK> held_locks;

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string folder_of(const std::string& path)
{
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash ? slash : 1);
}

std::string name_of(const std::string& path)
{
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write may take only part of the bytes, so the rest is tried again; a result of 0 counts as
// failure, or the loop could spin.
bool write_all(int fd, const char* p, std::size_t left)
{
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Renames without replacing: EEXIST when the target is taken.
bool rename_no_replace(const std::string& from, const std::string& to)
{
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Other errors, EEXIST among them, are left in errno for set_aside_file.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a hard link cannot replace either.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

// "<pid>-XXXXXX" after the store's temporary prefix; the pid, or 0 for another name.
long temp_writer(const char* rest)
{
  // The bound keeps pid below 1,000,000,000, so it cannot overflow; a longer number then fails the
  // test for '-'. "1234-a1B2c3" gives 1234.
  long pid = 0;
  const char* p = rest;
  while (*p >= '0' && *p <= '9' && pid < 100000000) pid = pid * 10 + (*p++ - '0');
  if (p == rest || *p++ != '-') return 0;
  int n = 0;
  for (; p[n]; n++)
    if (!((p[n] >= '0' && p[n] <= '9') || (p[n] >= 'a' && p[n] <= 'z') || (p[n] >= 'A' && p[n] <= 'Z'))) return 0;
  return n == 6 ? pid : 0;
}

}  // namespace

// Works from the top down: for "/a/b/c" with only "/a" there, the recursion makes "/a/b" before
// this call makes "/a/b/c".
bool make_folders(const std::string& dir)
{
  if (dir.empty()) return true;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !make_folders(dir.substr(0, slash))) return false;
  // Another process may have made it since the stat, so EEXIST is success.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

int open_store_file(const std::string& path, STORE_READ_RESULT* failure, std::string* reason)
{
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *failure = errno == ENOENT ? STORE_MISSING : STORE_UNREADABLE;
    if (*failure == STORE_UNREADABLE && reason) *reason = std::strerror(errno);
  }
  return fd;
}

STORE_READ_RESULT read_store_file(const std::string& path, std::string& out, std::size_t limit, std::string* reason)
{
  out.clear();
  STORE_READ_RESULT failure;
  int fd = open_store_file(path, &failure, reason);
  if (fd < 0) return failure;
  struct stat st;
  // The size is only a hint for the allocation; the loop does not rely on it to find the end.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= limit)
    out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may change errno.
      if (reason) *reason = std::strerror(errno);
      close(fd);
      out.clear();
      return STORE_UNREADABLE;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > limit) {
      // One byte over tells the caller that the file is too large: with a limit of 10 the result
      // has 11.
      out.resize(limit + 1);
      break;
    }
  }
  close(fd);
  return STORE_READ;
}

std::string set_aside_file(const std::string& path, std::string* reason)
{
  std::string aside = path + ".bad";
  for (int n = 1; n < 100000; n++) {
    if (rename_no_replace(path, aside)) return aside;
    if (errno != EEXIST) break;
    aside = path + ".bad." + std::to_string(n);
  }
  if (reason) *reason = std::strerror(errno);
  return {};
}

STORE_LOCK::STORE_LOCK(const std::string& path) : path_(path)
{
  // A second open would conflict with our own lock and wait forever, so a nested lock only raises
  // the depth.
  auto it = held_locks.find(path);
  if (it != held_locks.end()) {
    it->second.depth++;
    held_ = true;
    return;
  }
  std::string lock_path = path + ".lock";
  int fd = -1;
  if (make_folders(folder_of(path))) fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    read_only_ = errno == EACCES || errno == EROFS || errno == EPERM;
    error_ = lock_path + ": " + std::strerror(errno);
    return;
  }
  // An open-file-description lock needs l_pid 0, and start and length 0 cover the whole file.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  while (fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
    if (errno == EINTR) continue;
    error_ = lock_path + ": " + std::strerror(errno);
    close(fd);
    return;
  }
  held_locks[path] = HELD_LOCK{fd, 1};
  held_ = true;
}

// With two nested locks the first to go lowers depth to 1 and the second closes. The lock file
// stays: removing it could let a waiter lock the old file while another process locks a new one.
STORE_LOCK::~STORE_LOCK()
{
  if (!held_) return;
  auto it = held_locks.find(path_);
  if (it == held_locks.end() || --it->second.depth > 0) return;
  // Closing the only descriptor of the open file description releases its lock.
  close(it->second.fd);
  held_locks.erase(it);
}

void remove_stale_temps(const std::string& path)
{
  std::string folder = folder_of(path);
  std::string prefix = name_of(path) + ".new-";
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  long self = static_cast<long>(getpid());
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    long pid = temp_writer(e->d_name + prefix.size());
    if (pid <= 0) continue;
    // This process is not inside a save while it looks; another is gone when it has no start time.
    if (pid == self || process_start_time(pid) == 0) unlink((folder + "/" + e->d_name).c_str());
  }
  closedir(d);
}

bool save_file_atomic(const std::string& path, const void* data, std::size_t size)
{
  std::string dir = folder_of(path);
  if (!make_folders(dir)) return false;
  // Beside the target, because rename cannot cross file systems.
  std::string temp = path + ".new-" + std::to_string(getpid()) + "-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0 && write_all(fd, static_cast<const char*>(data), size);
  // Before the rename: otherwise a crash could leave the store's name on incomplete contents.
  ok = ok && fsync(fd) == 0;
  // close stands first so that it runs even after a failure.
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}
