/*
 * Reads and writes the text form of macros, one command to a line. A caller opens a MACROFILE,
 * takes lines from it with read_line and hands each to macro_parse_command or
 * macro_parse_property; macro_format_line builds command lines that the parser can read back. The
 * small readers at the top share one rule: they move the text pointer only on success, so a caller
 * can report an error or try another form. Syntax errors in commands do not return but leave
 * through macro_error, which adds the file and line set by macro_error_place, while a bad property
 * only gives false.
 */
#include "winframe/macro_file.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/scanner.h"
#include "platform/user/user.h"

// macro_match_command takes the first row whose name begins the text, so a name that begins
// another must come after it: KEYCMD has to stand before KEY.
const MACRONAME macro_commands[MACRO_COMMAND_COUNT] = {
    {"ZOOM", MACRO_ZOOM},
    {"PAN", MACRO_PAN},
    {"KEYCMD", MACRO_KEYCMD},
    {"MENUCMD", MACRO_MENUCMD},
    {"MENUCLOSE", MACRO_MENUCLOSE},
    {"MOUSE", MACRO_MOUSE},
    {"KEY", MACRO_KEY},
    {"SELCHANGE", MACRO_SELCHANGE},
    {"SELDCLICK", MACRO_SELDCLICK},
    {"BUTTON", MACRO_BUTTON},
    {"DIALOG", MACRO_DIALOG},
    {"LOADFILE", MACRO_LOADFILE},
    {"AWAITEND", MACRO_AWAITEND},
    {"CBCHANGE", MACRO_CBCHANGE},
    {"GRAPH", MACRO_GRAPH},
    {"TICK", MACRO_TICK},
    {"SETFOCUS", MACRO_SETFOCUS},
    {"INSERTLINE", MACRO_INSERTLINE},
    {"TABCHANGE", MACRO_TABCHANGE},
};

namespace {
// Both are kept as pointers, so what they point at must outlive their use. In return, an error
// shows the line number as it stands when the error is raised.
const char* error_file = nullptr;
const int* error_line = nullptr;

const char* base_name(const char* path)
{
  const char* slash = std::strrchr(path, '/');
  const char* back = std::strrchr(path, '\\');
  // Paths may mix both separators; the later one counts.
  if (back && (!slash || back > slash)) slash = back;
  return slash ? slash + 1 : path;
}

bool blank(char c) { return c == ' ' || c == '\t'; }
void skip_blanks(const char*& p)
{
  while (blank(*p)) ++p;
}
// An argument or field ends at a blank, the comment or the line's end.
bool field_end(char c) { return c == 0 || blank(c) || c == ';'; }

bool read_hex(const char*& p, std::uint32_t* out)
{
  const char* q = p;
  if (!std::isxdigit(static_cast<unsigned char>(*q))) return false;
  std::uint64_t v = 0;
  int digits = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*q)); ++q) {
    int d = std::isdigit(static_cast<unsigned char>(*q)) ? *q - '0' : (std::toupper(*q) - 'A' + 10);
    v = v * 16 + static_cast<unsigned>(d);
    // The limit counts digits, not value, so leading zeros use it up: 000000001 is refused.
    if (++digits > 8) return false;
  }
  *out = static_cast<std::uint32_t>(v);
  p = q;
  return true;
}

bool read_decimal(const char*& p, std::uint32_t* out)
{
  const char* q = p;
  if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  std::uint64_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*q)); ++q) {
    v = v * 10 + static_cast<unsigned>(*q - '0');
    // Checking after each digit keeps the 64-bit sum from overflowing however long the number is.
    // 4294967295 passes, 4294967296 does not.
    if (v > 0xFFFFFFFFull) return false;
  }
  *out = static_cast<std::uint32_t>(v);
  p = q;
  return true;
}

// A double-quoted string with "" for a quote; false when unterminated or
// when it does not fit `size` (with its terminator).
bool read_quoted(const char*& p, char* out, std::size_t size)
{
  // `p` must stand on the opening quote. On failure `out` may hold characters without a
  // terminator.
  const char* q = p + 1;
  std::size_t n = 0;
  for (;;) {
    if (*q == 0) return false;
    // A quote followed by another is one character of the text: "a""b" gives a"b. A lone quote
    // ends it.
    if (*q == '"') {
      if (q[1] != '"') break;
      ++q;
    }
    if (n + 1 >= size) return false;
    out[n++] = *q++;
  }
  out[n] = 0;
  p = q + 1;
  return true;
}

bool keyword(const char*& p, const char* word)
{
  std::size_t n = std::strlen(word);
  // The word has to end as a field, so TRUEX is not taken for TRUE.
  if (strncasecmp(p, word, n) != 0 || !field_end(p[n])) return false;
  p += n;
  return true;
}

[[noreturn]] void parse_error(int line) { macro_error("Error parsing macro file at line %d!", line); }
}  // namespace

void macro_error_place(const char* file_name, const int* line_number)
{
  error_file = file_name;
  error_line = line_number;
}

void macro_error(const char* format, ...)
{
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (error_file && error_line) {
    // The place is kept whole: the trap keeps 255 characters, so the message
    // gives way.
    char place[160];
    std::snprintf(place, sizeof place, " (%.100s, line %d)", base_name(error_file), *error_line);
    // A place of 30 characters leaves 225 for the message.
    std::size_t room = 255 - std::strlen(place);
    if (std::strlen(text) > room) text[room] = 0;
    std::strncat(text, place, sizeof text - std::strlen(text) - 1);
  }
  // The text goes in as an argument, since a percent sign in it would otherwise be read as a
  // format.
  ERRTRAP::throw_error(ERR_MACRO, "%s", text);
}

const MACRONAME* macro_match_command(const char* text, int* length)
{
  for (const MACRONAME& row : macro_commands) {
    std::size_t n = std::strlen(row.name);
    // Only the beginning has to match: MOUSE/WM_KEYUP finds MOUSE with length 5. What follows the
    // name is for the caller to check.
    if (strncasecmp(text, row.name, n) == 0) {
      if (length) *length = static_cast<int>(n);
      return &row;
    }
  }
  return nullptr;
}

const char* macro_message_name(int message)
{
  // Holds names made up for unlisted messages; the next such call overwrites it, so a caller that
  // keeps the text must copy it.
  static char buffer[16];
  static const struct {
    int id;
    const char* name;
  } names[] = {{WM_NULL, "WM_NULL"},
               {WM_KEYDOWN, "WM_KEYDOWN"},
               {WM_KEYUP, "WM_KEYUP"},
               {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
               {WM_SYSKEYUP, "WM_SYSKEYUP"},
               {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
               {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
               {WM_LBUTTONUP, "WM_LBUTTONUP"},
               {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
               {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
               {WM_RBUTTONUP, "WM_RBUTTONUP"},
               {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
               {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
               {WM_MBUTTONUP, "WM_MBUTTONUP"},
               {WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK"}};
  for (const auto& n : names)
    if (n.id == message) return n.name;
  std::snprintf(buffer, sizeof buffer, "WM_0x%04X", static_cast<unsigned>(message) & 0xFFFF);
  return buffer;
}

const char* macro_command_name(int command, int message)
{
  // Every result is in this one buffer, valid until the next call. A message is added only for
  // MOUSE and KEY, and only when it is not 0.
  static char buffer[64];
  for (const MACRONAME& row : macro_commands) {
    if (row.id != command) continue;
    if ((command == MACRO_MOUSE || command == MACRO_KEY) && message)
      std::snprintf(buffer, sizeof buffer, "%s/%s", row.name, macro_message_name(message));
    else
      std::snprintf(buffer, sizeof buffer, "%s", row.name);
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "CMD_0x%04X/MSG_0x%04X", static_cast<unsigned>(command) & 0xFFFF,
                static_cast<unsigned>(message) & 0xFFFF);
  return buffer;
}

// ---- reading

bool MACROFILE::open(const char* file_name)
{
  close();
  line_number = 0;
  name = file_name ? file_name : "";
  // Binary mode passes carriage returns and Ctrl-Z through unchanged; read_line deals with both.
  file = file_name ? std::fopen(file_name, "rb") : nullptr;
  return file != nullptr;
}

void MACROFILE::close()
{
  if (file) std::fclose(file);
  file = nullptr;
}

bool MACROFILE::read_line(std::string& line)
{
  line.clear();
  if (!file) return false;
  // Reading one character ahead tells the end of the file from an empty line: a final newline does
  // not produce an extra line.
  int c = std::fgetc(file);
  if (c == EOF) return false;
  ++line_number;
  bool too_long = false;
  // An overlong line is read to its end before the error is raised, so the file is left at the
  // start of the next line.
  for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (line.size() >= static_cast<std::size_t>(MACRO_LINE_LIMIT))
      too_long = true;
    else
      line.push_back(static_cast<char>(c));
  }
  if (too_long) macro_error("Line %d is longer than %d characters.", line_number, MACRO_LINE_LIMIT);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A Ctrl-Z counts as an end mark only as the very last character of the file; elsewhere it stays
  // in the line.
  if (c == EOF && !line.empty() && line.back() == 0x1A) {
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      --line_number;  // the Ctrl-Z stood alone on the last line
      return false;
    }
  }
  return true;
}

void macro_parse_command(const char* line, int line_number, MACROCMD& cmd, char window_name[MACRO_NAME_SIZE])
{
  // These two fields belong to the caller and survive the reset; everything else starts from its
  // default, so arguments missing from the line keep that.
  WORD direct = cmd.direct;
  HWND hwnd = cmd.event.hwnd;
  cmd = MACROCMD{};
  cmd.direct = direct;
  cmd.event.hwnd = hwnd;
  window_name[0] = 0;
  const char* p = line;
  skip_blanks(p);
  bool named = false;
  if (*p == '"') {
    named = read_quoted(p, window_name, MACRO_NAME_SIZE) && window_name[0];
  } else {
    std::size_t n = 0;
    while (*p && !blank(*p) && n + 1 < MACRO_NAME_SIZE) window_name[n++] = *p++;
    window_name[n] = 0;
    // A name too long for the buffer stops the loop in mid-word, and this test turns that into an
    // error instead of a shortened name.
    named = n > 0 && (*p == 0 || blank(*p));
  }
  skip_blanks(p);
  std::uint32_t value = 0;
  // Testing field_end after the number refuses one with something stuck to it, such as 1Fx.
  if (!named || !read_hex(p, &value) || !field_end(*p))
    macro_error("Window name and sub-id expected at line %d!", line_number);
  cmd.sub_id = value;
  skip_blanks(p);
  int length = 0;
  const MACRONAME* row = macro_match_command(p, &length);
  if (!row) macro_error("Unknown command name at line %d.", line_number);
  cmd.cmd = static_cast<DWORD>(row->id);
  p += length;
  skip_blanks(p);
  // A leading 0 makes the time hexadecimal: 150 is 150, but 0150 is 336.
  bool timed = *p == '0' ? read_hex(p, &value) : read_decimal(p, &value);
  if (!timed || !field_end(*p)) macro_error("Time delay value expected at line %d.", line_number);
  cmd.time = value;
  skip_blanks(p);
  if (!read_hex(p, &value) || !field_end(*p)) macro_error("Shift key status expected at line %d.", line_number);
  cmd.shift = value;
  int ints = 0, strings = 0;
  for (;;) {
    skip_blanks(p);
    if (*p == 0 || *p == ';') break;
    if (*p == '"') {
      if (strings >= MACRO_STRING_SLOTS || !read_quoted(p, cmd.strings[strings], MACRO_STRING_SIZE))
        parse_error(line_number);
      ++strings;
    } else if (*p == '(') {
      // A pair in brackets fills two integer slots, so both must be free before it is read.
      if (ints > MACRO_INT_SLOTS - 2) parse_error(line_number);
      ++p;
      for (int k = 0; k < 2; ++k) {
        skip_blanks(p);
        std::int32_t v = 0;
        if (!scan_length(&p, &v, 2540.0, static_cast<double>(program_unit_divisor))) parse_error(line_number);
        cmd.args[ints++] = v;
        skip_blanks(p);
        if (*p != (k == 0 ? ',' : ')')) parse_error(line_number);
        ++p;
      }
    } else {
      if (ints >= MACRO_INT_SLOTS) parse_error(line_number);
      // The keywords are tried before hexadecimal, because FALSE begins with letters that are
      // hexadecimal digits.
      if (keyword(p, "TRUE")) {
        cmd.args[ints++] = 1;
      } else if (keyword(p, "FALSE")) {
        cmd.args[ints++] = 0;
      } else if (*p == '+' || *p == '-') {
        bool negative = *p == '-';
        ++p;
        // The negative side reaches one further, so -2147483648 is accepted while +2147483648 is
        // not.
        if (!read_decimal(p, &value) || value > (negative ? 0x80000000u : 0x7FFFFFFFu)) parse_error(line_number);
        cmd.args[ints++] = negative ? static_cast<std::int32_t>(0u - value) : static_cast<std::int32_t>(value);
      } else {
        // A number without a sign is hexadecimal: 10 means 16 while +10 means 10, and FFFFFFFF
        // becomes -1.
        if (!read_hex(p, &value)) parse_error(line_number);
        cmd.args[ints++] = static_cast<std::int32_t>(value);
      }
    }
    // Arguments need a blank between them, except that a string or a pair may follow directly.
    if (!field_end(*p) && *p != '"' && *p != '(') parse_error(line_number);
  }
}

// Takes @name = value, with or without blanks around the sign. When it returns false, `name` and
// `value` may already be changed or partly filled.
bool macro_parse_property(const char* line, std::string& name, std::string& value)
{
  const char* p = line;
  if (*p != '@') return false;
  ++p;
  name.clear();
  value.clear();
  while (*p && !blank(*p) && *p != '=') name.push_back(*p++);
  if (name.empty()) return false;
  skip_blanks(p);
  if (*p != '=') return false;
  ++p;
  skip_blanks(p);
  if (*p == '"') {
    const char* q = p + 1;
    for (;; ++q) {
      if (*q == 0) return false;
      if (*q == '"') {
        if (q[1] != '"') break;
        ++q;
      }
      value.push_back(*q);
    }
    p = q + 1;
  } else {
    while (*p && !blank(*p)) value.push_back(*p++);
    // An empty value has to be written as ""; with nothing after the sign the line is refused.
    if (value.empty()) return false;
  }
  skip_blanks(p);
  // Nothing but blanks may follow the value, not even a comment.
  return *p == 0;
}

// ---- writing

std::string macro_format_line(const char* window_name, int code, int command, DWORD elapsed_ms, WORD shift,
                              const char* types, const MACROARG* args, int arg_count, const char* comment)
{
  std::string line;
  const char* name = window_name ? window_name : "";
  // These names would otherwise be split at the blank or taken for quoted ones.
  if (name[0] == '"' || std::strpbrk(name, " \t")) {
    // The reader takes a quoted name whole.
    line += '"';
    for (const char* c = name; *c; ++c) line += *c == '"' ? std::string("\"\"") : std::string(1, *c);
    line += '"';
  } else {
    line = name;
  }
  // Brings the next field to column 36, or leaves two blanks after a longer name: 10 characters
  // get 26 blanks, 40 get 2.
  line.append(line.size() >= 34 ? 2 : 36 - line.size(), ' ');
  char field[128];
  // The number bases match the parser's: code and shift in hexadecimal, time in decimal. %u prints
  // no leading zero that would turn the time hexadecimal.
  std::snprintf(field, sizeof field, "%02X %-14s %-4u %04X", static_cast<unsigned>(code),
                macro_command_name(command, 0), static_cast<unsigned>(elapsed_ms), static_cast<unsigned>(shift));
  line += field;
  line += "  ";
  int ints = 0, strings = 0, first_int = 0;
  const char* t = types ? types : "";
  for (int i = 0; t[i]; ++i) {
    char type = t[i];
    // Each type letter needs its own argument; running out of them is reported under the same
    // message as an unknown letter.
    if (i >= arg_count) macro_error("Unknown macro argument type: '%c'.", type);
    const MACROARG& a = args[i];
    if (type == '%' || type == 'B') {
      if (++ints > MACRO_INT_SLOTS) macro_error("Too many integer arguments for macro record!");
      if (ints == 1) first_int = a.value;
      // Eight digits are the most read_hex accepts, and negative values survive the trip: -1 is
      // written as FFFFFFFF and read back as -1.
      if (type == '%')
        std::snprintf(field, sizeof field, "%08X", static_cast<unsigned>(a.value));
      else
        std::snprintf(field, sizeof field, "%s", a.value ? "TRUE" : "FALSE");
      line += field;
    } else if (type == '$') {
      if (++strings > MACRO_STRING_SLOTS) macro_error("Too many string arguments for macro record!");
      const char* s = a.text ? a.text : "";
      // The length is checked before quotes are doubled, as read_quoted also counts a doubled
      // quote once; what passes here fits there.
      if (std::strlen(s) >= static_cast<std::size_t>(MACRO_STRING_SIZE))
        macro_error("String argument '%.60s...' too long for macro record!", s);
      line += '"';
      for (; *s; ++s) {
        if (*s == '"') line += '"';  // the reader takes "" for one quote
        line += *s;
      }
      line += '"';
    } else {
      macro_error("Unknown macro argument type: '%c'.", type);
    }
    line += ' ';
  }
  // Without a comment from the caller, mouse and key lines name the message held in their first
  // integer, and other lines repeat the command's name.
  std::string text;
  if (comment)
    text = comment;
  else if ((command == MACRO_MOUSE || command == MACRO_KEY) && ints > 0)
    text = macro_message_name(first_int);
  else
    text = macro_command_name(command, 0);
  // The comment starts at column 120. A line already longer goes without one, which loses nothing
  // the parser reads.
  if (line.size() <= 120) {
    line.append(120 - line.size(), ' ');
    line += ';';
    line += text;
  }
  return line;
}
