// The frame window on the headless screen: what its status bar draws (read
// back from the frame's backing image), its prompts and their timers, the
// prompt table, tool tips and the messages it answers.
#include "winframe/applnwin.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/registry.h"
#include "platform/user/copydata.h"
#include "tests/winframe/status_layout.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/messages.h"
#include "winframe/tooltip.h"

namespace {

// Drives a real frame window by messages and by a test clock, and judges it by its fields and by
// the pixels it drew. The frame passes its messages to editor_frame, which records them in
// handled, lays out the status bar, answers a few itself and gives the rest back to default_proc.
// The fixture installs that handler before a frame is built and removes it after the frame is
// gone. Most tests call open_app, send messages or show prompts, move time on with wait, and then
// read fields, ink or handled.
std::vector<SEEN> handled;
const char* generated_prompt = "Generated item";

// The editor's part of the frame, as far as these tests need it: the layout
// of the status bar and the answer to MSG_PROMPT_TEXT.
LRESULT editor_frame(APPLNWIN* frame, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Recorded before anything is answered, so a test also sees the messages that the lines below
  // keep from default_proc.
  handled.push_back({window, message, wParam, lParam});
  if (message == WM_WINDOWPOSCHANGED) {
    lay_out_status_bar(frame, window);
    return 0;
  }
  if (message == MSG_PROMPT_TEXT) return reinterpret_cast<LRESULT>(generated_prompt);
  if (message >= MSG_STATUS_CLICK && message <= MSG_STATUS_CLICK_LAST) return 0;
  // A made-up message whose answer proves that it arrived with its wParam; the copied-data test
  // sends 41 and expects 42.
  if (message == 0x777) return static_cast<LRESULT>(wParam) + 1;
  return frame->default_proc(window, message, wParam, lParam);
}

struct BINDER : FRAME_COMMANDS {
  void command(int id) override { commands.push_back(id); }
  void update_popup(HMENU) override { popups++; }
  std::vector<int> commands;
  int popups = 0;
};

constexpr COLORREF FACE = RGB(192, 192, 192);
constexpr COLORREF BLACK = RGB(0, 0, 0);

class APPLNWIN_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    // Settings kept below the XDG configuration directory go under runtime during a test and not
    // into the user's own.
    setenv("XDG_CONFIG_HOME", runtime.c_str(), 1);
    handled.clear();
    error_count = 0;
    progress_report = {};
    // Must be in place before a frame is built, because the constructor already sends messages
    // through it.
    frame_handler = editor_frame;
  }
  void TearDown() override
  {
    // The frame goes first, while its handler and the configuration are still in place for the
    // messages of its destruction.
    app.reset();
    frame_handler = nullptr;
    // Undoes the backend that the saved-position test opens, so the next test starts without one.
    config_set_backend(nullptr);
    unsetenv("XDG_CONFIG_HOME");
    WINFRAME_TEST::TearDown();
  }

  void open_app(WORD delay = 1000)
  {
    app = std::make_unique<APPLNWIN>("TALO for Windows", FRAME_THIRD_PANE, DT_RIGHT, delay);
    ASSERT_NE(app->hwnd, nullptr);
    ShowWindow(app->hwnd, SW_SHOW);
    // The frame shows menu prompts while it is the active window, so it is activated here and not
    // left to chance.
    SetActiveWindow(app->hwnd);
    UpdateWindow(app->hwnd);
    // Handles what opening the window has queued, then forgets the record, so handled starts with
    // the test's own messages.
    drain_all();
    handled.clear();
  }

  COLORREF pixel(HWND window, int x, int y)
  {
    // The surface need not begin at the window's client corner; the origin turns client
    // coordinates into surface ones.
    SURFACE* s = window_surface(window);
    POINT o = window_surface_origin(window);
    return s->row(o.y + y)[o.x + x];
  }
  // Pixels of the frame's client rectangle r that are not `background`.
  std::vector<POINT> ink(const RECT& r, COLORREF background)
  {
    std::vector<POINT> found;
    for (int y = r.top; y < r.bottom; y++)
      for (int x = r.left; x < r.right; x++)
        if (pixel(app->hwnd, x, y) != background) found.push_back({x, y});
    return found;
  }
  // Inside the prompt area's bevel, which lies on the area's edge lines.
  RECT prompt_inside() const
  {
    // The area's right and bottom are themselves bevel lines, while a RECT's are exclusive. For an
    // area from 2 to 100 the result is 3 to 100, which ink reads as pixels 3 to 99, so the bevels
    // at 2 and 100 stay out.
    const RECT& a = app->prompt_area;
    return RECT{a.left + 1, a.top + 1, a.right, a.bottom};
  }
  void wait(DWORD ms)
  {
    // Time moves here and nowhere else in the tests, without sleeping; draining the queue then
    // lets the timers that came due take effect.
    advance_test_clock(ms);
    drain_all();
  }
  std::string title()
  {
    char t[256];
    GetWindowText(app->hwnd, t, sizeof t);
    return t;
  }

  // The frame with one tool under the pointer whose prompt arms a tool tip.
  void open_app_with_tool()
  {
    open_app(1000);
    // The table is a member, so it outlives the frame, which TearDown destroys.
    app->set_prompt_table(tool_prompt, 1);
    ASSERT_NE(tool.create(class_name_nodc(), "", WS_CHILD | WS_VISIBLE, {10, 10, 40, 40}, app->hwnd, 1), nullptr);
    RECT r{};
    GetWindowRect(tool.hwnd, &r);
    // Puts the pointer inside the tool, because a tip does not appear if the pointer is elsewhere
    // when the delay ends.
    SetCursorPos(r.left + 5, r.top + 5);
  }
  // The pointer comes onto the tool and stays for the delay.
  void hover_tool()
  {
    // Forgets the last prompt, so that 0x300 counts as a new one even when this is called
    // repeatedly.
    app->last_prompt_id = -1;
    SendMessage(app->hwnd, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(tool.hwnd), 0x300);
    wait(1000);
  }

  std::unique_ptr<APPLNWIN> app;
  PROMPTENTRY tool_prompt[1] = {{0x300, PROMPT_ANY_SUB, 1, "Place a wire", TOOLTIP_IS_PROMPT}};
  TESTWIN tool;
};

TEST_F(APPLNWIN_TEST, TheFrameIsTheProgramsTopLevelWindow)
{
  open_app();
  char name[64];
  GetClassName(app->hwnd, name, sizeof name);
  EXPECT_STREQ(name, "QX_TALO_DClkNoDC");
  EXPECT_EQ(title(), "TALO for Windows");
  DWORD style = static_cast<DWORD>(GetWindowLong(app->hwnd, GWL_STYLE));
  EXPECT_EQ(style & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  RECT r{};
  GetWindowRect(app->hwnd, &r);
  // Integer division throughout. A 1024 x 768 screen would give left 12, top 12, width 1024 - 25 =
  // 999 and height 768 - 96 = 672.
  EXPECT_EQ(r.left, cx / 80);
  EXPECT_EQ(r.top, cy / 60);
  EXPECT_EQ(r.right - r.left, cx - cx / 40);
  EXPECT_EQ(r.bottom - r.top, cy - cy / 8);
  EXPECT_EQ(appln_data.frame, app.get());
  EXPECT_EQ(appln_data.frame_window, app->hwnd);
  EXPECT_EQ(app->third_width, 40);

  MINMAXINFO info{};
  SendMessage(app->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 512);
  EXPECT_EQ(info.ptMinTrackSize.y, 384);
  app->make_name();
  EXPECT_STREQ(app->macro_name, "APPLNWIN");

  // Kept apart, because app is empty after the reset and the handle is still needed to ask whether
  // the window is gone.
  HWND window = app->hwnd;
  app.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(appln_data.frame, nullptr);
}

TEST_F(APPLNWIN_TEST, TheEditorSeesTheFrameCreated)
{
  open_app();
  app.reset();
  handled.clear();
  // Built directly and not with open_app, which would clear handled at its end and lose the
  // message that the constructor sends.
  app = std::make_unique<APPLNWIN>("TALO for Windows", 0, DT_RIGHT, 1000);
  bool created = false;
  for (const auto& s : handled) created |= s.message == MSG_FRAME_CREATED && s.window == app->hwnd;
  EXPECT_TRUE(created);
  EXPECT_EQ(app->third_width, 0);
}

TEST_F(APPLNWIN_TEST, TheFrameOpensWhereItsPositionWasSaved)
{
  // Comes before the first open_app, so that saving writes to this key and the second frame finds
  // the position there.
  ASSERT_TRUE(config_open_registry(HKEY_CURRENT_USER, "Software\\Zandrel Electronics\\TALO\\4.xx"));
  open_app();
  MoveWindow(app->hwnd, 30, 40, 700, 500, TRUE);
  EXPECT_EQ(SendMessage(app->hwnd, WM_SYSCOMMAND, SC_SAVE_WINDOW_POSITION, 0), 0);
  EXPECT_EQ(config_value_size("Window Positions", "AppWindowPosn"), 16);
  app.reset();
  open_app();
  RECT r{};
  GetWindowRect(app->hwnd, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 700);
  EXPECT_EQ(r.bottom - r.top, 500);
}

TEST_F(APPLNWIN_TEST, AnErrorShowsBlackOnRedAndIsCounted)
{
  // An error is counted even without a frame to show it in, which is why the next one makes the
  // count 2.
  show_error("no frame yet");
  EXPECT_EQ(error_count, 1);
  open_app();
  app->set_info_text(ALIGN_LEFT, BLACK, "Ready");
  show_error("Cannot open %s", "AMP.DSN");
  EXPECT_EQ(app->prompt_kind, 'E');
  EXPECT_STREQ(app->prompt_text, "Cannot open AMP.DSN");
  EXPECT_EQ(error_count, 2);
  RECT in = prompt_inside();
  EXPECT_EQ(pixel(app->hwnd, in.left + 1, in.top + 1), RGB(192, 0, 0));
  EXPECT_EQ(pixel(app->hwnd, in.right - 1, in.bottom - 1), RGB(192, 0, 0));
  EXPECT_EQ(pixel(app->hwnd, in.right, in.bottom), RGB(255, 255, 255));  // the bevel's corner
  std::vector<POINT> text = ink(in, RGB(192, 0, 0));
  ASSERT_FALSE(text.empty());
  for (POINT p : text) EXPECT_EQ(pixel(app->hwnd, p.x, p.y), BLACK);
  // Centred: about as much room on either side.
  int low = in.right, high = in.left;
  // low and high start at the opposite edges, so the first pixel sets both and they end as the
  // outermost columns of ink.
  for (POINT p : text) low = std::min<int>(low, p.x), high = std::max<int>(high, p.x);
  EXPECT_NEAR(low - in.left, in.right - 1 - high, 6);
}

TEST_F(APPLNWIN_TEST, ASecondErrorRestartsTheThreeSeconds)
{
  open_app();
  app->set_info_text(ALIGN_LEFT, BLACK, "Ready");
  show_error("first");
  wait(2000);
  show_error("second");
  // Now 4000 ms after the first error and 2000 after the second. A timer still running from the
  // first would have cleared the prompt at 3000; the restarted one ends at 5000.
  wait(2000);
  EXPECT_EQ(app->prompt_kind, 'E');
  EXPECT_STREQ(app->prompt_text, "second");
  wait(1000);
  EXPECT_EQ(app->prompt_kind, 0);
  RECT in = prompt_inside();
  EXPECT_EQ(pixel(app->hwnd, in.right - 2, in.top + 1), FACE);  // back to the info text
  EXPECT_FALSE(ink(in, FACE).empty());
  // With red as the background, ink returns the pixels that are not red. Their number equals the
  // whole area, so no red is left.
  EXPECT_TRUE(ink(in, RGB(192, 0, 0)).size() == static_cast<size_t>((in.right - in.left) * (in.bottom - in.top)));
}

TEST_F(APPLNWIN_TEST, InformationStaysUntilThePointerMoves)
{
  open_app();
  show_info("Design saved");
  wait(3500);
  EXPECT_EQ(app->prompt_kind, 'I');
  // The time has run out and the timer is stopped, but the text stays; the expired flag lets the
  // next pointer move take it away.
  EXPECT_EQ(app->prompt_expired, 1);
  EXPECT_EQ(app->prompt_timer_running, 0);
  SendMessage(app->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(app->hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(app->prompt_kind, 0);
  EXPECT_TRUE(ink(prompt_inside(), FACE).empty());

  show_info("Moved too early");
  SendMessage(app->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(app->hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(app->prompt_kind, 'I');  // not yet expired
}

TEST_F(APPLNWIN_TEST, ProgressAndStatusShareThePromptWithTheTitleBar)
{
  open_app();
  show_error("Disk full");
  // The error keeps the prompt area, so the progress text goes to the title bar alone.
  show_progress("Saving %d%%", 40);
  EXPECT_EQ(app->prompt_kind, 'E');
  EXPECT_STREQ(app->prompt_text, "Disk full");
  EXPECT_EQ(title(), "Saving 40%");

  show_help("Press F1");
  show_progress("Reading");  // replaces nothing but a progress prompt
  EXPECT_EQ(app->prompt_kind, 'H');
  // Kind 0 with no text clears the prompt, which leaves the area free for the progress text that
  // follows.
  app->show_prompt(0, nullptr, 0, 0, FACE_BACKGROUND, 0);
  show_progress("Reading 10%%");
  EXPECT_EQ(app->prompt_kind, 'P');
  show_status("Done");
  // The status text replaces the progress prompt in the bar but leaves the title as progress set
  // it.
  EXPECT_EQ(title(), "Reading 10%");
  EXPECT_EQ(app->prompt_kind, 'S');
  EXPECT_STREQ(app->prompt_text, "Done");
}

TEST_F(APPLNWIN_TEST, TabbedPromptsFillThePanes)
{
  open_app();
  const RECT& area = app->prompt_area;
  ASSERT_EQ(app->pane_count, 2);
  show_status("Left part\tMid");
  EXPECT_STREQ(app->pane_cache[0], "Left part");
  EXPECT_STREQ(app->pane_cache[1], "Mid");
  int first_right = area.left + app->pane_width[0];
  // Starts two pixels on, past the first pane's highlight line at first_right and the next pane's
  // shadow line beside it, so that bevels do not count as text.
  RECT second{first_right + 2, area.top + 1, area.right, area.bottom};
  std::vector<POINT> text = ink(second, FACE);
  ASSERT_FALSE(text.empty());
  int low = second.right, high = second.left;
  for (POINT p : text) low = std::min<int>(low, p.x), high = std::max<int>(high, p.x);
  EXPECT_NEAR(low - second.left, second.right - 1 - high, 4);  // centred in its pane
  RECT first{area.left + 1, area.top + 1, first_right, area.bottom};
  text = ink(first, FACE);
  ASSERT_FALSE(text.empty());
  for (POINT p : text) EXPECT_LT(p.x, area.left + 80);  // left-aligned
  // The first pane's own bevel: its right edge in the highlight colour.
  EXPECT_EQ(pixel(app->hwnd, first_right, area.top + 2), RGB(255, 255, 255));
  EXPECT_EQ(pixel(app->hwnd, first_right + 1, area.top + 2), RGB(128, 128, 128));  // the next one's shadow

  show_status("One part");
  // Without a tab the whole area is a single box, so the lines between the panes must be painted
  // over.
  EXPECT_EQ(pixel(app->hwnd, first_right, area.top + 2), FACE);  // one box again
  EXPECT_EQ(pixel(app->hwnd, first_right + 1, area.top + 2), FACE);
}

TEST_F(APPLNWIN_TEST, PanesRedrawWhenThePromptComesBackAfterOtherText)
{
  open_app();
  const RECT& area = app->prompt_area;
  RECT second{area.left + app->pane_width[0] + 2, area.top + 1, area.right, area.bottom};
  show_status("A\tB");
  std::vector<POINT> before = ink(second, FACE);
  ASSERT_FALSE(before.empty());
  app->show_prompt(0, nullptr, 0, 0, FACE_BACKGROUND, 0);
  // Paints over both panes. The same two texts then come back, and comparing them with cached
  // texts alone would leave the panes undrawn.
  app->set_info_text(ALIGN_RIGHT, BLACK, "%s", "An information text over the whole width");
  show_status("A\tB");
  std::vector<POINT> after = ink(second, FACE);
  // Stops here on different counts, as the loop below indexes both lists together.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); i++) EXPECT_TRUE(after[i].x == before[i].x && after[i].y == before[i].y);
}

TEST_F(APPLNWIN_TEST, MenuItemsShowTheirPrompts)
{
  PROMPTENTRY table[] = {
      {0x235, PROMPT_ANY_SUB, 0, PROMPT_FROM_FRAME, nullptr},
      {0x234, PROMPT_ANY_SUB, 0, "Any sub-id", nullptr},
      {0x234, 1, 0, "Sub-id one", nullptr},
  };
  open_app();
  EXPECT_EQ(app->find_prompt(0x234, 1), nullptr);
  app->set_prompt_table(table, 3);
  // The sorting happens in the caller's own array. The entry for any sub-id comes after the one
  // for sub-id 1, so an exact match is met first.
  EXPECT_EQ(table[0].id, 0x234);  // sorted by id, then sub-id
  EXPECT_EQ(table[0].sub_id, 1);
  EXPECT_EQ(table[2].id, 0x235);

  // The top four bits of the item are the sub-id and the rest is the id: 0x1234 is id 0x234 with
  // sub-id 1. 0x2234 has no entry for sub-id 2 and falls back to the general one.
  SendMessage(app->hwnd, WM_MENUSELECT, MAKEWPARAM(0x1234, 0), 0);
  ASSERT_NE(app->control_prompt, nullptr);
  EXPECT_STREQ(app->control_prompt, "Sub-id one");
  EXPECT_FALSE(ink(prompt_inside(), FACE).empty());
  SendMessage(app->hwnd, WM_MENUSELECT, MAKEWPARAM(0x2234, 0), 0);
  EXPECT_STREQ(app->control_prompt, "Any sub-id");
  SendMessage(app->hwnd, WM_MENUSELECT, MAKEWPARAM(0x0235, 0), 0);
  // The entry holds PROMPT_FROM_FRAME instead of a text, so the frame asks with MSG_PROMPT_TEXT
  // and editor_frame supplies this string.
  EXPECT_STREQ(app->control_prompt, generated_prompt);
  SendMessage(app->hwnd, WM_MENUSELECT, MAKEWPARAM(0x0999, 0), 0);
  EXPECT_EQ(app->control_prompt, nullptr);

  // Only the active frame shows them.
  TESTWIN other;
  ASSERT_NE(other.create(class_name_nodc(), "Other", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}), nullptr);
  SetActiveWindow(other.hwnd);
  // This item showed a prompt earlier, so its absence now comes from the other window being
  // active.
  SendMessage(app->hwnd, WM_MENUSELECT, MAKEWPARAM(0x1234, 0), 0);
  EXPECT_EQ(app->control_prompt, nullptr);
}

TEST_F(APPLNWIN_TEST, ToolTipsShowAfterTheDelayAndGoAfterTheShowTime)
{
  PROMPTENTRY table[] = {
      {0x300, PROMPT_ANY_SUB, 1, "Place a wire", TOOLTIP_IS_PROMPT},
      {0x301, PROMPT_ANY_SUB, 2, "Zoom in on the sheet", "Zoom in"},
      {0x302, PROMPT_ANY_SUB, 0, "No tip", nullptr},
  };
  open_app(1000);
  app->set_prompt_table(table, 3);
  TESTWIN wire, zoom;
  ASSERT_NE(wire.create(class_name_nodc(), "", WS_CHILD | WS_VISIBLE, {10, 10, 40, 40}, app->hwnd, 1), nullptr);
  ASSERT_NE(zoom.create(class_name_nodc(), "", WS_CHILD | WS_VISIBLE, {50, 10, 80, 40}, app->hwnd, 2), nullptr);
  auto point_at = [&](HWND tool) {
    RECT r{};
    GetWindowRect(tool, &r);
    SetCursorPos(r.left + 5, r.top + 5);
  };
  auto tip_text = [&]() {
    char t[64] = {};
    if (appln_data.tooltip) GetWindowText(appln_data.tooltip, t, sizeof t);
    return std::string(t);
  };

  point_at(wire.hwnd);
  SendMessage(app->hwnd, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(wire.hwnd), 0x300);
  // One millisecond short of the delay there must be no tip, and the next one brings it, which
  // pins the delay exactly.
  wait(999);
  EXPECT_EQ(appln_data.tooltip, nullptr);
  wait(1);
  ASSERT_NE(appln_data.tooltip, nullptr);
  EXPECT_EQ(tip_text(), "Place a wire");
  UpdateWindow(appln_data.tooltip);
  // The popup shows its text on the tool-tip colour.
  HWND tip = appln_data.tooltip;
  RECT tr{};
  GetClientRect(tip, &tr);
  int dark = 0;
  for (int y = 0; y < tr.bottom; y++)
    for (int x = 0; x < tr.right; x++) dark += pixel(tip, x, y) == GetSysColor(COLOR_INFOTEXT);
  EXPECT_EQ(pixel(tip, 1, 1), GetSysColor(COLOR_INFOBK));
  EXPECT_GT(dark, 10);

  point_at(zoom.hwnd);
  SendMessage(app->hwnd, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(zoom.hwnd), 0x301);
  // While a tip is up, the next tool waits a sixth of the delay, 1000 / 6 = 166 ms, and the old
  // tip stays until then.
  wait(165);
  EXPECT_EQ(tip_text(), "Place a wire");
  wait(1);
  EXPECT_EQ(tip_text(), "Zoom in");
  // A tip lasts five times the delay, here 5000 ms, counted from the moment its text appeared.
  wait(4999);
  EXPECT_NE(appln_data.tooltip, nullptr);
  wait(1);
  EXPECT_EQ(appln_data.tooltip, nullptr);

  // Leaving the tool takes the tip down at once.
  SendMessage(app->hwnd, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(wire.hwnd), 0x302);
  point_at(wire.hwnd);
  SendMessage(app->hwnd, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(wire.hwnd), 0x300);
  wait(1000);
  ASSERT_NE(appln_data.tooltip, nullptr);
  RECT wr{};
  GetWindowRect(wire.hwnd, &wr);
  // Both points are in screen coordinates, like the rectangle; the second lies five pixels to the
  // right of the tool.
  POINT inside{wr.left + 2, wr.top + 2}, outside{wr.right + 5, wr.top + 2};
  SendMessage(app->hwnd, MSG_TOOLTIP_MOUSE, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&inside));
  EXPECT_NE(appln_data.tooltip, nullptr);
  SendMessage(app->hwnd, MSG_TOOLTIP_MOUSE, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&outside));
  EXPECT_EQ(appln_data.tooltip, nullptr);

  // No tip when the pointer has left the tool before the delay ran out.
  SendMessage(app->hwnd, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(wire.hwnd), 0x302);
  SendMessage(app->hwnd, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(wire.hwnd), 0x300);
  SetCursorPos(wr.right + 50, wr.bottom + 50);
  wait(1000);
  EXPECT_EQ(appln_data.tooltip, nullptr);

  app->set_tooltip_delay(300);
  // A sixth of 300 would be 50, so 55 shows the lower limit of the quick delay.
  EXPECT_EQ(app->quick_delay, 55);
  EXPECT_EQ(app->show_time, 1500);
  app->set_tooltip_delay(20000);  // five times it does not fit in 16 bits
  EXPECT_EQ(app->quick_delay, 3333);
  // Five times 20000 is 100000, which is held at 65535; cut to 16 bits it would be 34464.
  EXPECT_EQ(app->show_time, 0xFFFF);
}

TEST_F(APPLNWIN_TEST, AClickActivatesAnInactiveFrameUnlessItOnlyLeavesAModelessForm)
{
  open_app();
  auto click_activation = [&]() {
    return SendMessage(app->hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(app->hwnd),
                       MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  };
  EXPECT_EQ(click_activation(), MA_ACTIVATE);
  TESTWIN form;
  ASSERT_NE(form.create(class_name_nodc(), "Modeless form", WS_POPUP | WS_VISIBLE, {200, 200, 400, 300}, app->hwnd),
            nullptr);
  SetActiveWindow(form.hwnd);
  // The form is owned by the frame, so the program is already active and the click need not
  // activate the frame. The window below has no owner, and there it does.
  EXPECT_EQ(click_activation(), MA_NOACTIVATE);
  TESTWIN other;
  ASSERT_NE(other.create(class_name_nodc(), "Another program", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}), nullptr);
  SetActiveWindow(other.hwnd);
  EXPECT_EQ(click_activation(), MA_ACTIVATE);
}

TEST_F(APPLNWIN_TEST, StatusTextsAreDrawnInTheirPlaces)
{
  open_app();
  const RECT& box = app->status_box;
  app->set_status_texts("Sheet 1", "A right status text that is far too long", "(th)", BLACK, RGB(0, 0, 255));
  // The text has 40 characters; 31 are kept.
  EXPECT_EQ(std::strlen(app->right_status), 31u);
  // The third pane is taken off the right before the rest is halved. A box from 0 to 300 with a
  // third pane of 40 would have its middle at 130.
  int middle = (box.left + box.right - app->third_width) / 2;
  RECT left{box.left + 2, box.top + 1, middle - 2, box.bottom};
  RECT right{middle + 2, box.top + 1, box.right - app->third_width - 2, box.bottom};
  RECT third{box.right - app->third_width + 2, box.top + 1, box.right - 2, box.bottom};
  auto colours = [&](const RECT& r, COLORREF c) {
    int n = 0;
    for (POINT p : ink(r, FACE)) n += pixel(app->hwnd, p.x, p.y) == c;
    return n;
  };
  EXPECT_GT(colours(left, BLACK), 0);
  EXPECT_GT(colours(right, RGB(0, 0, 255)), 0);
  // The call passes two colours, for the left and right texts; the third is drawn in this dark
  // blue regardless.
  EXPECT_GT(colours(third, RGB(0, 0, 128)), 0);
  // The texts leave the box's bevel alone.
  for (int x = box.left + 1; x <= box.right; x++) EXPECT_EQ(pixel(app->hwnd, x, box.bottom), RGB(255, 255, 255)) << x;
  for (int x = box.left; x < box.right; x++) EXPECT_EQ(pixel(app->hwnd, x, box.top), RGB(128, 128, 128)) << x;
  // A null text counts as empty, and the places of the old texts must be painted clear.
  app->set_status_texts(nullptr, "x", nullptr, BLACK, BLACK);
  EXPECT_STREQ(app->left_status, "");
  EXPECT_TRUE(ink(left, FACE).empty());
  EXPECT_TRUE(ink(third, FACE).empty());
}

TEST_F(APPLNWIN_TEST, FixedTextsAreCutNotOverrun)
{
  open_app();
  std::string long_text(300, 'x');
  show_status("%s", long_text.c_str());
  EXPECT_EQ(std::strlen(app->prompt_text), 99u);
  app->set_info_text(ALIGN_LEFT, BLACK, "%s", long_text.c_str());
  EXPECT_EQ(std::strlen(app->info_text), 99u);
  // The 81 characters fit into prompt_text, so the cut to 31 comes from the pane's own limit.
  std::string parts = std::string(40, 'a') + "\t" + std::string(40, 'b');
  show_status("%s", parts.c_str());
  EXPECT_EQ(std::strlen(app->pane_cache[0]), 31u);
}

TEST_F(APPLNWIN_TEST, ClicksOnTheStatusBarAreReported)
{
  open_app();
  const RECT& a = app->prompt_area;
  const RECT& s = app->status_box;
  auto clicks = [&]() {
    std::vector<UINT> ids;
    for (const auto& h : handled)
      if (h.message >= MSG_STATUS_CLICK && h.message <= MSG_STATUS_CLICK_LAST) ids.push_back(h.message);
    return ids;
  };
  SendMessage(app->hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(a.left + 5, a.top + 5));
  SendMessage(app->hwnd, WM_RBUTTONDBLCLK, 0, MAKELPARAM(s.left + 5, s.top + 5));
  SendMessage(app->hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(s.left + 5, s.top - 20));
  // A left press on the prompt area gives the first id and a right double click on the status box
  // the second. The click 20 pixels above the box adds none.
  EXPECT_EQ(clicks(), (std::vector<UINT>{0x580, 0x587}));
}

TEST_F(APPLNWIN_TEST, CommandsCopiedDataAndTheAltKey)
{
  open_app();
  BINDER binder;
  SendMessage(app->hwnd, WM_COMMAND, MAKEWPARAM(12, 0), 0);  // no binder yet: nothing
  app->menu_binder = &binder;
  SendMessage(app->hwnd, WM_COMMAND, MAKEWPARAM(12, 0), 0);
  SendMessage(app->hwnd, WM_COMMAND, MAKEWPARAM(13, 1), 0);
  // With a low word of 0 the command is taken from the high word, giving 68. In the line before,
  // the low word 13 is set and the high word is ignored.
  SendMessage(app->hwnd, WM_COMMAND, MAKEWPARAM(0, 68), 0);
  EXPECT_EQ(binder.commands, (std::vector<int>{12, 13, 68}));
  SendMessage(app->hwnd, WM_INITMENUPOPUP, 0, 0);
  EXPECT_EQ(binder.popups, 1);
  // The binder is a local of this test while the frame lives until TearDown, so the pointer is
  // taken back first.
  app->menu_binder = nullptr;

  // The frame passes this on as message 0x777 with the size, 41, as wParam; editor_frame adds one
  // and the answer travels back to the sender.
  COPYDATASTRUCT data{0x777, 41, nullptr};
  EXPECT_EQ(SendMessage(app->hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 42);
  EXPECT_EQ(SendMessage(app->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
}

TEST_F(APPLNWIN_TEST, ProgressStepsReportOnlyWithATitle)
{
  open_app();
  EXPECT_EQ(progress_step(), 0);
  std::strcpy(progress_report.title, "Reading");
  for (int i = 0; i < 3; i++) EXPECT_EQ(progress_step(), 1);
  // Without a total there is no percentage, so each step adds one pair of brackets to the title.
  EXPECT_STREQ(app->prompt_text, "Reading [][][]");
  progress_report = {};
  std::strcpy(progress_report.title, "Reading %d%%");
  progress_report.total = 40;
  std::vector<std::string> shown;
  for (int i = 0; i < 40; i++)
    if (progress_step()) shown.push_back(app->prompt_text);
  // Forty steps are 2.5% each, and a report is made at every 5%. Step 2 gives the first, 5%, and
  // step 40 the twentieth, 100%; a step past the total reports nothing.
  ASSERT_EQ(shown.size(), 20u);
  EXPECT_EQ(shown.front(), "Reading 5%");
  EXPECT_EQ(shown.back(), "Reading 100%");
  EXPECT_EQ(progress_step(), 0);
}

TEST_F(APPLNWIN_TEST, ThePointerOnTheFrameForgetsTheControlPromptAndClicksReachTheForm)
{
  PROMPTENTRY table[] = {{0x234, PROMPT_ANY_SUB, 0, "Menu prompt", nullptr}};
  open_app();
  app->set_prompt_table(table, 1);
  // Blue, so that the colour alone tells the info text from the black control prompt.
  app->set_info_text(ALIGN_LEFT, RGB(0, 0, 255), "Info");
  SendMessage(app->hwnd, WM_MENUSELECT, MAKEWPARAM(0x234, 0), 0);
  ASSERT_NE(app->control_prompt, nullptr);
  auto blue = [&]() {
    int n = 0;
    for (POINT p : ink(prompt_inside(), FACE)) n += pixel(app->hwnd, p.x, p.y) == RGB(0, 0, 255);
    return n;
  };
  EXPECT_EQ(blue(), 0);  // the control prompt is black
  SendMessage(app->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(app->hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(app->control_prompt, nullptr);
  EXPECT_EQ(app->last_prompt_id, -1);
  EXPECT_GT(blue(), 0);  // the info text again

  // While a form is up and the frame is disabled, a click on the frame goes to the form.
  TESTWIN form;
  ASSERT_NE(form.create(class_name_nodc(), "Form", WS_POPUP | WS_VISIBLE, {200, 200, 400, 300}, app->hwnd), nullptr);
  // Set by hand in place of a running form. Together with the disabled frame below it makes the
  // state in which a click on the frame is handed to the form.
  appln_data.active_form = form.hwnd;
  TESTWIN other;
  ASSERT_NE(other.create(class_name_nodc(), "Other", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}), nullptr);
  SetActiveWindow(other.hwnd);
  EnableWindow(app->hwnd, FALSE);
  EXPECT_EQ(
      SendMessage(app->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(app->hwnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
      0);
  EXPECT_EQ(GetActiveWindow(), form.hwnd);
  // Undone before the form leaves its scope, so that appln_data does not keep the handle of a
  // destroyed window.
  EnableWindow(app->hwnd, TRUE);
  appln_data.active_form = nullptr;
}

TEST_F(APPLNWIN_TEST, InternalErrorsGoToTheirViewer)
{
  // A lambda without captures is what converts to a plain function pointer, so the text it
  // collects has to be static, and it is cleared in case the test runs again.
  static std::string logged;
  logged.clear();
  INTERNAL_ERROR_VIEW old = internal_error_view;
  internal_error_view = [](const char* line) { logged += line; };
  log_internal_error("Bad object %d on sheet %s\n", 12, "2");
  internal_error_view = old;
  EXPECT_EQ(logged, "Bad object 12 on sheet 2\n");
}

// Every pen, brush and font made for a paint is deleted again and every DC
// taken is released, through each way the status bar and a tool tip paint.
TEST_F(APPLNWIN_TEST, PaintingLeavesNoDrawingObjectsBehind)
{
  open_app_with_tool();
  auto paint_everything = [&]() {
    show_status("Left part\tMid");
    show_error("An error");
    show_info("Information");
    // Clears the prompt so that the next call paints the info text and not a prompt over it.
    app->show_prompt(0, nullptr, 0, 0, FACE_BACKGROUND, 0);
    app->set_info_text(ALIGN_RIGHT, BLACK, "%s", "Info");
    app->set_status_texts("Sheet 1", "100%", "(th)", BLACK, BLACK);
    app->set_status_texts(nullptr, nullptr, nullptr, BLACK, BLACK);
    HDC dc = GetDC(app->hwnd);
    SendMessage(app->hwnd, MSG_PAINT_STATUS, reinterpret_cast<WPARAM>(dc), -1);
    ReleaseDC(app->hwnd, dc);
    InvalidateRect(app->hwnd, nullptr, TRUE);
    UpdateWindow(app->hwnd);
    hover_tool();
    ASSERT_NE(appln_data.tooltip, nullptr);
    UpdateWindow(appln_data.tooltip);
    // Takes the tip down, so that each pass makes and paints a new one.
    app->hide_tooltip();
  };
  paint_everything();  // stock objects and caches are made on first use
  int objects = gdi_object_count(), dcs = gdi_dc_count();
  // Three more passes must bring both counts back to the same values; an object left behind by
  // each pass would raise its count by three.
  for (int i = 0; i < 3; i++) paint_everything();
  EXPECT_EQ(gdi_object_count(), objects);
  EXPECT_EQ(gdi_dc_count(), dcs);
}

TEST_F(APPLNWIN_TEST, AToolTipGoesWithTheFrameWindow)
{
  open_app_with_tool();
  hover_tool();
  // The handle is kept, because appln_data.tooltip is cleared and could no longer be asked about.
  HWND tip = appln_data.tooltip;
  ASSERT_NE(tip, nullptr);
  DestroyWindow(app->hwnd);
  EXPECT_EQ(appln_data.tooltip, nullptr);
  EXPECT_FALSE(IsWindow(tip));
}

TEST_F(APPLNWIN_TEST, LongPromptTimesDoNotWrapToShortOnes)
{
  open_app();
  // 4294968 seconds are 4294968000 ms, which in 32 bits would wrap to 704, well inside the 5000
  // waited. The negative values do the same for prompts that wait for the pointer, and INT_MIN
  // cannot even be negated as an int.
  for (int seconds : {4294968, -4294968, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(seconds);
    app->show_prompt('S', "Stays", ALIGN_LEFT, BLACK, FACE_BACKGROUND, seconds);
    wait(5000);
    // A prompt with a negative time goes at a pointer move once it has expired, so this move would
    // remove one whose time had wrapped.
    SendMessage(app->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(app->hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(app->prompt_kind, 'S');
    EXPECT_STREQ(app->prompt_text, "Stays");
  }
}

TEST_F(APPLNWIN_TEST, AFrameWhoseWindowFailedStartsNoTimers)
{
  // Without its class the window cannot be created, which leaves hwnd null. The classes are
  // registered again before any other check can end the test, so later tests find them.
  unregister_window_classes();
  APPLNWIN lost("TALO for Windows", FRAME_THIRD_PANE, DT_RIGHT, 1000);
  ASSERT_NE(register_window_classes("TALO"), 0);
  ASSERT_EQ(lost.hwnd, nullptr);
  EXPECT_EQ(appln_data.frame, nullptr);
  PROMPTENTRY table[] = {{0x300, PROMPT_ANY_SUB, 1, "Place a wire", TOOLTIP_IS_PROMPT}};
  lost.set_prompt_table(table, 1);
  // With a window, these calls would start timers for the prompts and the tip. Under Windows a
  // timer set for a null window is still created, so the frame has to check its handle itself.
  lost.show_prompt('E', "An error", ALIGN_CENTRE, BLACK, ERROR_BACKGROUND, 3);
  lost.show_prompt('I', "Information", ALIGN_CENTRE, BLACK, FACE_BACKGROUND, -3);
  lost.default_proc(nullptr, MSG_SHOW_PROMPT, 0, 0x300);
  DWORD due = 0;
  EXPECT_FALSE(next_timer_due(&due));
}

}  // namespace
