// The macro file: its command table, the command record the players fill, the
// line reader and parser, and the line writer the recorder uses. Macro files
// are outside input: every malformed line raises error 106 (macro_error).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/types.h"

class BASEWIN;

// Command identifiers, in the table's matching order (KEYCMD before KEY).
constexpr int MACRO_ZOOM = 0x700;
constexpr int MACRO_PAN = 0x701;
constexpr int MACRO_KEYCMD = 0x703;
constexpr int MACRO_MENUCMD = 0x704;
constexpr int MACRO_MENUCLOSE = 0x702;
constexpr int MACRO_MOUSE = 0x705;
constexpr int MACRO_KEY = 0x706;
constexpr int MACRO_SELCHANGE = 0x707;
constexpr int MACRO_SELDCLICK = 0x708;
constexpr int MACRO_BUTTON = 0x709;
constexpr int MACRO_DIALOG = 0x70A;
constexpr int MACRO_LOADFILE = 0x70B;
constexpr int MACRO_AWAITEND = 0x70C;
constexpr int MACRO_CBCHANGE = 0x70D;
constexpr int MACRO_GRAPH = 0x70F;
constexpr int MACRO_TICK = 0x70E;
constexpr int MACRO_SETFOCUS = 0x710;
constexpr int MACRO_INSERTLINE = 0x711;
constexpr int MACRO_TABCHANGE = 0x712;

struct MACRONAME {
  const char* name;
  int id;
};
constexpr int MACRO_COMMAND_COUNT = 19;
extern const MACRONAME macro_commands[MACRO_COMMAND_COUNT];

constexpr int MACRO_INT_SLOTS = 12;
constexpr int MACRO_STRING_SLOTS = 4;
constexpr int MACRO_STRING_SIZE = 128;
constexpr int MACRO_NAME_SIZE = 200;     // a window name: at most 199 characters
constexpr int MACRO_LINE_LIMIT = 65536;  // longer lines are refused
constexpr UINT EV_TICK = 0xFFFE;         // event.message: a pause of event.time ms

// The event a player produces, as the journal's EVENTMSG.
struct MACROEVENT {
  UINT message = 0;
  UINT param_l = 0;
  UINT param_h = 0;
  DWORD time = 0;  // the player's delay in ms; the engine makes it the due tick
  HWND hwnd = nullptr;
};

// The command record handed to macro_play; cleared before each line is read.
struct MACROCMD {
  WORD direct = 0;
  DWORD sub_id = 0;
  DWORD cmd = 0;
  int state = 0;
  DWORD time = 0;
  DWORD shift = 0;
  WORD done = 0;
  std::int32_t args[MACRO_INT_SLOTS] = {};
  char strings[MACRO_STRING_SLOTS][MACRO_STRING_SIZE] = {};
  MACROEVENT event;
};

// Raises error 106 with the message (printf style, bounded); during playback
// the file and line are appended. Never returns.
[[noreturn]] void macro_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What macro_error appends while a file plays: "(name, line n)". Null stops it.
void macro_error_place(const char* file_name, const int* line_number);

// The table row of a name matched as a case-insensitive prefix of `text`;
// null when none. `length` gets the name's length.
const MACRONAME* macro_match_command(const char* text, int* length);
// The command's name, "/" and the message's name for MOUSE and KEY with a
// message; "CMD_0x%04X/MSG_0x%04X" for an unknown id. Static buffer.
const char* macro_command_name(int command, int message);
// "WM_KEYDOWN" and the other input messages; "WM_0x%04X" otherwise. Static buffer.
const char* macro_message_name(int message);

// Reads a macro file line by line: CR before LF and a final Ctrl-Z dropped,
// the last line kept without its newline.
class MACROFILE {
 public:
  MACROFILE() = default;
  MACROFILE(const MACROFILE&) = delete;
  MACROFILE& operator=(const MACROFILE&) = delete;
  ~MACROFILE() { close(); }
  bool open(const char* file_name);
  void close();
  bool is_open() const { return file != nullptr; }
  // False at the end. Counts the line; a line over MACRO_LINE_LIMIT raises.
  bool read_line(std::string& line);
  int line_number = 0;
  std::string name;

 private:
  FILE* file = nullptr;
};

// Parses a command line into the record (cleared first but for `direct`
// and the event's window) and the window name. Raises with the line number.
void macro_parse_command(const char* line, int line_number, MACROCMD& cmd, char window_name[MACRO_NAME_SIZE]);
// A property line "@NAME = value": false when it is not of that form.
bool macro_parse_property(const char* line, std::string& name, std::string& value);

// One recorded line, as macro_record writes it. Types: '%' an integer, 'B' a
// truth value, '$' a string; raises for a 13th integer, a 5th string, a
// string of 128 or more characters and an unknown type.
struct MACROARG {
  int value = 0;
  const char* text = nullptr;
};
std::string macro_format_line(const char* window_name, int code, int command, DWORD elapsed_ms, WORD shift,
                              const char* types, const MACROARG* args, int arg_count, const char* comment);
