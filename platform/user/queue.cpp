// The message queue: sending, posting, retrieval in the order posted, input,
// paint, timer, and waiting on the display's descriptor (an idle program sleeps).
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/user/wm.h"

namespace {
using SOURCE = QUEUE_SOURCE;
// These are references into wm_state, not copies: a change made through either name is seen by the
// other.
auto& posted = wm_state.posted;
auto& quit_pending = wm_state.quit_pending;
auto& quit_code = wm_state.quit_code;
auto& send_depth = wm_state.send_depth;
auto& in_getmessage_hook = wm_state.in_getmessage_hook;
auto& last_time = wm_state.last_time;
auto& last_pos = wm_state.last_pos;
auto& sources = wm_state.lasting.sources;

// Both bounds are inclusive, and 0 with 0 means no filter. A minimum above the maximum matches
// nothing.
bool in_range(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// Reads what the display and the other sources have, waiting at most `timeout_ms`
// (-1 for ever). True when something was read.
bool poll_sources(int timeout_ms)
{
  // The display's descriptor, if there is one, goes first and the sources follow in list order;
  // the index arithmetic after the poll relies on this.
  std::vector<pollfd> fds;
  DISPLAY_BACKEND* b = backend_if_started();
  int bfd = b ? b->event_fd() : -1;
  if (bfd >= 0) fds.push_back(pollfd{bfd, POLLIN, 0});
  for (const SOURCE& s : sources) fds.push_back(pollfd{s.fd, POLLIN, 0});
  if (fds.empty()) {
    // With nothing to watch, a nonzero timeout still sleeps, so waiting for a timer does not turn
    // into a busy loop.
    if (timeout_ms != 0) {
      poll(nullptr, 0, timeout_ms);
    }
    return false;
  }
  // Buffered requests go out before the sleep; otherwise the program could wait for a reply to
  // something it had not yet sent.
  if (b) b->flush();
  int n = poll(fds.data(), fds.size(), timeout_ms);
  // A timeout and a failed or interrupted poll look alike to the caller: nothing was read.
  if (n <= 0) return false;
  std::size_t i = 0;
  if (bfd >= 0) {
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) b->read_events();
    i = 1;
  }
  std::vector<SOURCE> now = sources;  // a handler may change the list
  for (std::size_t k = 0; i < fds.size() && k < now.size(); ++i, ++k) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    // A source an earlier handler removed is not called: its context may be gone.
    const SOURCE& s = now[k];
    // All three fields must match, so a descriptor number registered again for another handler or
    // context does not reach the old one.
    bool still = std::any_of(sources.begin(), sources.end(), [&](const SOURCE& o) {
      return o.fd == s.fd && o.ready == s.ready && o.context == s.context;
    });
    if (still) s.ready(s.fd, s.context);
  }
  return true;
}

// Finds the oldest match and leaves the ones it passes over in their order. Messages whose window
// no longer exists are dropped on the way, even when only looking; those without a window are
// kept.
bool take_posted(HWND filter, UINT min, UINT max, bool remove, MSG* out)
{
  for (auto it = posted.begin(); it != posted.end();) {
    if (it->hwnd && !wnd_from(it->hwnd)) {
      it = posted.erase(it);
      continue;
    }
    if (message_in_filter(*it, filter, min, max)) {
      *out = *it;
      if (remove) posted.erase(it);
      return true;
    }
    ++it;
  }
  return false;
}

// One look at the queue, without waiting. The order of the steps is the priority: posted messages,
// quit, input, posted again, paint, then timers, so the later kinds are reached only when the
// earlier ones have no match.
bool take(MSG* out, HWND filter, UINT min, UINT max, UINT remove, bool hooks)
{
  bool rm = (remove & PM_REMOVE) != 0;
  if (DISPLAY_BACKEND* b = backend_if_started()) {
    if (b->event_fd() >= 0 || !sources.empty()) poll_sources(0);
  } else if (!sources.empty()) {
    poll_sources(0);
  }
  apply_due_input();
  present_windows();
  // Cleared for each look, so a removed message that sets no extra information reports 0 and not
  // that of an earlier input.
  wm_state.taken_input_extra = 0;
  MSG m{};
  bool found = take_posted(filter, min, max, rm, &m);
  // Quit is a flag, not a queue entry, so matching posted messages come before it, even those
  // posted after PostQuitMessage. Looking without removing leaves the flag set.
  if (!found && quit_pending && in_range(WM_QUIT, min, max)) {
    m = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quit_code), 0, GetTickCount(), cursor_pos()};
    if (rm) quit_pending = false;
    found = true;
  }
  if (!found) found = take_input(filter, min, max, rm, &m);
  // Input that was reached may have posted its message (a close request).
  if (!found) found = take_posted(filter, min, max, rm, &m);
  if (!found && in_range(WM_PAINT, min, max)) found = take_paint(filter, &m);
  if (!found && in_range(WM_TIMER, min, max)) found = take_timer(filter, rm, &m);
  if (!found) return false;
  // Only removal updates what GetMessageTime, GetMessagePos and GetMessageExtraInfo report; a mere
  // look leaves them alone.
  if (rm) {
    last_time = m.time;
    last_pos = m.pt;
    wm_state.message_extra = wm_state.taken_input_extra;
  }
  // A hook that looks at the queue itself is not called again from inside
  // itself: it would recurse without end.
  if (hooks && !in_getmessage_hook && has_hooks(WH_GETMESSAGE)) {
    // The destructor clears the flag however the block is left.
    struct INSIDE {
      INSIDE() { in_getmessage_hook = true; }
      ~INSIDE() { in_getmessage_hook = false; }
    } inside;
    // The hook gets the address of m before it is copied out, so its changes reach the caller;
    // GetMessage tests the message number after them.
    call_hooks(WH_GETMESSAGE, HC_ACTION, rm ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&m));
  }
  *out = m;
  return true;
}

// Sleeps until something may have arrived, or `timeout_ms` passed (INFINITE).
// A caller whose filter passed over input that is already due does not wake
// for that input again (it would spin).
void wait_for_queue(DWORD timeout_ms, bool filtered = false)
{
  // Something was posted while the last look ran (a journal hook that ended
  // playback posts its state): it is there to take now.
  if (!filtered && (!posted.empty() || quit_pending)) return;
  present_windows_now(true);
  DWORD now = GetTickCount();
  bool have_deadline = timeout_ms != INFINITE;
  // This sum may wrap: at tick 0xFFFFFFF0 a timeout of 32 gives 0x10. Deadlines are therefore
  // compared by their distance from now, not by value.
  DWORD deadline = now + (have_deadline ? timeout_ms : 0);
  DWORD due = 0;
  // The nearest moment wins: with a timeout of 500 ms, a timer due in 200 and input due in 50, the
  // wait is 50.
  if (next_timer_due(&due) && (!have_deadline || ticks_until(now, due) < ticks_until(now, deadline))) {
    deadline = due;
    have_deadline = true;
  }
  if (next_input_due(&due) && !(filtered && ticks_until(now, due) == 0) &&
      (!have_deadline || ticks_until(now, due) < ticks_until(now, deadline))) {
    deadline = due;
    have_deadline = true;
  }
  if (test_clock_active()) {
    // Nothing moves the test clock but the program: waiting means jumping to
    // the next moment something falls due.
    if (poll_sources(0)) return;
    if (have_deadline) {
      advance_test_clock(ticks_until(now, deadline));
      return;
    }
    DISPLAY_BACKEND* b = backend_if_started();
    // No deadline, no display descriptor and no source means nothing could end the wait, so the
    // program stops with a message instead of hanging.
    if ((!b || b->event_fd() < 0) && sources.empty()) {
      std::fprintf(stderr, "talo: waiting for a message that can never come (test clock, no input pending)\n");
      std::abort();
    }
    poll_sources(-1);
    return;
  }
  // poll takes an int, where -1 means for ever, so long waits are capped at its largest value.
  // Waking early does no harm, as the callers look again and wait again.
  int ms = have_deadline ? static_cast<int>(std::min<DWORD>(ticks_until(now, deadline), 0x7FFFFFFF)) : -1;
  poll_sources(ms);
}
}  // namespace

// The procedure may destroy its own window, so w is not touched after the call. A window that is
// gone or has no procedure yields 0.
LRESULT send_to(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  WND* w = wnd_from(hwnd);
  if (!w || !w->proc) return 0;
  WNDPROC proc = w->proc;
  ++send_depth;
  LRESULT r = proc(hwnd, message, wParam, lParam);
  --send_depth;
  return r;
}

void post_raw(const MSG& msg) { posted.push_back(msg); }

// Clears posted messages only. Each step continues from what erase returns, since erasing
// invalidates the old iterator.
void remove_messages_for(HWND hwnd)
{
  for (auto it = posted.begin(); it != posted.end();) it = it->hwnd == hwnd ? posted.erase(it) : it + 1;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (hwnd == HWND_BROADCAST) {
    // Works on a copy, since a procedure may create or destroy windows; send_to looks each handle
    // up again and skips those that are gone.
    std::vector<HWND> tops = top_windows();
    for (HWND t : tops) send_to(t, message, wParam, lParam);
    return 0;
  }
  if (!wnd_from(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return send_to(hwnd, message, wParam, lParam);
}

// A null window is allowed and queues a message that belongs to no window. Time and cursor
// position are those of posting, not of retrieval.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (hwnd == HWND_BROADCAST) {
    for (HWND t : top_windows()) post_raw(MSG{t, message, wParam, lParam, GetTickCount(), cursor_pos()});
    return TRUE;
  }
  if (hwnd && !wnd_from(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  post_raw(MSG{hwnd, message, wParam, lParam, GetTickCount(), cursor_pos()});
  return TRUE;
}

// Calling it again before the quit is taken replaces the code and still yields a single WM_QUIT.
void PostQuitMessage(int exit_code)
{
  quit_pending = true;
  quit_code = exit_code;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove)
{
  if (!msg) return FALSE;
  return take(msg, hwnd, filter_min, filter_max, remove, true);
}

// Returns FALSE only for WM_QUIT. A null msg gives -1, which also counts as true in a plain loop
// condition.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
  if (!msg) return -1;
  for (;;) {
    if (take(msg, hwnd, filter_min, filter_max, PM_REMOVE, true)) return msg->message != WM_QUIT;
    wait_for_queue(INFINITE, hwnd || filter_min || filter_max);
  }
}

// Looks without removing and without calling hooks, so the message is still there, and its hook
// still due, when the caller fetches it.
BOOL WaitMessage()
{
  MSG m;
  while (!take(&m, nullptr, 0, 0, PM_NOREMOVE, false)) wait_for_queue(INFINITE);
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD, const HANDLE*, BOOL, DWORD timeout_ms, DWORD)
{
  DWORD start = GetTickCount();
  MSG m;
  for (;;) {
    if (take(&m, nullptr, 0, 0, PM_NOREMOVE, false)) return WAIT_OBJECT_0;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32.
    DWORD spent = GetTickCount() - start;
    if (timeout_ms != INFINITE && spent >= timeout_ms) return WAIT_TIMEOUT;
    // Waits only for the remainder: woken after 300 of 1000 ms, it sleeps at most 700 more. The
    // check above keeps this from going below zero.
    wait_for_queue(timeout_ms == INFINITE ? INFINITE : timeout_ms - spent);
  }
}

// Reports what has already been read, without polling the display, and removes no input or timer
// message. Input is answered with all the input bits asked for, not the particular kind found.
DWORD GetQueueStatus(UINT flags)
{
  MSG m;
  DWORD st = 0;
  if ((flags & QS_POSTMESSAGE) && !posted.empty()) st |= QS_POSTMESSAGE;
  if ((flags & QS_INPUT) && take_input(nullptr, 0, 0, false, &m)) st |= QS_INPUT & flags;
  if ((flags & QS_PAINT) && take_paint(nullptr, &m)) st |= QS_PAINT;
  if ((flags & QS_TIMER) && take_timer(nullptr, false, &m)) st |= QS_TIMER;
  return st;
}

BOOL InSendMessage() { return FALSE; }  // one thread: no message comes from another
LPARAM GetMessageExtraInfo() { return wm_state.message_extra; }

void set_played_extra_info(LPARAM extra) { wm_state.next_extra_info = extra; }

// Takes in display events without waiting and without running the other sources' handlers, unlike
// poll_sources.
void read_display_events_now()
{
  DISPLAY_BACKEND* b = backend_if_started();
  if (!b || b->event_fd() < 0) return;
  b->flush();
  pollfd fd{b->event_fd(), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) b->read_events();
}

LONG GetMessageTime() { return static_cast<LONG>(last_time); }
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELPARAM(last_pos.x, last_pos.y)); }

LRESULT DispatchMessage(const MSG* msg)
{
  if (!msg) return 0;
  // A timer with a callback goes there and not to the window procedure. This comes before the
  // window check because such a timer may have no window.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  LRESULT r = send_to(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) finish_paint_message(msg->hwnd);
  return r;
}

// A descriptor has at most one entry: adding it again replaces the old handler, and a null handler
// just removes it.
void add_queue_source(int fd, QUEUE_SOURCE_READY ready, void* context)
{
  remove_queue_source(fd);
  if (fd >= 0 && ready) sources.push_back(SOURCE{fd, ready, context});
}

void remove_queue_source(int fd)
{
  for (auto it = sources.begin(); it != sources.end();) it = it->fd == fd ? sources.erase(it) : it + 1;
}

bool message_in_filter(const MSG& m, HWND filter, UINT min, UINT max)
{
  if (!in_range(m.message, min, max)) return false;
  return window_in_filter(m.hwnd, filter);
}

bool window_in_filter(HWND hwnd, HWND filter)
{
  if (!filter) return true;
  // A filter of -1 selects only messages that belong to no window; any other handle also admits
  // that window's children.
  if (filter == reinterpret_cast<HWND>(-1)) return hwnd == nullptr;
  return hwnd == filter || IsChild(filter, hwnd);
}
