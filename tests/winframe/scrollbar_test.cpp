// SCROLLBAR and GROUPBOX controls of forms: the bar's steps and bound
// variables, 32-bit thumb tracking, and the group box's centred caption.
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/res/res.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/scrollbar.h"

// The compiled resources are linked in as a byte array with its length; they hold the form "BARS"
// that the tests open by name.
extern const unsigned char talo_res_test_winframe_scrollbar[];
extern const std::size_t talo_res_test_winframe_scrollbar_size;

namespace {
class FORM_BARS_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    // Registered before a form is made, since FORM looks "BARS" up by name; TearDown unregisters
    // them after the controls are done.
    register_resources(nullptr, talo_res_test_winframe_scrollbar, talo_res_test_winframe_scrollbar_size);
    open_frame_with_controls();
  }
  void TearDown() override
  {
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  // Sends what a real bar sends its parent: the scroll code in the low word of wParam and the
  // bar's window in lParam, by which the form knows which bar moved.
  static void scroll(FORM& f, BASECTRL* bar, int code)
  {
    SendMessage(f.hwnd, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar->hwnd));
  }
  // Bound by address to the two bars, one of 16 and one of 32 bits. As fixture members they
  // outlive the form, which is local to each test.
  std::int16_t small = 8;
  std::int32_t big = 0;
};

TEST_F(FORM_BARS_TEST, StepsStayInTheRangeAndWriteTheBoundVariable)
{
  FORMARGS args{FORMARG::pointer(&small), FORMARG::pointer(&big)};
  FORM f(frame.hwnd, "BARS", false, nullptr, &args);
  ASSERT_NE(f.hwnd, nullptr);
  auto* s = dynamic_cast<SCROLLBAR*>(f.control_by_name("SMALL"));
  auto* b = dynamic_cast<SCROLLBAR*>(f.control_by_name("BIG"));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetScrollPos(s->hwnd, SB_CTL), 8) << "loaded from the variable";
  scroll(f, s, SB_PAGEDOWN);
  EXPECT_EQ(small, 10) << "page down from 8 stops at the top of the range";
  scroll(f, s, SB_LINEUP);
  scroll(f, s, SB_PAGEUP);
  // From 10, one line and one page up together take off 6.
  EXPECT_EQ(small, 4);
  scroll(f, s, SB_TOP);
  EXPECT_EQ(small, 0);
  // Steps left out of the text: a line of 1, a page of a tenth of the range.
  EXPECT_EQ(b->line, 1);
  EXPECT_EQ(b->page, 10000);
  scroll(f, b, SB_PAGEDOWN);
  scroll(f, b, SB_LINEDOWN);
  // 0 + 10000 + 1: one page and one line, written through to the variable at each step.
  EXPECT_EQ(big, 10001);
  scroll(f, b, SB_BOTTOM);
  EXPECT_EQ(big, 100000);
}

TEST_F(FORM_BARS_TEST, A32BitBarFollowsItsDraggedThumbPastSixteenBits)
{
  FORMARGS args{FORMARG::pointer(&small), FORMARG::pointer(&big)};
  FORM f(frame.hwnd, "BARS", false, nullptr, &args);
  ShowWindow(f.hwnd, SW_SHOW);
  drain_all();
  BASECTRL* b = f.control_by_name("BIG");
  ASSERT_NE(b, nullptr);
  RECT r;
  GetWindowRect(b->hwnd, &r);
  // The arrow buttons are taken to be as wide as the bar is high. At position 0 the thumb sits
  // right after the left arrow, so 3 pixels further is on it.
  int arrow = r.bottom - r.top;
  POINT from{r.left + arrow + 3, (r.top + r.bottom) / 2};
  POINT to{r.right - arrow - 3, from.y};
  headless_button(MOUSE_BUTTON::left, true, from);
  // The delays of 5 and 10 make the move fall due before the release, so the drag ends at the far
  // side.
  headless_move(to, 5);
  headless_button(MOUSE_BUTTON::left, false, to, 10);
  drain_all();
  EXPECT_GT(big, 65535) << "the 32-bit track position, not the 16-bit word";
  EXPECT_EQ(GetScrollPos(b->hwnd, SB_CTL), big);
}

TEST_F(FORM_BARS_TEST, TheGroupBoxCaptionIsCentredOverItsFrame)
{
  FORMARGS args{FORMARG::pointer(&small), FORMARG::pointer(&big)};
  FORM f(frame.hwnd, "BARS", false, nullptr, &args);
  ShowWindow(f.hwnd, SW_SHOW);
  drain_all();
  BASECTRL* g = f.control_by_name("GROUP");
  ASSERT_NE(g, nullptr);
  IBOX box;
  g->box_in_parent(box);
  HDC dc = GetDC(f.hwnd);
  // Measured in the control's own font, as another font would give another height; the old font
  // goes back before the DC is released.
  HGDIOBJ old = SelectObject(dc, g->font());
  SIZE sz;
  GetTextExtentPoint32(dc, "Choices", 7, &sz);
  SelectObject(dc, old);
  // The frame's top line runs at half the caption's height. Near the left edge it is visible, in
  // the middle the centred caption interrupts it.
  int top = box.y1 + sz.cy / 2;
  COLORREF left_edge = GetPixel(dc, box.x1 + 4, top - 1);
  COLORREF middle = GetPixel(dc, (box.x1 + box.x2) / 2, top - 1);
  COLORREF bottom = GetPixel(dc, (box.x1 + box.x2) / 2, box.y2 - 1);
  ReleaseDC(f.hwnd, dc);
  EXPECT_EQ(left_edge & 0xFFFFFF, GetSysColor(COLOR_BTNSHADOW));
  EXPECT_NE(middle & 0xFFFFFF, GetSysColor(COLOR_BTNSHADOW)) << "the caption covers the frame's middle";
  EXPECT_EQ(bottom & 0xFFFFFF, GetSysColor(COLOR_BTNSHADOW));
}
}  // namespace
