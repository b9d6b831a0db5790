// talo: starts the display the environment asks for and runs the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/app.h"
#include "editor/cmdline.h"
#include "editor/mainloop.h"
#include "editor/startup.h"
#include "winframe/applnwin.h"
#include "platform/display/backend.h"
#include "platform/user/user.h"

namespace {

constexpr const char* NO_DISPLAY = "No display: set DISPLAY, or TALO_DISPLAY=headless.";

// 0 when a display runs, else the exit status.
int start_program_display()
{
  const char* forced = std::getenv("TALO_DISPLAY");
  const char* x_display = std::getenv("DISPLAY");
  DISPLAY_KIND kind = DISPLAY_KIND::x11;
  if (forced && std::strcmp(forced, "headless") == 0) {
    kind = DISPLAY_KIND::headless;
  } else if (!(forced && std::strcmp(forced, "x11") == 0) && !(x_display && *x_display)) {
    std::fprintf(stderr, "%s\n", NO_DISPLAY);
    return 2;
  }
  std::string why;
  if (!start_display(kind, &why)) {
    std::fprintf(stderr, "talo: cannot open the display: %s\n", why.c_str());
    return 2;
  }
  return 0;
}

void terminated(int signal)
{
  (void)signal;
  end_run_as_abort(edit_ctx);
}

void display_lost() { end_run_as_abort(edit_ctx); }

}  // namespace

int main(int argc, char** argv)
{
  std::vector<std::string> words(argv + 1, argv + argc);
  const COMMAND_LINE line = scan_command_line(words);
  if (line.help) {
    std::fputs(COMMAND_LINE_HELP, stdout);
    return 0;
  }
  if (int status = start_program_display()) return status;
  app.headless = std::strcmp(display().name(), "headless") == 0;
  watch_termination_signals(terminated);
  set_display_lost_handler(display_lost);
  WinMain(nullptr, nullptr, line, SW_SHOWNORMAL);
  stop_display();
  if (app.aborted) return 1;
  // An error in the last pass counts as one in any earlier pass.
  if (app.headless && (app.had_error || error_count)) return 3;
  return 0;
}
