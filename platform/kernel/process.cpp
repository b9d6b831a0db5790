/*
 * Starts programs directly from argument vectors and polls for their end with non-blocking waitpid
 * calls. WinExec splits its line into arguments and passes them to spawn_process, whose process id
 * callers can give to wait_process or process_running. Collecting an ended child consumes its
 * status, so only the first call to see the end can learn the exit code.
 */
#include "platform/kernel/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstring>
#include <ctime>

#include "platform/base/clock.h"
#include "platform/base/constants.h"

extern char** environ;

long spawn_process(const PROCESS_START& start)
{
  if (start.argv.empty() || start.argv[0].empty()) {
    errno = EINVAL;
    return -1;
  }
  std::vector<char*> argv;
  // The pointers borrow the strings in start, which outlives the call; the null added below ends
  // the vector.
  for (const std::string& a : start.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!start.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, start.directory.c_str());
  // The program reads its termination signals from a descriptor with them
  // blocked; a started program gets them back, with their defaults.
  posix_spawnattr_t attrs;
  posix_spawnattr_init(&attrs);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attrs, &none);
  posix_spawnattr_setsigdefault(&attrs, &defaults);
  // Without these flags the mask and default set above would be ignored.
  posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, &attrs, argv.data(), environ);
  posix_spawnattr_destroy(&attrs);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawnp returns its error instead of setting errno; storing it after the cleanup keeps
    // those calls from overwriting it.
    errno = rc;
    return -1;
  }
  return static_cast<long>(pid);
}

namespace {
bool reap(long pid, int* exit_code)
{
  int status = 0;
  pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (r == 0) return false;
  if (r < 0) {
    if (exit_code) *exit_code = -1;
    return true;  // not our child, or already reaped
  }
  // An exit with 3 gives 3; death by SIGKILL (9) gives 137.
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}
}  // namespace

bool wait_process(long pid, DWORD timeout_ms, int* exit_code)
{
  timespec begin{};
  clock_gettime(CLOCK_MONOTONIC, &begin);
  for (;;) {
    if (reap(pid, exit_code)) return true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long spent = (now.tv_sec - begin.tv_sec) * 1000LL + (now.tv_nsec - begin.tv_nsec) / 1000000LL;
    // The check follows reap, so a timeout of 0 still polls once.
    if (timeout_ms != INFINITE && spent >= static_cast<long long>(timeout_ms)) return false;
    timespec nap{0, 5 * 1000000L};
    nanosleep(&nap, nullptr);
  }
}

bool process_running(long pid)
{
  if (pid <= 0) return false;
  int status = 0;
  pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  // An ended child still answers kill until it is reaped, hence waitpid first. For a process that
  // is not a child waitpid fails and kill decides.
  if (r == static_cast<pid_t>(pid)) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0;
}

std::vector<std::string> split_command_line(const char* line)
{
  std::vector<std::string> out;
  if (!line) return out;
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    for (; *p; ++p) {
      if (*p == '\\' && p[1] == '"') {
        arg += '"';
        ++p;
      } else if (*p == '"') {
        // Quotes may open mid-argument: a"b c"d gives ab cd. A bare "" gives one empty argument,
        // and an unclosed quote runs to the end of the line.
        if (quoted && p[1] == '"') {
          arg += '"';
          ++p;
        } else {
          quoted = !quoted;
        }
      } else if (!quoted && (*p == ' ' || *p == '\t')) {
        break;
      } else {
        arg += *p;
      }
    }
    out.push_back(arg);
  }
  return out;
}

UINT WinExec(LPCSTR command_line, UINT)
{
  PROCESS_START start;
  start.argv = split_command_line(command_line);
  if (start.argv.empty()) return 0;
  long pid = spawn_process(start);
  if (pid < 0) return errno == ENOENT ? 2 : 0;
  return 33;
}

void Sleep(DWORD ms)
{
  if (test_clock_active()) {
    advance_test_clock(ms);
    return;
  }
  // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the remaining time back to ts, so the retry sleeps only the
  // rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
