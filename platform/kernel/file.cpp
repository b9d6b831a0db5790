#include "platform/kernel/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/constants.h"

namespace {

constexpr DWORD ERROR_NOT_LOCKED = 158;

// Share-mode bytes, far beyond the end of any file. Byte READ_BYTE carries a
// read lock for each handle that reads and a write lock for each that denies
// reading to others; WRITE_BYTE the same for writing. A conflict on either
// byte is a sharing violation, and each check-and-take is one atomic lock.
constexpr off_t SHARE_BASE = off_t{1} << 62;
constexpr off_t READ_BYTE = SHARE_BASE;
constexpr off_t WRITE_BYTE = SHARE_BASE + 1;

constexpr std::uint32_t FILE_MAGIC = 0x454C4946;  // "FILE"

struct RANGE {
  std::uint64_t start;
  std::uint64_t count;
};

struct FILEHANDLE {
  std::uint32_t magic = FILE_MAGIC;
  int fd = -1;
  DWORD access = 0;
  bool fd_writable = false;   // write locks need a descriptor open for writing
  std::vector<RANGE> locked;  // LockFile ranges held through this handle
};

std::mutex live_mutex;
std::unordered_set<FILEHANDLE*> live;

FILEHANDLE* from_handle(HANDLE file)
{
  auto* f = static_cast<FILEHANDLE*>(file);
  std::lock_guard<std::mutex> guard(live_mutex);
  if (!f || live.find(f) == live.end() || f->magic != FILE_MAGIC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return f;
}

DWORD error_from_errno(int e)
{
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EAGAIN:
      return ERROR_LOCK_VIOLATION;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

BOOL fail_errno()
{
  SetLastError(error_from_errno(errno));
  return FALSE;
}

// One OFD lock of `type` (F_RDLCK, F_WRLCK or F_UNLCK), never waiting.
bool ofd_lock(int fd, short type, off_t start, off_t count)
{
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = count;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A write lock where the descriptor allows one; a descriptor open only for
// reading takes a read lock, which still keeps every writer's lock out.
bool exclusive_lock(const FILEHANDLE& f, off_t start, off_t count)
{
  return ofd_lock(f.fd, f.fd_writable ? F_WRLCK : F_RDLCK, start, count);
}

// The lock a share byte takes: exclusive when the handle denies that use to others, a
// read lock when it only uses it, none otherwise.
short share_lock_type(const FILEHANDLE& f, bool uses, bool denies)
{
  if (denies) return f.fd_writable ? F_WRLCK : F_RDLCK;
  return uses ? F_RDLCK : F_UNLCK;
}

// Both share bytes in one call where they take the same lock, as most opens do.
bool take_share_bytes(const FILEHANDLE& f, short read_type, short write_type)
{
  if (read_type == write_type) return read_type == F_UNLCK || ofd_lock(f.fd, read_type, READ_BYTE, 2);
  return (read_type == F_UNLCK || ofd_lock(f.fd, read_type, READ_BYTE, 1)) &&
         (write_type == F_UNLCK || ofd_lock(f.fd, write_type, WRITE_BYTE, 1));
}

bool file_is_read_only(const struct stat& st, const char* name)
{
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(name, W_OK) != 0;
}

std::string folder_of(const std::string& path)
{
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool sync_folder(const std::string& folder)
{
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

HANDLE register_handle(FILEHANDLE* f)
{
  std::lock_guard<std::mutex> guard(live_mutex);
  live.insert(f);
  return f;
}

// A handle for the descriptor once its share mode is let in; null (descriptor closed)
// on a sharing violation.
FILEHANDLE* share_handle(int fd, bool fd_writable, DWORD access, DWORD share)
{
  auto* f = new FILEHANDLE;
  f->fd = fd;
  f->access = access;
  f->fd_writable = fd_writable;
  bool reads = (access & GENERIC_READ) != 0;
  bool writes = (access & GENERIC_WRITE) != 0;
  if (!take_share_bytes(*f, share_lock_type(*f, reads, (share & FILE_SHARE_READ) == 0),
                        share_lock_type(*f, writes, (share & FILE_SHARE_WRITE) == 0))) {
    int e = errno;
    close(fd);  // drops whatever share lock was taken
    delete f;
    SetLastError(e == EAGAIN || e == EACCES ? ERROR_SHARING_VIOLATION : error_from_errno(e));
    return nullptr;
  }
  return f;
}

// Why an existing file could not be opened, as the checks by name tell it: missing, a
// folder, read-only to a writer, or the system's reason.
DWORD open_failure(const char* name, bool wants_write, int open_errno)
{
  struct stat st {};
  if (stat(name, &st) != 0) return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
  if (S_ISDIR(st.st_mode) || (wants_write && file_is_read_only(st, name))) return ERROR_ACCESS_DENIED;
  return error_from_errno(open_errno);
}

// An existing file is opened first and looked at through its descriptor, one fstat in
// place of the checks by name; a failed open is explained by those checks afterwards.
HANDLE open_existing(const char* name, DWORD access, DWORD share)
{
  bool wants_write = (access & GENERIC_WRITE) != 0;
  int fd = open(name, O_CLOEXEC | O_RDWR);
  bool fd_writable = fd >= 0;
  if (fd < 0 && !wants_write && (errno == EACCES || errno == EROFS || errno == ETXTBSY))
    fd = open(name, O_CLOEXEC | O_RDONLY);
  if (fd < 0) {
    SetLastError(open_failure(name, wants_write, errno));
    return INVALID_HANDLE_VALUE;
  }
  // A descriptor open for writing already passed the access check; the mode is still
  // asked, since root may open a file that has no write permission.
  struct stat st {};
  DWORD refused = ERROR_SUCCESS;
  if (fstat(fd, &st) != 0)
    refused = error_from_errno(errno);
  else if (S_ISDIR(st.st_mode) || (wants_write && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
    refused = ERROR_ACCESS_DENIED;
  if (refused != ERROR_SUCCESS) {
    close(fd);
    SetLastError(refused);
    return INVALID_HANDLE_VALUE;
  }
  FILEHANDLE* f = share_handle(fd, fd_writable, access, share);
  if (!f) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return register_handle(f);
}

}  // namespace

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, void*, DWORD creation, DWORD, HANDLE)
{
  if (!name || !*name || creation < CREATE_NEW || creation > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  bool wants_write = (access & GENERIC_WRITE) != 0;
  if (creation == OPEN_EXISTING) return open_existing(name, access, share);
  struct stat st {};
  bool exists = stat(name, &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (exists && creation == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (!exists && (creation == OPEN_EXISTING || creation == TRUNCATE_EXISTING)) {
    SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (exists && wants_write && file_is_read_only(st, name)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }

  int flags = O_CLOEXEC;
  if (creation == CREATE_NEW) flags |= O_CREAT | O_EXCL;
  if (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) flags |= O_CREAT;
  // Read-write where the file allows it, so that share denials and LockFile
  // can take write locks; the handle's own access still decides what it may do.
  int fd = open(name, flags | O_RDWR, 0666);
  bool fd_writable = fd >= 0;
  if (fd < 0 && !wants_write && (errno == EACCES || errno == EROFS || errno == ETXTBSY))
    fd = open(name, flags | O_RDONLY, 0666);
  if (fd < 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_HANDLE_VALUE;
  }

  FILEHANDLE* f = share_handle(fd, fd_writable, access, share);
  if (!f) return INVALID_HANDLE_VALUE;
  // Truncate only once the share check has let us in.
  if ((creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING) && ftruncate(fd, 0) != 0) {
    int e = errno;
    close(fd);
    delete f;
    SetLastError(error_from_errno(e));
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(exists && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return register_handle(f);
}

HANDLE handle_from_descriptor(int fd, DWORD access)
{
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  auto* f = new FILEHANDLE;
  f->fd = fd;
  f->access = access;
  int mode = fcntl(fd, F_GETFL);
  f->fd_writable = mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
  return register_handle(f);
}

BOOL CloseHandle(HANDLE file)
{
  FILEHANDLE* f = from_handle(file);
  if (!f) return FALSE;
  {
    std::lock_guard<std::mutex> guard(live_mutex);
    live.erase(f);
  }
  f->magic = 0;
  int rc = close(f->fd);  // the description's OFD locks go with it
  delete f;
  return rc == 0 ? TRUE : fail_errno();
}

int file_descriptor(HANDLE file)
{
  FILEHANDLE* f = from_handle(file);
  return f ? f->fd : -1;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, OVERLAPPED* overlapped)
{
  if (done) *done = 0;
  FILEHANDLE* f = from_handle(file);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_READ)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD total = 0;
  auto* p = static_cast<char*>(buffer);
  off_t at = overlapped ? static_cast<off_t>((std::uint64_t{overlapped->OffsetHigh} << 32) | overlapped->Offset) : 0;
  while (total < count) {
    ssize_t n = overlapped ? pread(f->fd, p + total, count - total, at + total) : read(f->fd, p + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done) *done = total;
      return fail_errno();
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void*)
{
  if (done) *done = 0;
  FILEHANDLE* f = from_handle(file);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_WRITE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD total = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (total < count) {
    ssize_t n = write(f->fd, p + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done) *done = total;
      return fail_errno();
    }
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method)
{
  FILEHANDLE* f = from_handle(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  std::int64_t move = high ? (static_cast<std::int64_t>(*high) << 32) | static_cast<DWORD>(distance) : distance;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  off_t at = lseek(f->fd, move, whence);
  if (at < 0) {
    fail_errno();
    return INVALID_SET_FILE_POINTER;
  }
  if (high) *high = static_cast<LONG>(static_cast<std::uint64_t>(at) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(at);
}

BOOL SetEndOfFile(HANDLE file)
{
  FILEHANDLE* f = from_handle(file);
  if (!f) return FALSE;
  if (!(f->access & GENERIC_WRITE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t at = lseek(f->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(f->fd, at) != 0) return fail_errno();
  return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* high)
{
  FILEHANDLE* f = from_handle(file);
  struct stat st {};
  if (!f || fstat(f->fd, &st) != 0) {
    if (f) fail_errno();
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE file)
{
  FILEHANDLE* f = from_handle(file);
  if (!f) return FALSE;
  return fsync(f->fd) == 0 ? TRUE : fail_errno();
}

BOOL LockFile(HANDLE file, DWORD offset_low, DWORD offset_high, DWORD count_low, DWORD count_high)
{
  FILEHANDLE* f = from_handle(file);
  if (!f) return FALSE;
  std::uint64_t start = (std::uint64_t{offset_high} << 32) | offset_low;
  std::uint64_t count = (std::uint64_t{count_high} << 32) | count_low;
  if (count == 0 || start >= static_cast<std::uint64_t>(SHARE_BASE) ||
      count > static_cast<std::uint64_t>(SHARE_BASE) - start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Locks do not nest: a range that overlaps one this handle holds is refused.
  for (const RANGE& r : f->locked) {
    if (start < r.start + r.count && r.start < start + count) {
      SetLastError(ERROR_LOCK_VIOLATION);
      return FALSE;
    }
  }
  if (!exclusive_lock(*f, static_cast<off_t>(start), static_cast<off_t>(count))) {
    SetLastError(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : error_from_errno(errno));
    return FALSE;
  }
  f->locked.push_back({start, count});
  return TRUE;
}

BOOL UnlockFile(HANDLE file, DWORD offset_low, DWORD offset_high, DWORD count_low, DWORD count_high)
{
  FILEHANDLE* f = from_handle(file);
  if (!f) return FALSE;
  std::uint64_t start = (std::uint64_t{offset_high} << 32) | offset_low;
  std::uint64_t count = (std::uint64_t{count_high} << 32) | count_low;
  for (auto it = f->locked.begin(); it != f->locked.end(); ++it) {
    if (it->start == start && it->count == count) {
      if (!ofd_lock(f->fd, F_UNLCK, static_cast<off_t>(start), static_cast<off_t>(count))) return fail_errno();
      f->locked.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_NOT_LOCKED);
  return FALSE;
}

DWORD GetFileAttributes(LPCSTR name)
{
  struct stat st {};
  if (!name || stat(name, &st) != 0) {
    SetLastError(name ? error_from_errno(errno) : ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (file_is_read_only(st, name)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributes(LPCSTR name, DWORD attributes)
{
  struct stat st {};
  if (!name || stat(name, &st) != 0) {
    SetLastError(name ? error_from_errno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  return chmod(name, mode) == 0 ? TRUE : fail_errno();
}

BOOL DeleteFile(LPCSTR name)
{
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return unlink(name) == 0 ? TRUE : fail_errno();
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags)
{
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int rc = (flags & MOVEFILE_REPLACE_EXISTING) ? rename(from, to)
                                               : renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
  if (rc != 0) {
    if (errno == EEXIST) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    return fail_errno();
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    std::string a = folder_of(from), b = folder_of(to);
    if (!sync_folder(b) || (a != b && !sync_folder(a))) return fail_errno();
  }
  return TRUE;
}
