#pragma once
// The design's companion netlist file (.SDF), through which the editor learns
// that the PCB program holds the design. Holding it is an OFD write lock on
// the whole file (a read lock where the file cannot be written), so another
// program that holds such a lock, or has the file open through the platform's
// share modes, keeps us out, and we keep it out while we hold it.
#include <cstdint>
#include <string>

class LOCKFILE {
 public:
  LOCKFILE() = default;
  ~LOCKFILE() { release(); }
  LOCKFILE(const LOCKFILE&) = delete;
  LOCKFILE& operator=(const LOCKFILE&) = delete;

  // path = name with its extension replaced; one still held is released first.
  void set_name(const char* name, const char* extension);
  // 0 only when another holder's lock keeps us out. Without keep nothing is
  // created and the lock is let go at once: a missing file, or one that
  // cannot be opened, is not locked. With keep the file is made when
  // creation is allowed and held; 0 also when it could not be had.
  int acquire(int keep);
  // Lets go; a file this lock file made and left empty is deleted.
  void release();
  // To the new name with the same extension; a held lock is taken again
  // there (acquire(1)) and let go. Returns 1, or acquire's result when held.
  int rename(const char* new_name);

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  const std::string& extension() const { return extension_; }

  int16_t creation_allowed = 1;

 private:
  std::string path_;
  std::string extension_;
  int fd_ = -1;
  bool created_ = false;
};
