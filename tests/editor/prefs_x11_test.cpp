// The editor's settings forms on a real X server: the title form shows its
// picture above its text, and unticking "Show hidden objects?" with the
// mouse greys the Hidden colour.
#include <cstdio>
#include <functional>
#include <string>

#include "editor/cfg_commands.h"
#include "editor/designcfg_block.h"
#include "editor/handlers.h"
#include "editor/handlers_forms.h"
#include "platform/display/x11.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "tests/support/x11_display.h"
#include "tests/support/xvfb.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/pump.h"
#include "winframe/winclass.h"

extern const unsigned char talo_res_prefs[];
extern const std::size_t talo_res_prefs_size;
extern const unsigned char talo_res_winframe[];
extern const std::size_t talo_res_winframe_size;

namespace {

class PREFS_X11 : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    use_real_clock();
    ASSERT_NE(register_window_classes("TALO"), 0);
    register_resources(nullptr, talo_res_prefs, talo_res_prefs_size);
    register_resources(nullptr, talo_res_winframe, talo_res_winframe_size);
    LOGFONT lf = default_application_font();
    init_controls(&lf);
  }
  void TearDown() override
  {
    delete form;
    form = nullptr;
    done_controls();
    unregister_resources(nullptr);
    unregister_window_classes();
    X11_DISPLAY_FIXTURE::TearDown();
  }
  template <typename F>
  bool pump_until(F until, DWORD ms = 60000)
  {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      pump_message(PUMP_WAIT | PUMP_DISPATCH, 50);
      if (until()) return true;
    }
    return false;
  }
  void show(const char* name, FORMHANDLER handler, const FORMARGS& args)
  {
    form = new FORM(nullptr, name, false, handler, &args);
    ASSERT_NE(form->hwnd, nullptr);
    form->start(0);
    UpdateWindow(form->hwnd);
    id = x11_window_id(form->hwnd);
    ASSERT_NE(id, 0u);
    // A loaded machine may map and paint it long after it was shown.
    ASSERT_TRUE(pump_until([&] { return window_viewable(server.display(), id) && idle(); }, 30000))
        << "the form is not on the screen";
  }
  static bool idle()
  {
    MSG m;
    return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  }
  // A screenshot of `window` once `shows` holds of it, or the last one taken when the wait
  // ends: the server may show what was drawn a while after the drawing.
  RGB_IMAGE screen_showing(unsigned long window, const std::function<bool(const RGB_IMAGE&)>& shows)
  {
    RGB_IMAGE shot;
    pump_until([&] { return screenshot_window(server.display(), window, shot) && shows(shot); }, 30000);
    return shot;
  }
  FORM* form = nullptr;
  unsigned long id = 0;
};

TEST_F(PREFS_X11, TitleShowsThePictureAboveTheTextsInk)
{
  if (!display_ready()) return;
  const FORMARGS args{FORMARG::pointer("TALO for Windows")};
  show("TALO_TTL", title_form, args);
  // The gold band's first pixel is the picture's row 6, column 0.
  POINT origin{-1, -1};
  // The text's first dark pixel, in the picture's columns inside the frame.
  int ink = -1;
  auto look = [&](const RGB_IMAGE& shot) {
    origin = {-1, -1};
    ink = -1;
    for (int y = 0; y < shot.height && origin.x < 0; y++)
      for (int x = 0; x < shot.width; x++)
        if (shot.pixel(x, y) == 0xF0C020u) {
          origin = {x, y - 6};
          break;
        }
    for (int y = 2; y < shot.height - 2 && ink < 0 && origin.x >= 0; y++)
      for (int x = origin.x; x < origin.x + 128 && x < shot.width; x++) {
        const unsigned p = shot.pixel(x, y);
        if (((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40) {
          ink = y;
          break;
        }
      }
    return origin.y >= 0 && ink >= 0;
  };
  RGB_IMAGE shot = screen_showing(id, look);
  ASSERT_GE(origin.y, 0) << "no gold band on the screen";
  ASSERT_LT(origin.x + 60, shot.width);
  EXPECT_EQ(shot.pixel(origin.x + 20, origin.y + 20), 0xF0C020u) << "a gold block";
  EXPECT_EQ(shot.pixel(origin.x + 40, origin.y + 20), 0x102060u) << "navy between the blocks";
  // The text lies below the picture.
  EXPECT_GE(ink, origin.y + 48) << "ink at row " << ink;
}

TEST_F(PREFS_X11, UntickingShowHiddenGreysTheHiddenColour)
{
  if (!display_ready()) return;
  DESIGNBLOCK b;
  FACE_CHOICE choice(false);
  char face[32] = "Arial";
  const FORMARGS args = design_defaults_args(b, face, sizeof face, choice);
  show("cfg_escf", design_defaults_form, args);
  HWND hidden = GetDlgItem(form->hwnd, 0x801);
  ASSERT_TRUE(IsWindowEnabled(hidden)) << "shown hidden objects: the colour is offered";
  RECT box{};
  GetWindowRect(GetDlgItem(form->hwnd, 0x102), &box);
  POINT at{box.left + 6, (box.top + box.bottom) / 2};
  ScreenToClient(form->hwnd, &at);
  ASSERT_EQ(run_x_tool({"xdotool", "mousemove", "--window", std::to_string(id), std::to_string(at.x),
                        std::to_string(at.y), "click", "1"},
                       server.display())
                .status,
            0);
  EXPECT_TRUE(pump_until([&] { return !IsWindowEnabled(hidden); }));
  EXPECT_FALSE(IsDlgButtonChecked(form->hwnd, 0x102));
}

// The root window's id, for a screenshot in screen coordinates.
unsigned long root_window(const std::string& display)
{
  const TOOL_RESULT r = run_x_tool({"xwininfo", "-root"}, display);
  const size_t at = r.out.find("Window id: ");
  return at == std::string::npos ? 0 : std::stoul(r.out.substr(at + 11), nullptr, 16);
}

TEST_F(PREFS_X11, DesignDefaultsShowThePaperAndWorldBoxColours)
{
  if (!display_ready()) return;
  DESIGNBLOCK b;
  b.paper = 0xD0E0E0;
  b.world_box = 0xC00000;
  FACE_CHOICE choice(false);
  char face[32] = "Arial";
  const FORMARGS args = design_defaults_args(b, face, sizeof face, choice);
  show("cfg_escf", design_defaults_form, args);
  const unsigned long root = root_window(server.display());
  ASSERT_NE(root, 0u);
  auto centre_of = [&](const RGB_IMAGE& shot, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(form->hwnd, id), &r);
    return shot.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // COLORREF 0x00BBGGRR on the screen as 0xRRGGBB.
  const unsigned paper = 0xE0E0D0u, world_box = 0x0000C0u;
  RGB_IMAGE shot = screen_showing(
      root, [&](const RGB_IMAGE& s) { return centre_of(s, 0x201) == paper && centre_of(s, 0x501) == world_box; });
  ASSERT_GT(shot.width, 0) << "no screenshot";
  EXPECT_EQ(centre_of(shot, 0x201), paper) << "paper";
  EXPECT_EQ(centre_of(shot, 0x501), world_box) << "world box";
}

}  // namespace
