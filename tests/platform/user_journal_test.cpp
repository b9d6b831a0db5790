// Journal playback as the macro player relies on it: when the hook is asked
// and skipped, events delivered as named, the logical key state apart from the
// device's, the extra information travelling with a played message, a raise
// out of the hook unwinding the loops, and what the players need of the
// system-menu box, the cursor count, the screen saver flag and the controls.
#include <functional>

#include "platform/res/dlgtemplate.h"
#include "platform/user/dialog.h"
#include "platform/user/sysparams.h"
#include "tests/platform/wm_fixture.h"

namespace {
// One scripted event, the wait in milliseconds before it, and the extra information to travel with
// it.
struct STEP {
  DWORD delay;
  EVENTMSG event;
  LPARAM extra = 0;
};

struct SCRIPT {
  std::vector<STEP> steps;
  std::size_t pos = 0;
  // True from the moment the delay of the current step is returned until that step is skipped.
  bool waited = false;
  int getnext = 0, skip = 0;
  HHOOK hook = nullptr;
  std::function<void()> during_getnext;  // runs inside the hook before it answers
};
SCRIPT script;

// Answers from the current step: its delay on the first request, 0 on the next. The callback runs
// before anything is written or marked, so an exception thrown from it leaves the step to be asked
// for again.
LRESULT play(int code, WPARAM, LPARAM l)
{
  if (code == HC_GETNEXT) {
    ++script.getnext;
    if (script.during_getnext) script.during_getnext();
    // Looked up after the callback, so whatever that did to the script is taken into account.
    const STEP& s = script.steps[script.pos];
    *reinterpret_cast<EVENTMSG*>(l) = s.event;
    set_played_extra_info(s.extra);
    if (!script.waited && s.delay) {
      script.waited = true;
      return s.delay;
    }
    return 0;
  }
  if (code == HC_SKIP) {
    ++script.skip;
    script.waited = false;
    // Unhooks on the last step, before a request could read past the end; the null hook also tells
    // play_all to stop.
    if (++script.pos == script.steps.size()) {
      UnhookWindowsHookEx(script.hook);
      script.hook = nullptr;
    }
  }
  return 0;
}

// For a key, l is the virtual key and h keeps its default of 1; for the mouse they are screen x
// and y.
EVENTMSG ev(UINT message, UINT l, UINT h = 1) { return EVENTMSG{message, l, h, 0, nullptr}; }

class JOURNAL : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    script = SCRIPT{};
    frame = top("PLAIN", 100, 100, 400, 300);
    pump();
    message_log().clear();
  }
  void TearDown() override
  {
    // The hook goes first, because resetting the script loses its handle. The reset also drops the
    // callback, which may refer to local variables of the finished test.
    if (script.hook) UnhookWindowsHookEx(script.hook);
    script = SCRIPT{};
    WM_TEST::TearDown();
  }
  // The steps are in place before the hook is installed, since it may be asked from then on.
  void start(std::vector<STEP> steps)
  {
    script.steps = std::move(steps);
    script.hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, play, nullptr, 0);
    ASSERT_TRUE(script.hook);
  }
  // Takes and dispatches messages until the script has ended.
  void play_all()
  {
    MSG m;
    // The hook turns null when the last step is skipped. The limit of 60000 ms keeps a script that
    // never finishes from looping on.
    for (DWORD until = GetTickCount() + 60000; script.hook && tick_reached(until, GetTickCount());) {
      if (!GetMessage(&m, nullptr, 0, 0)) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    // The last step ends the loop, but messages it led to may still be queued.
    pump();
  }
  HWND frame = nullptr;
};

TEST_F(JOURNAL, DelayedEventLetsPaintAndTimersThroughAndIsAskedOnceMoreWhenDue)
{
  start({{200, ev(WM_KEYDOWN, 'A')}});
  SetTimer(frame, 7, 50, nullptr);
  InvalidateRect(frame, nullptr, TRUE);
  MSG m;
  // The pending step does not block painting: the hook is asked here, answers 200, and WM_PAINT is
  // returned instead.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  DispatchMessage(&m);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // The second look must not ask again, because the delay already given is still running.
  EXPECT_EQ(script.getnext, 1);
  PostMessage(frame, WM_USER + 5, 0, 0);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
  // The clock has not moved since the hook was asked, as nothing so far had to wait. The full 200
  // ms can therefore be measured from here.
  DWORD start_tick = GetTickCount();
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // the timer falls due first, GetMessage slept for it
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  // Left running, the timer would fire again at 100 ms and come ahead of the key.
  KillTimer(frame, 7);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(GetTickCount() - start_tick, 200u);
  EXPECT_EQ(script.getnext, 2);
  EXPECT_EQ(script.skip, 1);
}

TEST_F(JOURNAL, NoRemoveNeitherAsksAgainNorSkipsAndZeroDelayIsAskedOnce)
{
  start({{0, ev(WM_KEYDOWN, 'B')}, {0, ev(WM_KEYUP, 'B')}});
  MSG m;
  // Looking without removing returns the same event each time from a single request. Only the
  // removal below skips it and lets the hook be asked for the next.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  }
  EXPECT_EQ(script.getnext, 1);
  EXPECT_EQ(script.skip, 0);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(script.skip, 1);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(script.getnext, 2);
  EXPECT_EQ(script.skip, 2);
}

TEST_F(JOURNAL, HookThatPumpsIsEnteredAgainFromTheNestedLoop)
{
  int nested = 0, depth = 0;
  script.during_getnext = [&] {
    // The inner request only counts itself. If it pumped as well, each level would enter the hook
    // again without end.
    if (depth) {
      ++nested;
      return;
    }
    ++depth;
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    --depth;
  };
  start({{0, ev(WM_KEYDOWN, 'R')}, {0, ev(WM_KEYUP, 'R')}});
  play_all();
  EXPECT_GE(nested, 1);
  // However often the hook was entered, each of the two events is consumed once.
  EXPECT_EQ(script.skip, 2);
}

TEST_F(JOURNAL, RaiseFromTheHookUnwindsTheQueueAndPlaybackGoesOn)
{
  bool raise = true;
  script.during_getnext = [&] {
    if (raise) {
      // Cleared before the throw, so that the hook raises once and answers normally afterwards.
      raise = false;
      throw 106;
    }
  };
  start({{0, ev(WM_KEYDOWN, 'C')}});
  MSG m;
  // The exception has to pass through GetMessage unchanged and leave the queue usable: the next
  // call asks again and gets the same step.
  EXPECT_THROW(GetMessage(&m, nullptr, 0, 0), int);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(script.hook, nullptr);
}

TEST_F(JOURNAL, RaiseInsideScrollTrackingLeavesNoCaptureAndInsideADialogNoDisabledOwner)
{
  HWND bar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 200, frame, nullptr,
                            nullptr, nullptr);
  SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
  RECT r;
  GetWindowRect(bar, &r);
  // Press the down arrow, then raise while the arrow is held.
  bool held = false;
  script.during_getnext = [&] {
    // Position 1 means the press has been taken. The release is then requested by the tracking
    // loop of the scroll bar itself, which is why the bar should hold the capture at this point.
    if (script.pos == 1 && !held) {
      held = GetCapture() == bar;
      throw 106;
    }
  };
  // The bar is 16 wide, so 8 from its left is the middle, and 8 above its bottom falls on the down
  // arrow.
  start({{0, ev(WM_LBUTTONDOWN, static_cast<UINT>(r.left + 8), static_cast<UINT>(r.bottom - 8))},
         {0, ev(WM_LBUTTONUP, static_cast<UINT>(r.left + 8), static_cast<UINT>(r.bottom - 8))}});
  EXPECT_THROW(play_all(), int);
  EXPECT_TRUE(held);
  // The exception skips the normal end of tracking, so the capture must be given up while the
  // stack unwinds.
  EXPECT_EQ(GetCapture(), nullptr);
  // The release was never taken and the hook is still installed; it has to go before the second
  // half installs its own.
  UnhookWindowsHookEx(script.hook);
  script = SCRIPT{};

  // A modal dialog over the frame; the raise comes from inside its loop.
  DLGTEMPLATE_WRITER t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 100, 50, "D", 8, "MS Sans Serif");
  std::vector<BYTE> dialog = t.bytes();
  bool owner_was_disabled = false;
  // The first request comes from the modal loop, at a time when the owner must be disabled. It
  // raises before Escape can be delivered.
  script.during_getnext = [&] {
    owner_was_disabled = !IsWindowEnabled(frame);
    throw 106;
  };
  start({{0, ev(WM_KEYDOWN, VK_ESCAPE)}});
  EXPECT_THROW(DialogBoxIndirectParamSized(nullptr, dialog.data(), dialog.size(), frame, nullptr, 0), int);
  EXPECT_TRUE(owner_was_disabled);
  // A dialog left by an exception must enable its owner again, or the frame would take no more
  // input.
  EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(JOURNAL, ButtonEventsArriveAsNamedWithoutMadeUpDoubleClicks)
{
  // On screen this child spans x 100 to 200 and the other 300 to 400, so the events at 150 and 350
  // reach one each.
  HWND plain = child(frame, 1, 0, 0, 100, 100, "PLAIN");
  HWND dbl = child(frame, 2, 200, 0, 100, 100, "DBL");
  message_log().clear();
  start({{0, ev(WM_LBUTTONDOWN, 150, 150)},
         {0, ev(WM_LBUTTONUP, 150, 150)},
         {0, ev(WM_LBUTTONDOWN, 150, 150)},    // in time and place for a double click: still a down
         {0, ev(WM_LBUTTONDBLCLK, 150, 150)},  // no CS_DBLCLKS: the down
         {0, ev(WM_LBUTTONUP, 150, 150)},
         {0, ev(WM_LBUTTONDOWN, 350, 150)},
         {0, ev(WM_LBUTTONUP, 350, 150)},
         {0, ev(WM_LBUTTONDOWN, 350, 150)},
         {0, ev(WM_LBUTTONUP, 350, 150)},
         {0, ev(WM_LBUTTONDBLCLK, 350, 150)},
         {0, ev(WM_LBUTTONUP, 350, 150)},
         {0, ev(WM_MOUSEMOVE, 350, 150)}});  // the same point again: still delivered
  play_all();
  // Keeps only the mouse range, so focus and paint messages do not disturb the sequences compared
  // below.
  auto mouse_of = [](HWND h) {
    std::vector<UINT> out;
    for (UINT m : messages_of(h))
      if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) out.push_back(m);
    return out;
  };
  EXPECT_EQ(mouse_of(plain),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // Only the event named WM_LBUTTONDBLCLK arrives as one; the two quick presses before it stay
  // plain downs.
  EXPECT_EQ(mouse_of(dbl), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                              WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_MOUSEMOVE}));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 350);
}

TEST_F(JOURNAL, RoutingIgnoresTheEventsWindow)
{
  HWND a = child(frame, 1, 0, 0, 100, 100);
  HWND b = child(frame, 2, 200, 0, 100, 100);
  SetFocus(b);
  EVENTMSG click = ev(WM_LBUTTONDOWN, 150, 150);
  // Each event names the wrong window on purpose: the click lies over a but names b, and the key
  // names a while b has the focus.
  click.hwnd = b;
  EVENTMSG key = ev(WM_KEYDOWN, 'K');
  key.hwnd = a;
  start({{0, click}, {0, key}});
  play_all();
  EXPECT_EQ(logged(WM_LBUTTONDOWN).at(0).hwnd, a);
  EXPECT_EQ(logged(WM_KEYDOWN).at(0).hwnd, b);
}

TEST_F(JOURNAL, PlayedKeysSetTheLogicalStateTheMessagesAndTranslationRead)
{
  HWND c = child(frame, 1, 0, 0, 100, 100);
  SetFocus(c);
  // Shift is held for the letter and the click, then released before Alt goes down. The last two
  // keys are named WM_KEYDOWN but come while Alt is held, so they must arrive as WM_SYSKEYDOWN.
  start({{0, ev(WM_KEYDOWN, VK_SHIFT)},
         {0, ev(WM_KEYDOWN, 'A')},
         {0, ev(WM_KEYUP, 'A')},
         {0, ev(WM_LBUTTONDOWN, 150, 150)},
         {0, ev(WM_KEYUP, VK_SHIFT)},
         {0, ev(WM_SYSKEYDOWN, VK_MENU)},
         {0, ev(WM_SYSKEYDOWN, 'F')},
         {0, ev(WM_KEYDOWN, 'F')},  // held: a repeat
         {0, ev(WM_KEYDOWN, 'G')}});
  play_all();
  auto chars = logged(WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('A'));
  auto downs = logged(WM_KEYDOWN);
  ASSERT_GE(downs.size(), 2u);
  // The first down is Shift itself, so the letter is at index 1.
  DWORD a = static_cast<DWORD>(downs[1].lParam);
  EXPECT_EQ(a & 0xFFFF, 1u);
  EXPECT_EQ((a >> 16) & 0xFF, MapVirtualKey('A', MAPVK_VK_TO_VSC));
  EXPECT_EQ(a >> 29, 0u);  // no context, not down before, pressed
  auto ups = logged(WM_KEYUP);
  EXPECT_EQ(static_cast<DWORD>(ups.at(0).lParam) >> 30, 3u);  // previous and transition bits
  EXPECT_NE(logged(WM_LBUTTONDOWN).at(0).wParam & MK_SHIFT, 0u);
  auto sys = logged(WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 4u);  // Alt, F, F held and G: Alt is still down
  EXPECT_NE(static_cast<DWORD>(sys[1].lParam) & (1u << 29), 0u);
  EXPECT_NE(static_cast<DWORD>(sys[2].lParam) & (1u << 30), 0u);
  // F, its repeat and G give one character each, and Alt gives none. The first is a small f
  // because Shift is up by then.
  ASSERT_EQ(logged(WM_SYSCHAR).size(), 3u);
  EXPECT_EQ(logged(WM_SYSCHAR)[0].wParam, static_cast<WPARAM>('f'));
  // A down without an up stays down.
  EXPECT_LT(GetKeyState('G'), 0);
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(JOURNAL, DeviceStateIsTheRealKeyboardWithItsLatch)
{
  // The second step is 5000 ms away, which keeps the journal active through all the checks.
  start({{0, ev(WM_KEYDOWN, VK_ESCAPE)}, {5000, ev(WM_KEYUP, VK_ESCAPE)}});
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
  // Exactly 0: neither down nor latched as pressed.
  EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);  // the played key is not the device's
  // The user presses and releases Ctrl+Break while nothing takes a message.
  headless_key(VK_CONTROL, true);
  headless_key(VK_CANCEL, true);
  headless_key(VK_CANCEL, false);
  headless_key(VK_CONTROL, false);
  EXPECT_EQ(GetAsyncKeyState(VK_CANCEL), 1);  // up now, pressed since the last call
  EXPECT_EQ(GetAsyncKeyState(VK_CANCEL), 0);  // the latch is read once
  EXPECT_TRUE(script.hook);                   // device keys do not stop the journal
}

TEST_F(JOURNAL, LosingTheFocusDoesNotCancelPlayback)
{
  HWND other = top("PLAIN", 600, 100, 100, 100);
  start({{0, ev(WM_KEYDOWN, 'Q')}, {0, ev(WM_KEYUP, 'Q')}});
  // Activation moves away and back before anything is played, so the events still have a window to
  // go to.
  SetActiveWindow(other);
  SetActiveWindow(frame);
  play_all();
  EXPECT_EQ(script.skip, 2);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(m.message, static_cast<UINT>(WM_CANCELJOURNAL));
}

TEST_F(JOURNAL, ExtraInformationTravelsWithThePlayedMessage)
{
  start({{100, ev(WM_KEYDOWN, 'E'), 0x12345}, {0, ev(WM_KEYUP, 'E'), 0x777}});
  MSG m;
  // Nothing is due, but this look has already called the hook, which set 0x12345. The posted
  // message taken next must nevertheless report 0, as the value belongs to the played key alone.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) == FALSE);
  PostMessage(frame, WM_USER, 0, 0);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(GetMessageExtraInfo(), 0);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(GetMessageExtraInfo(), 0x12345);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(GetMessageExtraInfo(), 0x12345);  // looking does not take
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  // Only taking the release replaces the value of the press.
  EXPECT_EQ(GetMessageExtraInfo(), 0x777);
}

TEST_F(JOURNAL, DoubleClickOnTheSystemMenuBoxClosesWithNoButtonLeftDown)
{
  HWND w = top("PLAIN", 200, 200, 300, 200, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE);
  RECT r;
  GetWindowRect(w, &r);
  int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  int cx = GetSystemMetrics(SM_CXSIZE), cy = GetSystemMetrics(SM_CYSIZE);
  // Offsets from the corner of the window. The box begins inside the sizing border and is cx by
  // cy, so its last pixel is at fx + cx - 1; one further is the caption, and below fy + cy the
  // client area begins.
  struct {
    int dx, dy;
    LRESULT hit;
  } cases[] = {{fx, fy, HTSYSMENU},
               {fx + cx - 1, fy + cy - 1, HTSYSMENU},
               {fx + cx, fy + 2, HTCAPTION},
               {fx + cx / 2, fy + cy + 2, HTCLIENT}};
  for (const auto& c : cases)
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + c.dx, r.top + c.dy)), c.hit) << c.dx << "," << c.dy;
  UINT x = static_cast<UINT>(r.left + fx + cx / 2), y = static_cast<UINT>(r.top + fy + cy / 2);
  // No release follows the double click, and the window closes on it; the button must still not
  // count as held afterwards.
  start({{0, ev(WM_MOUSEMOVE, x, y)}, {0, ev(WM_LBUTTONDBLCLK, x, y)}});
  play_all();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(JOURNAL, CursorCountScreenSaverFlagAndUpdateWindowPresenting)
{
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  EXPECT_NE(headless_cursor(), nullptr);
  // The count starts at 0 and the cursor shows while it is 0 or more. Two hides take it to -2, so
  // the first show only reaches -1 and leaves the cursor hidden.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(headless_cursor(), nullptr);  // hidden below 0
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(headless_cursor(), nullptr);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_NE(headless_cursor(), nullptr);

  BOOL active = FALSE;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active);
  ASSERT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_FALSE(active);
  // Turns the flag on again, since it is a system setting and not tied to this window.
  SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);

  // Finishes earlier painting, so that the rise in the count can only come from UpdateWindow,
  // which has to present without a pump.
  pump();
  int before = headless_present_count(frame);
  InvalidateRect(frame, nullptr, TRUE);
  UpdateWindow(frame);
  EXPECT_GT(headless_present_count(frame), before);
}

TEST_F(JOURNAL, WhatThePlayersNeedOfTheControls)
{
  HWND edit = CreateWindowEx(0, "EDIT", "hello", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 60, 20, frame, nullptr,
                             nullptr, nullptr);
  // Both ends lie far past the text and are clamped to its length: "hello" gives 5.
  SendMessage(edit, EM_SETSEL, 0x7FFF, 0x7FFF);
  DWORD a = 0, b = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 5u);
  // Inserts at the end, going past the visible width of 60, which ES_AUTOHSCROLL permits.
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(" world, and more than fits"));
  // From 0 to -1 selects the whole text, so the replacement leaves just "x".
  SendMessage(edit, EM_SETSEL, 0, -1);
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("x"));
  char text[64];
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "x");
  EXPECT_TRUE(SendMessage(edit, EM_SCROLLCARET, 0, 0));

  HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_NOTIFY, 10, 40, 80, 80,
                             frame, nullptr, nullptr, nullptr);
  for (const char* s : {"a", "b", "c"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(list, LB_SETSEL, TRUE, 0);
  SendMessage(list, LB_SETCARETINDEX, 2, 0);
  // In an extended-selection list this returns the caret item, 2, although item 0 is the selected
  // one.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);

  HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 150, 10, 100, 120, frame,
                              reinterpret_cast<HMENU>(9), nullptr, nullptr);
  for (const char* s : {"one", "two"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  RECT wr, cr;
  GetWindowRect(combo, &wr);
  GetClientRect(combo, &cr);
  // Aims at the middle of the drop button, taken as SM_CXVSCROLL + 4 wide at the right edge of the
  // control.
  UINT x = static_cast<UINT>(wr.left + cr.right - (GetSystemMetrics(SM_CXVSCROLL) + 4) / 2);
  UINT y = static_cast<UINT>(wr.top + cr.bottom / 2);
  start({{0, ev(WM_LBUTTONDOWN, x, y)}, {0, ev(WM_LBUTTONUP, x, y)}});
  play_all();
  // The press opens the list, and the release over the button must leave it open.
  EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
}
}  // namespace
