// FILESELECTOR: the program's way to the file dialog. It keeps the dialog's
// settings and the chosen path between runs, turns the compact filter text
// ("description/pattern/description/pattern...") into the dialog's list, and
// derives the default extension from the first pattern.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user/commdlg.h"

constexpr int FILESELECTOR_PATH_SIZE = 517;

class FILESELECTOR {
 public:
  // The arguments are not used: every selector starts empty.
  explicit FILESELECTOR(const char* name = nullptr, int second = 0, const char* pattern = nullptr);
  FILESELECTOR(const FILESELECTOR&) = delete;
  FILESELECTOR& operator=(const FILESELECTOR&) = delete;

  // The sign bit of flags makes a save dialog; the other bits are OFN flags.
  // A null or empty filter text means "All Files/*.*" with index 1.
  void set_mode(const char* title, std::int32_t flags, const char* filter_text, int filter_index);
  // The path against the current folder: this, with `path` the full path and
  // the initial folder its folder; null with `path` empty when it does not parse.
  FILESELECTOR* set_path(const char* path);
  // Owned by the active form, else the frame window.
  FILESELECTOR* run(const char* initial_file);
  // This on OK (the chosen path in `path`), null on Cancel.
  FILESELECTOR* choose(HWND owner, const char* initial_file);

  const char* default_ext() const { return default_ext_.c_str(); }
  const std::string& filter() const { return filter_; }

  char path[FILESELECTOR_PATH_SIZE] = {};
  OPENFILENAME ofn;
  std::int16_t is_save = 0;

 private:
  std::string filter_;  // '\0'-separated, ending with two
  std::string title_;
  std::string dir_;
  std::string default_ext_;
};

// The chooser of the macro commands: the chosen path in a shared buffer of
// 261 characters, or null. flags: 1 open (with 4 the file must exist), 2 save
// (with the overwrite prompt), 8 keeps the chosen folder in `folder` (at
// least 261 characters), 0x10 starts in the initial file's folder.
char* choose_file_simple(const char* title, const char* filter_text, char* folder, const char* initial_file, int flags);

// The file dialog's hook on platforms with the new-style dialog: it can
// enlarge the dialog and lay it out again ("ResizeOpenDialogue" above 10) and
// switch the list's mode, unless "FixOpenDialogue" is false.
INT_PTR file_dialog_hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The resolution OF_PARSE makes: the path against the current folder, "."
// and ".." taken away; false for an empty text or a result that does not fit.
bool parse_file_path(const char* path, char* out, std::size_t size);
