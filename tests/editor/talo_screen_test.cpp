// The program on a private X server, run in this process from WinMain with a
// fixture design while xdotool types and clicks: the File menu's greyed and
// black items, the sheet drawn where the view puts it (paper, border, a
// wire, the overview's view box) after each zoom key, F6 centring the point
// under the pointer, Shift at the right edge panning by quarter views, and S
// saving a file that reads back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/dotobj.h"
#include "design/dsnsvc.h"
#include "design/objlist.h"
#include "design/sheetstyles.h"
#include "design/wireobj.h"
#include "editor/app.h"
#include "editor/app_services.h"
#include "editor/cmdline.h"
#include "editor/designcfg_block.h"
#include "editor/startup.h"
#include "editor/view.h"
#include "graphics/gdidvc.h"
#include "graphics/gstyle.h"
#include "graphics/sgdvc.h"
#include "platform/display/x11.h"
#include "platform/gdi/gdi.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "tests/editor/talo_files.h"
#include "tests/editor/talo_run.h"
#include "tests/support/x11_display.h"
#include "winframe/hooks.h"
#include "graphics/tracker.h"
#include "winframe/pump.h"

// After gtest and the program's headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace {

using namespace taloruntest;

constexpr int32_t INCH = 2540000;
constexpr int CMD_EXIT = 15;

// 0x00RRGGBB of a COLORREF, as a screenshot gives it.
unsigned rgb_of(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

struct STEP {
  std::string what;
  std::function<bool()> done;  // tried until it holds
};

std::vector<STEP> steps;
size_t step_at = 0;
DWORD step_since = 0;
std::string failure;
bool stepping = false;

void end_the_run()
{
  edit_ctx.modified = 0;
  PostMessage(app.frame_hwnd, WM_COMMAND, MAKEWPARAM(CMD_EXIT, 0), 0);
}

// Runs on the program's own thread, also inside its menu and modal loops.
void run_steps(HWND, UINT, UINT_PTR, DWORD)
{
  if (stepping || step_at >= steps.size()) return;
  stepping = true;
  if (steps[step_at].done()) {
    if (++step_at == steps.size()) end_the_run();
    step_since = GetTickCount();
  } else if (GetTickCount() - step_since > 20000) {
    failure = "timed out: " + steps[step_at].what;
    step_at = steps.size();
    end_the_run();
  }
  stepping = false;
}

class TaloScreen : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    ASSERT_FALSE(run.folder.empty());
    run.set_title_delay(0);
    for (const char* sub : {"/config", "/data", "/tmp"}) std::filesystem::create_directories(run.folder + sub);
    setenv("XDG_CONFIG_HOME", (run.folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (run.folder + "/data").c_str(), 1);
    const char* tmp = getenv("TMPDIR");
    kept_tmpdir = tmp ? tmp : "";
    setenv("TMPDIR", (run.folder + "/tmp").c_str(), 1);
    other = XOpenDisplay(server.display().c_str());
    ASSERT_NE(other, nullptr);
    steps.clear();
    step_at = 0;
    failure.clear();
  }
  void TearDown() override
  {
    steps.clear();
    if (other) XCloseDisplay(other);
    reset_pump_state();
    set_tracker_ring(nullptr);
    reset_editor_services();
    app = APP{};
    reset_gdi();
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    if (kept_tmpdir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", kept_tmpdir.c_str(), 1);
    X11_DISPLAY_FIXTURE::TearDown();
  }

  std::string fixture() const { return run.folder + "/FIX.DSN"; }
  // Two dots an inch either side of the y axis, half an inch up, and a wire between them.
  void write_fixture()
  {
    DESIGNDOC doc;
    reset_new_design(doc);
    SHEETDATA* sheet = doc.current_data();
    {
      CURRENT_SHEET current(sheet->objects, sheet->wires);
      auto* a = new DOTOBJ(left_dot);
      auto* b = new DOTOBJ(right_dot);
      ASSERT_TRUE(a->place());
      ASSERT_TRUE(b->place());
      auto* w = new WIREOBJ(a, left_dot.x, left_dot.y, b, right_dot.x, right_dot.y, WIRE_PLAIN);
      ASSERT_TRUE(w->attach(1));
    }
    ASSERT_EQ(save_file(doc, fixture().c_str(), nullptr, 0, 1), 1);
    doc.clear();
    design_lock().set_name(nullptr, "SDF");
  }

  void xdotool(const std::vector<std::string>& args)
  {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    TOOL_RESULT r = run_x_tool(argv, server.display());
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
  }
  void move_pointer(POINT p) { xdotool({"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)}); }
  void focus_frame() { xdotool({"windowfocus", "--sync", std::to_string(x11_window_id(app.frame_hwnd))}); }

  bool take_shot() { return screenshot_window(server.display(), DefaultRootWindow(other), shot); }
  // Whether the colour is within two pixels of the point; what is there when not.
  bool colour_near(POINT p, unsigned colour, std::string& found) const
  {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = p.x + dx, y = p.y + dy;
        if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && shot.pixel(x, y) == colour) return true;
      }
    char text[64];
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < shot.width && p.y < shot.height;
    std::snprintf(text, sizeof text, "(%ld,%ld) holds %06X, not %06X", long(p.x), long(p.y),
                  inside ? shot.pixel(int(p.x), int(p.y)) : 0u, colour);
    found = text;
    return false;
  }
  // Each probe's colour at its point; the last mismatch kept in `probe_note`.
  bool probes_hold(const std::vector<std::pair<POINT, unsigned>>& probes)
  {
    if (!take_shot()) return false;
    for (const auto& [p, colour] : probes)
      if (!colour_near(p, colour, probe_note)) return false;
    return true;
  }

  static POINT frame_to_screen(int32_t x, int32_t y)
  {
    POINT p{x, y};
    ClientToScreen(app.frame_hwnd, &p);
    return p;
  }
  static POINT overview_point(IPOINT world)
  {
    IPOINT out;
    overview_window->world_to_screen(out, world.x, world.y);
    return {out.x, out.y};
  }
  static unsigned wire_colour()
  {
    GSTYLE style;
    style.flags = GS_FOLLOW_ALL | GS_BIND;
    style.inherit(global_gstyle_entry(GSTYLE_ENTRY_WIRE));
    return rgb_of(style.pen_colour);
  }
  // A point of the wire, the sheet's top edge and bare paper off the grid, in the view shown now.
  std::vector<std::pair<POINT, unsigned>> sheet_probes(bool with_border)
  {
    const int64_t g = std::max(1, edit_ctx.grid_step);
    auto off_grid = [g](int64_t v) { return int32_t((v >= 0 ? v / g : (v - g + 1) / g) * g + g / 2); };
    const IBOX v = visible_world_box();
    std::vector<std::pair<POINT, unsigned>> probes = {
        {world_to_screen(wire_point), wire_colour()},
        {world_to_screen(
             IPOINT{off_grid(v.x1 + (int64_t(v.x2) - v.x1) / 8), off_grid(v.y1 + (int64_t(v.y2) - v.y1) / 8)}),
         rgb_of(uint32_t(paper_colour))},
    };
    if (with_border)
      probes.push_back({world_to_screen(IPOINT{INCH * 3 / 10, edit_ctx.sheet_box.y2}), rgb_of(design_block.world_box)});
    return probes;
  }

  // The item of the open popup whose text begins with `text`, and its screen rectangle.
  static bool popup_item(HWND popup, const char* text, RECT& out)
  {
    HMENU menu = nullptr;
    std::vector<RECT> items = menu_popup_layout(popup, &menu);
    RECT wr;
    GetWindowRect(popup, &wr);
    for (size_t i = 0; i < items.size(); ++i) {
      char name[80] = "";
      GetMenuString(menu, UINT(i), name, sizeof name, MF_BYPOSITION);
      if (std::string(name).rfind(text, 0) == 0) {
        out = RECT{wr.left + items[i].left, wr.top + items[i].top, wr.left + items[i].right, wr.top + items[i].bottom};
        return true;
      }
    }
    return false;
  }
  int count_in(const RECT& r, unsigned colour) const
  {
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(shot.height, int(r.bottom)); ++y)
      for (int x = std::max(0, int(r.left)); x < std::min(shot.width, int(r.right)); ++x)
        n += shot.pixel(x, y) == colour;
    return n;
  }

  // Presses a key until what it does has happened: after a pan the loop
  // discards queued input for as long as more keeps coming, and these steps
  // run inside that too (their moves keep it going), so a key may be dropped.
  STEP key_step(const std::string& key, std::function<bool()> happened)
  {
    auto pressed = std::make_shared<DWORD>(0);
    return {"what " + key + " does", [this, key, happened, pressed] {
              if (happened()) return true;
              if (!*pressed || GetTickCount() - *pressed > 2000) {
                xdotool({"key", key});
                *pressed = GetTickCount() | 1;
              }
              return false;
            }};
  }

  void run_program()
  {
    const COMMAND_LINE line = scan_command_line({fixture()});
    step_since = GetTickCount();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, run_steps);
    WinMain(nullptr, nullptr, line, SW_SHOWNORMAL);
    KillTimer(nullptr, timer);
  }

  const IPOINT left_dot{-INCH, INCH / 2}, right_dot{INCH, INCH / 2}, wire_point{INCH / 2, INCH / 2};
  RUN run;
  Display* other = nullptr;
  RGB_IMAGE shot;
  std::string probe_note;
  std::string kept_tmpdir;
};

TEST_F(TaloScreen, MenusViewsKeysAndSaveOnARealScreen)
{
  write_fixture();
  const std::string backup = run.folder + "/Backup of FIX.DSN";
  IBOX before_pan = IBOX_EMPTY;
  IPOINT centre_before_pan, centre_after_pan, under_pointer;
  POINT pointer_at{}, centred_at{}, middle{};
  int grey = 0, black_save = 0, black_print = 0, edge_moves = 0;

  steps = {
      {"the fixture drawn at Zoom All",
       [&] {
         return edit_window && edit_ctx.wires && edit_ctx.wires->count() == 1 && IsWindowVisible(app.frame_hwnd) &&
                probes_hold(sheet_probes(true));
       }},
      {"File opened on the menu bar",
       [&] {
         RECT wr;
         GetWindowRect(app.frame_hwnd, &wr);
         RECT file = menu_bar_layout(app.frame_hwnd).at(0);
         move_pointer({wr.left + (file.left + file.right) / 2, wr.top + (file.top + file.bottom) / 2});
         xdotool({"click", "1"});
         return true;
       }},
      {"the File menu's items in their colours",
       [&] {
         HWND popup = FindWindow(MENU_POPUP_CLASS, nullptr);
         RECT set_area, save, print;
         if (!popup || !popup_item(popup, "Set A&rea", set_area) || !popup_item(popup, "&Save Design", save) ||
             !popup_item(popup, "&Print", print) || !take_shot())
           return false;
         const unsigned grey_text = rgb_of(GetSysColor(COLOR_GRAYTEXT)), text = rgb_of(GetSysColor(COLOR_MENUTEXT));
         grey = count_in(set_area, grey_text) > 0 && count_in(set_area, text) == 0;
         black_save = count_in(save, text);
         black_print = count_in(print, text);
         if (!grey || !black_save) return false;
         xdotool({"key", "Escape", "Escape"});
         return true;
       }},
      {"the menu closed", [&] { return FindWindow(MENU_POPUP_CLASS, nullptr) == nullptr; }},
      {"the pointer on the wire",
       [&] {
         focus_frame();
         move_pointer(world_to_screen(IPOINT{0, INCH / 2}));
         return true;
       }},
      key_step("F5", [] { return edit_ctx.zoom == 200; }),
      {"the wire and the overview's view box where the 200% view puts them",
       [&] {
         if (edit_ctx.zoom != 200) return false;
         const IBOX v = visible_world_box();
         std::vector<std::pair<POINT, unsigned>> probes = sheet_probes(false);
         probes.push_back({overview_point(IPOINT{int32_t((int64_t(v.x1) + v.x2) / 2), v.y2}),
                           rgb_of(uint32_t(design_block.work_box))});
         return probes_hold(probes);
       }},
      {"Shift at the right edge",
       [&] {
         before_pan = visible_world_box();
         centre_before_pan = edit_ctx.pan_centre;
         xdotool({"keydown", "shift"});
         const IBOX& e = edit_tracker->area;
         move_pointer(frame_to_screen(e.x2, (e.y1 + e.y2) / 2));
         return true;
       }},
      {"the view panned right",
       [&] {
         if (edit_ctx.pan_centre == centre_before_pan) {
           // A move along the edge, as a hand on the mouse makes.
           const IBOX& e = edit_tracker->area;
           move_pointer(frame_to_screen(e.x2, (e.y1 + e.y2) / 2 + int32_t(++edge_moves % 2)));
           return false;
         }
         xdotool({"keyup", "shift"});
         return true;
       }},
      {"the panned view drawn",
       [&] { return !(shift_state & SHIFT_DOWN) && edit_ctx.zoom == 200 && probes_hold(sheet_probes(false)); }},
      {"the pointer back on the wire",
       [&] {
         centre_after_pan = edit_ctx.pan_centre;
         move_pointer(world_to_screen(IPOINT{0, INCH / 2}));
         return true;
       }},
      key_step("F12", [] { return edit_ctx.zoom_setting == 0 && edit_ctx.zoom < 200; }),
      {"the border and the wire where Zoom All puts them", [&] { return probes_hold(sheet_probes(true)); }},
      {"the pointer over the sheet",
       [&] {
         pointer_at = world_to_screen(IPOINT{-2 * INCH, -INCH});
         move_pointer(pointer_at);
         return true;
       }},
      {"the pointer tracked",
       [&] {
         under_pointer = screen_to_world(pointer_at);
         if (!edit_ctx.over_edit || std::abs(int64_t(edit_ctx.pointer.x) - under_pointer.x) > edit_ctx.snap_step ||
             std::abs(int64_t(edit_ctx.pointer.y) - under_pointer.y) > edit_ctx.snap_step)
           return false;
         under_pointer = edit_ctx.pointer;
         return true;
       }},
      key_step("F6", [&] { return edit_ctx.zoom == 100 && edit_ctx.pan_centre == under_pointer; }),
      {"the point under the pointer in the middle at 100%",
       [&] {
         if (!probes_hold(sheet_probes(false))) return false;
         centred_at = world_to_screen(under_pointer);
         RECT client;
         GetClientRect(edit_window->hwnd, &client);
         middle = {client.right / 2, client.bottom / 2};
         ClientToScreen(edit_window->hwnd, &middle);
         return true;
       }},
      key_step("s", [&] { return std::filesystem::exists(backup) && !edit_ctx.modified; }),
  };
  run_program();
  EXPECT_EQ(failure, "") << probe_note;
  ASSERT_EQ(step_at, steps.size());

  EXPECT_TRUE(grey) << "Set Area is not in grey text alone";
  EXPECT_GT(black_save, 0);
  // Printing is built: Print is black too.
  EXPECT_GT(black_print, 0);

  // Shift at the edge moves the view right by whole quarter views, and not up or down.
  const int64_t quarter = (int64_t(before_pan.x2) - before_pan.x1) / 4;
  const int64_t moved = int64_t(centre_after_pan.x) - centre_before_pan.x;
  EXPECT_GT(moved, 0);
  EXPECT_EQ(moved % quarter, 0) << moved << " is not a whole number of quarters of " << quarter * 4;
  EXPECT_EQ(centre_after_pan.y, centre_before_pan.y);

  // F6 put the point under the pointer in the middle of the edit window.
  EXPECT_LE(std::abs(centred_at.x - middle.x), 1) << centred_at.x << " vs " << middle.x;
  EXPECT_LE(std::abs(centred_at.y - middle.y), 1) << centred_at.y << " vs " << middle.y;

  // S wrote the design, which reads back and writes the same bytes again.
  EXPECT_TRUE(written_again(fixture(), run.folder + "/AGAIN.DSN") == file_bytes(fixture()));
}

}  // namespace
