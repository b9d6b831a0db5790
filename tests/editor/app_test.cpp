// The program's shell on the headless screen: the layout of the frame's
// children, the frame's own messages, and the loop ending on close.
#include "editor/app.h"
#include "editor/view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/app_services.h"
#include "editor/app_standins.h"
#include "design/designdoc.h"
#include "design/dsnfile.h"
#include "design/dsnsvc.h"
#include "design/lockfile.h"
#include "editor/mainloop.h"
#include "editor/preferences.h"
#include "platform/user/menu.h"
#include "winframe/macro_file.h"
#include "foundation/errtrap.h"
#include "foundation/sortarray.h"
#include "graphics/sgdvc.h"
#include "graphics/tracker.h"
#include "platform/display/backend.h"
#include "platform/display/headless.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/basewin.h"
#include "winframe/ctrllib.h"
#include "winframe/hooks.h"
#include "winframe/listpanel.h"
#include "winframe/selector.h"
#include "winframe/messages.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"

#include "tests/editor/shell_fixture.h"
#include "tests/support/pcb_peer.h"

namespace {

// IBOX corners are inclusive, so the last column is width - 1: an 800 by 600 client runs from 0,0
// to 799,599.
IBOX client_of(int width, int height) { return IBOX::raw(0, 0, width - 1, height - 1); }

// With inclusive corners a box one pixel wide has x2 equal to x1; only x2 below x1 means nothing
// is left.
bool at_least_a_pixel(const IBOX& b) { return b.x2 >= b.x1 && b.y2 >= b.y1; }

TEST(Layout, FollowsTheFrameAtTwoSizes)
{
  struct SIZECASE {
    int width, height;
  } sizes[] = {{800, 600}, {1281, 1001}};
  for (const SIZECASE& s : sizes) {
    SCOPED_TRACE(s.width);
    // These are the last column and row, not sizes: 799 and 599 for the 800 by 600 frame.
    const int32_t w = s.width - 1, h = s.height - 1;
    APP_LAYOUT l = compute_layout(client_of(s.width, s.height));
    // At 800 by 600 the edit box is 4,4 to 669,575 and the right-hand column starts at x 675,
    // which leaves a gap of five pixels between them.
    EXPECT_EQ(l.edit_rect, IBOX::raw(4, 4, w - 130, h - 24));
    // The right-hand column is 121 pixels wide and stacks three boxes with three free rows between
    // neighbours: rows 4 to 103, then 107 to 227, then 231 down to the edit box's bottom.
    EXPECT_EQ(l.overview_rect, IBOX::raw(w - 124, 4, w - 4, 103));
    EXPECT_EQ(l.icp_rect, IBOX::raw(w - 124, 107, w - 4, 227));
    EXPECT_EQ(l.panel_rect, IBOX::raw(w - 124, 231, w - 4, h - 24));
    // The two graph boxes lie over the edit box and the right-hand column instead of beside them.
    // With h at 599 the upper one ends at row 553 and the lower one takes rows 560 to 577.
    EXPECT_EQ(l.graph_rect, IBOX::raw(4, 4, w - 5, h - 46));
    EXPECT_EQ(l.gcp_rect, IBOX::raw(4, h - 39, w - 5, h - 22));
    EXPECT_EQ(l.status_box.left, w - 125);
    EXPECT_EQ(l.status_box.bottom, h - 4);
    EXPECT_EQ(l.prompt_area.right, w - 129);
    EXPECT_EQ(l.pane_width, w - 233);
  }
}

TEST(Layout, A100PixelFrameKeepsEveryBoxAPixelWide)
{
  // Here w is 99, so the offsets of the larger frames would put the edit box's right edge at 99 -
  // 130 = -31, left of its start at 4, and make the pane width 99 - 233 = -134. The layout has to
  // hold such values back.
  APP_LAYOUT l = compute_layout(client_of(100, 100));
  for (const IBOX& b : {l.edit_rect, l.overview_rect, l.icp_rect, l.panel_rect, l.graph_rect, l.gcp_rect})
    EXPECT_TRUE(at_least_a_pixel(b)) << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2;
  EXPECT_GT(l.pane_width, 0);
  EXPECT_GT(l.status_box.right, l.status_box.left);
  EXPECT_GT(l.prompt_area.right, l.prompt_area.left);
}

using Shell = SHELL_TEST;

TEST_F(Shell, ChildrenSitInTheirRectangles)
{
  for (int width : {900, 100}) {
    SCOPED_TRACE(width);
    // The expected places are read from app.layout after the resize, not worked out from the
    // width, because the frame's borders and menu take their share of the 700 rows and the given
    // columns.
    MoveWindow(app.frame_hwnd, 0, 0, width, 700, TRUE);
    drain();
    RECT r{};
    GetWindowRect(edit_window->hwnd, &r);
    POINT corner{r.left, r.top};
    // GetWindowRect answers in screen coordinates while the layout is in the frame's client
    // coordinates, so the corner is converted before the two are compared.
    ScreenToClient(app.frame_hwnd, &corner);
    EXPECT_EQ(corner.x, app.layout.edit_rect.x1);
    EXPECT_EQ(corner.y, app.layout.edit_rect.y1);
    // A RECT's right edge is exclusive and an IBOX's x2 inclusive, hence the + 1 on the layout's
    // side.
    EXPECT_EQ(r.right - r.left, app.layout.edit_rect.x2 - app.layout.edit_rect.x1 + 1);
    EXPECT_GE(r.right - r.left, 1);
    GetWindowRect(mode_toolbar_window(), &r);
    EXPECT_EQ(r.bottom - r.top, app.layout.icp_rect.y2 - app.layout.icp_rect.y1 + 1);
  }
}

// A mode that shows another selector panel: the old one hidden, the new one
// filled and shown in the panel's box; a redraw refills it and a resize
// moves it along.
TEST_F(Shell, TheModesPanelShowsInThePanelBoxAndFollowsRedrawsAndResizes)
{
  // The panels below are given pointers to these arrays, so the arrays are declared first and are
  // destroyed after the panels.
  SORTARRAY devices, symbols;
  for (const char* k : {"R", "C"}) devices.insert(k, const_cast<char*>(k));
  symbols.insert("GND", const_cast<char*>("GND"));
  LISTPANEL first(app.layout.panel_rect, "PM", 0x301, "Devices", nullptr, &devices);
  LISTPANEL second(app.layout.panel_rect, "P", 0x302, "Symbols", nullptr, &symbols);
  // The activation lambda captures nothing, so it reaches the panel of the moment through this
  // static.
  static LISTPANEL* next;
  edit_ctx.mode_activate = [](EDITCTX& ctx) { ctx.panel = next; };
  // Asks the list box window for its count, so the checks see what was filled in and not what the
  // array holds.
  auto listed = [](LISTPANEL& p) { return int(SendMessage(p.list->hwnd, LB_GETCOUNT, 0, 0)); };
  auto sits_in_panel_box = [](LISTPANEL& p) {
    RECT r{};
    GetWindowRect(p.hwnd, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(app.frame_hwnd, &corner);
    const IBOX& b = app.layout.panel_rect;
    return corner.x == b.x1 && corner.y == b.y1 && r.right - r.left == b.x2 - b.x1 + 1 &&
           r.bottom - r.top == b.y2 - b.y1 + 1;
  };

  next = &first;
  // Refreshing the mode runs the activation hook, which sets ctx.panel; the shell then shows and
  // fills whatever panel it finds there.
  refresh_mode(edit_ctx);
  EXPECT_TRUE(IsWindowVisible(first.hwnd));
  EXPECT_EQ(listed(first), 2);
  next = &second;
  refresh_mode(edit_ctx);
  EXPECT_FALSE(IsWindowVisible(first.hwnd));
  EXPECT_TRUE(IsWindowVisible(second.hwnd));
  EXPECT_TRUE(sits_in_panel_box(second));

  symbols.insert("VCC", const_cast<char*>("VCC"));
  redraw_all(edit_ctx);
  // The list held GND before the insert. Two entries after the redraw mean the refill replaced the
  // old content; adding to it would have given three.
  EXPECT_EQ(listed(second), 2);

  MoveWindow(app.frame_hwnd, 0, 0, 700, 500, TRUE);
  drain();
  EXPECT_TRUE(sits_in_panel_box(second));
  // Both panels are locals of this test, so the hook and the context must let go of them before
  // they are destroyed.
  edit_ctx.mode_activate = nullptr;
  edit_ctx.panel = nullptr;
}

// A panel whose buttons all act.
class ACTINGPANEL : public LISTPANEL {
 public:
  using LISTPANEL::LISTPANEL;
  bool button_action(TRACKER*, int) override { return true; }
};

// The loop with the panel shown: its buttons acting give the pass command
// -1 after the mode's selection callback; a pick in its list runs the
// mode's preview and no command.
TEST_F(Shell, ThePanelsButtonsAndPicksReachTheLoop)
{
  SORTARRAY devices;
  for (const char* k : {"C", "R"}) devices.insert(k, const_cast<char*>(k));
  static ACTINGPANEL* panel;
  ACTINGPANEL shown(app.layout.panel_rect, "P", 0x301, "Devices", nullptr, &devices);
  panel = &shown;
  static int selections, previews;
  static std::vector<int32_t> commands;
  // Statics keep their values if the test runs again in the same process, so they are reset by
  // hand.
  selections = previews = 0;
  commands.clear();
  edit_ctx.mode_activate = [](EDITCTX& ctx) { ctx.panel = panel; };
  refresh_mode(edit_ctx);
  // Notes every command the loop dispatches and ends the loop at -1, so the first run lasts until
  // the panel's button has come through.
  editor_services.dispatch = [](EDITCTX& ctx, bool) {
    commands.push_back(ctx.command);
    if (ctx.command == -1) ctx.end = 1;
  };

  edit_ctx.mode_selection = [](EDITCTX&) { ++selections; };
  // Cleared so that the 1 checked after the run can only come from the run itself.
  edit_ctx.modified = 0;
  // Marks the first button as pressed before the loop starts, which spares the test a simulated
  // click.
  shown.pending[0] = 1;
  // Ticks keep the loop waking.
  SetTimer(app.frame_hwnd, 99, 5, nullptr);
  run_editor(edit_ctx, "");
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(edit_ctx.modified, 1);
  EXPECT_EQ(commands.back(), -1);

  // A pick while the loop waits.
  edit_ctx.end = 0;
  // The first run left -1 in here, which would fail the check below that a pick dispatches
  // nothing.
  commands.clear();
  // A pick brings no command, so dispatch cannot end this run; the preview hook has to do it.
  edit_ctx.mode_preview = [](EDITCTX& ctx) {
    ++previews;
    ctx.end = 1;
  };
  // With no window given, the system chooses the timer's id and passes it to the callback, which
  // kills the timer by that id so that it fires once.
  SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // LB_SETCURSEL sends the parent no notification, so the selection message has to follow by
    // hand.
    SendMessage(panel->list->hwnd, LB_SETCURSEL, 1, 0);
    SendMessage(panel->hwnd, MSG_LIST_SELCHANGE, 0, 0);  // as the list tells its panel
  });
  run_editor(edit_ctx, "");
  KillTimer(app.frame_hwnd, 99);
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(commands.empty());
  edit_ctx.mode_activate = nullptr;
  edit_ctx.mode_selection = nullptr;
  edit_ctx.mode_preview = nullptr;
  edit_ctx.panel = nullptr;
}

TEST_F(Shell, ChildNamesComeFromTheirKindsAndLongTextsAreCut)
{
  CHILDNAMEREQ request{};
  request.asker = edit_window;
  LRESULT r = SendMessage(app.frame_hwnd, MSG_CHILD_NAME, 0, reinterpret_cast<LPARAM>(&request));
  // The answer is a pointer into the caller's own request, so the text lives as long as the
  // request and is overwritten by the next question.
  ASSERT_EQ(r, reinterpret_cast<LRESULT>(request.text));
  EXPECT_STREQ(request.text, "EDITWIN");
  request.asker = overview_window;
  SendMessage(app.frame_hwnd, MSG_CHILD_NAME, 0, reinterpret_cast<LPARAM>(&request));
  EXPECT_STREQ(request.text, "OVERVIEW");

  BASEWIN other;
  // For a WS_CHILD window the menu argument carries the child's id. With id 0x505 the frame
  // answers with the window's own text, here 150 characters and longer than the request's buffer.
  other.hwnd = CreateWindowEx(0, class_name_nodc(), std::string(150, 'n').c_str(), WS_CHILD, 0, 0, 10, 10,
                              app.frame_hwnd, reinterpret_cast<HMENU>(std::uintptr_t{0x505}), nullptr, nullptr);
  request.asker = &other;
  r = SendMessage(app.frame_hwnd, MSG_CHILD_NAME, 0, reinterpret_cast<LPARAM>(&request));
  ASSERT_EQ(r, reinterpret_cast<LRESULT>(request.text));
  // The cut text fills the buffer up to its last byte, which holds the terminating null.
  EXPECT_EQ(std::strlen(request.text), sizeof request.text - 1);
  DestroyWindow(other.hwnd);
  // Same class and asker, but the id is now 0x520, which the frame does not name: it answers 0
  // instead of a pointer.
  other.hwnd = CreateWindowEx(0, class_name_nodc(), "x", WS_CHILD, 0, 0, 10, 10, app.frame_hwnd,
                              reinterpret_cast<HMENU>(std::uintptr_t{0x520}), nullptr, nullptr);
  EXPECT_EQ(SendMessage(app.frame_hwnd, MSG_CHILD_NAME, 0, reinterpret_cast<LPARAM>(&request)), 0);
  DestroyWindow(other.hwnd);
  other.hwnd = nullptr;
}

TEST_F(Shell, RecentFilesPastTheCountAndOtherIdsAnswerNull)
{
  // The last argument is the index in the recent list. Index 0 is already past the end here, since
  // no recent file is listed.
  EXPECT_EQ(SendMessage(app.frame_hwnd, MSG_PROMPT_TEXT, CMD_RECENT_FILE, 0), 0);
  EXPECT_EQ(SendMessage(app.frame_hwnd, MSG_PROMPT_TEXT, CMD_RECENT_FILE, 7), 0);
  EXPECT_EQ(SendMessage(app.frame_hwnd, MSG_PROMPT_TEXT, 12, 0), 0);
}

TEST_F(Shell, EditBoxAndStatusClick)
{
  IBOX box = IBOX_EMPTY;
  SendMessage(app.frame_hwnd, MSG_EDIT_WINDOW_BOX, 0, reinterpret_cast<LPARAM>(&box));
  RECT r{};
  GetWindowRect(edit_window->hwnd, &r);
  // The frame writes the box through the pointer in lParam, in screen coordinates like
  // GetWindowRect and with IBOX's inclusive corners.
  EXPECT_EQ(box, rect_to_ibox(r));
  SendMessage(app.frame_hwnd, MSG_STATUS_CLICK, 0, 0);
  // The click does not act at once: it leaves a command that the loop would fetch with
  // take_command.
  EXPECT_EQ(editor_services.take_command(), CMD_GOTO_SHEET);
}

TEST_F(Shell, ActivationAsksForTheBackAnnotationCheckOnlyAfterTheFirstInput)
{
  // While the command is still CMD_START the loop has taken no input, and an activation must not
  // ask for anything.
  edit_ctx.command = CMD_START;
  SendMessage(app.frame_hwnd, WM_ACTIVATEAPP, TRUE, 0);
  drain();
  EXPECT_EQ(editor_services.take_command(), 0);
  edit_ctx.command = 0;
  SendMessage(app.frame_hwnd, WM_ACTIVATEAPP, TRUE, 0);
  drain();
  EXPECT_EQ(editor_services.take_command(), CMD_ACTIVATED);
  SendMessage(app.frame_hwnd, WM_ACTIVATEAPP, FALSE, 0);
  drain();
  // take_command removes what it hands out, so a 0 here shows that losing activation leaves no new
  // command behind.
  EXPECT_EQ(editor_services.take_command(), 0);
}

TEST_F(Shell, CloseEndsTheLoopUnlessAModifiedDesignIsKept)
{
  edit_ctx.modified = 1;
  // Sent, not posted, so the question is asked and answered before the call returns and no loop is
  // needed.
  SendMessage(app.frame_hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(edit_ctx.end, 0);  // the headless answer is Cancel
  EXPECT_TRUE(IsWindow(app.frame_hwnd));
  edit_ctx.modified = 0;
  PostMessage(app.frame_hwnd, WM_CLOSE, 0, 0);
  run_editor(edit_ctx, "");
  EXPECT_EQ(edit_ctx.end, 1);
}

TEST_F(Shell, ExitCommandEndsTheLoop)
{
  // The command number travels in the high word of wParam and the low word is 0. Posting it before
  // the loop starts means the first messages taken already end the run.
  PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, CMD_EXIT), 0);
  run_editor(edit_ctx, "");
  EXPECT_EQ(edit_ctx.end, 1);
}

TEST_F(Shell, AnErrorDropsQueuedInputAndTheLoopGoesOn)
{
  // Command 900 adds 1 and command 901 adds 100, so a final 1 means 900 ran once and 901 was
  // dropped; 101 would mean the queued message outlived the error.
  static int runs;
  runs = 0;
  editor_services.dispatch = [](EDITCTX& ctx, bool) {
    if (ctx.command == 900) {
      runs++;
      // Queued behind the failing command: dropped with the error.
      PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, 901), 0);
      ERRTRAP::throw_error(7, "broken");
    }
    if (ctx.command == 901) runs += 100;
    if (ctx.command == CMD_EXIT) ctx.end = 1;
  };
  // Feeds the loop 900, then nothing, then CMD_EXIT. While a WM_COMMAND waits in the queue it
  // returns 0 without advancing, so a surviving 901 would be taken before the exit and show in the
  // count.
  editor_services.take_command = [] {
    static int step;
    static const int script[] = {900, 0, CMD_EXIT};
    int c = 0;
    MSG m;
    if (PeekMessage(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) return 0;
    (void)m;
    if (step < 3) c = script[step++];
    return c;
  };
  // Ticks keep the loop waking after the error drained the queue.
  SetTimer(app.frame_hwnd, 99, 5, nullptr);
  run_editor(edit_ctx, "");
  KillTimer(app.frame_hwnd, 99);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(app.had_error);
  EXPECT_FALSE(app.aborted);
}

TEST_F(Shell, GraphEventOfAMacroRaisesTheMacroError)
{
  MACROCMD event;
  event.cmd = MACRO_GRAPH;
  // protect runs the call and returns the code of the error raised in it, so the error is checked
  // here instead of leaving the test.
  const int32_t code = ERRTRAP::protect([&] { play_frame_macro(edit_ctx, event); });
  EXPECT_EQ(code, ERR_MACRO);
  EXPECT_STREQ(ERRTRAP::message(), GRAPH_MODE_MISSING);
  event = MACROCMD{};
  event.cmd = MACRO_TICK;
  // An event that is not for the frame is answered with false, not with an error.
  EXPECT_FALSE(play_frame_macro(edit_ctx, event));
}

TEST_F(Shell, ZoomEventMovesToTheBoxThenShowsIt)
{
  // Playing a zoom takes two calls on the same event, which carries its progress: the first turns
  // it into a mouse move and leaves done at 0, the second zooms and sets done to 1.
  MACROCMD event;
  event.cmd = MACRO_ZOOM;
  std::strcpy(event.strings[0], "EDIT");
  const IBOX box = IBOX::raw(-2540000, -2540000, 2540000, 2540000);
  event.args[0] = box.x1, event.args[1] = box.y1, event.args[2] = box.x2, event.args[3] = box.y2;
  ASSERT_TRUE(play_frame_macro(edit_ctx, event));
  EXPECT_EQ(event.done, 0);
  EXPECT_EQ(event.event.message, static_cast<UINT>(WM_MOUSEMOVE));
  ASSERT_TRUE(play_frame_macro(edit_ctx, event));
  EXPECT_EQ(event.done, 1);
  EXPECT_EQ(edit_ctx.zoom_setting, -1);
  EXPECT_EQ(edit_ctx.pan_centre, (IPOINT{0, 0}));
  // Fitted to the box's height, within a pixel.
  const IBOX shown = visible_world_box();
  // The allowance shrinks as the zoom grows: at zoom 100 it is 5080000 / 100 = 50800 units. The
  // max keeps a zoom of 0 from dividing by zero.
  EXPECT_NEAR(shown.y2 - shown.y1, box.y2 - box.y1, 2 * 2540000 / std::max(1, edit_ctx.zoom));
}

TEST_F(Shell, MacroErrorIsReportedAndTheLoopGoesOn)
{
  MSG m;
  PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, 5), 0);
  EXPECT_TRUE(handle_loop_error(edit_ctx, ERR_MACRO, "line 3"));
  // A filter of 0, 0 matches any message, so this shows that the command queued above went with
  // the error.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(app.had_error);
  EXPECT_EQ(edit_ctx.end, 0);
}

TEST_F(Shell, PointerOverTheSheetShowsItsPlaceAndTheUnsnappedArrow)
{
  edit_ctx.xcursor = 0;
  edit_ctx.realtime_snap = 0;
  edit_ctx.origin = {0, 0};
  edit_ctx.sheet_box = IBOX::raw(-2540000, -2540000, 2540000, 2540000);
  // Position and snapped position are equal, so the panes read the same whichever of them is
  // shown. One displayed unit is 2540 sheet units: 254000 gives +100 and -508000 gives -200.
  edit_tracker->position = edit_tracker->snapped = IPOINT{254000, -508000};
  track_pointer(edit_tracker->report, *edit_tracker);
  // Both cursors must load first; if they were missing, the comparison below could pass by
  // matching null with null.
  ASSERT_NE(LoadCursor(appln_data.instance, "ARROWN"), nullptr);
  ASSERT_NE(LoadCursor(appln_data.instance, "ARROWS"), nullptr);
  EXPECT_EQ(edit_tracker->cursor, LoadCursor(appln_data.instance, "ARROWN"));
  EXPECT_STREQ(app.frame->left_status, "     +100");
  EXPECT_STREQ(app.frame->right_status, "     -200");
  EXPECT_STREQ(app.frame->third_text, "th");
  // Off the sheet the panes are cleared.
  edit_tracker->position = edit_tracker->snapped = IPOINT{2540000 * 2, 0};
  track_pointer(edit_tracker->report, *edit_tracker);
  EXPECT_STREQ(app.frame->left_status, "");
}

TEST_F(Shell, TheDesignMenuListsTheFirstTenSheetsAndPicksOne)
{
  while (design().count_sheets() < 12) design().add_root_sheet();
  SHEETINST* fourth = nullptr;
  int n = 0;
  for (SHEETINST* s = design().first_sheet(false); s; s = design().next_sheet())
    if (n++ == 3) fourth = s;
  ASSERT_NE(fourth, nullptr);
  // A sheet's command packs its index above CMD_INDEX_SHIFT. Indexes count from 0, so 3 picks the
  // fourth sheet, and the exit queued behind it ends the run after the pick.
  PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, CMD_SHEET_LIST + (3 << CMD_INDEX_SHIFT)), 0);
  PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, CMD_EXIT), 0);
  run_editor(edit_ctx, "");
  EXPECT_EQ(design().current(), fourth);
  HMENU menu = GetSubMenu(GetMenu(app.frame_hwnd), 4);
  // Nine entries of the menu's own come first, then the sheets from position 9. The design has at
  // least twelve sheets but the list stops at ten.
  ASSERT_EQ(GetMenuItemCount(menu), 9 + 10);
  for (int i = 0; i < 10; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GetMenuItemID(menu, 9 + i), static_cast<UINT>(CMD_SHEET_LIST + (i << CMD_INDEX_SHIFT)));
    const UINT state = GetMenuState(menu, 9 + i, MF_BYPOSITION);
    EXPECT_EQ((state & MF_CHECKED) != 0, i == 3);
    EXPECT_EQ(state & MF_GRAYED, 0u);
  }
}

TEST_F(Shell, TheLoopSeesAnotherProgramHoldTheNetlistFile)
{
  const std::string name = runtime + "/LOCKED.DSN", sdf = runtime + "/LOCKED.SDF";
  design().file_name = name;
  design_lock().set_name(name.c_str(), "SDF");
  // Makes one short run: the exit is queued beforehand, and end is reset because the previous run
  // left it at 1.
  auto one_run = [&] {
    PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(0, CMD_EXIT), 0);
    edit_ctx.end = 0;
    run_editor(edit_ctx, "");
  };
  one_run();
  EXPECT_EQ(edit_ctx.locked, 0);
  // Looking for another holder must not create the netlist file, or every open design would leave
  // one on disk.
  EXPECT_FALSE(std::filesystem::exists(sdf)) << "the poll made the file";

  // The PCB program takes the netlist file: the design is locked and the
  // title says so; once it has gone the design is free again.
  auto title = [] {
    char text[256] = {};
    GetWindowText(app.frame_hwnd, text, sizeof text);
    return std::string(text);
  };
  // The poll ends a pass and the title begins one: runs until both agree.
  auto shows = [&](bool locked) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      one_run();
      // Comparing the search result with the wanted state lets one helper wait for the mark to
      // appear as well as to go.
      if (edit_ctx.locked == int16_t(locked) && (title().find(" (Locked)") != std::string::npos) == locked) return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  };
  PCB_PEER peer(sdf);
  // Checked before waiting, since without the peer's lock the next line would run for the full
  // sixty seconds.
  ASSERT_TRUE(peer.locked());
  EXPECT_TRUE(shows(true)) << title();
  EXPECT_EQ(peer.stop(), 0);
  EXPECT_TRUE(shows(false)) << title();
  design_lock().set_name("", "SDF");
}

TEST_F(Shell, ModuleFilesAreSoughtInTheModuleFolderAsSetPathsLeavesIt)
{
  // Set Paths edits the preference in place after start-up.
  const std::string folder = runtime + "/modules";
  std::filesystem::create_directories(folder);
  // An empty file is enough, as the search looks for the name and does not read the content.
  FILE* f = std::fopen((folder + "/amp.mod").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  SHEETDATA amp("AMP");
  // The file already exists, but with no module folder set the search finds nothing and answers
  // with an empty string.
  EXPECT_EQ(find_module_file(design(), amp), "");
  std::snprintf(prefs.module_path, sizeof prefs.module_path, "%s", folder.c_str());
  // The sheet is called AMP, yet the path comes back with the file's lower-case name.
  EXPECT_EQ(find_module_file(design(), amp), folder + "/amp.mod");
  prefs.module_path[0] = 0;
}

TEST_F(Shell, Timer2StartsTheMacroOnlyOnceTheLoopTookInput)
{
  static std::string started;
  started.clear();
  editor_services.macro_play_start = [](const char* file, int mode) {
    started = std::string(file) + "@" + std::to_string(mode);
  };
  std::strcpy(edit_ctx.macro_to_play, "/tmp/intro.MAC");
  // Set to a value other than 0 so that the check after the timer shows it was reset.
  macro_debug_flags = -1;
  edit_ctx.command = CMD_START;
  SendMessage(app.frame_hwnd, WM_TIMER, MACRO_TIMER, 0);
  // Before the first input the timer holds the macro back, but it still clears the debug flags and
  // places the pointer over the edit window.
  EXPECT_EQ(started, "");
  EXPECT_EQ(macro_debug_flags, 0);
  RECT r{};
  GetWindowRect(edit_window->hwnd, &r);
  POINT at{};
  GetCursorPos(&at);
  EXPECT_TRUE(PtInRect(&r, at)) << at.x << "," << at.y;
  edit_ctx.command = 0;
  SendMessage(app.frame_hwnd, WM_TIMER, MACRO_TIMER, 0);
  EXPECT_EQ(started, "/tmp/intro.MAC@100");
  // The name is cleared as the macro starts, so a later tick finds nothing to start again.
  EXPECT_STREQ(edit_ctx.macro_to_play, "");
}

TEST_F(Shell, EdgePanMovesAQuarterOfTheViewTowardsTheEdge)
{
  edit_ctx.sheet_box = IBOX::raw(-25400000, -25400000, 25400000, 25400000);
  pan_to(edit_ctx, 0, 0, 20, false);
  edit_tracker->position = IPOINT{0, 0};
  const IBOX shown = visible_world_box();
  // The subtraction is widened to 64 bits before it is made, so a wide view cannot overflow it.
  const int32_t quarter = static_cast<int32_t>((int64_t(shown.x2) - shown.x1) / 4);
  TRACKREPORT report;
  report.beyond_high_x = 1;
  EXPECT_EQ(edge_pan(report), 1);
  EXPECT_EQ(edit_ctx.pan_centre, (IPOINT{quarter, 0}));
  report = TRACKREPORT{};
  report.beyond_low_x = 1;
  edit_tracker->position = IPOINT{0, 0};  // the pan's pump followed the real pointer
  EXPECT_EQ(edge_pan(report), 1);
  // Panning the other way by the same quarter brings the centre back exactly to where it began.
  EXPECT_EQ(edit_ctx.pan_centre, (IPOINT{0, 0}));
  // Off the sheet nothing moves.
  edit_tracker->position = IPOINT{30000000, 0};
  // The report still asks for a pan to the low side; it is refused because x 30000000 lies beyond
  // the sheet's edge at 25400000.
  EXPECT_EQ(edge_pan(report), 0);
  EXPECT_EQ(edit_ctx.pan_centre, (IPOINT{0, 0}));
}

TEST_F(Shell, FunctionKeysDuringACommandSetSnapAndZoom)
{
  edit_ctx.sheet_box = IBOX::raw(-25400000, -25400000, 25400000, 25400000);
  // Marks a command as running, the state in which the tracker itself takes the function keys.
  edit_ctx.in_dispatch = 1;
  edit_tracker->position = edit_tracker->snapped = IPOINT{254000, 254000};
  edit_tracker->key = VK_F2;
  track_pointer(edit_tracker->report, *edit_tracker);
  EXPECT_EQ(edit_ctx.snap_index, 1);
  EXPECT_EQ(edit_ctx.snap_step, 127000);
  edit_tracker->key = VK_F6;
  track_pointer(edit_tracker->report, *edit_tracker);
  EXPECT_EQ(edit_ctx.zoom_setting, 100);
  EXPECT_EQ(edit_ctx.zoom, 100);
  // The F6 zoom centres the view on the pointer, not on the old centre.
  EXPECT_EQ(edit_ctx.pan_centre, (IPOINT{254000, 254000}));
  // Outside a command the keys are the menus'.
  edit_ctx.in_dispatch = 0;
  edit_tracker->key = VK_F1;
  track_pointer(edit_tracker->report, *edit_tracker);
  EXPECT_EQ(edit_ctx.snap_index, 1);
}

TEST_F(Shell, FocusLeavingAndComingBackOnTheHeadlessScreenAsksForTheCheck)
{
  edit_ctx.command = 0;
  SetActiveWindow(app.frame_hwnd);
  drain();
  // Making the frame active may already have left a command, so all are taken out before the focus
  // changes are checked.
  while (editor_services.take_command()) {
  }
  // Stands for the display reporting that the focus went to another program; the frame loses
  // activation without asking for the check.
  display_focus_changed(app.frame_hwnd, false);
  drain();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(editor_services.take_command(), 0);
  display_focus_changed(app.frame_hwnd, true);
  drain();
  EXPECT_EQ(GetActiveWindow(), app.frame_hwnd);
  EXPECT_EQ(editor_services.take_command(), CMD_ACTIVATED);
}

}  // namespace
