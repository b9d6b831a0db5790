// Tabbed forms: one argument list for the form and its pages, the tab strip's
// keys and clicks, validation on a change of tab and on OK, apply to every
// page, the natural size, and a strip without pages.
#include <cstring>
#include <functional>
#include <string>

#include "platform/res/res.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/macro_file.h"
#include "winframe/tabform.h"

extern const unsigned char talo_res_test_winframe_tabform[];
extern const std::size_t talo_res_test_winframe_tabform_size;

namespace {
// The form's results land in the fixture's own `count` and `size`, which the arguments point to,
// while what an action sees inside the running form has to go out through statics.
class TABFORM_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_tabform, talo_res_test_winframe_tabform_size);
    open_frame_with_controls();
    // The action lives in a static that outlasts the fixture, so one left over from an earlier
    // test would run inside the next form.
    inside() = nullptr;
  }
  void TearDown() override
  {
    set_message_box_answer(nullptr);
    done_controls();
    WINFRAME_TEST::TearDown();
  }
  // Holds the action in a function-local static because the timer callback in run() must be a
  // plain function pointer. It can capture neither the fixture nor a local.
  static std::function<void(TABBEDFORM*)>& inside()
  {
    static std::function<void(TABBEDFORM*)> f;
    return f;
  }
  // Runs the form modally; `inside` acts once its loop runs.
  FORMRESULT run()
  {
    // Set before the form opens, since the modal call returns after the form has closed; the
    // form's own loop then delivers the timer. Killing it first makes it fire once, even if the
    // action runs messages of its own.
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      auto* f = dynamic_cast<TABBEDFORM*>(window_object(appln_data.active_form));
      if (inside() && f) inside()(f);
    });
    FORM_OPENED o = open_form_owned(frame.hwnd, "tabbed_test", args);
    // A form that hands back no result is mapped to a fixed value, so the tests can read the
    // fields without a null check.
    return o.result ? *o.result : FORMRESULT{0, 1, -1};
  }
  // Both messages are sent, not posted, so any change of tab has already happened when this
  // returns. The coordinates are client coordinates of `w`.
  static void click(HWND w, int x, int y)
  {
    SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // Both pages carry their edit field under the same id, 0x300, so the page's window decides which
  // field is written.
  static void set_field(FORM* page, const char* text) { SetWindowText(GetDlgItem(page->hwnd, 0x300), text); }
  const char* caption = "Block";
  std::int16_t count = 3, size = 40;
  // The order matters: the caption goes to the form, `count` to the first page and `size` to the
  // second. The numbers go in by address, so an accepted form writes into these members, and
  // setting one before run() changes what its page starts with.
  FORMARGS args{FORMARG::pointer(caption), FORMARG::pointer(&count), FORMARG::pointer(&size)};
};

TEST_F(TABFORM_TEST, OneArgumentListServesTheFormThenEachPage)
{
  static std::string title;
  static std::vector<std::string> labels;
  static bool page_ok_shown = true;
  static int tab_height;
  static std::string fields[2];
  // Everything is copied into statics here because the form and its windows are gone once run()
  // returns.
  inside() = [](TABBEDFORM* f) {
    char text[64];
    GetWindowText(f->hwnd, text, sizeof text);
    title = text;
    labels = f->strip()->labels;
    tab_height = f->strip()->tab_height;
    // A window counts as visible when its parents are visible too. Page 0 is the shown one, so a
    // false result comes from the button itself being hidden.
    page_ok_shown = IsWindowVisible(GetDlgItem(f->pages[0]->hwnd, IDOK));
    for (int i = 0; i < 2; ++i) {
      GetWindowText(GetDlgItem(f->pages[static_cast<std::size_t>(i)]->hwnd, 0x300), text, sizeof text);
      fields[i] = text;
    }
    // Posted, so the form closes after the action has returned and `f` stays valid to the end of
    // it.
    PostMessage(f->hwnd, WM_COMMAND, IDCANCEL, 0);
  };
  FORMRESULT r = run();
  EXPECT_TRUE(r.cancelled);
  EXPECT_NE(title.find("Block"), std::string::npos) << title;
  EXPECT_EQ(labels, (std::vector<std::string>{"First", "Second"}));
  EXPECT_FALSE(page_ok_shown);
  EXPECT_EQ(fields[0], "3");
  EXPECT_EQ(fields[1], "40");
  EXPECT_GT(tab_height, 0);
  EXPECT_LT(tab_height, 30);  // the click band must reach below the tabs
}

TEST_F(TABFORM_TEST, CtrlTabWrapsBothWays)
{
  static std::vector<int> shown;
  shown.clear();
  inside() = [](TABBEDFORM* f) {
    // A wParam of 0 steps forward and 1 steps back. With two pages the steps give 0 to 1, 1
    // wrapping to 0, then 0 wrapping back to 1; the last entry checks that the strip agrees with
    // the form.
    SendMessage(f->hwnd, MSG_FORM_CTRLTAB, 0, 0);
    shown.push_back(f->current_page);
    SendMessage(f->hwnd, MSG_FORM_CTRLTAB, 0, 0);
    shown.push_back(f->current_page);
    SendMessage(f->hwnd, MSG_FORM_CTRLTAB, 1, 0);
    shown.push_back(f->current_page);
    shown.push_back(f->strip()->current);
    PostMessage(f->hwnd, WM_COMMAND, IDCANCEL, 0);
  };
  run();
  EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 1}));
}

TEST_F(TABFORM_TEST, ClicksChangeTabsOnlyOffTheSelectedOneAndInTheBand)
{
  static std::vector<int> shown;
  static std::string said;
  shown.clear();
  inside() = [](TABBEDFORM* f) {
    TABCONTROL* t = f->strip();
    UpdateWindow(t->hwnd);  // the edges are known once painted
    // Tab i lies between edges[i] and edges[i + 1], so the averages are the middles of the two
    // tabs.
    int second = (t->edges[1] + t->edges[2]) / 2, first = (t->edges[0] + t->edges[1]) / 2;
    // The bad value goes in before the first clicks, so any validation they set off would write to
    // stderr and show up in `quiet`.
    set_field(f->pages[0], "0");  // out of 1..9
    testing::internal::CaptureStderr();
    click(t->hwnd, first, 10);  // the selected tab: no request, no check
    shown.push_back(f->current_page);
    click(t->hwnd, second, 40);  // below the band
    shown.push_back(f->current_page);
    std::string quiet = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    click(t->hwnd, second, 10);  // the page does not validate: it stays
    said = testing::internal::GetCapturedStderr();
    shown.push_back(f->current_page);
    shown.push_back(t->current);
    EXPECT_TRUE(quiet.empty()) << quiet;
    set_field(f->pages[0], "5");
    click(t->hwnd, second, 10);
    shown.push_back(f->current_page);
    shown.push_back(IsWindowVisible(f->pages[1]->hwnd) && !IsWindowVisible(f->pages[0]->hwnd));
    PostMessage(f->hwnd, WM_COMMAND, IDCANCEL, 0);
  };
  run();
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 1, 1}));
  EXPECT_FALSE(said.empty());
}

// OK validates page 0 alone, yet storing goes through both pages. So 500 on the hidden page does
// not hold the form open; it reaches `size` as 99, while `count` goes from 3 to 7.
TEST_F(TABFORM_TEST, OkChecksTheShownPageAndAppliesEveryPage)
{
  inside() = [](TABBEDFORM* f) {
    set_field(f->pages[0], "7");
    set_field(f->pages[1], "500");  // out of range, but not shown
    PostMessage(f->hwnd, WM_COMMAND, IDOK, 0);
  };
  FORMRESULT r = run();
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(size, 99);  // the field keeps its own range when it stores
  // Cancel checks nothing and stores nothing.
  count = 3;
  inside() = [](TABBEDFORM* f) {
    set_field(f->pages[0], "0");
    PostMessage(f->hwnd, WM_COMMAND, IDCANCEL, 0);
  };
  r = run();
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(count, 3);
}

TEST_F(TABFORM_TEST, TheNaturalSizeIsTheSmallestAndPagesGrowWithTheForm)
{
  static int natural_w, natural_h;
  static MINMAXINFO info;
  static RECT page;
  static int form_w;
  inside() = [](TABBEDFORM* f) {
    natural_w = f->natural_width;
    natural_h = f->natural_height;
    SendMessage(f->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The form grows past its natural size so that a page which kept its first width would fail
    // the check against the new client width less 15.
    SetWindowPos(f->hwnd, nullptr, 0, 0, natural_w + 100, natural_h + 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT c;
    GetClientRect(f->hwnd, &c);
    form_w = c.right;
    GetWindowRect(f->pages[0]->hwnd, &page);
    PostMessage(f->hwnd, WM_COMMAND, IDCANCEL, 0);
  };
  run();
  EXPECT_EQ(info.ptMinTrackSize.x, natural_w);
  EXPECT_EQ(info.ptMinTrackSize.y, natural_h);
  EXPECT_EQ(page.right - page.left, form_w - 15);
}

TEST_F(TABFORM_TEST, AStripWithoutPagesIsAFailedForm)
{
  static std::string text;
  // The failure is reported in a message box, which would wait for a user; the callback answers it
  // and keeps the text.
  set_message_box_answer([](HWND, LPCSTR t, LPCSTR, UINT) {
    text = t;
    return IDOK;
  });
  FORM_OPENED o = open_form_owned(frame.hwnd, "TABBED_EMPTY", {});
  // Even a form that failed to load gives a result, marked as cancelled, so callers can handle
  // both cases the same way.
  ASSERT_NE(o.result, nullptr);
  EXPECT_TRUE(o.result->cancelled);
  EXPECT_NE(text.find("Failed to load tabbed dialog form 'TABBED_EMPTY'"), std::string::npos) << text;
}

TEST_F(TABFORM_TEST, APlayedTabChangeMovesToTheTabsMiddleAndClicks)
{
  static std::vector<UINT> events;
  static POINT at;
  static POINT middle;
  events.clear();
  inside() = [](TABBEDFORM* f) {
    TABCONTROL* t = f->strip();
    UpdateWindow(t->hwnd);
    RECT wr;
    GetWindowRect(t->hwnd, &wr);
    // Played mouse events carry screen positions, so the middle of the second tab is worked out
    // from the strip's window rectangle.
    middle = POINT{wr.left + (t->edges[1] + t->edges[2]) / 2, wr.top + t->tab_height / 2};
    MACROCMD c;
    c.cmd = MACRO_TABCHANGE;
    c.args[0] = 1;
    // Each call to macro_play yields one event until it sets `done`. The guard ends the loop after
    // ten calls if that never comes, and the count of five below then fails.
    for (int guard = 0; guard < 10 && !c.done; ++guard) {
      t->macro_play(c);
      events.push_back(c.event.message);
      if (c.event.message == WM_MOUSEMOVE)
        at = POINT{static_cast<LONG>(c.event.param_l), static_cast<LONG>(c.event.param_h)};
    }
    PostMessage(f->hwnd, WM_COMMAND, IDCANCEL, 0);
  };
  run();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0], static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(events[1], static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(events[3], static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(at.x, middle.x);
  EXPECT_EQ(at.y, middle.y);
}
}  // namespace
