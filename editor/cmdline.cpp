/*
 * Turns the program's arguments into a design path and a macro path in three stages.
 * scan_command_line sorts the words into a COMMAND_LINE, resolve_command_line makes absolute paths
 * of its names and checks their lengths, and parse_command_line reports trouble, fills the
 * caller's buffers and starts the macro timer. A line with an invalid word yields neither design
 * nor macro, though the help and preference flags found in it stay set.
 */
#include "editor/cmdline.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "editor/app.h"
#include "editor/editctx.h"
#include "platform/user/user.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"
#include "winframe/appldata.h"

const char* const COMMAND_LINE_HELP =
    "Usage: talo [options] [design]\n"
    "\n"
    "  -m, -M, --macro            after a design name: play the macro named like the design (.MAC)\n"
    "  -m=F, -m:F, -M=F, -M:F, --macro=F\n"
    "                             play the macro file F (.MAC)\n"
    "  -r, -R, --reset; -d, -D    accepted\n"
    "  /X                         as -X when X is one letter followed by '=' or the end\n"
    "                             and no file of that name exists; otherwise a path\n"
    "  --help                     this text\n"
    "  --                         what follows is the design name, even when it starts with '-'\n"
    "\n"
    "A lower-case -r or -m (and --reset) starts without the stored preferences.\n";

namespace {

// Any kind of entry counts, directories included, since only the success of stat is tested.
bool exists(const std::string& path)
{
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Only a matching pair is removed, so a lone quote stays. A value of two quotes becomes empty,
// which the scan refuses as a macro name.
std::string drop_quotes(const std::string& value)
{
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

// A '/' word that reads as an option: one letter, then '=' or the end, and no
// file of that name.
bool slash_option(const std::string& word, FILE_EXISTS file_exists)
{
  if (word.size() < 2 || word[0] != '/') return false;
  if (!std::isalpha(static_cast<unsigned char>(word[1]))) return false;
  if (word.size() > 2 && word[2] != '=') return false;
  return !file_exists(word);
}

}  // namespace

COMMAND_LINE scan_command_line(const std::vector<std::string>& words, FILE_EXISTS file_exists)
{
  if (!file_exists) file_exists = exists;
  COMMAND_LINE line;
  bool options = true;
  bool have_design = false;
  for (size_t i = 0; i < words.size(); i++) {
    std::string word = words[i];
    // Collects the words as typed, from the current one to the end, not the rewritten copy in
    // word. The scan must stop after it, or later words would be added twice.
    auto invalid = [&] {
      for (size_t k = i; k < words.size(); k++) {
        if (k > i) line.invalid += ' ';
        line.invalid += words[k];
      }
    };
    bool option = false;
    // Only the first "--" is a switch; a second one is taken as a design name.
    if (options && word == "--") {
      options = false;
      continue;
    }
    // A lone "-" is too short to be an option and counts as a design name.
    if (options && word.size() > 1 && word[0] == '-') option = true;
    if (options && slash_option(word, file_exists)) {
      word[0] = '-';
      option = true;
    }
    if (!option) {
      if (have_design) {
        invalid();
        break;
      }
      line.design = word;
      have_design = true;
      continue;
    }
    if (word == "--help") {
      line.help = true;
      continue;
    }
    // The long forms are rewritten as short ones, and the case matters: "--reset" becomes the
    // lower-case -r that skips the preferences, "--macro" the upper-case -M that does not.
    // "--macro=demo" becomes "-M=demo", its value starting after eight characters.
    if (word == "--reset") word = "-r";
    if (word == "--macro") word = "-M";
    if (word.rfind("--macro=", 0) == 0) word = "-M=" + word.substr(8);
    const char letter = word.size() > 1 ? word[1] : 0;
    const bool alone = word.size() == 2;
    if ((letter == 'r' || letter == 'R' || letter == 'd' || letter == 'D') && alone) {
      if (letter == 'r') line.skip_preferences = true;
      continue;
    }
    if (letter == 'm' || letter == 'M') {
      // The demo launcher's "/m" skips them even where the line is refused.
      if (letter == 'm') line.skip_preferences = true;
      // The design must already have been seen: "board -m" plays the macro named like board, while
      // "-m board" is refused at -m.
      if (alone && have_design) {
        line.macro = line.design;
        line.macro_from_design = true;
      } else if (!alone && (word[2] == '=' || word[2] == ':') && !drop_quotes(word.substr(3)).empty()) {
        // In "-m=demo" the value starts at index 3. A later macro option replaces an earlier one.
        line.macro = drop_quotes(word.substr(3));
        line.macro_from_design = false;
      } else {
        invalid();
        break;
      }
      continue;
    }
    invalid();
    break;
  }
  if (!line.invalid.empty()) {
    line.design.clear();
    line.macro.clear();
    line.macro_from_design = false;
  }
  return line;
}

std::string force_extension(const std::string& path, const char* ext)
{
  // A dot counts only inside the last path component: "/w/v1.2/board" becomes "/w/v1.2/board.MAC",
  // not "/w/v1.MAC".
  size_t name_at = path.find_last_of('/');
  name_at = name_at == std::string::npos ? 0 : name_at + 1;
  size_t dot = path.find_last_of('.');
  std::string base = dot != std::string::npos && dot >= name_at ? path.substr(0, dot) : path;
  std::string wanted = base + "." + ext;
  if (exists(wanted)) return wanted;
  std::string folder = name_at ? path.substr(0, name_at) : std::string();
  const std::string name = wanted.substr(name_at);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return wanted;
  std::string found;
  // If several names differ only in case, the first one the directory lists wins.
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = folder + entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found.empty() ? wanted : found;
}

namespace {

// An empty result means the current directory could not be read; the resolver reports that as a
// bad name. Components such as ".." are left as they are.
std::string absolute(const std::string& path)
{
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return std::string();
  std::string out = cwd;
  if (out.back() != '/') out += '/';
  return out + path;
}

}  // namespace

COMMAND_FILES resolve_command_line(const COMMAND_LINE& line)
{
  COMMAND_FILES files;
  if (!line.invalid.empty()) return files;
  if (!line.design.empty()) {
    std::string full = absolute(line.design);
    if (full.empty() || full.size() > DESIGN_NAME_MAX) {
      files.bad_name = line.design;
      return files;
    }
    files.design = full;
  }
  if (!line.macro.empty()) {
    std::string full = absolute(line.macro);
    if (!full.empty()) full = force_extension(full, "MAC");
    // The length is tested after the extension is forced, as that can lengthen the name. A bad
    // macro also drops the design, so the line is taken whole or not at all.
    if (full.empty() || full.size() > MACRO_NAME_MAX) {
      files.bad_name = line.macro;
      files.design.clear();
      return files;
    }
    files.macro = full;
  }
  return files;
}

void parse_command_line(EDITCTX& ctx, const COMMAND_LINE& line, char* design_name)
{
  // Both results are emptied first, so every early return leaves no design and no macro.
  design_name[0] = 0;
  ctx.macro_to_play[0] = 0;
  if (!line.invalid.empty()) {
    alert_error(BAD_ARGUMENTS_MESSAGE, line.invalid.c_str());
    return;
  }
  COMMAND_FILES files = resolve_command_line(line);
  if (!files.bad_name.empty()) {
    show_error(BAD_FILENAME_MESSAGE, files.bad_name.c_str());
    return;
  }
  // The size plus one copies the closing zero too; the resolver has already limited the name to
  // DESIGN_NAME_MAX.
  std::memcpy(design_name, files.design.c_str(), files.design.size() + 1);
  if (files.macro.empty()) return;
  std::memcpy(ctx.macro_to_play, files.macro.c_str(), files.macro.size() + 1);
  // The macro is left to the timer, about 250 ms away, instead of being played here. Without a
  // frame window its path is stored but no timer runs.
  if (appln_data.frame_window) SetTimer(appln_data.frame_window, MACRO_TIMER, 250, nullptr);
}
