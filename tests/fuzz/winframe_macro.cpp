// The macro reader over arbitrary files: every line is read, a command or
// property line that reads is written back and read again into the same
// fields, and nothing is read or written outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "foundation/errtrap.h"
#include "winframe/macro_file.h"

namespace {
// One parsed line. The parser fills the command and the name through separate outputs, so both are
// kept together for the comparison.
struct READ {
  MACROCMD cmd;
  char name[MACRO_NAME_SIZE];
};

// True when the parser raised no error, since protect then gives 0. After false the fields of
// `out` may be half filled, so callers use them on true alone.
bool parse(const std::string& line, READ& out)
{
  return ERRTRAP::protect([&] { macro_parse_command(line.c_str(), 1, out.cmd, out.name); }) == 0;
}

void same(const READ& a, const READ& b)
{
  // The writer takes the shift as a WORD, so a first read of 0x10003 would come back as 3. That is
  // why the first value is masked to 16 bits here, while the second must have nothing above them.
  // The memcmp covers the whole argument array, so slots the line left unused must agree too.
  bool equal = std::strcmp(a.name, b.name) == 0 && a.cmd.sub_id == b.cmd.sub_id && a.cmd.cmd == b.cmd.cmd &&
               a.cmd.time == b.cmd.time && (a.cmd.shift & 0xFFFF) == b.cmd.shift &&
               std::memcmp(a.cmd.args, b.cmd.args, sizeof a.cmd.args) == 0;
  // Strings are compared up to their NUL; bytes behind it may differ.
  for (int i = 0; i < MACRO_STRING_SLOTS; ++i) equal = equal && std::strcmp(a.cmd.strings[i], b.cmd.strings[i]) == 0;
  if (!equal) __builtin_trap();
}

void command_round_trip(const std::string& line)
{
  READ first;
  if (!parse(line, first)) return;
  // Integers go first and strings after them, in the order of the % and $ marks in the format
  // below.
  MACROARG args[MACRO_INT_SLOTS + MACRO_STRING_SLOTS];
  for (int i = 0; i < MACRO_INT_SLOTS; ++i) args[i].value = first.cmd.args[i];
  for (int i = 0; i < MACRO_STRING_SLOTS; ++i) args[MACRO_INT_SLOTS + i].text = first.cmd.strings[i];
  std::string written;
  int code = ERRTRAP::protect([&] {
    written = macro_format_line(first.name, static_cast<int>(first.cmd.sub_id), static_cast<int>(first.cmd.cmd),
                                first.cmd.time, static_cast<WORD>(first.cmd.shift), "%%%%%%%%%%%%$$$$", args,
                                MACRO_INT_SLOTS + MACRO_STRING_SLOTS, nullptr);
  });
  if (code) __builtin_trap();  // what was read always fits the writer
  READ second;
  if (!parse(written, second)) __builtin_trap();
  same(first, second);
}

void property_round_trip(const std::string& line)
{
  std::string name, value;
  if (!macro_parse_property(line.c_str(), name, value)) return;
  std::string written = "@" + name + " = \"";
  // A quote inside the value is doubled, so a"b is written as "a""b" and does not end the value
  // early.
  for (char c : value) written += c == '"' ? std::string("\"\"") : std::string(1, c);
  written += "\"";
  std::string name2, value2;
  if (!macro_parse_property(written.c_str(), name2, value2) || name2 != name || value2 != value) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // mkstemp replaces the X characters in place, so the path must be a writable array.
  char path[] = "/tmp/talo-fuzz-macro-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  MACROFILE file;
  if (file.open(path)) {
    std::string line;
    for (;;) {
      bool more = false;
      // `more` is set afresh on each pass, and an error skips the end test below, so one refused
      // line does not stop the rest of the file.
      if (ERRTRAP::protect([&] { more = file.read_line(line); }) != 0) continue;  // a line too long: the next one
      if (!more) break;
      if (!line.empty() && line[0] == '@')
        property_round_trip(line);
      else
        command_round_trip(line);
    }
  }
  file.close();
  unlink(path);
  return 0;
}
