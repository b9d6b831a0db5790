// A private X server for the tests that look at real windows, and the outside
// X tools they check those windows with.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class XVFB {
 public:
  XVFB() = default;
  XVFB(const XVFB&) = delete;
  XVFB& operator=(const XVFB&) = delete;
  ~XVFB() { stop(); }

  // Starts Xvfb on a display number it picks itself and waits until it accepts
  // clients. False (with `error`) when it cannot start here.
  bool start(int width = 1024, int height = 768);
  void stop();

  const std::string& display() const { return display_name; }  // ":N"
  const std::string& error() const { return error_text; }

 private:
  pid_t pid = -1;
  std::string display_name;
  std::string error_text;
};

// Skips the running test, saying why, when no X server could be started.
#define TALO_START_XVFB(server)                                                                         \
  do {                                                                                                  \
    if (!(server).start()) GTEST_SKIP() << "X11 test skipped: Xvfb cannot start: " << (server).error(); \
  } while (0)

struct TOOL_RESULT {
  int status = -1;  // exit status, -1 when it could not run or was killed
  std::string out;  // what it wrote to standard output
  std::string err;  // and to standard error, shown when a check on it fails
};

// Runs a program from an argument vector (never through a shell) with DISPLAY
// set, and collects its standard output and error. Gives up after `timeout_ms`:
// generous, since a tool run on a loaded machine takes many times its usual time.
TOOL_RESULT run_x_tool(const std::vector<std::string>& argv, const std::string& display, int timeout_ms = 60000);

// A window's pixels as 8-bit RGB triples, read from the server.
struct RGB_IMAGE {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  // 0x00RRGGBB of one pixel
  unsigned pixel(int x, int y) const
  {
    const unsigned char* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
  }
};

// Whether the server shows the window (by id): mapped, with its parents mapped.
bool window_viewable(const std::string& display, unsigned long window);

// Screenshot of one X window (by id) with ImageMagick's import; false when the
// tool failed or its output could not be read.
bool screenshot_window(const std::string& display, unsigned long window, RGB_IMAGE& image);
