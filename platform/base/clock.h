// The program's millisecond clock: monotonic, 32 bits, wrapping after ~49 days
// (compare times by unsigned difference). Tests replace it with a clock that
// moves only when told to, so that timers, double clicks and journal delays are
// exact; while the test clock runs, a wait in the message queue moves it
// forward to the next thing that falls due instead of sleeping.
#pragma once

#include "platform/base/types.h"

DWORD GetTickCount();

// Switches to the test clock, starting at `now`.
void set_test_clock(DWORD now);
// Moves the test clock forward (no effect on the real clock).
void advance_test_clock(DWORD ms);
// Back to the real monotonic clock.
void use_real_clock();
bool test_clock_active();

// Milliseconds from `now` until `due`, 0 when already due (wrap-safe for spans
// below 2^31 ms).
inline DWORD ticks_until(DWORD now, DWORD due)
{
  DWORD d = due - now;
  return (d & 0x80000000u) ? 0 : d;
}
inline bool tick_reached(DWORD now, DWORD due) { return ((now - due) & 0x80000000u) == 0; }

// The last-error value of the calling thread (one thread here).
DWORD GetLastError();
void SetLastError(DWORD code);
