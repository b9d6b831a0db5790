/*
 * Drives the message pump with queued messages and headless input, and checks three things: the
 * message number it returns (0 when it took none), what reached the frame window, and the globals
 * it updates. Taking and dispatching are separate, so tests compare the return value with
 * frame.count. Pointer, button, modifier, last-key, macro and tooltip state is shared between pump
 * and tests, so a test that points it at its own local objects has to put it back. Timing checks
 * can demand exact tick counts because the clock is simulated; the two processor-time tests switch
 * to the real one.
 */
#include <sys/resource.h>

#include "tests/winframe/winframe_fixture.h"
#include "winframe/messages.h"

namespace {

// Stands in for the ring of trackers and records what the pump feeds it. It reports itself as not
// empty, so the pump has no ground for passing it over.
class COUNTING_RING : public TRACKER_RING {
 public:
  bool empty() override { return false; }
  void update_all(HWND window, POINT p) override
  {
    updates++;
    last_window = window;
    last_point = p;
  }
  int updates = 0;
  // Starts as a non-null dummy, so a null window passed by the pump can be told from no call at
  // all.
  HWND last_window = reinterpret_cast<HWND>(1);
  POINT last_point{};
};

class PUMP_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_frame({100, 80, 740, 560});
  }

  // Headless input takes screen points, while the tests think in the frame's client coordinates.
  POINT inside(int x, int y) { return frame_to_screen({x, y}); }
};

TEST_F(PUMP_TEST, TimedWaitReturnsNothingAfterTheTimeOutAndAMessageAtOnce)
{
  DWORD start = GetTickCount();
  EXPECT_EQ(pump_message(PUMP_WAIT, 500), 0u);
  DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 500u);
  EXPECT_LT(waited, 600u);

  // A message that is already queued ends the wait at once: the simulated clock must not move at
  // all.
  PostMessage(frame.hwnd, WM_USER + 3, 0, 0);
  start = GetTickCount();
  EXPECT_EQ(pump_message(PUMP_WAIT, 500), WM_USER + 3);
  EXPECT_EQ(GetTickCount(), start);

  // Input that falls due later ends the wait when it comes.
  headless_key('A', true, 200);
  start = GetTickCount();
  EXPECT_EQ(pump_message(PUMP_WAIT, 500), WM_KEYDOWN);
  EXPECT_EQ(GetTickCount() - start, 200u);
}

TEST_F(PUMP_TEST, OnlyDispatchesWithFlag8)
{
  PostMessage(frame.hwnd, WM_USER + 1, 0, 0);
  EXPECT_EQ(pump_message(0, 0), WM_USER + 1);
  // Without the dispatch flag the message is taken off the queue and reported, but no window
  // procedure sees it.
  EXPECT_EQ(frame.count(WM_USER + 1), 0);
  PostMessage(frame.hwnd, WM_USER + 1, 0, 0);
  EXPECT_EQ(pump_message(PUMP_DISPATCH, 0), WM_USER + 1);
  EXPECT_EQ(frame.count(WM_USER + 1), 1);
  EXPECT_EQ(pump_message(PUMP_DISPATCH, 0), 0u);  // nothing left: peek once, no wait
}

TEST_F(PUMP_TEST, WaitingGetMessageTakesQuitAsNoMessage)
{
  PostQuitMessage(0);
  // GetMessage returns 0 for WM_QUIT, and the pump reports that as no message. The quit is used up
  // by this call, so the next wait works normally.
  EXPECT_EQ(pump_message(PUMP_YIELD | PUMP_WAIT | PUMP_DISPATCH, 0), 0u);
  PostMessage(frame.hwnd, WM_USER + 2, 0, 0);
  EXPECT_EQ(wait_message(), WM_USER + 2);
  EXPECT_EQ(frame.count(WM_USER + 2), 1);
}

TEST_F(PUMP_TEST, PointerPositionIsInFrameClientCoordinates)
{
  headless_move(inside(30, 40));
  EXPECT_EQ(pump_message(PUMP_DISPATCH, 0), WM_MOUSEMOVE);
  EXPECT_EQ(pointer_pos.x, 30);
  EXPECT_EQ(pointer_pos.y, 40);
  EXPECT_EQ(pointer_in_frame, 1);

  // Any message carries the pointer; outside the client area it is not in the frame.
  POINT outside = inside(-30, 10);
  SetCursorPos(outside.x, outside.y);
  // Clears whatever the cursor jump queued, so the next pump can take nothing but the posted
  // message.
  drain_all();
  PostMessage(frame.hwnd, WM_USER + 5, 0, 0);
  EXPECT_EQ(pump_message(0, 0), WM_USER + 5);
  EXPECT_EQ(pointer_pos.x, -30);
  EXPECT_EQ(pointer_in_frame, 0);
}

TEST_F(PUMP_TEST, ButtonStatesFollowTheMouseMessages)
{
  headless_button(MOUSE_BUTTON::left, true, inside(10, 10));
  EXPECT_EQ(pump_message(PUMP_DISPATCH, 0), WM_LBUTTONDOWN);
  EXPECT_EQ(button_left, 1);
  EXPECT_EQ(button_right, 0);

  // A mouse move can release a button but not press one, so a release that happened elsewhere is
  // noticed, while a drag begun elsewhere does not count as a press here.
  struct CASE {
    const char* what;
    WORD left_before;
    WPARAM keys;
    WORD left_after;
  };
  const CASE cases[] = {
      {"a move without the button bit releases it", 1, 0, 0},
      {"a move with the bit keeps it", 1, MK_LBUTTON, 1},
      {"a move with the bit cannot press it", 0, MK_LBUTTON, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    button_left = c.left_before;
    PostMessage(frame.hwnd, WM_MOUSEMOVE, c.keys, MAKELPARAM(10, 10));
    EXPECT_EQ(pump_message(0, 0), WM_MOUSEMOVE);
    EXPECT_EQ(button_left, c.left_after);
  }

  // A button-down reads its key bits in full: the message is for the right button, yet MK_MBUTTON
  // also sets button_middle, which a move could not do.
  PostMessage(frame.hwnd, WM_RBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, MAKELPARAM(10, 10));
  pump_message(0, 0);
  EXPECT_EQ(button_left, 0);
  EXPECT_EQ(button_right, 1);
  EXPECT_EQ(button_middle, 1);
}

TEST_F(PUMP_TEST, WaitButtonsReleasedPumpsUntilTheButtonIsUp)
{
  headless_button(MOUSE_BUTTON::left, true, inside(10, 10));
  pump_message(PUMP_DISPATCH, 0);
  ASSERT_EQ(button_left, 1);
  // The release falls due 300 ticks later, so the wait has to pump until then. The frame's count
  // of one WM_LBUTTONUP shows that the release was dispatched and not swallowed.
  headless_button(MOUSE_BUTTON::left, false, inside(12, 10), 300);
  DWORD start = GetTickCount();
  wait_buttons_released();
  EXPECT_EQ(button_left, 0);
  EXPECT_EQ(GetTickCount() - start, 300u);
  EXPECT_EQ(frame.count(WM_LBUTTONUP), 1);
}

TEST_F(PUMP_TEST, KeysSetLastKeyWithTheShiftState)
{
  // Not dispatched, so no character messages come in between.
  headless_key(VK_SHIFT, true);
  EXPECT_EQ(pump_message(0, 0), WM_KEYDOWN);
  // A modifier pressed alone changes shift_state but is no key for last_key.
  EXPECT_EQ(last_key, 0);
  EXPECT_EQ(shift_state, SHIFT_DOWN);
  headless_key('A', true);
  EXPECT_EQ(pump_message(0, 0), WM_KEYDOWN);
  // last_key holds the virtual key with the modifier bits or-ed in, so Shift+A differs from a
  // plain A.
  EXPECT_EQ(last_key, SHIFT_DOWN | 'A');
  headless_key('A', false);
  EXPECT_EQ(pump_message(0, 0), WM_KEYUP);
  EXPECT_EQ(last_key, 0);  // cleared by every call that takes no key-down
  headless_key(VK_SHIFT, false);
  pump_message(0, 0);
  pump_message(0, 0);
  EXPECT_EQ(shift_state, 0);

  headless_key(VK_MENU, true);
  pump_message(0, 0);
  headless_key('X', true);
  // With Alt held, Windows sends WM_SYSKEYDOWN in place of WM_KEYDOWN; both must set last_key.
  EXPECT_EQ(pump_message(0, 0), WM_SYSKEYDOWN);
  EXPECT_EQ(last_key, ALT_DOWN | 'X');
  headless_key('X', false);
  headless_key(VK_MENU, false);
  drain_all();
}

TEST_F(PUMP_TEST, CtrlEscapeIsNotABareEscape)
{
  headless_key(VK_CONTROL, true);
  headless_key(VK_ESCAPE, true);
  pump_message(PUMP_DISPATCH, 0);  // Ctrl down
  // escape_pressed takes the Escape key-down itself, but the held Ctrl makes the answer 0.
  EXPECT_EQ(escape_pressed(), 0);
  // 0x1B is VK_ESCAPE and 0x2000 the Ctrl bit, so comparing last_key with plain VK_ESCAPE fails.
  EXPECT_EQ(last_key, 0x201B);
  headless_key(VK_ESCAPE, false);
  headless_key(VK_CONTROL, false);
  drain_all();
  pump_message(PUMP_DISPATCH, 0);
  headless_key(VK_ESCAPE, true);
  EXPECT_EQ(escape_pressed_yield(), 1);
  EXPECT_EQ(escape_pressed(), 0);  // the next call takes no key
}

TEST_F(PUMP_TEST, HeldKeysAndMouseCanBeLeftUndispatched)
{
  headless_key('Q', true);
  // The keep flag holds back the dispatch alone: the key is still taken, returned and stored in
  // last_key, so the caller can act on it.
  EXPECT_EQ(pump_message(PUMP_DISPATCH | PUMP_KEEP_KEYS, 0), WM_KEYDOWN);
  EXPECT_EQ(frame.count(WM_KEYDOWN), 0);
  EXPECT_EQ(last_key, 'Q');
  headless_key('Q', false);
  EXPECT_EQ(pump_message(PUMP_DISPATCH | PUMP_KEEP_KEYS, 0), WM_KEYUP);
  EXPECT_EQ(frame.count(WM_KEYUP), 1);  // only key-downs are held back

  PostMessage(frame.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(pump_message(PUMP_DISPATCH | PUMP_KEEP_MOUSE, 0), WM_LBUTTONDOWN);
  EXPECT_EQ(frame.count(WM_LBUTTONDOWN), 0);
  // The button state follows the message even though the frame never received it.
  EXPECT_EQ(button_left, 1);
}

TEST_F(PUMP_TEST, DrainDispatchesAllButKeysAndMouse)
{
  PostMessage(frame.hwnd, WM_USER + 1, 0, 0);
  headless_key('K', true);
  headless_button(MOUSE_BUTTON::right, true, inside(5, 5));
  PostMessage(frame.hwnd, WM_USER + 2, 0, 0);
  // WM_PAINT is not posted but made up when the queue has nothing else, so the drain must go on
  // past the posted messages to reach it.
  InvalidateRect(frame.hwnd, nullptr, TRUE);
  drain_messages();
  EXPECT_EQ(frame.count(WM_USER + 1), 1);
  EXPECT_EQ(frame.count(WM_USER + 2), 1);
  EXPECT_EQ(frame.count(WM_PAINT), 1);
  EXPECT_EQ(frame.count(WM_KEYDOWN), 0);
  EXPECT_EQ(frame.count(WM_RBUTTONDOWN), 0);
  MSG m;
  // The key and mouse messages are gone, not left waiting: draining throws away input of these
  // kinds.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(PUMP_TEST, TrackersAreFedWithFlag4OrWhenTheModifiersChange)
{
  COUNTING_RING ring;
  // The pump keeps a pointer to this local ring, so it must be unset before the test returns.
  set_tracker_ring(&ring);
  PostMessage(frame.hwnd, WM_USER + 1, 0, 0);
  pump_message(PUMP_DISPATCH, 0);
  EXPECT_EQ(ring.updates, 0);

  headless_move(inside(7, 8));
  pump_message(PUMP_TRACKERS | PUMP_DISPATCH, 0);
  EXPECT_EQ(ring.updates, 1);
  EXPECT_EQ(ring.last_window, frame.hwnd);
  EXPECT_EQ(ring.last_point.x, 7);
  EXPECT_EQ(ring.last_point.y, 8);

  // An empty queue and unchanged modifiers leave the trackers alone, even with the tracker flag.
  pump_message(PUMP_TRACKERS, 0);  // nothing taken
  EXPECT_EQ(ring.updates, 1);

  // Shift alone, without flag 4: last_key stays 0 but the trackers hear of it.
  headless_key(VK_SHIFT, true);
  pump_message(PUMP_DISPATCH, 0);
  pump_message(PUMP_DISPATCH, 0);
  EXPECT_EQ(shift_state, SHIFT_DOWN);
  EXPECT_EQ(ring.updates, 2);
  headless_key(VK_SHIFT, false);
  pump_message(PUMP_DISPATCH, 0);
  pump_message(PUMP_DISPATCH, 0);
  EXPECT_EQ(ring.updates, 3);
  // A change seen by a call that takes nothing feeds them with no window.
  shift_state = CTRL_DOWN;
  pump_message(0, 0);
  EXPECT_EQ(ring.updates, 4);
  EXPECT_EQ(ring.last_window, nullptr);
  set_tracker_ring(nullptr);
}

TEST_F(PUMP_TEST, DuringPlaybackTheModifiersAreThePlayersAndEscapeTakesNothing)
{
  macro_state = MACRO_PLAYING;
  shift_state = CTRL_DOWN;
  headless_key(VK_SHIFT, true);
  pump_message(PUMP_DISPATCH, 0);
  // While a macro plays, the pump must not overwrite shift_state with the real keyboard's state,
  // or the recorded modifiers would be lost.
  EXPECT_EQ(shift_state, CTRL_DOWN);

  PostMessage(frame.hwnd, WM_USER + 9, 0, 0);
  last_key = VK_ESCAPE;
  EXPECT_EQ(escape_pressed(), 1);  // the player's key, no message taken
  MSG m;
  // PM_NOREMOVE looks without taking: the posted message is still queued, so the answer came from
  // last_key alone.
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_USER + 9, WM_USER + 9, PM_NOREMOVE));
  // Back to idle before Shift is released, so that the pump follows the keyboard again while
  // draining.
  macro_state = MACRO_IDLE;
  headless_key(VK_SHIFT, false);
  drain_all();
}

// Outlives a single test, so the test clears it before recording.
std::vector<UINT> recorded;
void record(const MSG& m) { recorded.push_back(m.message); }

TEST_F(PUMP_TEST, RecordingHandsEveryMessageTakenToTheRecorder)
{
  recorded.clear();
  record_input_hook = record;
  PostMessage(frame.hwnd, WM_USER + 1, 0, 0);
  pump_message(PUMP_DISPATCH, 0);
  EXPECT_TRUE(recorded.empty());  // idle

  macro_state = MACRO_RECORDING;
  headless_key('R', true);
  // Neither this key nor the message below is dispatched, yet both are recorded: the recorder is
  // fed by taking a message, not by delivering it. The last, empty call adds nothing.
  pump_message(PUMP_DISPATCH | PUMP_KEEP_KEYS, 0);
  PostMessage(frame.hwnd, WM_USER + 2, 0, 0);
  pump_message(0, 0);
  pump_message(0, 0);  // none taken
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0], static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(recorded[1], static_cast<UINT>(WM_USER + 2));
}

TEST_F(PUMP_TEST, MouseMessagesGoToTheFrameWhileATooltipShows)
{
  HWND tip = CreateWindowEx(0, class_name_tooltip(), "tip", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  PostMessage(frame.hwnd, WM_MOUSEMOVE, 0, 0);
  pump_message(PUMP_DISPATCH, 0);
  // The tooltip window exists but appln_data does not name it yet, so nothing is forwarded.
  EXPECT_EQ(frame.count(MSG_TOOLTIP_MOUSE), 0);

  struct SEEN_POINT {
    UINT message = 0;
    POINT point{};
  };
  // Static because a member function of a local class cannot use automatic variables of the
  // enclosing function.
  static SEEN_POINT tip_seen;
  class FRAME_WITH_TIPS : public TESTWIN {
   public:
    LRESULT window_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) override
    {
      if (m == MSG_TOOLTIP_MOUSE) {
        tip_seen.message = static_cast<UINT>(wp);
        // lParam carries just a pointer, so the point is copied while the message is being
        // handled.
        tip_seen.point = *reinterpret_cast<const POINT*>(lp);
      }
      return TESTWIN::window_proc(w, m, wp, lp);
    }
  } tips_frame;
  // Has the same rectangle as the fixture's frame, so the click made with inside() lands on this
  // window.
  ASSERT_NE(tips_frame.create(class_name_dclk(), "f", WS_POPUP | WS_VISIBLE, {100, 80, 740, 560}), nullptr);
  appln_data.frame_window = tips_frame.hwnd;
  appln_data.tooltip = tip;
  drain_all();
  POINT at = inside(20, 20);
  headless_button(MOUSE_BUTTON::left, true, at);
  pump_message(PUMP_DISPATCH, 0);
  EXPECT_EQ(tip_seen.message, static_cast<UINT>(WM_LBUTTONDOWN));
  // The forwarded point is in screen coordinates, equal to the point clicked and not relative to
  // the frame.
  EXPECT_EQ(tip_seen.point.x, at.x);
  EXPECT_EQ(tip_seen.point.y, at.y);
  // Both fields are put back before tips_frame goes out of scope, so appln_data does not keep the
  // handle of a local window.
  appln_data.tooltip = nullptr;
  appln_data.frame_window = frame.hwnd;
}

// Works like IsDialogMessage: TRUE says the message was dealt with, so the pump must not dispatch
// it again.
BOOL take_everything(HWND, MSG*) { return TRUE; }

TEST_F(PUMP_TEST, TheActiveFormTakesWhatItNavigatesBy)
{
  TESTWIN form;
  ASSERT_NE(form.create(class_name_nodc(), "form", WS_POPUP | WS_VISIBLE, {10, 10, 100, 100}), nullptr);
  appln_data.active_form = form.hwnd;
  DIALOG_MESSAGE_HOOK saved = dialog_message_hook;
  dialog_message_hook = take_everything;
  PostMessage(frame.hwnd, WM_USER + 4, 0, 0);
  // The message number is still returned although the hook used the message up.
  EXPECT_EQ(pump_message(PUMP_DISPATCH, 0), WM_USER + 4);
  EXPECT_EQ(frame.count(WM_USER + 4), 0);
  dialog_message_hook = saved;
  // The active form is still set here; with the saved hook back, a message it does not claim
  // reaches the frame as usual.
  PostMessage(frame.hwnd, WM_USER + 4, 0, 0);
  pump_message(PUMP_DISPATCH, 0);
  EXPECT_EQ(frame.count(WM_USER + 4), 1);
  appln_data.active_form = nullptr;
}

// Waiting sleeps on the queue's event source: two seconds of waiting cost
// almost no processor time.
TEST_F(PUMP_TEST, TimedWaitOnTheRealClockUsesNoProcessor)
{
  use_real_clock();
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  DWORD start = GetTickCount();
  EXPECT_EQ(pump_message(PUMP_WAIT | PUMP_DISPATCH, 2000), 0u);
  DWORD waited = GetTickCount() - start;
  getrusage(RUSAGE_SELF, &after);
  // User plus system time in microseconds. The limit of 20000 is 1% of the 2000000 that the wait
  // lasts; a polling loop would use far more.
  auto us = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  EXPECT_GE(waited, 2000u);
  EXPECT_LT(us(after) - us(before), 20000L) << "more than 1% of the processor while idle";
}

TEST_F(PUMP_TEST, WaitingInGetMessageUsesNoProcessor)
{
  use_real_clock();
  // The timer is due two seconds after it is set: the wait counts from there.
  DWORD start = GetTickCount();
  SetTimer(frame.hwnd, 9, 2000, nullptr);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(wait_message(), static_cast<UINT>(WM_TIMER));
  DWORD waited = GetTickCount() - start;
  getrusage(RUSAGE_SELF, &after);
  // A window timer repeats until it is killed, so it would go on queuing WM_TIMER.
  KillTimer(frame.hwnd, 9);
  auto us = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  EXPECT_GE(waited, 2000u);
  EXPECT_LT(us(after) - us(before), 20000L) << "more than 1% of the processor while idle";
}

}  // namespace
