/*
 * Carries formatted or raw output into one shared file state, which also keeps the first error of
 * the run. Text goes from outfile_printf through outfile_vprintf, which fixes the locale and the
 * line ends, to outfile_write, where bytes reach the file and Escape is polled. Once an error is
 * set, later writes do nothing. The code survives close_output_file and is cleared by the next
 * open_output_file, so it must be read in between.
 */
#include "graphics/outfile.h"

#include <locale.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "winframe/alert.h"
#include "winframe/pump.h"

namespace {

struct OUTFILE {
  std::string name;  // upper-case copy of the path; empty: none set
  std::string path;  // as the user gave it
  bool named = false;
  FILE* file = nullptr;
  int error = 0;
  OUTFILE_REPORTER reporter = nullptr;
};

OUTFILE out;

// The C locale, so that a user's LC_NUMERIC never puts a comma in a number.
locale_t c_locale()
{
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// LPTn (n 1-3) or COMn (n 1-4), a colon allowed after, nothing else.
bool is_port_name(const std::string& upper)
{
  char last;
  if (upper.compare(0, 3, "LPT") == 0)
    last = '3';
  else if (upper.compare(0, 3, "COM") == 0)
    last = '4';
  else
    return false;
  // The fourth character must be the digit, so "COM4:" matches while "LPT4", "COM10" and
  // "LPT1.TXT" do not.
  if (upper.size() < 4 || upper[3] < '1' || upper[3] > last) return false;
  return upper.size() == 4 || (upper.size() == 5 && upper[4] == ':');
}

}  // namespace

void set_outfile_reporter(OUTFILE_REPORTER reporter) { out.reporter = reporter; }

void outfile_report(const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (out.reporter)
    out.reporter(text);
  else
    alert_warning("%s", text);
}

int open_output_file(const char* path)
{
  if (out.named) close_output_file();
  out.error = 0;
  out.file = nullptr;
  out.name.clear();
  out.path.clear();
  out.named = false;
  if (!path) return 1;
  out.path = path;
  out.name = path;
  for (char& c : out.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Set before the port test and the open, so outfile_is_open answers for the name, whether or not
  // a file stands behind it.
  out.named = true;
  if (is_port_name(out.name)) {
    alert_error("LPTn/COMn Ports Are Not Supported Under WIN32!");
    out.error = OUTFILE_REFUSED;
    return 0;
  }
  // The file opens under the name the user gave: only the port test is upper-case.
  out.file = std::fopen(out.path.c_str(), "wb");
  if (!out.file) outfile_report("Cannot open file:\n%s", out.path.c_str());
  return out.file ? 1 : 0;
}

int outfile_is_open() { return out.named ? 1 : 0; }

const char* outfile_name() { return out.name.c_str(); }

int outfile_error() { return out.error; }

void outfile_vprintf(const char* format, va_list args)
{
  if (out.error) return;
  locale_t old = uselocale(c_locale());
  char small[256];
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  // vsnprintf returns the full length without the terminator. A text of 300 characters does not
  // fit in small, so it is formatted again into 301 bytes and cut back to 300.
  if (n >= static_cast<int>(sizeof small)) {
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(n));
  } else if (n > 0) {
    text.assign(small, static_cast<std::size_t>(n));
  }
  va_end(again);
  uselocale(old);
  std::string crlf;
  crlf.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  outfile_write(crlf.data(), crlf.size());
}

void outfile_printf(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  outfile_vprintf(format, args);
  va_end(args);
}

void outfile_write(const void* bytes, std::size_t count)
{
  if (out.error) return;
  // Polled on each write, even with no file or no bytes, so that a long run can be stopped part
  // way.
  if (escape_pressed_yield()) {
    out.error = OUTFILE_ABORTED;
    return;
  }
  // A full disk stops the run now, not at the close: the rest would be lost too.
  if (out.file && count && std::fwrite(bytes, 1, count, out.file) != count) out.error = OUTFILE_DISK_FULL;
}

void outfile_copy_lines(FILE* source)
{
  char* line = nullptr;
  size_t size = 0;
  ssize_t n;
  while ((n = getline(&line, &size, source)) > 0) {
    std::string text(line, size_t(n));
    if (text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Passed as an argument, so a percent sign in the line is not read as a format.
    outfile_printf("%s\n", text.c_str());
  }
  std::free(line);
}

int outfile_ok()
{
  // Buffered bytes may fail only when flushed, so a full disk can show here after writes that
  // seemed to succeed. An earlier code is kept.
  if (out.error == 0 && out.file && (std::fflush(out.file) != 0 || std::ferror(out.file)))
    out.error = OUTFILE_DISK_FULL;
  return out.error == 0 ? 1 : 0;
}

void close_output_file()
{
  outfile_ok();
  if (out.file && std::fclose(out.file) != 0) {
    outfile_report("Error writing file:\n%s", out.path.c_str());
    if (out.error == 0) out.error = OUTFILE_DISK_FULL;
  }
  out.file = nullptr;
  out.named = false;
  out.name.clear();
  out.path.clear();
}
