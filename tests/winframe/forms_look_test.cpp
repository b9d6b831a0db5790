// The one look of stock and framework controls, in the backing image: a
// stock push button and a framework one of one size match pixel for pixel, as
// do a client-edge child and draw_3d_border; the face colour, the default
// button's black frame and bevel, the focus rectangle, the check mark and
// embossed disabled text are where they belong.
#include <algorithm>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/applnwin.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"

extern const unsigned char talo_res_test_winframe_forms_look[];
extern const std::size_t talo_res_test_winframe_forms_look_size;

namespace {
class LOOK_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_forms_look, talo_res_test_winframe_forms_look_size);
    open_frame_with_controls();
    form = new FORM(frame.hwnd, "LOOKS", false, nullptr, nullptr);
    ASSERT_NE(form->hwnd, nullptr);
    ASSERT_TRUE(form->start(0));
    settle();
  }
  void TearDown() override
  {
    delete form;
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  void settle()
  {
    UpdateWindow(form->hwnd);
    drain_all();
    present_windows();
  }
  // A window's pixels as the backing image holds them, window (0, 0) first.
  std::vector<COLORREF> pixels_of(HWND w)
  {
    RECT r;
    GetWindowRect(w, &r);
    POINT o{r.left, r.top};
    ScreenToClient(form->hwnd, &o);
    POINT base = window_surface_origin(form->hwnd);
    SURFACE* s = window_surface(form->hwnd);
    std::vector<COLORREF> out;
    for (int y = 0; y < r.bottom - r.top; ++y)
      for (int x = 0; x < r.right - r.left; ++x) out.push_back(s->row(base.y + o.y + y)[base.x + o.x + x]);
    return out;
  }
  COLORREF at(HWND w, int x, int y)
  {
    RECT r;
    GetClientRect(w, &r);
    auto p = pixels_of(w);
    RECT wr;
    GetWindowRect(w, &wr);
    return p[static_cast<std::size_t>(y) * static_cast<std::size_t>(wr.right - wr.left) + static_cast<std::size_t>(x)];
  }
  HWND twin_of(HWND w, DWORD style)
  {
    RECT r;
    GetWindowRect(w, &r);
    POINT o{r.left, r.top};
    ScreenToClient(form->hwnd, &o);
    return CreateWindowEx(0, "BUTTON", "Same", WS_CHILD | WS_VISIBLE | style, o.x, o.y + 60, r.right - r.left,
                          r.bottom - r.top, form->hwnd, reinterpret_cast<HMENU>(0x900), nullptr, nullptr);
  }
  FORM* form = nullptr;
};

TEST_F(LOOK_TEST, AStockAndAFrameworkPushButtonOfOneSizeMatch)
{
  auto* framework = dynamic_cast<GRAPHICBTN*>(form->control_by_name("SAME"));
  ASSERT_NE(framework, nullptr);
  SetWindowText(framework->hwnd, "Same");
  HWND stock = twin_of(framework->hwnd, BS_PUSHBUTTON);
  SendMessage(stock, WM_SETFONT, reinterpret_cast<WPARAM>(ctrl_lib.button_font), FALSE);
  SetFocus(GetDlgItem(form->hwnd, 0x801));  // neither button has the focus
  settle();
  std::vector<COLORREF> plain = pixels_of(stock);
  EXPECT_NE(std::find(plain.begin(), plain.end(), GetSysColor(COLOR_BTNTEXT)), plain.end()) << "the text is drawn";
  EXPECT_EQ(plain, pixels_of(framework->hwnd));
  // Both as the default button: the two-pixel black frame and the bevel inside it.
  SendMessage(framework->hwnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SendMessage(stock, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  settle();
  EXPECT_EQ(pixels_of(stock), pixels_of(framework->hwnd));
  EXPECT_EQ(at(stock, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(at(stock, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(at(stock, 2, 2), GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT r;
  GetClientRect(stock, &r);
  EXPECT_EQ(at(stock, r.right - 3, r.bottom - 3), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(at(stock, r.right / 2, 4), GetSysColor(COLOR_BTNFACE));
  // Focused: a dotted rectangle about the text, in both.
  SetFocus(framework->hwnd);
  settle();
  std::vector<COLORREF> focused = pixels_of(framework->hwnd);
  SetFocus(stock);
  settle();
  EXPECT_EQ(pixels_of(stock), focused);
  SendMessage(form->hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(form->hwnd, 0x801)), TRUE);
  DestroyWindow(stock);
}

TEST_F(LOOK_TEST, AClientEdgeChildAndTheSunkenBorderMatch)
{
  HWND edge = CreateWindowEx(WS_EX_CLIENTEDGE, "Static", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 120, 10, 40, 30,
                             form->hwnd, nullptr, nullptr, nullptr);
  settle();
  std::vector<COLORREF> child = pixels_of(edge);
  // The same box drawn by the framework's painter, inside a second child.
  HWND plain = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_WHITERECT, 120, 50, 40, 30, form->hwnd,
                              nullptr, nullptr, nullptr);
  settle();
  HDC dc = GetDC(plain);
  draw_3d_border(dc, IBOX::raw(1, 1, 38, 28), nullptr, 0, true);
  ReleaseDC(plain, dc);
  present_windows();
  std::vector<COLORREF> painted = pixels_of(plain);
  ASSERT_EQ(child.size(), painted.size());
  // The two rings: the outer two pixels all round.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      bool ring = x < 2 || y < 2 || x >= 38 || y >= 28;
      if (!ring) continue;
      std::size_t i = static_cast<std::size_t>(y) * 40 + static_cast<std::size_t>(x);
      EXPECT_EQ(child[i], painted[i]) << x << "," << y;
    }
  DestroyWindow(edge);
  DestroyWindow(plain);
}

TEST_F(LOOK_TEST, FaceCheckMarkAndEmbossedDisabledText)
{
  HWND check = GetDlgItem(form->hwnd, 0x801);
  HWND label = GetDlgItem(form->hwnd, 0x802);
  RECT fc;
  GetClientRect(form->hwnd, &fc);
  SURFACE* s = window_surface(form->hwnd);
  POINT base = window_surface_origin(form->hwnd);
  EXPECT_EQ(s->row(base.y + fc.bottom - 2)[base.x + fc.right - 2], GetSysColor(COLOR_BTNFACE));
  // The mark: SOLIDCHECK's corner stroke inside the white box.
  RECT cr;
  GetClientRect(check, &cr);
  int y0 = (cr.bottom - 10) / 2;
  bool mark = false, white = false;
  for (int y = y0; y < y0 + 10; ++y)
    for (int x = 1; x < 11; ++x) {
      COLORREF c = at(check, x, y);
      mark |= c == GetSysColor(COLOR_WINDOWTEXT);
      white |= c == GetSysColor(COLOR_WINDOW);
    }
  EXPECT_TRUE(mark);
  EXPECT_TRUE(white);
  // Disabled text: highlight and shadow, no black.
  RECT lr;
  GetClientRect(label, &lr);
  bool lit = false, shade = false, black = false;
  for (int y = 0; y < lr.bottom; ++y)
    for (int x = 0; x < lr.right; ++x) {
      COLORREF c = at(label, x, y);
      lit |= c == GetSysColor(COLOR_BTNHIGHLIGHT);
      shade |= c == GetSysColor(COLOR_BTNSHADOW);
      black |= c == RGB(0, 0, 0);
    }
  EXPECT_TRUE(lit);
  EXPECT_TRUE(shade);
  EXPECT_FALSE(black);
}
}  // namespace
