// Timers: a due timer gives one WM_TIMER at a time; the next period starts
// when that message is taken from the queue.
#include <algorithm>

#include "platform/user/wm.h"

namespace {
using TIMER = TIMERREC;
auto& timers = wm_state.timers;
auto& next_free_id = wm_state.next_timer_id;
}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc)
{
  if (hwnd && !wnd_from(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (elapse_ms < 10) elapse_ms = 10;  // the shortest period, as in Win32
  if (elapse_ms > 0x7FFFFFFF) elapse_ms = 0x7FFFFFFF;
  if (!hwnd) {
    // Timers without a window are named by the system; an id names an existing one.
    bool exists = false;
    for (const TIMER& t : timers) exists = exists || (!t.hwnd && t.id == id);
    if (!exists) id = next_free_id++;
  }
  DWORD due = GetTickCount() + elapse_ms;
  for (TIMER& t : timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse_ms;
      t.due = due;
      t.proc = proc;
      return hwnd ? (id ? id : 1) : id;
    }
  timers.push_back(TIMER{hwnd, id, elapse_ms, due, proc});
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
  auto it = std::find_if(timers.begin(), timers.end(), [&](const TIMER& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

void timers_forget(HWND hwnd)
{
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const TIMER& t) { return t.hwnd == hwnd; }),
               timers.end());
}

bool next_timer_due(DWORD* due)
{
  if (timers.empty()) return false;
  DWORD now = GetTickCount();
  DWORD best = timers.front().due;
  for (const TIMER& t : timers)
    if (ticks_until(now, t.due) < ticks_until(now, best)) best = t.due;
  *due = best;
  return true;
}

bool take_timer(HWND filter, bool remove, MSG* msg)
{
  DWORD now = GetTickCount();
  TIMER* best = nullptr;
  for (TIMER& t : timers) {
    if (!tick_reached(now, t.due) || !window_in_filter(t.hwnd, filter)) continue;
    if (t.hwnd && !wnd_from(t.hwnd)) continue;
    if (!best || static_cast<std::int32_t>(t.due - best->due) < 0) best = &t;
  }
  if (!best) return false;
  *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, cursor_pos()};
  if (remove) best->due = now + best->elapse;
  return true;
}
