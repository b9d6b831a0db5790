/*
 * Owns the one running backend and chooses its kind. start_display() settles the kind, creates the
 * backend and passes its screen size to the GDI layer; display() does this on first use, and
 * stop_display() undoes it.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/backend.h"

namespace {
std::unique_ptr<DISPLAY_BACKEND> running;
DISPLAY_LOST_HANDLER lost_handler = nullptr;

std::unique_ptr<DISPLAY_BACKEND> try_x11(std::string* error) { return create_x11_backend(error); }
}  // namespace

bool start_display(DISPLAY_KIND kind, std::string* error)
{
  // A backend that is already running satisfies a request for any kind; changing kinds takes
  // stop_display() first.
  if (running) return true;
  if (kind == DISPLAY_KIND::automatic) {
    // Only `automatic` consults the variable. Other values leave the choice to DISPLAY below.
    const char* forced = std::getenv("TALO_DISPLAY");
    if (forced && std::strcmp(forced, "headless") == 0) kind = DISPLAY_KIND::headless;
    if (forced && std::strcmp(forced, "x11") == 0) kind = DISPLAY_KIND::x11;
  }
  std::string why;
  switch (kind) {
    case DISPLAY_KIND::headless:
      running = create_headless_backend();
      break;
    case DISPLAY_KIND::x11:
      running = try_x11(&why);
      if (!running) {
        if (error) *error = why;
        return false;
      }
      break;
    case DISPLAY_KIND::automatic: {
      const char* d = std::getenv("DISPLAY");
      if (d && *d) {
        running = try_x11(&why);
        if (!running) std::fprintf(stderr, "talo: cannot use the X display (%s); running headless\n", why.c_str());
      }
      if (!running) running = create_headless_backend();
      break;
    }
  }
  if (!running) return false;
  // Device capabilities and system metrics report the same screen.
  SIZE s = running->screen_size();
  gdi_set_screen_size(s.cx, s.cy);
  return true;
}

DISPLAY_BACKEND& display()
{
  if (!running) start_display(DISPLAY_KIND::automatic);
  return *running;
}

bool display_started() { return running != nullptr; }

void stop_display()
{
  running.reset();
  gdi_set_screen_size(1280, 1024);  // what the metrics report without a display
}

void set_display_lost_handler(DISPLAY_LOST_HANDLER handler) { lost_handler = handler; }

void display_connection_lost()
{
  // A handler that returns lands in the exit below. _Exit runs no destructors, so the backend does
  // not try to use the dead connection.
  if (lost_handler) lost_handler();
  std::fprintf(stderr, "talo: the connection to the display was lost\n");
  std::_Exit(1);
}
