// Running other programs. A program is started with an argument vector and
// never through a shell, so no text that reaches it (file names, macro lines)
// can change what runs.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

struct PROCESS_START {
  std::vector<std::string> argv;  // argv[0] is the program: a path, or a name looked up in PATH
  std::string directory;          // working directory; empty = this process's
};

// Starts the program; the process id, or -1 with errno set when it could not start
// (a program that does not exist fails here, not later).
long spawn_process(const PROCESS_START& start);
// Waits up to `timeout_ms` (INFINITE for ever) for the process to end. True when
// it has ended; `exit_code` gets its status (128 + signal when killed).
bool wait_process(long pid, DWORD timeout_ms, int* exit_code = nullptr);
bool process_running(long pid);

// Splits a command line into arguments the way a user writes one: blanks
// separate arguments, double quotes group them ("" inside quotes is one quote,
// a backslash before a quote is a quote). Nothing is expanded.
std::vector<std::string> split_command_line(const char* command_line);

// Starts a command line (split as above, never a shell). Above 31 on success;
// 2 when the program is not found, 0 for other failures.
UINT WinExec(LPCSTR command_line, UINT show);
// Sleeps; on the test clock it moves the clock instead.
void Sleep(DWORD ms);
DWORD GetCurrentProcessId();
