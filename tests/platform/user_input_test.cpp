// Input: mouse routing (capture, disabled windows, WM_SETCURSOR first), double
// clicks, activation, focus, keyboard messages and key state, key names, the
// pointer, and journal playback on the test clock.
#include "tests/platform/wm_fixture.h"

namespace {
// The frame sits at screen (100, 100), and the tests rely on its client area starting there: a
// screen point less 100 on both axes is a client point of the frame.
class INPUT_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    frame = top("PLAIN", 100, 100, 400, 300);
    // Delivers what creating the frame queued, so that the log cleared next starts each test
    // empty.
    pump();
    message_log().clear();
  }
  // Queues a press and a release at the same screen point. The delay goes to the press alone, and
  // a test has to take messages before it can see either event.
  void click(POINT p, DWORD delay = 0)
  {
    headless_button(MOUSE_BUTTON::left, true, p, delay);
    headless_button(MOUSE_BUTTON::left, false, p);
  }
  // Queues a single transition. A key pressed here stays down until the test queues its release.
  static void key(UINT vk, bool down = true) { headless_key(vk, down); }
  HWND frame = nullptr;
};

TEST_F(INPUT_TEST, ClickGoesToTheChildUnderThePointerAfterSetCursor)
{
  // Client (50, 60) of the frame is screen (150, 160), so a click at (157, 169) reaches the child
  // as (7, 9).
  HWND c = child(frame, 1, 50, 60, 100, 100);
  pump();
  message_log().clear();
  click(POINT{100 + 50 + 7, 100 + 60 + 9});
  pump();
  std::vector<LOGGED> seen;
  for (const LOGGED& l : message_log())
    if (l.message == WM_SETCURSOR || l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONUP) seen.push_back(l);
  // The press, the release and a WM_SETCURSOR ahead of each make four; further ones are tolerated.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, WM_SETCURSOR);
  EXPECT_EQ(seen[0].hwnd, c);
  EXPECT_EQ(LOWORD(seen[0].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(seen[0].lParam), WM_LBUTTONDOWN);
  auto downs = logged(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, c);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 7);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 9);
  EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
  auto ups = logged(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  // The press counts its own button in wParam, while at the release the button is already up,
  // which leaves 0.
  EXPECT_EQ(ups[0].wParam, 0u);
}

TEST_F(INPUT_TEST, DisabledChildIsTransparent)
{
  HWND c = child(frame, 1, 50, 60, 100, 100);
  EnableWindow(c, FALSE);
  pump();
  // Cleared after EnableWindow, because the child must show an empty log for the click itself.
  message_log().clear();
  click(POINT{100 + 55, 100 + 65});
  pump();
  auto downs = logged(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, frame);
  // Screen x 155 less the frame's 100 is 55; relative to the child it would have been 5. The child
  // may not get even a WM_SETCURSOR.
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 55);
  EXPECT_TRUE(messages_of(c).empty());
}

TEST_F(INPUT_TEST, TransparentWindowLetsClicksThroughToTheSiblingBeneath)
{
  HWND group = child(frame, 1, 10, 10, 200, 150);  // first child: on top
  HWND radio = child(frame, 2, 20, 30, 80, 20);
  // Static, because the override below captures nothing and can still name it.
  static HWND transparent;
  transparent = group;
  message_override() = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    // Only the hit test of the group box is answered here; returning false leaves the result
    // untouched for every other message.
    if (h != transparent || m != WM_NCHITTEST) return false;
    *r = HTTRANSPARENT;
    return true;
  };
  pump();
  message_log().clear();
  // In client coordinates this is (25, 35), inside both the group box (10..210, 10..160) and the
  // radio button (20..100, 30..50). The second point, (150, 100), is inside the group box only and
  // so falls through to the frame.
  click(POINT{100 + 25, 100 + 35});    // over the radio button
  click(POINT{100 + 150, 100 + 100});  // over the group box only
  pump();
  auto downs = logged(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].hwnd, radio);
  EXPECT_EQ(downs[1].hwnd, frame);
}

TEST_F(INPUT_TEST, DisabledTopLevelWindowAnswersHtError)
{
  EnableWindow(frame, FALSE);
  pump();
  message_log().clear();
  click(POINT{150, 150});
  pump();
  EXPECT_TRUE(logged(WM_LBUTTONDOWN).empty());
  // A disabled window gets no button message, yet a WM_SETCURSOR is still sent with the button
  // message in its high word.
  auto sc = logged(WM_SETCURSOR);
  ASSERT_FALSE(sc.empty());
  // HTERROR is negative (-2) and LOWORD yields the unsigned 0xFFFE, so the comparison needs the
  // cast to SHORT.
  EXPECT_EQ(static_cast<SHORT>(LOWORD(sc[0].lParam)), HTERROR);
  EXPECT_EQ(HIWORD(sc[0].lParam), WM_LBUTTONDOWN);
}

TEST_F(INPUT_TEST, CaptureTakesEveryMouseMessageWithoutSetCursor)
{
  HWND c = child(frame, 1, 50, 60, 100, 100);
  pump();
  // Captured before the log is cleared, so that only the move and what follows it are examined.
  SetCapture(c);
  message_log().clear();
  headless_move(POINT{120, 130});  // over the frame, not the child
  pump();
  auto moves = logged(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, c);
  // The child's client origin is screen (150, 160), so the move arrives as (-30, -30).
  // GET_X_LPARAM keeps the sign, where LOWORD would read 65506.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 120 - 150);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 130 - 160);
  EXPECT_TRUE(logged(WM_SETCURSOR).empty());
  ReleaseCapture();
  // Read without a pump: WM_CAPTURECHANGED must have been sent before ReleaseCapture returned.
  auto changed = logged(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, c);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(INPUT_TEST, DoubleClicksOnlyForDoubleClickClassesAndWithinTimeAndDistance)
{
  struct CASE {
    const char* name;
    const char* cls;
    DWORD gap_ms;
    int dx;
    // The message expected for the second press; the first must be a plain WM_LBUTTONDOWN in each
    // case.
    UINT second;
  } cases[] = {
      {"quick and close", "DBL", 200, 1, WM_LBUTTONDBLCLK},
      {"too slow", "DBL", 600, 0, WM_LBUTTONDOWN},
      {"too far", "DBL", 100, 5, WM_LBUTTONDOWN},
      {"class without CS_DBLCLKS", "PLAIN", 100, 0, WM_LBUTTONDOWN},
  };
  for (const CASE& k : cases) {
    HWND c = child(frame, 1, 10, 10, 200, 200, k.cls);
    pump();
    message_log().clear();
    click(POINT{150, 150});
    click(POINT{150 + k.dx, 150}, k.gap_ms);
    click(POINT{150 + k.dx, 150}, 50);  // a third click is never a double click
    MSG m;
    // The second and third clicks are queued with delays, so an empty queue does not mean the end.
    // The loop stops only when a wait of 1000 ms brings nothing, which is longer than the largest
    // gap of 600 ms. Zeroing m.message after a dispatch keeps a turn entered through the wait from
    // dispatching the same message again.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) ||
           MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT) == WAIT_OBJECT_0)
      if (m.message) DispatchMessage(&m), m.message = 0;
    std::vector<UINT> downs;
    // Both kinds of press are collected in one list, so the position tells which click became the
    // double click.
    for (const LOGGED& l : message_log())
      if (l.hwnd == c && (l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONDBLCLK)) downs.push_back(l.message);
    ASSERT_EQ(downs.size(), 3u) << k.name;
    EXPECT_EQ(downs[0], WM_LBUTTONDOWN) << k.name;
    EXPECT_EQ(downs[1], k.second) << k.name;
    EXPECT_EQ(downs[2], WM_LBUTTONDOWN) << k.name;
    // Every case puts its child in the same place, and an earlier child lies on top. Left alive,
    // this one would take the clicks of the next case.
    DestroyWindow(c);
  }
}

TEST_F(INPUT_TEST, ClickActivatesAnInactiveWindow)
{
  // A window created later becomes the active one, which leaves the frame inactive for the click
  // at (150, 150).
  HWND other = top("PLAIN", 600, 100, 200, 200);
  pump();
  ASSERT_EQ(GetActiveWindow(), other);
  message_log().clear();
  click(POINT{150, 150});
  pump();
  EXPECT_EQ(GetActiveWindow(), frame);
  auto act = logged(WM_ACTIVATE);
  // The old window must be told first that it is losing activation, then the clicked one, with
  // WA_CLICKACTIVE rather than WA_ACTIVE.
  ASSERT_EQ(act.size(), 2u);
  EXPECT_EQ(act[0].hwnd, other);
  EXPECT_EQ(LOWORD(act[0].wParam), WA_INACTIVE);
  EXPECT_EQ(act[1].hwnd, frame);
  EXPECT_EQ(LOWORD(act[1].wParam), WA_CLICKACTIVE);
  EXPECT_EQ(logged(WM_MOUSEACTIVATE).size(), 1u);
  // The click that activates the window is also delivered to it, not swallowed.
  EXPECT_EQ(logged(WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(INPUT_TEST, WindowThatPumpsWhileAClickIsRoutedKeepsTheOrder)
{
  HWND other = top("PLAIN", 600, 100, 200, 200);
  pump();
  ASSERT_EQ(GetActiveWindow(), other);
  static int nested_downs;
  // A static keeps its value when the test is repeated in one process, so the count is set afresh.
  nested_downs = 0;
  message_override() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    // WM_MOUSEACTIVATE comes while the press is still being routed, with the release and the key
    // queued behind it. The nested loop removes whatever it is given, so a release handed out here
    // would be logged ahead of its press.
    if (m == WM_MOUSEACTIVATE) {
      // A modal loop inside the activation: it must not take the click being routed.
      MSG inner;
      while (PeekMessage(&inner, nullptr, 0, 0, PM_REMOVE)) {
        if (inner.message == WM_LBUTTONDOWN) ++nested_downs;
        DispatchMessage(&inner);
      }
    }
    return false;
  };
  message_log().clear();
  click(POINT{150, 150});
  headless_key('K', true);
  pump();
  EXPECT_EQ(nested_downs, 0);
  std::vector<UINT> order;
  // The log records messages from the outer and the nested loop alike, so this order covers both.
  for (const LOGGED& l : message_log())
    if (l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONUP || l.message == WM_KEYDOWN) order.push_back(l.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN}));
}

TEST_F(INPUT_TEST, FocusMovesWithKillBeforeSet)
{
  HWND a = child(frame, 1, 0, 0, 50, 50), b = child(frame, 2, 60, 0, 50, 50);
  SetFocus(a);
  message_log().clear();
  EXPECT_EQ(SetFocus(b), a);
  // Nothing is pumped, so both messages must come from inside SetFocus, and no third one may
  // appear.
  ASSERT_EQ(message_log().size(), 2u);
  EXPECT_EQ(message_log()[0].hwnd, a);
  EXPECT_EQ(message_log()[0].message, WM_KILLFOCUS);
  // The wParam of WM_KILLFOCUS names the window that gains the focus.
  EXPECT_EQ(reinterpret_cast<HWND>(message_log()[0].wParam), b);
  EXPECT_EQ(message_log()[1].hwnd, b);
  EXPECT_EQ(message_log()[1].message, WM_SETFOCUS);
  // Hiding the focus window hands the focus to its parent. Destroying the other child afterwards
  // must not move it, since that child no longer holds it.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetFocus(), frame);
  DestroyWindow(a);
  EXPECT_EQ(GetFocus(), frame);
}

// One key press with the modifiers held around it, and the first message, the character and the
// lParam bits it must give.
struct KEYCASE {
  const char* name;
  std::vector<UINT> held;  // pressed before, in order
  UINT vk;
  UINT message;
  int ch;  // WM_CHAR or WM_SYSCHAR code, 0 for none
  UINT char_message;
  bool context;   // lParam bit 29
  bool extended;  // lParam bit 24
};

TEST_F(INPUT_TEST, KeyMessagesCharactersAndLParamBits)
{
  const KEYCASE cases[] = {
      {"letter", {}, 'A', WM_KEYDOWN, 'a', WM_CHAR, false, false},
      {"shifted letter", {VK_SHIFT}, 'A', WM_KEYDOWN, 'A', WM_CHAR, false, false},
      {"shifted digit", {VK_SHIFT}, '1', WM_KEYDOWN, '!', WM_CHAR, false, false},
      {"control letter", {VK_CONTROL}, 'C', WM_KEYDOWN, 3, WM_CHAR, false, false},
      {"alt letter", {VK_MENU}, 'F', WM_SYSKEYDOWN, 'f', WM_SYSCHAR, true, false},
      {"control alt letter", {VK_CONTROL, VK_MENU}, 'F', WM_KEYDOWN, 0, 0, true, false},
      {"F10", {}, VK_F10, WM_SYSKEYDOWN, 0, 0, false, false},
      {"arrow", {}, VK_LEFT, WM_KEYDOWN, 0, 0, false, true},
      {"escape", {}, VK_ESCAPE, WM_KEYDOWN, 0x1B, WM_CHAR, false, false},
      {"return", {}, VK_RETURN, WM_KEYDOWN, '\r', WM_CHAR, false, false},
  };
  for (const KEYCASE& k : cases) {
    // The modifiers are pressed and pumped before the log is cleared, which leaves only the
    // messages of the key under test.
    for (UINT h : k.held) key(h);
    pump();
    message_log().clear();
    press_key(k.vk);
    pump();
    std::vector<LOGGED> keys;
    // The range WM_KEYDOWN to WM_SYSCHAR holds the plain and system downs, ups and characters, all
    // in one sequence.
    for (const LOGGED& l : message_log())
      if (l.message >= WM_KEYDOWN && l.message <= WM_SYSCHAR) keys.push_back(l);
    ASSERT_GE(keys.size(), 2u) << k.name;
    EXPECT_EQ(keys[0].hwnd, frame) << k.name;
    EXPECT_EQ(keys[0].message, k.message) << k.name;
    EXPECT_EQ(keys[0].wParam, k.vk) << k.name;
    // The low 16 bits are the repeat count, bits 16 to 23 the scan code, 24 the extended flag, 29
    // the context code, 30 the previous state and 31 the transition. A first press has both top
    // bits clear.
    DWORD l = static_cast<DWORD>(keys[0].lParam);
    EXPECT_EQ(l & 0xFFFF, 1u) << k.name;
    EXPECT_EQ((l >> 16) & 0xFF, MapVirtualKey(k.vk, MAPVK_VK_TO_VSC)) << k.name;
    EXPECT_EQ(((l >> 29) & 1) != 0, k.context) << k.name;
    EXPECT_EQ(((l >> 24) & 1) != 0, k.extended) << k.name;
    EXPECT_EQ(l >> 30, 0u) << k.name;
    // Index of the release. The letter gives WM_KEYDOWN, WM_CHAR, WM_KEYUP, so it is 2; the arrow
    // gives no character, so it stays 1.
    std::size_t next = 1;
    if (k.ch) {
      EXPECT_EQ(keys[1].message, k.char_message) << k.name;
      EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>(k.ch)) << k.name;
      next = 2;
    }
    ASSERT_GT(keys.size(), next) << k.name;
    EXPECT_EQ(static_cast<DWORD>(keys[next].lParam) >> 30, 3u) << k.name;  // previous state and transition
    // The modifiers come up in reverse order and are pumped, since a Shift still held would change
    // the character of the next case.
    for (auto it = k.held.rbegin(); it != k.held.rend(); ++it) key(*it, false);
    pump();
  }
}

TEST_F(INPUT_TEST, AutoRepeatSetsThePreviousStateBit)
{
  // Two downs with no up between them are what a held key produces. They must stay two messages,
  // the second with bit 30 set.
  key('X');
  key('X');
  pump();
  auto downs = logged(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ((static_cast<DWORD>(downs[0].lParam) >> 30) & 1, 0u);
  EXPECT_EQ((static_cast<DWORD>(downs[1].lParam) >> 30) & 1, 1u);
}

TEST_F(INPUT_TEST, AsyncStateIsTheDeviceKeyStateFollowsTheMessages)
{
  key(VK_SHIFT);
  // The down state is the high bit of a SHORT, so a pressed key reads as negative.
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not taken from the queue yet
  pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  // The plain VK_SHIFT counts as the left Shift key.
  EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
  key(VK_SHIFT, false);
  pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // The low bit of the asynchronous state: pressed since the last look.
  GetAsyncKeyState(VK_CANCEL);
  // The call above discards any older press, so the latch read next can only come from this one.
  press_key(VK_CANCEL);
  // Exactly 1 means up now but pressed since the last call. Reading clears the latch, hence 0 on
  // the second call.
  EXPECT_EQ(GetAsyncKeyState(VK_CANCEL), 1);
  EXPECT_EQ(GetAsyncKeyState(VK_CANCEL), 0);
  press_key(VK_CAPITAL);
  pump();
  // For GetKeyState the low bit is the toggle: one press and release of Caps Lock leaves it on,
  // and the unshifted Q below then gives a capital.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  message_log().clear();
  press_key('Q');
  pump();
  auto chars = logged(WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('Q'));
}

TEST_F(INPUT_TEST, DeviceCharacterAndEventTimeCarryIntoTheMessages)
{
  // Built by hand because key() has no way to supply a character.
  RAW_EVENT e;
  e.kind = RAW_KIND::key;
  e.vk = VK_OEM_7;
  e.down = true;
  e.ch = 0xE9;  // a layout's own character for the key
  DWORD start = GetTickCount();
  headless_queue_input(e, 40);
  MSG m;
  // The event is due only after 40 ms, so GetMessage has to wait for it. The message carries the
  // time of the event.
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_EQ(m.time, start + 40);
  // The character posted must be the one supplied by the device, not one worked out from the
  // virtual key.
  TranslateMessage(&m);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, 0xE9u);
}

// The window manager's close request keeps its place behind the keys typed
// before it, even when they are not due yet.
TEST_F(INPUT_TEST, ACloseRequestWaitsForTheKeysBeforeIt)
{
  HWND w = top("PLAIN", 10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetFocus(w);
  pump();
  message_log().clear();
  headless_key('U', true, 20);
  headless_key('U', false, 20);
  display_close_requested(w);
  DWORD start = GetTickCount();
  MSG m;
  // Ends when the window is gone, or after 5000 ms of the test clock if the close never comes. The
  // unsigned subtraction holds even when the tick count wraps.
  while (IsWindow(w) && GetTickCount() - start < 5000) {
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    } else {
      // PeekMessage does not wait, so the clock is moved by hand until the next key falls due.
      advance_test_clock(5);
    }
  }
  EXPECT_FALSE(IsWindow(w));
  std::vector<UINT> seen;
  // The log can still be searched by handle after the window is destroyed.
  for (UINT msg : messages_of(w))
    if (msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_KEYUP || msg == WM_SYSCOMMAND) seen.push_back(msg);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSCOMMAND}));
}

TEST_F(INPUT_TEST, ACloseRequestForAWindowGoneBeforeItIsReachedIsDropped)
{
  HWND w = top("PLAIN", 10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pump();
  // This key is not due for 20 ms and holds back the close request queued behind it, which gives
  // the test time to destroy the window first.
  headless_key('U', true, 20);
  display_close_requested(w);
  DestroyWindow(w);
  message_log().clear();
  advance_test_clock(50);
  pump();
  EXPECT_TRUE(logged(WM_SYSCOMMAND).empty());
  // Dropping the request must not drop the key ahead of it, which goes to another window.
  EXPECT_EQ(logged(WM_KEYDOWN).size(), 1u);
}

TEST_F(INPUT_TEST, KeysWithoutFocusGoToTheActiveWindowAsSystemKeys)
{
  // The frame stays active without the focus, and this is the state in which a plain letter
  // arrives as WM_SYSKEYDOWN.
  SetFocus(nullptr);
  message_log().clear();
  press_key('K');
  pump();
  auto sys = logged(WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].hwnd, frame);
}

TEST_F(INPUT_TEST, KeyNames)
{
  struct CASE {
    UINT vk;
    bool extended;
    const char* name;
  } cases[] = {{'A', false, "A"},           {VK_ESCAPE, false, "Esc"},
               {VK_LEFT, true, "Left"},     {VK_NUMPAD4, false, "Num 4"},
               {VK_F5, false, "F5"},        {VK_RCONTROL, true, "Right Ctrl"},
               {VK_RETURN, false, "Enter"}, {VK_DELETE, true, "Delete"},
               {VK_OEM_2, false, "/"}};
  for (const CASE& c : cases) {
    // Builds the lParam of a key message: scan code from bit 16, extended flag in bit 24. Left and
    // Num 4 share a scan code, so only the flag tells their names apart.
    LONG l = static_cast<LONG>((MapVirtualKey(c.vk, MAPVK_VK_TO_VSC) << 16) | (c.extended ? 1u << 24 : 0u));
    char buf[32];
    GetKeyNameText(l, buf, sizeof buf);
    EXPECT_STREQ(buf, c.name);
  }
  char tiny[3];
  LONG esc = static_cast<LONG>(MapVirtualKey(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16);
  // Three bytes hold two characters and the terminator; the return value leaves the terminator
  // out.
  EXPECT_EQ(GetKeyNameText(esc, tiny, sizeof tiny), 2);
  EXPECT_STREQ(tiny, "Es");
}

TEST_F(INPUT_TEST, PointerWarpAndConfinement)
{
  SetCursorPos(150, 160);
  pump();
  // Setting the position from code still produces a WM_MOUSEMOVE, as a move by hand does.
  auto moves = logged(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 50);
  RECT box{120, 120, 200, 200};
  ClipCursor(&box);
  headless_move(POINT{10, 500});
  pump();
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 120);
  // The right and bottom edges of the box are exclusive: y 500 is held at 199, while x 10 is held
  // at the inclusive left edge, 120.
  EXPECT_EQ(p.y, 199);
  // Lifts the confinement, so the same move now reaches x 10.
  ClipCursor(nullptr);
  headless_move(POINT{10, 500});
  pump();
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 10);
}

TEST_F(INPUT_TEST, ClassCursorShowsOverTheClient)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = logging_proc;
  wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
  wc.lpszClassName = "CROSSED";
  ASSERT_TRUE(RegisterClass(&wc));
  // The child covers screen 100 to 200 on both axes, so the move to (150, 150) is over its client
  // area and brings up the class cursor.
  child(frame, 1, 0, 0, 100, 100, "CROSSED");
  pump();
  headless_move(POINT{150, 150});
  pump();
  ASSERT_TRUE(headless_cursor());
  // 32515 is the resource number behind IDC_CROSS.
  EXPECT_EQ(headless_cursor()->system_id, 32515);
  SetCursor(nullptr);
  EXPECT_EQ(headless_cursor(), nullptr);
}

// ---- journal playback

struct PLAYED {
  DWORD delay;
  EVENTMSG event;
};
// The script and its position are globals because the hook procedure gets no pointer of its own to
// find them by.
std::vector<PLAYED> script;
std::size_t script_pos = 0;
// Set once the delay of the current event has been handed out, and cleared when that event is
// skipped.
bool waited = false;
int getnext_calls = 0, skip_calls = 0;
HHOOK journal = nullptr;
bool reenter = false;

LRESULT play(int code, WPARAM, LPARAM l)
{
  if (code == HC_GETNEXT) {
    ++getnext_calls;
    // The nested PeekMessage calls this hook again. The counter lets that inner call answer at
    // once, where it would otherwise recurse without end.
    static int busy = 0;
    if (reenter && busy == 0) {
      // A box of the macro may pump; like the macro player, the hook guards itself.
      ++busy;
      MSG m;
      PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
      --busy;
    }
    *reinterpret_cast<EVENTMSG*>(l) = script[script_pos].event;
    // The first request for an event returns its delay; the next one returns 0, which makes the
    // event due.
    if (!waited && script[script_pos].delay) {
      waited = true;
      return script[script_pos].delay;
    }
    return 0;
  }
  if (code == HC_SKIP) {
    ++skip_calls;
    waited = false;
    // After the last event the hook removes itself, so no later request can index past the end of
    // the script. A null journal is how the tests see that playback is over.
    if (++script_pos == script.size()) {
      UnhookWindowsHookEx(journal);
      journal = nullptr;
    }
  }
  return 0;
}

class JOURNAL_TEST : public INPUT_TEST {
 protected:
  void SetUp() override
  {
    INPUT_TEST::SetUp();
    // These globals outlive a test, so each one begins by resetting them.
    script.clear();
    script_pos = 0;
    waited = false;
    getnext_calls = skip_calls = 0;
    reenter = false;
  }
  void TearDown() override
  {
    // Some tests end with an event still pending, and their hook would otherwise stay installed
    // for the next test.
    if (journal) UnhookWindowsHookEx(journal);
    journal = nullptr;
    INPUT_TEST::TearDown();
  }
};

TEST_F(JOURNAL_TEST, EventsComeAfterTheirDelaysOnTheTestClock)
{
  // For a key the first number is the virtual key; for the mouse the two numbers are screen x and
  // y.
  script = {{100, EVENTMSG{WM_KEYDOWN, 'A', 1, 0, nullptr}},
            {0, EVENTMSG{WM_KEYUP, 'A', 1, 0, nullptr}},
            {50, EVENTMSG{WM_LBUTTONDOWN, 160, 170, 0, nullptr}}};
  journal = SetWindowsHookEx(WH_JOURNALPLAYBACK, play, nullptr, 0);
  ASSERT_TRUE(journal);
  DWORD start = GetTickCount();
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(m.hwnd, frame);
  EXPECT_EQ(GetTickCount() - start, 100u);
  // The first request returned 100, the second 0, and the event was then skipped once.
  EXPECT_EQ(getnext_calls, 2);  // asked again only once the delay had passed
  EXPECT_EQ(skip_calls, 1);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_KEYUP);
  EXPECT_EQ(GetTickCount() - start, 100u);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 60);
  EXPECT_EQ(GET_Y_LPARAM(m.lParam), 70);
  // The delays add up: 100 for the down, 0 for the up, 50 for the button.
  EXPECT_EQ(GetTickCount() - start, 150u);
  // Taking the last event ran the skip that unhooks, so the journal ends before the message is
  // even dispatched.
  EXPECT_EQ(journal, nullptr);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 160);
}

TEST_F(JOURNAL_TEST, TheWindowManagersCloseRequestStillClosesDuringPlayback)
{
  HWND w = top("PLAIN", 10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pump();
  // The only event is 1000 ms away, so the request must be served without waiting for the script.
  script = {{1000, EVENTMSG{WM_KEYDOWN, 'A', 1, 0, nullptr}}};
  journal = SetWindowsHookEx(WH_JOURNALPLAYBACK, play, nullptr, 0);
  ASSERT_TRUE(journal);
  display_close_requested(w);
  pump();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_NE(journal, nullptr);  // playback goes on
}

TEST_F(JOURNAL_TEST, DeviceInputIsIgnoredButControlEscapeEndsPlayback)
{
  script = {{1000, EVENTMSG{WM_KEYDOWN, 'A', 1, 0, nullptr}}};
  journal = SetWindowsHookEx(WH_JOURNALPLAYBACK, play, nullptr, 0);
  POINT before;
  GetCursorPos(&before);
  press_key('Z');
  headless_move(POINT{before.x + 40, before.y + 40});
  MSG m;
  // The device key and move are discarded while the journal runs, and the played key is not due,
  // so there is nothing to take.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  POINT after;
  GetCursorPos(&after);
  EXPECT_EQ(after.x, before.x);
  key(VK_CONTROL);
  key(VK_ESCAPE);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CANCELJOURNAL);
  // With no window handle the notice can only be seen by a message loop, never by a window
  // procedure.
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_FALSE(UnhookWindowsHookEx(journal));  // already removed
  // The system has already taken the hook out, so clearing the handle keeps TearDown from trying
  // again.
  journal = nullptr;
  // Both keys are released first, so that Y is typed without Ctrl; its arrival shows that device
  // input works again.
  key(VK_ESCAPE, false);
  key(VK_CONTROL, false);
  press_key('Y');
  pump();
  EXPECT_EQ(logged(WM_KEYDOWN).back().wParam, static_cast<WPARAM>('Y'));
}

TEST_F(JOURNAL_TEST, HookMayPumpWhileProducingAnEvent)
{
  reenter = true;
  script = {{0, EVENTMSG{WM_KEYDOWN, 'R', 1, 0, nullptr}}, {0, EVENTMSG{WM_KEYUP, 'R', 1, 0, nullptr}}};
  journal = SetWindowsHookEx(WH_JOURNALPLAYBACK, play, nullptr, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_KEYUP);
  // The nested look uses PM_NOREMOVE, so it must not consume an event: two events, two skips.
  EXPECT_EQ(skip_calls, 2);
}
}  // namespace
