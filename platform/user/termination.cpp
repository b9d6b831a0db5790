// The termination signals as queue input, so that ending the program runs on
// the one thread between messages rather than inside a signal handler.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/user/user.h"

namespace {

int signal_fd = -1;
TERMINATION_HANDLER termination = nullptr;

// Blocking, signalfd and unblocking all use this one set, so they cannot disagree.
sigset_t termination_set()
{
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  return set;
}

void signal_ready(int fd, void*)
{
  signalfd_siginfo info{};
  // The descriptor does not block, so the loop drains what is pending and ends when a read fails.
  // The handler is tested on each turn because it may itself stop the watching.
  while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
    if (termination) termination(static_cast<int>(info.ssi_signo));
}

}  // namespace

bool watch_termination_signals(TERMINATION_HANDLER handler)
{
  const sigset_t set = termination_set();
  if (!handler) {
    if (signal_fd >= 0) {
      // Leaves the queue before the close, or the queue could wait on a closed or reused number.
      remove_queue_source(signal_fd);
      close(signal_fd);
      signal_fd = -1;
    }
    termination = nullptr;
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    return true;
  }
  termination = handler;
  if (signal_fd >= 0) return true;
  // Blocked before signalfd is made: an unblocked signal would still take its default action and
  // end the process.
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  signal_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signal_fd < 0) {
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    termination = nullptr;
    return false;
  }
  add_queue_source(signal_fd, signal_ready, nullptr);
  return true;
}
