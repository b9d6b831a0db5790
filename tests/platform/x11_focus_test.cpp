// Activation on a real X server: a second top-level window shown right after
// the first, or a popup over its disabled owner, ends active and focused on the
// server, and the focus events of the first one's request do not take it back.
#include <gtest/gtest.h>
// after gtest: Xlib defines None
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/res/dlgtemplate.h"
#include "platform/user/dialog.h"
#include "platform/user/user.h"
#include "tests/support/x11_display.h"

namespace {

// Shows windows through the program's own calls and watches them over a second X connection, which
// finds them by title, reads the server's focus, and can resize or unmap them or take the focus
// away. Waits keep the program handling messages until its own state, and where it matters the
// server's, is the one wanted. The window procedure records activations of the first window alone,
// so a test stores that handle before showing the window. Most stacking tests end in one shared
// check that stale focus events have been handled without reactivating the first window.
bool focused_in(HWND top) { return GetFocus() == top || IsChild(top, GetFocus()); }

// TRUE for WM_INITDIALOG lets the dialog manager place the focus, here on the OK button, and FALSE
// for the rest leaves them to default handling.
INT_PTR plain_dialog_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

int activations_of_first = 0;
// Still null while the first window is being created, so messages from its creation are not
// recorded.
HWND first_window = nullptr;
// WM_ACTIVATEAPP as the first window saw it: +1 activated, -1 deactivated.
std::vector<int> app_activations;

LRESULT counting_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  // The low word holds the activation state, the high word whether the window is minimized.
  // Activation by a click counts as well.
  if (msg == WM_ACTIVATE && hwnd == first_window && LOWORD(wp) != WA_INACTIVE) activations_of_first++;
  if (msg == WM_ACTIVATEAPP && hwnd == first_window) app_activations.push_back(wp ? 1 : -1);
  return DefWindowProc(hwnd, msg, wp, lp);
}

class X11_FOCUS_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    ASSERT_TRUE(open_other_client());
    ASSERT_NE(register_test_class("FOCUSTOP", counting_proc), 0);
    // Both records are globals and would otherwise carry over from the previous test in this
    // process.
    activations_of_first = 0;
    app_activations.clear();
  }

  void TearDown() override
  {
    // Cleared first, so that messages sent while the windows are torn down are no longer recorded.
    first_window = nullptr;
    X11_DISPLAY_FIXTURE::TearDown();
  }

  HWND make(const char* title, HWND owner)
  {
    // Created hidden, so that the test picks the moment of showing. An owned window sits at
    // 160,160, partly over its owner at 100,100; two unowned ones cover each other exactly.
    HWND h = CreateWindowEx(0, "FOCUSTOP", title, WS_POPUP | WS_CAPTION | WS_SYSMENU, owner ? 160 : 100,
                            owner ? 160 : 100, 300, 200, owner, nullptr, nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
  }

  // The X window the program made for a top-level window, found by its title.
  Window x_window(const char* title)
  {
    Window root_back, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Lists direct children of the root, so a window that a window manager had put inside a frame
    // would not be found.
    if (!XQueryTree(other, DefaultRootWindow(other), &root_back, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; i++) {
      char* name = nullptr;
      if (XFetchName(other, children[i], &name) && name) {
        // The first match ends the search, so titles in one test have to differ.
        if (std::string(name) == title) found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

  Window server_focus()
  {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(other, &f, &revert);
    return f;
  }

  template <class F>
  bool pump_until(F done)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    MSG m;
    // One message at a time: a focus loop never empties the queue.
    while (std::chrono::steady_clock::now() < end) {
      // The condition is asked when the queue is empty, and the deadline after every message, so
      // windows that keep taking the focus from each other end in a failure and not a hang.
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&m);
        continue;
      }
      if (done()) return true;
    }
    return false;
  }

  // Waits until `second` is active here and focused on the server, then
  // resizes it from another client and waits for the program to see that:
  // every focus event sent before the resize has been handled by then.
  void expect_settled_on(HWND second, const char* title)
  {
    Window id = 0;
    ASSERT_TRUE(pump_until([&] {
      // Once found, the id is kept and the tree is not searched again.
      id = id ? id : x_window(title);
      return id && GetActiveWindow() == second && focused_in(second) && server_focus() == id;
    })) << "active "
        << GetActiveWindow() << " focus on server " << server_focus() << " want " << id;
    // Differs from the 300 by 200 the windows are made with, so the change can be seen. The client
    // area must take exactly the X window's size.
    XResizeWindow(other, id, 333, 222);
    XFlush(other);
    ASSERT_TRUE(pump_until([&] {
      RECT r{};
      GetClientRect(second, &r);
      return r.right == 333 && r.bottom == 222;
    }));
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_TRUE(focused_in(second));
    EXPECT_EQ(server_focus(), id);
    // One is the activation from its own showing; a stale focus event that took effect would make
    // it two.
    EXPECT_EQ(activations_of_first, 1) << "the first window was activated again by stale focus events";
  }
};

TEST_F(X11_FOCUS_TEST, SecondWindowShownAtOnceStaysActive)
{
  first_window = make("first", nullptr);
  HWND second = make("second", nullptr);
  // Nothing is pumped between the two calls, so the focus events of the first are still unhandled
  // when the second is shown.
  ShowWindow(first_window, SW_SHOW);
  ShowWindow(second, SW_SHOW);
  expect_settled_on(second, "second");
}

TEST_F(X11_FOCUS_TEST, PopupOverItsDisabledOwnerStaysActive)
{
  first_window = make("owner", nullptr);
  ShowWindow(first_window, SW_SHOW);
  HWND popup = make("popup", first_window);
  // Disabled before the popup is shown, the order in which a modal dialog comes up.
  EnableWindow(first_window, FALSE);
  ShowWindow(popup, SW_SHOW);
  expect_settled_on(popup, "popup");
  EnableWindow(first_window, TRUE);
}

TEST_F(X11_FOCUS_TEST, DialogOverItsDisabledOwnerStaysActive)
{
  first_window = make("owner", nullptr);
  ShowWindow(first_window, SW_SHOW);
  DLGTEMPLATE_WRITER t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 0, 10, 10, 120, 60, "dialog", 8,
                       "MS Sans Serif");
  t.item(WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 40, 40, 40, 14, IDOK, 0x80, nullptr, "OK");
  std::vector<BYTE> bytes = t.bytes();
  // The template has WS_VISIBLE, so creating the dialog shows it, and the owner must be disabled
  // before that.
  EnableWindow(first_window, FALSE);
  HWND dialog = CreateDialogIndirectParamSized(nullptr, bytes.data(), bytes.size(), first_window, plain_dialog_proc, 0);
  ASSERT_NE(dialog, nullptr);
  expect_settled_on(dialog, "dialog");
  DestroyWindow(dialog);
  EnableWindow(first_window, TRUE);
}

TEST_F(X11_FOCUS_TEST, ProgramIsDeactivatedWhenTheFocusLeavesItAndActivatedWhenItComesBack)
{
  first_window = make("first", nullptr);
  ShowWindow(first_window, SW_SHOW);
  Window ours = 0;
  ASSERT_TRUE(pump_until([&] {
    ours = ours ? ours : x_window("first");
    return ours && server_focus() == ours && GetActiveWindow() == first_window;
  }));
  ASSERT_EQ(app_activations, std::vector<int>{1});
  // A window of another program takes the focus.
  Window foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 500, 400, 50, 50, 0, 0, 0);
  XMapWindow(other, foreign);
  XSync(other, False);
  ASSERT_TRUE(pump_until([&] {
    // Asked for again on each idle round, so that a focus request of the program still under way
    // cannot win for good.
    XSetInputFocus(other, foreign, RevertToParent, CurrentTime);
    XSync(other, False);
    return GetActiveWindow() == nullptr;
  }));
  // One deactivation, however many times the focus was set above.
  EXPECT_EQ(app_activations, (std::vector<int>{1, -1}));
  XSetInputFocus(other, ours, RevertToParent, CurrentTime);
  XSync(other, False);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == first_window; }));
  EXPECT_EQ(app_activations, (std::vector<int>{1, -1, 1}));
  XDestroyWindow(other, foreign);
  XSync(other, False);
}

TEST_F(X11_FOCUS_TEST, FocusMovingBetweenOurWindowsKeepsTheProgramActive)
{
  first_window = make("first", nullptr);
  ShowWindow(first_window, SW_SHOW);
  // Waits for the first activation to land, unlike the test that shows both windows at once.
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == first_window; }));
  HWND second = make("second", nullptr);
  ShowWindow(second, SW_SHOW);
  expect_settled_on(second, "second");
  SetActiveWindow(first_window);
  const Window first_id = x_window("first");
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == first_window && server_focus() == first_id; }));
  // The server takes the focus from one window before giving it to the other; that gap must not be
  // reported as the program losing activation, so no -1 may appear.
  EXPECT_EQ(app_activations, std::vector<int>{1});
}

TEST_F(X11_FOCUS_TEST, WindowUnmappedByTheWindowManagerIsIconicUntilMappedAgain)
{
  first_window = make("first", nullptr);
  ShowWindow(first_window, SW_SHOW);
  Window ours = 0;
  ASSERT_TRUE(pump_until([&] { return (ours = x_window("first")) != 0 && IsWindowVisible(first_window); }));
  // Another client unmaps the window, as a window manager does to minimize it; the program itself
  // made no call.
  XUnmapWindow(other, ours);
  XSync(other, False);
  ASSERT_TRUE(pump_until([&] { return IsIconic(first_window) != 0; }));
  XMapWindow(other, ours);
  XSync(other, False);
  ASSERT_TRUE(pump_until([&] { return IsIconic(first_window) == 0; }));
  // Hiding it ourselves is no iconifying.
  ShowWindow(first_window, SW_HIDE);
  MSG m;
  // A fixed number of rounds, because a state that must not come about gives nothing to wait for.
  for (int i = 0; i < 50; i++)
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  EXPECT_FALSE(IsIconic(first_window));
}

}  // namespace
