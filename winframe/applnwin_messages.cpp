// The message functions every part of the program reports through, the error
// count, the internal-error log and the progress report.
#include <cstdio>
#include <cstring>

#include "platform/display/backend.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"

int error_count = 0;
PROGRESS_REPORT progress_report = {};

namespace {

void default_internal_error_view(const char* line) { std::fputs(line, stderr); }

constexpr std::size_t MESSAGE_SIZE = 256;

}  // namespace

INTERNAL_ERROR_VIEW internal_error_view = default_internal_error_view;

// A macro, since va_start must run in the variadic function itself. It declares text in the
// caller's scope, so it can stand once per function; longer messages are cut to 255 characters.
#define FORMAT_MESSAGE(text, format)                 \
  char text[MESSAGE_SIZE];                           \
  do {                                               \
    va_list args;                                    \
    va_start(args, format);                          \
    std::vsnprintf(text, sizeof text, format, args); \
    va_end(args);                                    \
  } while (0)

void show_info(const char* format, ...)
{
  FORMAT_MESSAGE(text, format);
  if (APPLNWIN* f = appln_data.frame) f->show_prompt('I', text, ALIGN_CENTRE, RGB(0, 0, 0), FACE_BACKGROUND, -3);
}

void show_status(const char* format, ...)
{
  FORMAT_MESSAGE(text, format);
  APPLNWIN* f = appln_data.frame;
  if (!f) return;
  // A progress text on show moves to the window title before the status replaces it. This must
  // come before show_prompt, while prompt_text is still the progress text.
  if (f->prompt_kind == 'P') SetWindowText(f->hwnd, f->prompt_text);
  f->show_prompt('S', text, ALIGN_LEFT, RGB(0, 0, 0), FACE_BACKGROUND, 0);
}

void show_progress(const char* format, ...)
{
  FORMAT_MESSAGE(text, format);
  APPLNWIN* f = appln_data.frame;
  if (!f) return;
  // Progress takes the prompt area only when it is free or already shows progress; any other
  // prompt stays and the text goes to the title.
  if (!f->prompt_kind || f->prompt_kind == 'P')
    f->show_prompt('P', text, ALIGN_LEFT, RGB(0, 0, 0), FACE_BACKGROUND, 0);
  else
    SetWindowText(f->hwnd, text);
}

void show_help(const char* format, ...)
{
  FORMAT_MESSAGE(text, format);
  if (APPLNWIN* f = appln_data.frame) f->show_prompt('H', text, ALIGN_LEFT, RGB(0, 0, 0), FACE_BACKGROUND, 0);
}

void show_error(const char* format, ...)
{
  FORMAT_MESSAGE(text, format);
  if (APPLNWIN* f = appln_data.frame) {
    f->show_prompt('E', text, ALIGN_CENTRE, RGB(0, 0, 0), ERROR_BACKGROUND, 3);
    MessageBeep(0);
  }
  // Without a screen the status line reaches no one: the error stream says it.
  if (display_started() && std::strcmp(display().name(), "headless") == 0) std::fprintf(stderr, "Error: %s\n", text);
  error_count++;
}

void log_internal_error(const char* format, ...)
{
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The line goes out as formatted: no newline is added, so the format must bring its own. With no
  // view set the line is dropped.
  if (internal_error_view) internal_error_view(line);
}

int progress_shown_step()
{
  PROGRESS_REPORT& p = progress_report;
  // A total of 0 means an unknown length: count cycles through 0 to 4 and the title is followed by
  // that many "[]".
  if (p.total == 0) {
    p.count = (p.count + 1) % 5;
    char text[MESSAGE_SIZE];
    int n = std::snprintf(text, sizeof text, "%s ", p.title);
    // n + 2 leaves room for two characters and the terminator. For a cut title n is the full
    // length, so the loop then adds nothing.
    for (int i = 0; i < p.count && n + 2 < static_cast<int>(sizeof text); i++) n += std::snprintf(text + n, 3, "[]");
    if (p.window)
      SetWindowText(p.window, text);
    else
      show_status("%s", text);
    return 1;
  }
  if (p.count >= p.total) return 0;
  p.count++;
  // Widened before the multiplication, as count * 100 overflows an int from 21,474,837 on.
  int percent = static_cast<int>(static_cast<long long>(p.count) * 100 / p.total);
  // Reports each multiple of five once. With a total of 200, step 10 gives 5% and reports, step 11
  // gives 5% again and does not; with a total of 3 (33, 66, 100) only the last step reports.
  if (percent == p.last_percent || percent % 5 != 0) return 0;
  p.last_percent = percent;
  if (p.window) {
    SendMessage(p.window, MSG_PROGRESS, static_cast<WPARAM>(p.count), reinterpret_cast<LPARAM>(p.title));
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Here the title is itself the format and percent its argument, so with a known total it must
    // suit one int.
    show_status(p.title, percent);
#pragma GCC diagnostic pop
  }
  return 1;
}
