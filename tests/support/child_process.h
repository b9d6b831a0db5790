// Runs a piece of a test in a forked child process: another process of the user (one
// that has read nothing yet, or one that is killed), as the stores see it.
#pragma once

#include <string>

#include <sys/wait.h>
#include <unistd.h>

// Waits for the child to end: its exit code, or -1 when it did not exit by itself.
inline int child_exit_code(pid_t pid)
{
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs work in a child whose standard error goes to *err; the child's exit code (work's
// result), or -1 when it did not exit by itself.
template <class WORK>
int in_child(WORK work, std::string* err = nullptr)
{
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    dup2(pipe_fds[1], 2);
    _exit(work());
  }
  close(pipe_fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  if (err) *err = text;
  return child_exit_code(pid);
}

// Starts work in a child that runs beside this process (and beside other children);
// its pid for child_exit_code.
template <class WORK>
pid_t start_child(WORK work)
{
  pid_t pid = fork();
  if (pid == 0) _exit(work());
  return pid;
}
