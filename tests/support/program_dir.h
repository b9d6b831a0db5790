// The folder of the running program, where the build puts what the tests and
// benchmarks run or read beside it (tools, prologues, the starter libraries).
#pragma once

#include <unistd.h>

#include <string>

// Empty when the program's own path cannot be read.
inline std::string program_dir()
{
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  const std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}
