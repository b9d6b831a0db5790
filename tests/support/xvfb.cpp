/*
 * Starts and stops a private Xvfb, runs X tools as child processes and turns a screenshot tool's
 * output into pixels. XVFB::start() learns the display number through a pipe, and that name is
 * what callers pass on to run_x_tool(), the base of both window checks. Child output is read
 * against deadlines on the monotonic clock, and each child is reaped once its pipes are done with.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long now_ms()
{
  // The monotonic clock is unaffected by changes to the system's time, so deadlines neither jump
  // nor stall.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Reads from fd until EOF or the deadline; false on time-out.
bool read_until_eof(int fd, std::string& into, long deadline)
{
  char buf[4096];
  for (;;) {
    long left = deadline - now_ms();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the input just as end of file does; what was read so far stays in the
    // string.
    if (n <= 0) return true;
    into.append(buf, static_cast<size_t>(n));
  }
}

// Reads a child's standard output and error together until both end or the
// deadline passes (one full pipe must not block the other); false on time-out.
bool read_both_until_eof(int out_fd, int err_fd, std::string& out, std::string& err, long deadline)
{
  char buf[4096];
  pollfd p[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  int open_count = 2;
  while (open_count > 0) {
    long left = deadline - now_ms();
    if (left <= 0) return false;
    int r = poll(p, 2, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    for (int i = 0; i < 2; ++i) {
      // A hang-up still leads to a read, since data may remain in the pipe; end of file shows only
      // when read returns 0.
      if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // poll ignores entries with a negative descriptor, so a finished stream no longer wakes it
        // while the other is still open.
        p[i].fd = -1;
        --open_count;
      } else {
        into[i]->append(buf, static_cast<size_t>(n));
      }
    }
  }
  return true;
}

// The pointers borrow from argv, which must outlive the result and stay unchanged. The closing
// null is what exec requires.
std::vector<char*> c_argv(const std::vector<std::string>& argv)
{
  std::vector<char*> v;
  for (const auto& a : argv) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

void reap(pid_t pid)
{
  int status = 0;
  // A signal may interrupt the wait; giving up then would leave a zombie.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool XVFB::start(int width, int height)
{
  // A server already running is kept, and the size asked for is then ignored.
  if (pid > 0) return true;
  error_text.clear();
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    error_text = "/usr/bin/Xvfb is not installed";
    return false;
  }
  int ready[2];
  int errs[2];
  // This pipe lacks close-on-exec because Xvfb must inherit its write end, whose number it gets
  // after -displayfd. The error pipe below has it, since its copy on descriptor 2 stays open
  // anyway.
  if (pipe(ready) != 0) {
    error_text = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(errs, O_CLOEXEC) != 0) {
    close(ready[0]);
    close(ready[1]);
    error_text = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> argv = {
      "/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  auto args = c_argv(argv);
  pid_t child = fork();
  if (child < 0) {
    error_text = std::string("fork: ") + std::strerror(errno);
    close(ready[0]);
    close(ready[1]);
    close(errs[0]);
    close(errs[1]);
    return false;
  }
  if (child == 0) {
    close(ready[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
    }
    dup2(errs[1], 2);
    execv(args[0], args.data());
    _exit(127);
  }
  // With the parent's write ends closed, a server that dies early gives end of file here instead
  // of using up the whole wait.
  close(ready[1]);
  close(errs[1]);

  // Xvfb writes its display number to the pipe once it accepts clients.
  std::string number;
  long deadline = now_ms() + 60000;  // a loaded machine starts it slowly
  char buf[64];
  bool got = false;
  while (!got) {
    long left = deadline - now_ms();
    if (left <= 0) break;
    pollfd p{ready[0], POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    ssize_t n = read(ready[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    // The number may arrive in pieces, so only the newline proves it whole: a lone 9 might be the
    // start of 99.
    if (number.find('\n') != std::string::npos) got = true;
  }
  close(ready[0]);
  if (!got || number.empty() || number[0] < '0' || number[0] > '9') {
    // Ending the child first closes its side of the error pipe, so the read below normally reaches
    // end of file at once; two seconds is the limit.
    kill(child, SIGTERM);
    std::string err;
    read_until_eof(errs[0], err, now_ms() + 2000);
    close(errs[0]);
    reap(child);
    error_text = got ? "Xvfb gave no display number" : "Xvfb did not become ready";
    if (!err.empty()) error_text += ": " + err.substr(0, 400);
    return false;
  }
  close(errs[0]);
  // Recorded only on success, so stop() has nothing to signal after a failed start.
  pid = child;
  // Drops the newline: the text "99" followed by a newline becomes ":99".
  display_name = ":" + number.substr(0, number.find('\n'));
  return true;
}

void XVFB::stop()
{
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  reap(pid);
  pid = -1;
  display_name.clear();
}

TOOL_RESULT run_x_tool(const std::vector<std::string>& argv, const std::string& display, int timeout_ms)
{
  TOOL_RESULT result;
  if (argv.empty()) return result;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  auto args = c_argv(argv);
  pid_t child = fork();
  if (child < 0) {
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return result;
  }
  if (child == 0) {
    // Set in the child only, so the caller's own DISPLAY is unchanged.
    setenv("DISPLAY", display.c_str(), 1);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) dup2(devnull, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  bool finished = read_both_until_eof(out[0], err[0], result.out, result.err, now_ms() + timeout_ms);
  close(out[0]);
  close(err[0]);
  // After a time-out the tool may still be running, and the wait below would last as long as it
  // does. The status then stays -1, though output read so far is kept.
  if (!finished) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A program that could not be executed shows up as 127, from the child's _exit.
  if (finished && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

namespace {

// Reads the next number of a binary PPM header, skipping blanks and comments.
bool ppm_number(const std::string& s, size_t& at, int& value)
{
  while (at < s.size()) {
    if (s[at] == '#') {
      while (at < s.size() && s[at] != '\n') at++;
    } else if (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r') {
      at++;
    } else {
      break;
    }
  }
  if (at >= s.size() || s[at] < '0' || s[at] > '9') return false;
  long v = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
    v = v * 10 + (s[at] - '0');
    // The limit is checked at each digit, so a long run of digits cannot overflow v: 100000
    // passes, 100001 does not.
    if (v > 100000) return false;
    at++;
  }
  value = static_cast<int>(v);
  return true;
}

}  // namespace

bool window_viewable(const std::string& display, unsigned long window)
{
  // A tool that fails to run leaves no such text, so the answer is then false.
  return run_x_tool({"xwininfo", "-id", std::to_string(window)}, display).out.find("Map State: IsViewable") !=
         std::string::npos;
}

bool screenshot_window(const std::string& display, unsigned long window, RGB_IMAGE& image)
{
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  TOOL_RESULT r = run_x_tool({"/usr/bin/import", "-window", id, "-depth", "8", "ppm:-"}, display);
  if (r.status != 0 || r.out.size() < 2 || r.out[0] != 'P' || r.out[1] != '6') return false;
  size_t at = 2;
  int w = 0, h = 0, maxval = 0;
  if (!ppm_number(r.out, at, w) || !ppm_number(r.out, at, h) || !ppm_number(r.out, at, maxval)) return false;
  if (maxval != 255 || at >= r.out.size()) return false;
  // Exactly one byte is skipped, because the first pixel's own bytes may have the value of a
  // blank.
  at++;  // the one blank after the header
  // Three bytes a pixel: a 4 by 2 window needs 24. Shorter output is refused below, and the image
  // is changed only after all checks have passed.
  size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  if (r.out.size() - at < bytes) return false;
  image.width = w;
  image.height = h;
  image.rgb.assign(r.out.begin() + static_cast<long>(at), r.out.begin() + static_cast<long>(at + bytes));
  return true;
}
