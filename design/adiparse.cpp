// Reading import scripts line by line into blocks, with the log.
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "design/adiblock.h"
#include "foundation/fileutil.h"
#include "foundation/scanner.h"
#include "foundation/strutil.h"

namespace {

// Indexed by ADIERROR, so the order must follow the enum. The text of code 16 is a format with one
// %s; adi_error fills it in.
const char* const ERROR_TEXTS[] = {
    "No Error.",
    "Syntax Error.",
    "Property Name Expected.",
    "Property Value Expected.",
    "Reference Expected.",
    "String Expected.",
    "Field Expected.",
    "Unexpected Close Bracket.",
    "Operator Expected.",
    "Command Expected.",
    "Close Bracket Expected.",
    "Colon Expected.",
    "Comma Expected.",
    "ASSIGN Keyword Expected.",
    "Numeric Value Expected.",
    "End-Of-Line Expected.",
    "Cannot Access Property [%s].",
    "Property Value Not Allowed.",
    "Bad Command Name.",
    "Text Too Long.",
};
constexpr std::int32_t ERROR_COUNT = static_cast<std::int32_t>(sizeof ERROR_TEXTS / sizeof ERROR_TEXTS[0]);

// Reads one line (LF or CR LF); false at the end or at Ctrl-Z. A line longer
// than the limit is read whole and marked.
bool read_line(std::istream& in, std::string& line, bool& ended)
{
  line.clear();
  if (ended) return false;
  int c;
  bool any = false;
  while ((c = in.get()) != EOF) {
    any = true;
    if (c == 0x1A) {
      ended = true;
      // Text before the Ctrl-Z still counts as a line, and the flag makes the next call return
      // false. Whatever follows the Ctrl-Z is not read.
      return !line.empty();
    }
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line feed is still returned; the input ends here when not one character
  // was left.
  if (c == EOF && !any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Cuts the line at the first ';' outside double quotes.
void cut_comment(std::string& line)
{
  // Each quote flips the state, so A="1;2" ; note is cut at the second semicolon. After an
  // unclosed quote nothing is cut.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ';' && !quoted) {
      line.erase(i);
      return;
    }
  }
}

void error_line(std::ostream& log, const std::string& text, std::int32_t number, const char* message)
{
  log << text << "Line " << number << ": " << message << '\n';
}

}  // namespace

bool ADIBLOCK::filter(std::int32_t) { return true; }

const char* adi_error_text(std::int32_t code)
{
  // A code outside the table reads as "Syntax Error.", so the index stays in range for blocks that
  // set codes of their own.
  return code >= 0 && code < ERROR_COUNT ? ERROR_TEXTS[code] : ERROR_TEXTS[ADI_SYNTAX];
}

void adi_error(ADIBLOCK& block, std::int32_t code, const char* argument)
{
  block.code = code;
  if (code == ADI_CANNOT_ACCESS)
    std::snprintf(block.message, sizeof block.message, ERROR_TEXTS[ADI_CANNOT_ACCESS], argument ? argument : "");
  else
    text_copy_n(block.message, adi_error_text(code), sizeof block.message - 1);
  // ADIFAIL carries nothing, as code and message are already in the block. guarded catches it, so
  // this may be called just from inside a guarded step; elsewhere the exception would escape.
  throw ADIFAIL{};
}

std::string adi_scan_name(ADIBLOCK& block, const char** cursor)
{
  // scan_ident is given no size, so the buffer holds the longest line adi_parse_stream passes on.
  // The real limit is checked on the result, by which time the cursor has moved past the name.
  char name[ADIBLOCK::LINE_LENGTH + 1];
  if (!scan_ident(cursor, name)) adi_error(block, ADI_NAME_EXPECTED);
  if (std::strlen(name) > static_cast<size_t>(ADIBLOCK::NAME_LENGTH)) adi_error(block, ADI_TOO_LONG);
  return name;
}

bool adi_scan_token(ADIBLOCK& block, const char** cursor, const char* stops, int limit, std::string& out)
{
  char token[ADIBLOCK::LINE_LENGTH + 1];
  // At the end of the text out keeps what it held; callers treat the false as a missing value.
  if (!scan_token(cursor, token, stops)) return false;
  if (std::strlen(token) > static_cast<size_t>(limit)) adi_error(block, ADI_TOO_LONG);
  out = token;
  return true;
}

bool adi_number_text(const char* text, std::string& out)
{
  const char* p = text;
  double value = 0;
  if (!scan_real(&p, &value) || skip_blanks(&p)) return false;
  char buffer[64];
  // Six decimals are kept, so numbers that agree to seven significant digits compare as equal:
  // 1234567.8 and 1234568 both give 1.234568e+06.
  std::snprintf(buffer, sizeof buffer, "%e", value);
  out = buffer;
  return true;
}

// Keeps one open block and a flag telling whether it has failed. Reading goes on after an error so
// that one run reports them all. Sound blocks are appended even when the result is 0 because of
// others.
int adi_parse_stream(std::istream& input, std::ostream& log, ADIBLOCKLIST& blocks, ADIFACTORY factory)
{
  std::int32_t errors = 0;
  std::int32_t number = 0;
  std::unique_ptr<ADIBLOCK> current;
  bool failed = false;
  bool ended = false;
  std::string line;
  while (read_line(input, line, ended)) {
    ++number;
    // Must come before any scanning, because the scan buffers hold LINE_LENGTH characters and a
    // terminator.
    if (line.size() > static_cast<size_t>(ADIBLOCK::LINE_LENGTH)) {
      // Reported and passed over; the block it was in cannot be trusted.
      ++errors;
      error_line(log, line.substr(0, ADIBLOCK::LINE_LENGTH), number, "Line Too Long.");
      if (current) failed = true;
      continue;
    }
    cut_comment(line);
    const char* p = line.c_str();
    if (!skip_blanks(&p)) continue;

    ADIBLOCK* made = nullptr;
    // Block keywords are tried before the open block sees the line, so a line that begins with one
    // starts a new block.
    if (scan_keyword(&p, "DATA")) {
      made = new ADIDATA;
    } else if (scan_keyword(&p, "IF")) {
      made = new ADIIF;
    } else if (factory) {
      // The factory moves a copy, so when it makes nothing p still stands at the first non-blank
      // for the END test and the block's own line.
      const char* q = p;
      made = factory(&q);
      if (made) p = q;
    }
    if (made) {
      current.reset(made);  // a block still open is dropped
      // A block with a bad header stays open: its lines are still parsed and reported and its END
      // is accepted, but it is not appended.
      failed = !current->parse_header(p);
      if (failed) {
        ++errors;
        error_line(log, line, number, current->message);
      }
      continue;
    }

    const char* q = p;
    // END closes a block when nothing follows it on the line; otherwise the line goes to the block
    // from p, which has not moved.
    if (scan_keyword(&q, "END") && !skip_blanks(&q)) {
      if (current && !failed) blocks.push_back(std::move(current));
      current.reset();
      failed = false;
      continue;
    }

    if (!current) {
      ++errors;
      error_line(log, line, number, "Line not in a block.");
    } else if (!current->parse_line(p)) {
      ++errors;
      // Marks the whole block as bad. Its further lines are parsed for their errors, and END then
      // drops it.
      failed = true;
      error_line(log, line, number, current->message);
    }
  }
  // A block with no END by the end of the script counts as an error and is dropped.
  if (current) {
    ++errors;
    log << "Unexpected end of file." << '\n';
  }
  log << "Done: ";
  if (errors)
    log << errors;
  else
    log << "No";
  log << " Errors." << '\n';
  return errors == 0;
}

int adi_load_file(const char* search_path, const char* name, std::ostream& log, ADIBLOCKLIST& blocks,
                  ADIFACTORY factory)
{
  log << "Loading ADI file..." << '\n';
  // Opened in binary so that read_line itself sees the CR and Ctrl-Z characters. A null search
  // path is passed as an empty one.
  FILE* f = open_on_path(search_path ? search_path : "", name, "rb", 0);
  if (!f) {
    log << "Unable to open file [" << name << "]." << '\n';
    return 0;
  }
  std::string text;
  char buffer[16384];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  std::istringstream input(text);
  return adi_parse_stream(input, log, blocks, factory);
}
