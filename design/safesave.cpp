/*
 * Replaces a file through a locked temporary beside it, so a failure before the final rename
 * leaves the old file under its name. safe_save drives the rest: save_target finds the real file,
 * leftovers are swept, then write_all and reads_back put down and check the bytes through one
 * descriptor. That descriptor stays open until after the rename, because its lock tells another
 * save's sweep that the temporary is in use. The backup is made only once the new bytes have
 * passed.
 */
#include "design/safesave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/pathname.h"
#include "platform/kernel/file.h"

namespace {

constexpr const char* TEMP_SUFFIX = ".tmp";
// mkostemps needs exactly six X's before the suffix; the sweep counts on the same length.
constexpr int TEMP_RANDOM = 6;

// "a.sch" gives ".", "/a.sch" gives "/" and "/x/a.sch" gives "/x".
std::string folder_of(const std::string& path)
{
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.XXXXXX.tmp": hidden, and recognisable as ours by the next save.
std::string temp_prefix(const std::string& name) { return "." + name + "."; }

bool lock_whole(int fd)
{
  // Zeroed start and length cover the file to its end, however far it grows. The lock belongs to
  // the open file description, so a second open conflicts even within one process, and F_OFD_SETLK
  // fails at once instead of waiting.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

// A save in progress holds its temporary file's lock; one nobody holds was
// left by a save that was killed.
void remove_stale_temporaries(const std::string& folder, const std::string& name)
{
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::string prefix = temp_prefix(name);
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    std::string entry_name = entry->d_name;
    // For "a.sch" the prefix ".a.sch." has 7 characters, so only names of 7 + 6 + 4 = 17 pass.
    if (entry_name.size() != prefix.size() + TEMP_RANDOM + std::strlen(TEMP_SUFFIX)) continue;
    if (entry_name.compare(0, prefix.size(), prefix) != 0) continue;
    if (entry_name.compare(entry_name.size() - 4, 4, TEMP_SUFFIX) != 0) continue;
    // Collected first and unlinked after closedir, so the folder does not change under readdir.
    stale.push_back(folder + "/" + entry_name);
  }
  closedir(dir);
  for (const std::string& path : stale) {
    // A write lock needs a descriptor open for writing; O_NOFOLLOW refuses a symbolic link under
    // such a name.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock_whole(fd)) unlink(path.c_str());
    close(fd);
  }
}

bool write_all(int fd, const void* bytes, std::size_t size)
{
  const auto* p = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the bytes; the loop goes on with what is left.
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// What reached the file is what was meant to.
bool reads_back(int fd, const void* bytes, std::size_t size)
{
  struct stat st {};
  if (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) != size) return false;
  std::vector<char> block(64 * 1024);
  const auto* expected = static_cast<const char*>(bytes);
  for (std::size_t at = 0; at < size;) {
    std::size_t want = size - at < block.size() ? size - at : block.size();
    // pread takes its own offset, so the file position left by write_all does not matter. End of
    // file before size bytes counts as a mismatch.
    ssize_t n = pread(fd, block.data(), want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memcmp(block.data(), expected + at, static_cast<std::size_t>(n)) != 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

mode_t new_file_mode()
{
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool copy_file(const std::string& from, const std::string& to, mode_t mode)
{
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  bool ok = out >= 0;
  std::vector<char> block(64 * 1024);
  while (ok) {
    ssize_t n = read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = write_all(out, block.data(), static_cast<std::size_t>(n));
  }
  // Errors that surface only at fsync or close also fail the copy.
  ok = ok && fsync(out) == 0;
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  return ok;
}

// The old file under the backup's name, the old backup kept until then.
bool make_backup(const std::string& target, const std::string& backup, mode_t mode)
{
  // link refuses an existing name, so the new backup is built under a side name and renamed over
  // the old one. With a link, both names share the old file until the save's rename gives the
  // target name to the new one.
  std::string next = backup + "~";
  unlink(next.c_str());
  if (link(target.c_str(), next.c_str()) != 0 && !copy_file(target, next, mode)) {
    unlink(next.c_str());
    return false;
  }
  if (std::rename(next.c_str(), backup.c_str()) != 0) {
    unlink(next.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string save_target(const char* path)
{
  std::string at = path ? path : "";
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    // Some file systems report size 0 for a link, hence the fallback. readlink adds no terminator,
    // so the string is built from n.
    std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_SIZE) + 1);
    ssize_t n = readlink(at.c_str(), link.data(), link.size() - 1);
    if (n <= 0) return at;
    std::string target(link.data(), static_cast<std::size_t>(n));
    at = target[0] == '/' ? target : folder_of(at) + "/" + target;
  }
  return at;
}

bool is_read_only_file(const char* path)
{
  DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

SAVEOUTCOME safe_save(const char* path, const char* backup, const void* bytes, std::size_t size)
{
  SAVEOUTCOME outcome;
  std::string target = save_target(path);
  struct stat old {};
  bool exists = stat(target.c_str(), &old) == 0;
  // Checked explicitly, since a rename needs write permission on the folder and not on the file it
  // replaces.
  if (exists && is_read_only_file(target.c_str())) {
    outcome.result = SAVERESULT::READ_ONLY;
    return outcome;
  }
  std::string folder = folder_of(target);
  std::string name = name_of(target);
  remove_stale_temporaries(folder, name);

  std::string temp = folder + "/" + temp_prefix(name) + std::string(TEMP_RANDOM, 'X') + TEMP_SUFFIX;
  // mkostemps writes the chosen name over the X's, so it needs a writable, terminated buffer.
  std::vector<char> temp_name(temp.begin(), temp.end());
  temp_name.push_back(0);
  int fd = mkostemps(temp_name.data(), static_cast<int>(std::strlen(TEMP_SUFFIX)), O_CLOEXEC);
  if (fd < 0 || !lock_whole(fd)) {
    if (fd >= 0) unlink(temp_name.data()), close(fd);
    outcome.result = SAVERESULT::CANNOT_CREATE;
    return outcome;
  }
  temp.assign(temp_name.data());
  mode_t mode = exists ? (old.st_mode & 07777) : new_file_mode();
  bool ok = write_all(fd, bytes, size) && fsync(fd) == 0 && reads_back(fd, bytes, size);
  if (ok) {
    // Only root may give the file away; the bits follow either way.
    if (exists && fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    // The mode is set after the owner, because a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    ok = fchmod(fd, mode) == 0;
  }
  if (!ok) {
    unlink(temp.c_str());
    close(fd);
    outcome.result = SAVERESULT::WRITE_FAILED;
    return outcome;
  }
  if (exists && backup && *backup) outcome.backup_failed = !make_backup(target, backup, mode);
  // The folder reaches the disk too, so the new name survives a crash.
  bool replaced = MoveFileEx(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
                  access(temp.c_str(), F_OK) != 0;
  // A temporary name that is gone counts as replaced even when the move reported failure.
  if (!replaced) unlink(temp.c_str());
  close(fd);
  if (!replaced) outcome.result = SAVERESULT::REPLACE_FAILED;
  return outcome;
}
