// Files that hold a store of settings (the registry roots, the settings file,
// the atom table): read whole, replaced atomically under a lock that every
// process of the user takes, set aside under a name of their own when they
// are damaged, and cleared of what interrupted saves left behind.
#pragma once

#include <cstddef>
#include <string>

enum STORE_READ_RESULT {
  STORE_MISSING,     // no such file
  STORE_READ,        // read whole (a file over the limit gives limit + 1 bytes)
  STORE_UNREADABLE,  // it exists (or may) but could not be opened or read
};

// Opens the file to read it: its descriptor, or -1 with why in *failure (STORE_MISSING,
// or STORE_UNREADABLE with the system's reason).
int open_store_file(const std::string& path, STORE_READ_RESULT* failure, std::string* reason);

// Reads the whole file into out; for an unreadable file the reason is the system's.
STORE_READ_RESULT read_store_file(const std::string& path, std::string& out, std::size_t limit, std::string* reason);

// Moves a damaged file to the first free name of "<path>.bad", "<path>.bad.1", ...,
// never over an earlier one. The name it now has, or empty (with the reason).
std::string set_aside_file(const std::string& path, std::string* reason);

// An exclusive open-file-description lock on "<path>.lock", which holds against
// other processes and against other opens in this one. A process takes a store's
// lock once; holding it again (a read inside a change) only counts up.
class STORE_LOCK {
 public:
  explicit STORE_LOCK(const std::string& path);
  ~STORE_LOCK();
  STORE_LOCK(const STORE_LOCK&) = delete;
  STORE_LOCK& operator=(const STORE_LOCK&) = delete;

  bool held() const { return held_; }
  // Why it is not held, with the system's reason.
  const std::string& error() const { return error_; }
  // The lock file could not be made because the folder is read-only to us: the store
  // can still be read, and nothing can write it.
  bool read_only() const { return read_only_; }

 private:
  std::string path_;
  bool held_ = false;
  bool read_only_ = false;
  std::string error_;
};

// Removes the temporaries of saves of this store whose writing process is gone
// ("<path>.new-<pid>-XXXXXX"); those of running writers and other stores' files stay.
void remove_stale_temps(const std::string& path);

// Replaces a file by writing a temporary file beside it, syncing it and renaming it over the
// old one, so that a reader sees either the old or the new contents. Creates the folder
// (mode 0700) when it is missing.
bool save_file_atomic(const std::string& path, const void* data, std::size_t size);

// Creates every missing folder of dir with mode 0700.
bool make_folders(const std::string& dir);
