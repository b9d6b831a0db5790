// The file dialog's model, apart from its windows: the filter list, folder
// listing and what a typed name becomes. Not for use outside platform/user.
#pragma once

#include <string>
#include <vector>

#include "platform/user/commdlg.h"

struct FILE_FILTER {
  std::string description;
  std::string patterns;
};
// The pairs of a double-terminated filter text; none for null.
std::vector<FILE_FILTER> parse_file_filters(LPCSTR filter);

struct FOLDER_ENTRY {
  std::string name;
  bool folder = false;
};
// The folders (every one) then the files matching the patterns, each part
// sorted by name regardless of case; names starting with '.' are left out.
std::vector<FOLDER_ENTRY> list_folder(const std::string& folder, const std::string& patterns);

// The folder and those above it, the root first.
std::vector<std::string> folder_chain(const std::string& folder);

// A typed text against the current folder: an absolute or joined path, "."
// and ".." resolved.
std::string resolve_typed_path(const std::string& folder, const std::string& typed);

enum class FILE_CHECK { ok, too_long, no_path, no_file, not_replaced };
// Adds the default extension to a name without one and checks the result as
// the flags ask; `ask` puts the overwrite question (true: replace).
FILE_CHECK check_chosen_file(const OPENFILENAME& ofn, bool save, std::string& path,
                             bool (*ask)(HWND, const std::string&), HWND owner);
// Writes the accepted path and its offsets, title and filter index into the
// structure; the current folder follows unless OFN_NOCHANGEDIR.
void store_chosen_file(OPENFILENAME& ofn, const std::string& path, DWORD filter_index);
// The folder the dialog starts in: the file's own folder, else the initial
// folder, else the current one.
std::string starting_folder(const OPENFILENAME& ofn);
