/*
 * Takes, probes and lets go of a lock on a companion file. acquire opens the file and locks it
 * without waiting; an open descriptor in fd_ means the lock is held. release closes it, which also
 * drops the lock, and removes a file that acquire created and that is still empty.
 */
#include "design/lockfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/pathname.h"

namespace {

// CONFLICT makes acquire return 0 in any case, while FAILED counts as not locked unless the lock
// was to be kept.
enum class TAKE { HELD, CONFLICT, FAILED };

// The whole file, from byte 0 to any end it may grow to.
TAKE lock_whole(int fd, bool writable)
{
  struct flock fl {};
  // A write lock needs a descriptor open for writing, so a read-only one takes a read lock.
  fl.l_type = writable ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? TAKE::CONFLICT : TAKE::FAILED;
  }
  return TAKE::HELD;
}

bool same_ignoring_case(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

void LOCKFILE::set_name(const char* name, const char* extension)
{
  // Must come before path_ changes, since release may delete the file by that path.
  release();
  extension_ = extension ? extension : "";
  char path[PATH_SIZE];
  path_ = name && *name && path_set_ext(path, name, extension_.c_str()) ? path : "";
}

int LOCKFILE::acquire(int keep)
{
  if (fd_ >= 0) return 1;
  if (path_.empty()) return keep ? 0 : 1;
  bool writable = true;
  bool created = false;
  int fd = open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    writable = false;
    fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0 && errno == ENOENT && keep && creation_allowed) {
    // Never truncating: a file that appeared meanwhile is somebody's netlist.
    fd = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    writable = created = fd >= 0;
    // Somebody else made the file in between: created stays false, so release will not delete it.
    if (fd < 0 && errno == EEXIST) fd = open(path_.c_str(), O_RDWR | O_CLOEXEC), writable = true;
  }
  if (fd < 0) return keep ? 0 : 1;
  TAKE taken = lock_whole(fd, writable);
  if (taken != TAKE::HELD) {
    if (created) unlink(path_.c_str());
    close(fd);
    if (taken == TAKE::CONFLICT) return 0;
    return keep ? 0 : 1;
  }
  fd_ = fd;
  created_ = created;
  if (!keep) release();
  return 1;
}

void LOCKFILE::release()
{
  if (fd_ < 0) return;
  struct stat st {};
  // Still under our lock, so nobody has written to it since the check.
  if (created_ && fstat(fd_, &st) == 0 && st.st_size == 0) unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
  created_ = false;
}

int LOCKFILE::rename(const char* new_name)
{
  char path[PATH_SIZE];
  std::string next = new_name && *new_name && path_set_ext(path, new_name, extension_.c_str()) ? path : "";
  if (fd_ < 0) {
    path_ = next;
    return 1;
  }
  if (!same_ignoring_case(next, path_)) {
    release();
    path_ = next;
  }
  int result = acquire(1);
  // With creation_allowed zero the lock stays held after a successful rename.
  if (result && creation_allowed) release();
  return result;
}
