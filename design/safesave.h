#pragma once
// Replacing a file so that a crash at any moment leaves it holding either
// its old or its new bytes: the new bytes go to a temporary file in the same
// folder, reach the disk and are read back, the old file becomes the backup
// (a hard link, a copy where links fail), the temporary file is renamed over
// the file, and the folder reaches the disk. A symbolic link is saved
// through to its target; the file keeps its permission bits and owner.
#include <cstddef>
#include <string>

enum class SAVERESULT {
  DONE,
  READ_ONLY,       // the file exists and may not be written
  CANNOT_CREATE,   // no temporary file could be made beside it
  WRITE_FAILED,    // the bytes did not all reach the disk
  REPLACE_FAILED,  // the temporary file could not take the file's name
};

struct SAVEOUTCOME {
  SAVERESULT result = SAVERESULT::DONE;
  // The old file existed but no backup could be made; the save went on.
  bool backup_failed = false;
};

// The file that path names: symbolic links followed (at most 40), each
// relative target against its link's folder; a missing file is its own target.
std::string save_target(const char* path);

// The file exists and may not be written: no write bit, or access() refuses.
bool is_read_only_file(const char* path);

// Writes size bytes as the new contents of path; backup (null: none) gets
// the old contents when there were any. Temporary files that an earlier,
// killed save left beside the file are removed first.
SAVEOUTCOME safe_save(const char* path, const char* backup, const void* bytes, std::size_t size);
