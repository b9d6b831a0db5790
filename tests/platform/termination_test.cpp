// The termination signals arrive through the queue: the handler runs inside
// the queue call, and a started program gets the signals back unblocked.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/display/backend.h"
#include "platform/kernel/process.h"
#include "platform/user/user.h"
#include "tests/support/child_process.h"

namespace {

int seen_signal = 0;
void note(int signal) { seen_signal = signal; }

TEST(TerminationSignals, ReachTheHandlerFromInsideTheQueue)
{
  std::string err;
  const int code = in_child(
      [] {
        reset_window_manager();
        if (!start_display(DISPLAY_KIND::headless)) return 10;
        if (!watch_termination_signals(note)) return 11;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
          seen_signal = 0;
          if (raise(sig) != 0) return 12;
          // Blocked: nothing has run yet.
          if (seen_signal) return 13;
          MSG m;
          PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
          if (seen_signal != sig) return 20 + sig;
        }
        watch_termination_signals(nullptr);
        stop_display();
        return 0;
      },
      &err);
  EXPECT_EQ(code, 0) << err;
}

TEST(TerminationSignals, AStartedProgramHasThemUnblocked)
{
  std::string err;
  const int code = in_child(
      [] {
        if (!watch_termination_signals(note)) return 11;
        PROCESS_START start;
        // The child's blocked set, as the kernel reports it.
        start.argv = {"sh", "-c", "grep -q '^SigBlk:[[:space:]]*0*$' /proc/self/status"};
        const long pid = spawn_process(start);
        if (pid < 0) return 12;
        int status = -1;
        if (!wait_process(pid, 10000, &status)) return 13;
        return status;
      },
      &err);
  EXPECT_EQ(code, 0) << err;
}

}  // namespace
