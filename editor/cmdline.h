// The program's command line: at most one design name and the options of
// the help table. Options start with '-' (or '/', when that cannot be a
// path); a value is the rest of its argument; "--" ends the options.
#pragma once

#include <string>
#include <vector>

struct EDITCTX;

inline constexpr size_t DESIGN_NAME_MAX = 256;  // characters of the design name
inline constexpr size_t MACRO_NAME_MAX = 517;   // room in EDITCTX::macro_to_play

inline constexpr const char* BAD_ARGUMENTS_MESSAGE = "Invalid command-line arguments ignored:\n%s";
inline constexpr const char* BAD_FILENAME_MESSAGE = "Invalid command-line filename and/or path ignored:\n%s";

extern const char* const COMMAND_LINE_HELP;

// What the words asked for, before anything is qualified or checked on disk
// (only '/X' looks for a file of that name).
struct COMMAND_LINE {
  std::string design;  // as given; empty when none
  std::string macro;   // as given, extension not yet forced; empty when none
  bool macro_from_design = false;
  // A lower-case r or m option: the stored preferences are not loaded.
  bool skip_preferences = false;
  bool help = false;
  // The words from the first one that could not be taken, joined by blanks;
  // empty when the line is valid.
  std::string invalid;
};

// file_exists (null: the file system) says whether a '/X' word names a file.
using FILE_EXISTS = bool (*)(const std::string& path);
COMMAND_LINE scan_command_line(const std::vector<std::string>& words, FILE_EXISTS file_exists = nullptr);

// The design name made absolute (at most DESIGN_NAME_MAX characters) and the
// macro to play with its extension forced to MAC. Empty name: none.
struct COMMAND_FILES {
  std::string design;
  std::string macro;
  // The name or macro that could not be made into a usable path, else empty.
  std::string bad_name;
};

// An invalid line gives no files.
COMMAND_FILES resolve_command_line(const COMMAND_LINE& line);

// The name with its extension replaced by ext; when no file has that name,
// a file in the same folder whose name matches it ignoring case.
std::string force_extension(const std::string& path, const char* ext);

// Reports what the line got wrong (an alert for bad words, the prompt area
// for a bad name), fills the design name (room for DESIGN_NAME_MAX + 1) and
// the context's macro, and starts the frame's timer 2 for a macro.
void parse_command_line(EDITCTX& ctx, const COMMAND_LINE& line, char* design_name);
