/*
 * Serves milliseconds from either the monotonic clock or a settable counter, chosen by one flag,
 * and stores a last-error code.
 */
#include "platform/base/clock.h"

#include <ctime>

namespace {
bool test_mode = false;
DWORD test_now = 0;
DWORD last_error = 0;
}  // namespace

DWORD GetTickCount()
{
  if (test_mode) return test_now;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds widen to 64 bits first; the final cast then wraps modulo 2^32.
  auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

void set_test_clock(DWORD now)
{
  test_mode = true;
  test_now = now;
}

void advance_test_clock(DWORD ms)
{
  if (test_mode) test_now += ms;
}

void use_real_clock() { test_mode = false; }
bool test_clock_active() { return test_mode; }

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }
