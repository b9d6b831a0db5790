// Alert boxes: the layout for one to five buttons with or without an icon,
// the answers of Return and Escape, the fixed-purpose questions and the
// error count.
#include <cstring>
#include <string>
#include <vector>

#include "platform/res/dlgtemplate.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

namespace {
// Runs real modal alerts without a user by letting a helper window answer them. A test first posts
// MSG_LOOK to the probe window and then calls the alert, which returns once it is answered; the
// alert's own message loop delivers the post. probe_proc then measures the active form into the
// shared seen and sends answer_key, which ends the alert. The test compares the returned answer
// with seen. The post therefore has to come before the call, and seen holds the last alert looked
// at.
struct LAYOUT {
  int client_w = 0, client_h = 0;
  std::vector<RECT> buttons;  // the visible ones, in the form's client coordinates
  std::vector<std::string> labels;
  RECT text{}, icon{};
  bool icon_shown = false;
  int focus_id = 0;
  int default_index = -1;
};
LAYOUT seen;
UINT answer_key = VK_ESCAPE;
constexpr UINT MSG_LOOK = WM_USER + 7;

// GetWindowRect answers in screen coordinates, so both corners are mapped into the form's client
// area. Right and bottom stay exclusive, one past the last pixel.
RECT child_rect(HWND form, HWND child)
{
  RECT r;
  GetWindowRect(child, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(form, &a);
  ScreenToClient(form, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// Posted before the alert: looks at it from inside its loop, then answers.
LRESULT probe_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m != MSG_LOOK) return DefWindowProc(h, m, w, l);
  // Starts from an empty record; otherwise the buttons and labels of the previous alert would stay
  // in the vectors and spoil the count.
  seen = LAYOUT{};
  HWND form = appln_data.active_form;
  RECT c;
  GetClientRect(form, &c);
  seen.client_w = c.right;
  seen.client_h = c.bottom;
  for (int id = 192; id <= 196; ++id) {
    HWND b = GetDlgItem(form, id);
    // Hidden buttons are skipped, so the size of seen.buttons is the number of buttons the alert
    // uses, out of the five in its template.
    if (!IsWindowVisible(b)) continue;
    seen.buttons.push_back(child_rect(form, b));
    char t[32];
    GetWindowText(b, t, sizeof t);
    seen.labels.push_back(t);
    // The button type is a value in the low bits of the style, not a flag, so it is masked out and
    // compared as a whole.
    if ((GetWindowLong(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen.default_index = id - 192;
  }
  seen.text = child_rect(form, GetDlgItem(form, 512));
  HWND icon = GetDlgItem(form, 256);
  seen.icon_shown = IsWindowVisible(icon) != FALSE;
  seen.icon = child_rect(form, icon);
  seen.focus_id = GetDlgCtrlID(GetFocus());
  headless_key(answer_key, true);
  headless_key(answer_key, false);
  return 0;
}

class ALERT_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_frame_with_controls();
    // Set for this fixture alone: the tests need the alert to run its loop, since that loop
    // delivers MSG_LOOK. TearDown switches it off again.
    set_alerts_modal_when_headless(true);
    WNDCLASS wc{};
    wc.lpfnWndProc = probe_proc;
    wc.lpszClassName = "ALERTPROBE";
    RegisterClass(&wc);
    // Never shown; the window exists to receive posted messages.
    probe = CreateWindowEx(0, "ALERTPROBE", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override
  {
    set_alerts_modal_when_headless(false);
    DestroyWindow(probe);
    done_controls();
    WINFRAME_TEST::TearDown();
  }
  // Call this before the alert, not after it: the message has to be waiting in the queue when the
  // alert's loop starts.
  void look_then(UINT key)
  {
    answer_key = key;
    PostMessage(probe, MSG_LOOK, 0, 0);
  }
  HWND probe = nullptr;
};

TEST_F(ALERT_TEST, TheBoxFitsItsTextIconAndButtons)
{
  // A single backslash separates the buttons, + marks the default and - the one Escape takes. Each
  // list has one entry more than the one before, so lists[n - 1] has n buttons.
  const char* lists[] = {"+&OK", "+&OK\\-&Cancel", "&Yes\\&No\\+&Cancel", "A\\B\\C\\+D", "1\\2\\3\\4\\+5"};
  for (int with_icon = 0; with_icon < 2; ++with_icon) {
    for (int n = 1; n <= 5; ++n) {
      look_then(VK_RETURN);
      HICON icon = with_icon ? LoadIcon(nullptr, IDI_QUESTION) : nullptr;
      int r = alert_box(nullptr, icon, "Layout", lists[n - 1], 0, "A message of some length for n=%d", n);
      std::string name = std::to_string(n) + (with_icon ? " with icon" : " without icon");
      ASSERT_EQ(static_cast<int>(seen.buttons.size()), n) << name;
      EXPECT_EQ(r, n <= 2 ? 0 : n - 1) << name << ": Return takes the default";
      // Buttons: one row, equal gaps, centred, 8 pixels above the bottom.
      const RECT& a = seen.buttons.front();
      const RECT& z = seen.buttons.back();
      EXPECT_LE(std::abs((a.left - 0) - (seen.client_w - z.right)), 2) << name;
      EXPECT_EQ(seen.client_h - a.bottom, 8 - 1) << name;  // the inclusive corner is 8 above
      // One less than the window's width, and the layout counts with this value. With bw = 60 the
      // gap is 6, the buttons start 66 apart, and three of them make a row of 3 * 60 + 2 * 6 =
      // 192.
      int bw = a.right - a.left - 1;
      for (int i = 1; i < n; ++i)
        EXPECT_EQ(seen.buttons[static_cast<std::size_t>(i)].left - seen.buttons[static_cast<std::size_t>(i) - 1].left,
                  bw + bw / 10)
            << name;
      int text_w = seen.text.right - seen.text.left;
      int icon_w = seen.icon.right - seen.icon.left - 1;
      int row = n * bw + (n - 1) * (bw / 10);
      int content = with_icon ? text_w + icon_w + 15 : text_w;
      // The wider of the button row and the content decides, plus 8 pixels on either side. With an
      // icon the text starts at 8 + icon_w + 15, which is the icon_w + 23 below.
      EXPECT_EQ(seen.client_w, std::max(row, content) + 16) << name;
      EXPECT_EQ(seen.text.left, with_icon ? icon_w + 23 : 8) << name;
      EXPECT_EQ(seen.icon_shown, with_icon == 1) << name;
      // The labels lose their marks; the default has the focus.
      EXPECT_EQ(seen.labels.back().find_first_of("+-"), std::string::npos) << name;
      EXPECT_EQ(seen.focus_id - 192, seen.default_index) << name;
    }
  }
}

TEST_F(ALERT_TEST, EscapeAnswersTheCancelButtonElseTheDefault)
{
  look_then(VK_ESCAPE);
  EXPECT_FALSE(ask_yes_no("Delete?"));  // No is the default and serves as cancel
  look_then(VK_ESCAPE);
  EXPECT_FALSE(ask_ok_cancel("Go on?"));
  look_then(VK_ESCAPE);
  EXPECT_EQ(ask_yes_no_cancel("Save?"), 2);
  look_then(VK_RETURN);
  EXPECT_TRUE(ask_yes_no_default_yes("Again?"));
  look_then(VK_ESCAPE);
  // The marks for Escape and Return sit on different buttons here: Escape gives index 1, Abort,
  // although the default is index 2, Ignore.
  EXPECT_EQ(alert_custom(3, "&Retry\\-&Abort\\+&Ignore", "Failed"), 1);
  EXPECT_EQ(seen.default_index, 2);
  // Alt and a mnemonic take that button.
  answer_key = 'Y';
  // The same post as look_then makes. Alt is pressed before the alert opens, so that it is already
  // down when the probe sends Y, and is released afterwards.
  PostMessage(probe, MSG_LOOK, 0, 0);
  headless_key(VK_MENU, true);
  EXPECT_EQ(ask_yes_no_cancel("Save?"), 0) << "the mnemonic's button";
  headless_key(VK_MENU, false);
}

TEST_F(ALERT_TEST, AnErrorBeepsAndCountsAWarningDoesNeither)
{
  // Compared with the count at the start, so the result does not depend on earlier errors.
  int errors = error_count;
  look_then(VK_RETURN);
  alert_warning("Just so you know");
  EXPECT_EQ(error_count, errors);
  look_then(VK_RETURN);
  alert_error("Something failed: %s", "disk");
  EXPECT_EQ(error_count, errors + 1);
}

TEST_F(ALERT_TEST, NestedModalFormsGiveBackTheActiveFormAndFocus)
{
  // The first alert's probe opens a second one from inside its loop.
  static HWND outer_form, after_inner_active, after_inner_focus, focus_before_inner;
  // A local class cannot use the automatic variables of the function around it, which is why the
  // four handles above are static.
  struct NEST {
    static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
      if (m != MSG_LOOK + 1) return DefWindowProc(h, m, w, l);
      outer_form = appln_data.active_form;
      focus_before_inner = GetFocus();
      // The probe reads answer_key when it handles its message, so the key for the inner alert is
      // set before the post.
      answer_key = VK_RETURN;
      PostMessage(FindWindow("ALERTPROBE", nullptr), MSG_LOOK, 0, 0);
      alert_warning("Inner");
      after_inner_active = appln_data.active_form;
      after_inner_focus = GetFocus();
      // Sent after the inner alert has returned, so this Escape answers the outer one, whose
      // result is then false.
      headless_key(VK_ESCAPE, true);
      headless_key(VK_ESCAPE, false);
      return 0;
    }
  };
  WNDCLASS wc{};
  wc.lpfnWndProc = NEST::proc;
  wc.lpszClassName = "NESTPROBE";
  RegisterClass(&wc);
  HWND nest = CreateWindowEx(0, "NESTPROBE", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  PostMessage(nest, MSG_LOOK + 1, 0, 0);
  EXPECT_FALSE(ask_ok_cancel("Outer"));
  EXPECT_NE(outer_form, nullptr);
  EXPECT_EQ(after_inner_active, outer_form);
  EXPECT_EQ(after_inner_focus, focus_before_inner);
  EXPECT_EQ(appln_data.active_form, nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame.hwnd));
  DestroyWindow(nest);
}
TEST_F(ALERT_TEST, AHandAssembledAlertFormReadsAsTheBuiltOne)
{
  // ALERTFORM by its table: caption "*", 232 x 68, the icon, the text and five buttons.
  DLGTEMPLATE_WRITER t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 232, 68, "*", 8, "MS Sans Serif");
  t.item(WS_CHILD | WS_VISIBLE | SS_ICON, 0, 10, 16, 18, 20, 256, 0, "STATIC", "\x94=ICON,,I,0,-,-");
  t.item(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 32, 16, 176, 20, 512, 0, "STATIC", "\x94=TEXT,,T,0,C,-");
  // The steps are uneven, 46, 46, 44 and 44, and must stay so, because each x is compared with the
  // built form below.
  const short xs[] = {6, 52, 98, 142, 186};
  for (int i = 0; i < 5; ++i) {
    std::string title = "\x90=BTN" + std::to_string(i + 1) + ",E,-,P";
    t.item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, xs[i], 48, 40, 14, static_cast<WORD>(192 + i), 0,
           "BUTTON", title.c_str());
  }
  DLGTEMPLATE_INFO hand, built;
  std::string error;
  ASSERT_TRUE(read_dialog_template(t.bytes().data(), t.bytes().size(), hand, error)) << error;
  // Comes before FindResource, which looks the form up by name.
  register_winframe_resources();
  HRSRC r = FindResource(appln_data.instance, "ALERTFORM", RT_DIALOG);
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(read_dialog_template(resource_entry(r)->data, resource_entry(r)->size, built, error)) << error;
  EXPECT_EQ(hand.caption, built.caption);
  EXPECT_EQ(hand.cx, built.cx);
  EXPECT_EQ(hand.cy, built.cy);
  EXPECT_EQ(hand.style, built.style);
  // Stops the test on a different count, since the loop indexes both lists with the same i.
  ASSERT_EQ(hand.items.size(), built.items.size());
  for (std::size_t i = 0; i < hand.items.size(); ++i) {
    const DLGITEM_INFO &a = hand.items[i], &b = built.items[i];
    EXPECT_EQ(a.id, b.id) << i;
    EXPECT_EQ(item_class_name(a), item_class_name(b)) << i;
    EXPECT_EQ(a.title, b.title) << i;
    EXPECT_EQ(a.style, b.style) << i;
    EXPECT_EQ(a.x, b.x) << i;
    EXPECT_EQ(a.y, b.y) << i;
    EXPECT_EQ(a.cx, b.cx) << i;
    EXPECT_EQ(a.cy, b.cy) << i;
  }
}

}  // namespace
