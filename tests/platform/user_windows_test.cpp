// Window classes and windows: message order of creation and destruction,
// window longs, subclassing, properties, text, relations and geometry.
#include <cstring>

#include <unistd.h>

#include "platform/kernel/runtime_dir.h"
#include "tests/platform/wm_fixture.h"

namespace {
using V = std::vector<UINT>;

// Checks windows mostly through the messages they receive, which the window procedure logging_proc
// records in one shared log. Tests read the log by window with messages_of() or by message with
// logged(), and clear it after the setup when just the next step's messages matter. Through
// message_override() a test can answer a message itself, by setting *r and returning true, or look
// at it and return false so that normal handling goes on. Other tests check handles, owners,
// stored values and coordinates directly from what the calls return.
TEST_F(WM_TEST, HiddenWindowCreationSendsCreateSizeMove)
{
  HWND h = top("PLAIN", 10, 20, 200, 100, WS_POPUP);
  ASSERT_TRUE(h);
  EXPECT_EQ(messages_of(h), (V{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(WM_TEST, VisibleTopLevelIsShownActivatedAndFocused)
{
  HWND h = top();
  // Activation and focus happen inside the position change that shows the window, so their
  // messages come between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
  EXPECT_EQ(messages_of(h), (V{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                               WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
}

TEST_F(WM_TEST, ChildCreationNotifiesTheParent)
{
  HWND p = top();
  message_log().clear();
  HWND c = child(p, 7, 5, 5, 50, 20);
  auto n = logged(WM_PARENTNOTIFY);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].hwnd, p);
  // WM_PARENTNOTIFY packs the event into the low word and the child's id into the high word, and
  // passes the child's handle in lParam.
  EXPECT_EQ(LOWORD(n[0].wParam), WM_CREATE);
  EXPECT_EQ(HIWORD(n[0].wParam), 7);
  EXPECT_EQ(reinterpret_cast<HWND>(n[0].lParam), c);
  EXPECT_EQ(GetDlgCtrlID(c), 7);
  EXPECT_EQ(GetDlgItem(p, 7), c);
}

TEST_F(WM_TEST, DestroyTakesOwnedPopupsFirstThenParentBeforeChildren)
{
  HWND owner = top();
  // WS_POPUP without WS_CHILD makes owner the owner of this window and not its parent, so it is
  // not among the owner's children.
  HWND popup = CreateWindowEx(0, "PLAIN", "", WS_POPUP, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  HWND kid = child(owner, 1, 0, 0, 10, 10);
  HWND grandkid = child(kid, 2, 0, 0, 5, 5);
  message_log().clear();
  ASSERT_TRUE(DestroyWindow(owner));
  std::vector<std::pair<HWND, UINT>> order;
  for (const LOGGED& l : message_log())
    if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) order.emplace_back(l.hwnd, l.message);
  // WM_DESTROY goes down from parent to child, and WM_NCDESTROY comes back up from the innermost
  // child. A parent handling WM_DESTROY can therefore still reach its children. The popup is
  // completely gone before its owner gets the first message.
  std::vector<std::pair<HWND, UINT>> expected{{popup, WM_DESTROY}, {popup, WM_NCDESTROY},  {owner, WM_DESTROY},
                                              {kid, WM_DESTROY},   {grandkid, WM_DESTROY}, {grandkid, WM_NCDESTROY},
                                              {kid, WM_NCDESTROY}, {owner, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  for (HWND h : {owner, popup, kid, grandkid}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WM_TEST, CreateRefusedByWindowDestroysIt)
{
  // A result of -1 from WM_CREATE refuses the creation. The half-made window still gets its two
  // destruction messages once each, and the caller gets a null handle. The checks below therefore
  // search the log by message, as there is no handle to ask for.
  message_override() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  HWND h = top();
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(logged(WM_DESTROY).size(), 1u);
  EXPECT_EQ(logged(WM_NCDESTROY).size(), 1u);
}

TEST_F(WM_TEST, DestroyedHandleIsNeverReused)
{
  HWND a = top();
  DestroyWindow(a);
  // Created straight after the destruction, when a freed handle would be the likeliest to be given
  // out again.
  HWND b = top();
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
  // A send to the dead handle returns 0.
  EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
}

TEST_F(WM_TEST, ClassesRegisterOnceAndStayWhileTheyHaveWindows)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = logging_proc;
  wc.lpszClassName = "plain";  // names compare without case
  // Registering the name a second time returns a zero atom and leaves the first class in place.
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  HWND h = top();
  // A class cannot go while a window still uses it. The same call succeeds after the window is
  // destroyed, and from then on the name creates nothing.
  EXPECT_FALSE(UnregisterClass("PLAIN", nullptr));
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClass("PLAIN", nullptr));
  EXPECT_EQ(CreateWindowEx(0, "PLAIN", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  char name[8];
  HWND o = top("OWN");
  // The returned length, 3, leaves out the terminating null.
  EXPECT_EQ(GetClassName(o, name, sizeof name), 3);
  EXPECT_STREQ(name, "OWN");
  EXPECT_EQ(GetClassLongPtr(o, GCL_STYLE), CS_OWNDC);
}

TEST_F(WM_TEST, WindowLongZeroHoldsAPointerInAFourByteClass)
{
  HWND h = top();
  int object = 0;
  // Offset 0 takes a whole pointer although the class asked for just four extra bytes. Offset 4
  // must still be refused, so the additional room is not open to callers.
  SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(&object));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(h, 0)), &object);
  // A return of 0 could also be a stored value, so the error code is cleared first and then tells
  // the two cases apart.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtr(h, 4), 0);  // past the class's extra bytes
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetWindowLongPtr(h, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 1234);
  // WS_POPUP is the top bit of the style, so it is negative as a signed LONG and the expected
  // value needs the cast.
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_POPUP, static_cast<LONG>(WS_POPUP));
  EXPECT_EQ(SetWindowLong(h, GWL_WNDPROC, 5), 0);  // a pointer does not fit a 32-bit long
}

WNDPROC saved_proc = nullptr;
int subclass_calls = 0;
// Adds 10 to what the saved procedure returns, so the result shows that both procedures ran. Other
// messages are passed on unchanged; without that the window would lose its normal handling.
LRESULT subclass_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m == WM_USER + 1) {
    ++subclass_calls;
    return 10 + CallWindowProc(saved_proc, h, m, w, l);
  }
  return CallWindowProc(saved_proc, h, m, w, l);
}

TEST_F(WM_TEST, SubclassingChainsToTheSavedProcedure)
{
  HWND h = top();
  message_override() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_USER + 1) return false;
    *r = 5;
    return true;
  };
  // The call returns the procedure it replaces. It must be kept, because subclass_proc chains to
  // it and the test puts it back at the end.
  saved_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
  EXPECT_EQ(saved_proc, logging_proc);
  subclass_calls = 0;
  // The override answers 5 and the subclass adds 10. Once the saved procedure is back, the same
  // message gives 5 alone.
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 15);
  EXPECT_EQ(subclass_calls, 1);
  SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved_proc));
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 5);
}

TEST_F(WM_TEST, PropertiesByStringAndByAtomAreTheSame)
{
  HWND h = top();
  int object = 0;
  ATOM a = GlobalAddAtom("QX_THISPTR");
  ASSERT_NE(a, 0);
  // The property is set through the atom and then found, read and removed through its name, in
  // lower case as well, because atom names compare without case.
  EXPECT_TRUE(SetProp(h, MAKEINTATOM(a), &object));
  EXPECT_EQ(GetProp(h, "qx_thisptr"), &object);
  EXPECT_EQ(GetProp(h, "OTHER"), nullptr);
  // RemoveProp hands back the stored pointer, and the lookup by atom then finds nothing.
  EXPECT_EQ(RemoveProp(h, "QX_THISPTR"), &object);
  EXPECT_EQ(GetProp(h, MAKEINTATOM(a)), nullptr);
  GlobalDeleteAtom(a);
}

TEST_F(WM_TEST, TextIsCutToTheCallersBuffer)
{
  HWND h = top();
  ASSERT_TRUE(SetWindowText(h, "Schematic editor"));
  EXPECT_EQ(GetWindowTextLength(h), 16);
  char small[7];
  // Seven bytes hold six characters and the terminating null. The returned count leaves the null
  // out.
  EXPECT_EQ(GetWindowText(h, small, sizeof small), 6);
  EXPECT_STREQ(small, "Schema");
}

TEST_F(WM_TEST, ChildrenComeInCreationOrder)
{
  HWND p = top();
  HWND a = child(p, 1, 0, 0, 5, 5), b = child(p, 2, 0, 0, 5, 5), c = child(p, 3, 0, 0, 5, 5);
  // A new child goes behind its older siblings, so the walk starts at the oldest child and ends
  // with null after the newest.
  EXPECT_EQ(GetWindow(p, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetParent(b), p);
  EXPECT_TRUE(IsChild(p, c));
  // The owner passed here is the child b. A child cannot own a window, so its top-level ancestor p
  // is taken instead.
  HWND popup = CreateWindowEx(0, "PLAIN", "", WS_POPUP, 0, 0, 10, 10, b, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), p);  // the owner is always a top-level window
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtr(popup, GWLP_HWNDPARENT)), p);
  // The same index gives the owner for a popup and the parent for a child.
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtr(b, GWLP_HWNDPARENT)), p);
}

TEST_F(WM_TEST, FramesShrinkTheClientAreaAsAdjustWindowRectSays)
{
  struct CASE {
    const char* name;
    DWORD style;
    DWORD ex;
  } cases[] = {
      {"popup", WS_POPUP, 0},
      {"bordered popup", WS_POPUP | WS_BORDER, 0},
      {"overlapped", WS_OVERLAPPEDWINDOW, 0},
      {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
      {"client edge child", WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE},
  };
  HWND parent = top("PLAIN", 0, 0, 800, 600);
  for (const CASE& c : cases) {
    HWND h = CreateWindowEx(c.ex, "PLAIN", "", c.style, 10, 10, 400, 300, (c.style & WS_CHILD) ? parent : nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(h) << c.name;
    RECT cr, wr;
    GetClientRect(h, &cr);
    GetWindowRect(h, &wr);
    RECT adjusted = cr;
    // Growing the client rectangle by the frame must give back the window's size. The FALSE says
    // that there is no menu bar to allow for.
    AdjustWindowRectEx(&adjusted, c.style, FALSE, c.ex);
    EXPECT_EQ(adjusted.right - adjusted.left, wr.right - wr.left) << c.name;
    EXPECT_EQ(adjusted.bottom - adjusted.top, wr.bottom - wr.top) << c.name;
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // The client rectangle starts at 0, so adjusted.left is minus the width of the left frame.
    // With a 1-pixel border it is -1, and the client origin lies 1 pixel inside the window.
    EXPECT_EQ(origin.x - wr.left, -adjusted.left) << c.name;
    EXPECT_EQ(origin.y - wr.top, -adjusted.top) << c.name;
    DestroyWindow(h);
  }
}

TEST_F(WM_TEST, ScreenMappingFollowsTheParentChain)
{
  HWND p = top("PLAIN", 100, 50, 400, 300);
  // WS_BORDER puts this window's client area one pixel inside its corner, which is the lone 1 in
  // the sums below.
  HWND a = child(p, 1, 10, 20, 200, 200, "PLAIN", WS_CHILD | WS_VISIBLE | WS_BORDER);
  HWND b = child(a, 2, 5, 6, 50, 50);
  POINT pt{1, 2};
  ClientToScreen(b, &pt);
  // Adds each window's offset in its parent, the border of a and the point itself: 117 across and
  // 79 down.
  EXPECT_EQ(pt.x, 100 + 10 + 1 + 5 + 1);
  EXPECT_EQ(pt.y, 50 + 20 + 1 + 6 + 2);
  ScreenToClient(b, &pt);
  EXPECT_EQ(pt.x, 1);
  EXPECT_EQ(pt.y, 2);
  POINT q{0, 0};
  // Relative to p, its own screen position drops out, which leaves 10 + 1 + 5 = 16 and 20 + 1 + 6
  // = 27.
  MapWindowPoints(b, p, &q, 1);
  EXPECT_EQ(q.x, 16);
  EXPECT_EQ(q.y, 27);
  // The point lies in all three windows, and the innermost one is returned.
  EXPECT_EQ(WindowFromPoint(POINT{100 + 10 + 1 + 5 + 3, 50 + 20 + 1 + 6 + 3}), b);
}

TEST_F(WM_TEST, SetWindowPosReportsTheChangeAndTheNewSize)
{
  HWND h = top();
  message_log().clear();
  ASSERT_TRUE(SetWindowPos(h, nullptr, 30, 40, 120, 80, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(messages_of(h), (V{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  auto sizes = logged(WM_SIZE);
  // WM_SIZE carries the size of the client area, which equals the window's size here because this
  // window has no frame.
  EXPECT_EQ(LOWORD(sizes.back().lParam), 120);
  EXPECT_EQ(HIWORD(sizes.back().lParam), 80);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 30);
  // The bottom edge is the top plus the height, 40 + 80, and not the height that was passed.
  EXPECT_EQ(r.bottom, 120);
  message_log().clear();
  MoveWindow(h, 30, 40, 120, 80, TRUE);  // no change: no WM_MOVE or WM_SIZE
  EXPECT_EQ(messages_of(h), (V{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
}

TEST_F(WM_TEST, MinimumTrackSizeLimitsSizableWindows)
{
  // Writes its minimum into the structure and returns false, so the message still gets its normal
  // handling. It has to be in place before top(), because the limit already applies at creation
  // and widens 100 to 300.
  message_override() = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{300, 250};
    return false;
  };
  HWND h = top("PLAIN", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 300);
  // The width of 50 is raised to the minimum of 300, while the height of 400 is above its minimum
  // of 250 and stays.
  SetWindowPos(h, nullptr, 0, 0, 50, 400, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 400);
}

TEST_F(WM_TEST, MaximiseAndRestore)
{
  HWND h = top("PLAIN", 50, 60, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  message_log().clear();
  ShowWindow(h, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  auto sizes = logged(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  // Maximising may log more than one WM_SIZE, and the last one tells the final state.
  EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(h));
  RECT r;
  GetWindowRect(h, &r);
  // Restoring brings back the position and width from before maximising, so the window must
  // remember them.
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(WM_TEST, EnableWindowReportsThePreviousState)
{
  HWND h = top();
  message_log().clear();
  // EnableWindow returns whether the window was disabled before the call, so the first call gives
  // FALSE and the second TRUE.
  EXPECT_FALSE(EnableWindow(h, FALSE));
  EXPECT_FALSE(IsWindowEnabled(h));
  EXPECT_TRUE(EnableWindow(h, TRUE));
  // Disabling ends any mouse mode and takes the focus away before WM_ENABLE. Enabling again sends
  // WM_ENABLE alone and does not return the focus.
  EXPECT_EQ(messages_of(h), (V{WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE, WM_ENABLE}));
}

TEST_F(WM_TEST, NestedSendMessageReturnsInnerResultsOutward)
{
  HWND a = top(), b = top();
  // Static, so that the lambda below can use it without a capture.
  static HWND other;
  other = b;
  // The two windows send to each other until w reaches 0. The innermost call returns 1 and each of
  // the five around it adds 1, which gives 6. The window after b in the stacking order is a, as b
  // was created later and lies on top.
  message_override() = [](HWND h, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    // Each level asks the other window one level deeper.
    *r = w == 0 ? 1 : 1 + SendMessage(h == other ? GetWindow(other, GW_HWNDNEXT) : other, WM_USER, w - 1, 0);
    return true;
  };
  EXPECT_EQ(SendMessage(a, WM_USER, 5, 0), 6);
  std::vector<HWND> seen;
  // The log is in order of entry, so the outermost send to a comes first and the nested one to b
  // second.
  for (const LOGGED& l : logged(WM_USER)) seen.push_back(l.hwnd);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], a);
  EXPECT_EQ(seen[1], b);
}
}  // namespace

namespace {
TEST_F(WM_TEST, OwnedWindowsStayAboveTheirRisingOwner)
{
  HWND owner = top("PLAIN", 0, 0, 300, 300);
  HWND popup =
      CreateWindowEx(0, "PLAIN", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, owner, nullptr, nullptr, nullptr);
  // Created last, so it covers both the owner and its popup until the owner is activated.
  HWND other = top("PLAIN", 0, 0, 300, 300);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), other);
  SetActiveWindow(owner);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), popup);
  // This point is outside the popup, which starts at 50, so it shows that the owner itself rose
  // above the other window.
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), owner);
}
}  // namespace

namespace {
TEST_F(WM_TEST, OwnerThatWouldCloseARingIsRefused)
{
  HWND a = top("PLAIN", 0, 0, 100, 100);
  HWND b = CreateWindowEx(0, "PLAIN", "", WS_POPUP, 0, 0, 50, 50, a, nullptr, nullptr, nullptr);
  HWND c = CreateWindowEx(0, "PLAIN", "", WS_POPUP, 0, 0, 50, 50, b, nullptr, nullptr, nullptr);
  ASSERT_TRUE(b && c);
  SetLastError(0);
  // c is owned by b, and b by a, so making c the owner of a would close a ring, and a walk from
  // owner to owner would never end. A return of 0 can also mean that there was no owner before, so
  // the error code is checked too.
  EXPECT_EQ(SetWindowLongPtr(a, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(c)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A window that owns itself is the shortest ring and is refused in the same way.
  EXPECT_EQ(SetWindowLongPtr(a, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(a)), 0);
  EXPECT_EQ(GetWindow(a, GW_OWNER), nullptr);
  // Another owner is taken, and destroying it still takes the owned windows.
  HWND d = top("PLAIN", 0, 0, 100, 100);
  // On success the previous owner is returned, here b.
  EXPECT_EQ(SetWindowLongPtr(c, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(d)), reinterpret_cast<LONG_PTR>(b));
  EXPECT_EQ(GetWindow(c, GW_OWNER), d);
  // Destroying a still takes b with it, but c now belongs to d and survives until d goes.
  DestroyWindow(a);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_TRUE(IsWindow(c));
  DestroyWindow(d);
  EXPECT_FALSE(IsWindow(c));
}
}  // namespace

namespace {
TEST_F(WM_TEST, FirstShowAsksTheMinimumSizeAgain)
{
  // A frame binds its object after creation; its own minimum size is only
  // known then, so the first show asks once more, later shows do not.
  HWND h = CreateWindowEx(0, "PLAIN", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  // Drops what creation logged, so that a size request made there is not counted.
  message_log().clear();
  ShowWindow(h, SW_SHOW);
  EXPECT_EQ(logged(WM_GETMINMAXINFO).size(), 1u);
  ShowWindow(h, SW_HIDE);
  ShowWindow(h, SW_SHOW);
  // The log has not been cleared since the first show, so a count that is still 1 means the second
  // show did not ask.
  EXPECT_EQ(logged(WM_GETMINMAXINFO).size(), 1u);
  // WS_THICKFRAME makes the child sizable, so it is being a child, and not the lack of a sizing
  // frame, that keeps the request away.
  HWND c = child(h, 1, 0, 0, 50, 50, "PLAIN", WS_CHILD | WS_THICKFRAME);
  message_log().clear();
  ShowWindow(c, SW_SHOW);
  EXPECT_EQ(logged(WM_GETMINMAXINFO).size(), 0u);  // children have no size hints
  DestroyWindow(h);
}
}  // namespace
