// The queue: retrieval order, posting, waiting on the test clock, timers, the
// get-message hook, message times and points, and an idle wait that sleeps.
#include <unistd.h>

#include <ctime>

#include "tests/platform/wm_fixture.h"

namespace {
// Drives the message queue through the public calls, with headless input and a test clock that
// advances either by advance_test_clock or by a wait that jumps to the next due time. Tests that
// need an empty queue create a window with top() and then call drain_ids(), so later checks see
// what the test itself queued. The drain dispatches what it removes, because a WM_PAINT stays
// pending until its window handles it, and it stops after 100 messages so that one which keeps
// coming back cannot hang the run. The last test uses the real clock to compare CPU time with
// elapsed time.
std::vector<UINT> drain_ids()
{
  std::vector<UINT> ids;
  MSG m;
  for (int guard = 0; guard < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
    ids.push_back(m.message);
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return ids;
}

TEST_F(WM_TEST, RetrievalOrderIsPostedInputPaintTimer)
{
  HWND h = top();
  drain_ids();
  // The timer, paint, key and posts are made in the reverse of the expected order, and all are
  // pending before the first retrieval. The result therefore shows the queue's priorities, not the
  // order of arrival.
  SetTimer(h, 1, 50, nullptr);
  advance_test_clock(60);
  InvalidateRect(h, nullptr, FALSE);
  headless_key('A', true);
  PostMessage(h, WM_USER + 1, 0, 0);
  PostMessage(h, WM_USER + 2, 0, 0);
  std::vector<UINT> ids = drain_ids();
  // The key's WM_CHAR is posted by TranslateMessage and so comes before the paint.
  EXPECT_EQ(ids, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_KEYDOWN, WM_CHAR, WM_PAINT, WM_TIMER}));
}

TEST_F(WM_TEST, PeekWithoutRemoveLeavesTheMessage)
{
  HWND h = top();
  drain_ids();
  PostMessage(h, WM_USER, 1, 2);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_EQ(m.wParam, 1u);
  // The third peek finds nothing, so the peek without removal did not leave a second copy behind.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WM_TEST, FiltersSelectByWindowAndRange)
{
  HWND a = top(), b = top();
  drain_ids();
  PostMessage(a, WM_USER, 0, 0);
  PostMessage(b, WM_USER + 5, 0, 0);
  MSG m;
  // The message for b lies behind the one for a, so the window filter has to pass over the older
  // message and leave it queued.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 5);
  // The range starts one above the WM_USER still queued for a, and b's message is already gone.
  // With equal bounds, as in the next call, the range selects a single message.
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER + 1, WM_USER + 9, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
}

TEST_F(WM_TEST, FilteredWaitSleepsPastInputItDoesNotWant)
{
  HWND h = top();
  drain_ids();
  headless_key('A', true);  // due now, but not what the caller waits for
  SetTimer(h, 3, 200, nullptr);
  DWORD start = GetTickCount();
  MSG m;
  // The key is pending during the whole wait. The wait may neither return it nor end early because
  // of it, so the clock has to advance by the timer's full 200 ms.
  ASSERT_TRUE(GetMessage(&m, nullptr, WM_TIMER, WM_TIMER));
  EXPECT_EQ(GetTickCount() - start, 200u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);  // still there for everyone else
}

TEST_F(WM_TEST, MessagesOfADestroyedWindowAreDropped)
{
  HWND a = top();
  drain_ids();
  PostMessage(a, WM_USER, 0, 0);
  DestroyWindow(a);
  MSG m;
  // The filter limits the peek to the posted message, so anything else that destruction may have
  // queued does not affect the result.
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(WM_TEST, PostedMessagesCarryTheirTimeAndPoint)
{
  HWND h = top();
  drain_ids();
  SetCursorPos(321, 123);
  // Clears whatever the cursor move queued. The clock then moves 7 ms, so the post has a later
  // time than the cursor move.
  drain_ids();
  advance_test_clock(7);
  DWORD now = GetTickCount();
  PostMessage(h, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(m.time, now);
  EXPECT_EQ(m.pt.x, 321);
  EXPECT_EQ(m.pt.y, 123);
  // These two calls describe the message retrieved last, so they must follow the peek. The
  // position is packed with x in the low word and y in the high word.
  EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), now);
  EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELPARAM(321, 123)));
}

TEST_F(WM_TEST, QuitEndsGetMessage)
{
  top();
  drain_ids();
  PostQuitMessage(3);
  MSG m;
  // A WM_QUIT makes GetMessage return zero but still fills the structure, with the exit code in
  // wParam.
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WM_TEST, TimerFiresOncePerPeriodAndRestartsWhenTaken)
{
  HWND h = top();
  drain_ids();
  ASSERT_EQ(SetTimer(h, 9, 100, nullptr), 9u);
  MSG m;
  // One millisecond short of the period, so the timer is not due yet.
  advance_test_clock(99);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  advance_test_clock(350);  // several periods late: still one message
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // The timer was taken at 99 + 350 = 449 ms and starts a new period there, so it is due again at
  // 549.
  advance_test_clock(100);
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_TRUE(KillTimer(h, 9));
  advance_test_clock(1000);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(KillTimer(h, 9));
}

// A timer procedure receives no context pointer, so the count is kept in a global that the test
// resets before use.
int timer_calls = 0;
void count_timer(HWND, UINT, UINT_PTR, DWORD) { ++timer_calls; }

TEST_F(WM_TEST, TimerProcedureRunsFromDispatch)
{
  timer_calls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 20, count_timer);
  ASSERT_NE(id, 0u);
  // Without a window the queue chooses the id itself. The two must differ, or killing one timer
  // could not leave the other alone.
  UINT_PTR other = SetTimer(nullptr, 0, 20, count_timer);
  EXPECT_NE(id, other);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // waits: the test clock jumps to the timer
  EXPECT_EQ(m.message, WM_TIMER);
  // Both timers are due at 20 ms, but just one message has been taken and dispatched, so the
  // procedure has run once.
  DispatchMessage(&m);
  EXPECT_EQ(timer_calls, 1);
  KillTimer(nullptr, id);
  KillTimer(nullptr, other);
}

TEST_F(WM_TEST, WaitingMovesTheTestClockToTheNextDueTime)
{
  HWND h = top();
  drain_ids();
  DWORD start = GetTickCount();
  SetTimer(h, 1, 500, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(GetTickCount() - start, 500u);
  KillTimer(h, 1);
  start = GetTickCount();
  // With nothing due inside the limit, the wait times out after moving the clock by the full 250
  // ms.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(GetTickCount() - start, 250u);
  // The key is scheduled 40 ms ahead, so the next wait ends there and not at 250. With no handles
  // passed, WAIT_OBJECT_0 means that input arrived.
  headless_key('B', true, 40);
  start = GetTickCount();
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount() - start, 40u);
}

TEST_F(WM_TEST, MouseMovesArriveMergedUnlessHeldApart)
{
  HWND h = top("PLAIN", 0, 0, 400, 400);
  drain_ids();
  message_log().clear();
  headless_move(POINT{10, 10});
  // Both moves are due at the same moment, so the window gets one WM_MOUSEMOVE with the later
  // position.
  headless_move(POINT{20, 30});
  pump();
  auto moves = logged(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, h);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 20);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 30);
  message_log().clear();
  headless_move(POINT{40, 40});
  // The 30 ms delay keeps this move apart: the first GetMessage returns x = 40, and the second
  // waits for x = 50.
  headless_move(POINT{50, 50}, 30);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE));
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 40);
  ASSERT_TRUE(GetMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE));
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 50);
}

// The hook gets a pointer to the message on its way to the caller, so a write here changes what
// the caller receives. Testing for PM_REMOVE leaves a mere peek unaltered: the test reads 1 when
// peeking and 77 when taking.
LRESULT change_param(int code, WPARAM remove, LPARAM l)
{
  auto* m = reinterpret_cast<MSG*>(l);
  if (code == HC_ACTION && remove == PM_REMOVE && m->message == WM_USER) m->wParam = 77;
  return 0;
}

TEST_F(WM_TEST, GetMessageHookSeesAndMayChangeEachMessage)
{
  HWND h = top();
  drain_ids();
  HHOOK hook = SetWindowsHookEx(WH_GETMESSAGE, change_param, nullptr, 0);
  ASSERT_TRUE(hook);
  PostMessage(h, WM_USER, 1, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 77u);
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

int peeking_hook_calls = 0;
LRESULT peeking_hook(int, WPARAM, LPARAM)
{
  ++peeking_hook_calls;
  MSG inner;
  PeekMessage(&inner, nullptr, 0, 0, PM_NOREMOVE);  // would call this hook again
  return 0;
}

TEST_F(WM_TEST, GetMessageHookThatPeeksIsNotCalledFromInsideItself)
{
  HWND h = top();
  drain_ids();
  peeking_hook_calls = 0;
  HHOOK hook = SetWindowsHookEx(WH_GETMESSAGE, peeking_hook, nullptr, 0);
  ASSERT_TRUE(hook);
  PostMessage(h, WM_USER, 0, 0);
  PostMessage(h, WM_USER + 1, 0, 0);  // what the hook's own peek finds
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_EQ(peeking_hook_calls, 1);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  EXPECT_EQ(peeking_hook_calls, 2);  // and is called again for the next message
  UnhookWindowsHookEx(hook);
}

// Context shared by both handlers: the descriptors let the first handler remove the other source,
// and the counters show which of them ran.
struct SOURCE_PAIR {
  int first_fd = -1, second_fd = -1;
  int first_calls = 0, second_calls = 0;
};

void first_ready(int fd, void* context)
{
  auto* pair = static_cast<SOURCE_PAIR*>(context);
  ++pair->first_calls;
  // Takes the byte out of the pipe so that the descriptor stops being readable.
  char c;
  (void)!read(fd, &c, 1);
  remove_queue_source(pair->second_fd);
}

void second_ready(int, void* context) { ++static_cast<SOURCE_PAIR*>(context)->second_calls; }

TEST_F(WM_TEST, SourceRemovedByAnEarlierHandlerIsNotCalled)
{
  int a[2], b[2];
  ASSERT_EQ(pipe(a), 0);
  ASSERT_EQ(pipe(b), 0);
  SOURCE_PAIR pair;
  pair.first_fd = a[0];
  pair.second_fd = b[0];
  add_queue_source(a[0], first_ready, &pair);
  add_queue_source(b[0], second_ready, &pair);
  // Both pipes hold a byte before the peek, so the second source is already ready when the first
  // handler removes it.
  ASSERT_EQ(write(a[1], "x", 1), 1);
  ASSERT_EQ(write(b[1], "x", 1), 1);
  MSG m;
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(pair.first_calls, 1);
  EXPECT_EQ(pair.second_calls, 0);
  // The handler has already removed the other source. This one goes before its descriptor is
  // closed and before pair, which it points to, leaves scope.
  remove_queue_source(a[0]);
  for (int fd : {a[0], a[1], b[0], b[1]}) close(fd);
}

TEST_F(WM_TEST, IdleGetMessageSleeps)
{
  // On the test clock a wait jumps ahead, which would leave no sleep to measure.
  use_real_clock();
  HWND h = top();
  drain_ids();
  SetTimer(h, 1, 2000, nullptr);
  timespec cpu0{}, cpu1{}, wall0{}, wall1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
  clock_gettime(CLOCK_MONOTONIC, &wall0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  clock_gettime(CLOCK_MONOTONIC, &wall1);
  EXPECT_EQ(m.message, WM_TIMER);
  // The nanosecond difference may be negative and the seconds make up for it: from 1.9 s to 3.8 s
  // gives 2 - 0.1 = 1.9.
  double cpu = (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
  double wall = (wall1.tv_sec - wall0.tv_sec) + (wall1.tv_nsec - wall0.tv_nsec) / 1e9;
  EXPECT_GE(wall, 1.9);
  // For a wait of 2 s this allows about 20 ms of CPU time; a loop that polled without sleeping
  // would use far more.
  EXPECT_LT(cpu, 0.01 * wall);
}
}  // namespace
