// Graphic buttons made by code: face colours in both layouts, swatches,
// numbered bitmaps, dithered disabled faces; button rows made by code; and
// the owner-drawn button whose parent paints it.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"
#include "platform/res/res.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"

extern const unsigned char talo_res_test_winframe_graphicbtn[];
extern const std::size_t talo_res_test_winframe_graphicbtn_size;

namespace {
// File scope, because the callback handed to FORM is a plain function and has no fixture to write
// to. SetUp empties it so that one test's messages do not reach the next.
std::vector<UINT> owner_paints;

int record_owner_paint(FORM*, UINT message, WPARAM, LPARAM)
{
  if (message == MSG_OWNERBTN_PAINT || message == MSG_OWNERBTN_PRESSED || message == MSG_OWNERBTN_ERASE)
    owner_paints.push_back(message);
  return 0;
}

class GRAPHICBTN_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_graphicbtn, talo_res_test_winframe_graphicbtn_size);
    open_frame_with_controls();
    owner_paints.clear();
  }
  // Undoes SetUp in reverse: the controls go first, then the resources registered for them, then
  // the base fixture.
  void TearDown() override
  {
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  // The button's pixels as last painted into the frame's image.
  std::vector<COLORREF> pixels(HWND w)
  {
    // The window's screen rectangle is turned into frame client coordinates, then shifted by where
    // the frame starts in its surface. The pixels come out row by row, so the one at (x, y) has
    // index y * width + x.
    RECT r;
    GetWindowRect(w, &r);
    POINT o{r.left, r.top};
    ScreenToClient(frame.hwnd, &o);
    POINT base = window_surface_origin(frame.hwnd);
    SURFACE* s = window_surface(frame.hwnd);
    std::vector<COLORREF> out;
    for (int y = 0; y < r.bottom - r.top; ++y)
      for (int x = 0; x < r.right - r.left; ++x) out.push_back(s->row(base.y + o.y + y)[base.x + o.x + x]);
    return out;
  }
  // Holds only for buttons 25 pixels wide, the size the first test checks. Point (12, 12) is index
  // 12 * 25 + 12 = 312. Each call copies the whole button again.
  COLORREF at(HWND w, int x, int y) { return pixels(w)[static_cast<std::size_t>(y * 25 + x)]; }
  // Painting and presenting both have to happen before pixels() can read the new face from the
  // frame's surface.
  void show(GRAPHICBTN* b)
  {
    b->paint();
    present_windows();
  }
};

TEST_F(GRAPHICBTN_TEST, ACodeMadeButtonOwnsASmallWindowOfTheProgramsClass)
{
  auto* b = new GRAPHICBTN(frame.hwnd, 0x700, "A|B", GB_TEXT | GB_LATCH | GB_COLOUR_PER_STATE, 5);
  // Kept in a local because the button object is gone by the time the last check asks whether its
  // window still exists.
  HWND w = b->hwnd;
  ASSERT_TRUE(IsWindow(w));
  char cls[64];
  GetClassName(w, cls, sizeof cls);
  EXPECT_STREQ(cls, class_name_nodc());
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 25);
  EXPECT_EQ(r.bottom - r.top, 25);
  EXPECT_EQ(GetDlgCtrlID(w), 0x700);
  EXPECT_EQ(b->states, 2) << "latching buttons have two states";
  EXPECT_EQ(b->options & GB_COLOUR_PER_STATE, 0u) << "and no colour per state";
  delete b;
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(GRAPHICBTN_TEST, FaceColoursFollowTheLayout)
{
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 160, 0), blue = RGB(0, 0, 255);
  auto* per_state = new GRAPHICBTN(frame.hwnd, 0x701, "0|1", GB_SWATCH | GB_COLOUR_PER_STATE, 2);
  // The face "0|1" has two states, so the array holds two colours and blue is dropped.
  per_state->set_colours({red, green, blue});
  ASSERT_EQ(per_state->colours.size(), 2u) << "the list stops when the array is full";
  show(per_state);
  EXPECT_EQ(at(per_state->hwnd, 12, 12), red);
  EXPECT_EQ(at(per_state->hwnd, 2, 12), red) << "the swatch starts two pixels in";
  EXPECT_NE(at(per_state->hwnd, 1, 12), red);
  // No call to show() here: set_state has to repaint the button itself, and the test just presents
  // the result.
  per_state->set_state(1);
  present_windows();
  EXPECT_EQ(at(per_state->hwnd, 12, 12), green);

  auto* pairs = new GRAPHICBTN(frame.hwnd, 0x702, "", GB_SWATCH | GB_TWO_COLOURS | GB_FRAME, 1);
  pairs->set_colours({blue, red, 0xFFFFFFFF, green});
  EXPECT_EQ(pairs->colours[0], blue);
  EXPECT_EQ(pairs->colours[1], red);
  // With one state and two colours per state, the first entry of the pair, blue, is the one
  // painted for a normal button.
  show(pairs);
  EXPECT_EQ(at(pairs->hwnd, 12, 12), blue) << "normal";
  EXPECT_NE(at(pairs->hwnd, 2, 12), blue) << "a frame moves the swatch in to three pixels";
  EXPECT_EQ(at(pairs->hwnd, 3, 12), blue);
  delete per_state;
  delete pairs;
}

TEST_F(GRAPHICBTN_TEST, ADisabledSwatchIsDitheredAndNumberedFacesTakeTheirBitmaps)
{
  auto* swatch = new GRAPHICBTN(frame.hwnd, 0x703, "", GB_SWATCH, 1);
  swatch->set_colours({RGB(255, 0, 0)});
  // Disabled before the first paint, so the pixels read below come from the disabled face.
  EnableWindow(swatch->hwnd, FALSE);
  show(swatch);
  // A set keeps one copy of each colour found. The 12 by 12 area lies well inside the swatch, so
  // the button's edges cannot add a third colour.
  std::set<COLORREF> inside;
  for (int y = 6; y < 18; ++y)
    for (int x = 6; x < 18; ++x) inside.insert(at(swatch->hwnd, x, y));
  EXPECT_EQ(inside, (std::set<COLORREF>{RGB(255, 0, 0), GetSysColor(COLOR_BTNFACE)})) << "every other pixel";
  delete swatch;

  // The face text is the number of the first bitmap and the state is added to it, so state 0 shows
  // 100 and state 1 shows 101.
  auto* numbered = new GRAPHICBTN(frame.hwnd, 0x704, "100", GB_NUMBERED, 2);
  show(numbered);
  auto up = pixels(numbered->hwnd);
  numbered->set_state(1);
  present_windows();
  auto down = pixels(numbered->hwnd);
  EXPECT_NE(up, down) << "state 1 shows bitmap 101";
  bool ink = false;
  // The comparison binds tighter than the assignment, so one matching pixel is enough to set the
  // flag for good.
  for (COLORREF c : up) ink |= c == GetSysColor(COLOR_BTNTEXT);
  EXPECT_TRUE(ink) << "a one-bit bitmap takes the text colour";
  delete numbered;
}

TEST_F(GRAPHICBTN_TEST, ARowMadeByCodeEnablesTheButtonsItCanDraw)
{
  auto* row = new BTNARRAY(frame.hwnd, 0x7A5, GB_NUMBERED | GB_TWO_COLOURS, 3);
  ASSERT_NE(row->button_window(2), nullptr);
  // The index takes the place of the low byte of the base: 0x7A5 with index 1 gives 0x701. Plain
  // addition would give 0x7A6.
  EXPECT_EQ(GetDlgCtrlID(row->button_window(1)), 0x701) << "ids are the base with the index";
  // The row looks for one bitmap per button, counting up from 100. Buttons 0 and 1 find 100 and
  // 101 and are enabled; button 2 finds nothing and stays disabled.
  row->set_buttons("100", 3, 1);
  EXPECT_TRUE(IsWindowEnabled(row->button_window(0)));
  EXPECT_TRUE(IsWindowEnabled(row->button_window(1)));
  EXPECT_FALSE(IsWindowEnabled(row->button_window(2))) << "bitmap 102 does not exist";
  EXPECT_EQ(row->btn_state, 1);
  // set_colours works on the button whose window is in hwnd, so this makes button 1 current. At
  // two colours per button its entries start at 1 * 2 = 2, which is why indexes 2 and 3 change and
  // 4 does not.
  row->hwnd = row->button_window(1);
  row->set_colours({RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)});
  EXPECT_EQ(row->colours[2], RGB(1, 2, 3));
  EXPECT_EQ(row->colours[3], RGB(4, 5, 6));
  EXPECT_NE(row->colours[4], RGB(7, 8, 9)) << "two entries for the current button only";
  HWND first = row->button_window(0);
  delete row;
  EXPECT_FALSE(IsWindow(first));
}

TEST_F(GRAPHICBTN_TEST, TheParentPaintsAnOwnerDrawnButton)
{
  FORM f(frame.hwnd, "OWNED", false, record_owner_paint, nullptr);
  ASSERT_NE(f.hwnd, nullptr);
  // The cast gives null both when the form has no control of that name and when the control is of
  // another class; the assertion below stops the test in either case.
  auto* b = dynamic_cast<OWNERDRAWBTN*>(f.control_by_name("SAMPLE"));
  ASSERT_NE(b, nullptr);
  f.start(0);
  UpdateWindow(f.hwnd);
  drain_all();
  EXPECT_NE(std::count(owner_paints.begin(), owner_paints.end(), MSG_OWNERBTN_PAINT), 0);
  // Forgets the paints from opening the form, so that what follows was caused by the mouse.
  owner_paints.clear();
  RECT r;
  GetWindowRect(b->hwnd, &r);
  // The centre stays in screen coordinates, which is what headless_button is given here and in the
  // press that follows.
  POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  headless_button(MOUSE_BUTTON::left, true, c);
  drain_all();
  EXPECT_NE(std::count(owner_paints.begin(), owner_paints.end(), MSG_OWNERBTN_PRESSED), 0) << "held inside";
  headless_button(MOUSE_BUTTON::left, false, c);
  drain_all();
  // The last message counts here: after the release the button must have been asked to paint
  // normally again, following the pressed paint.
  EXPECT_EQ(owner_paints.back(), static_cast<UINT>(MSG_OWNERBTN_PAINT)) << "released";
}
}  // namespace

namespace {
TEST_F(GRAPHICBTN_TEST, DitheredDisabledTextKeepsAboutHalfItsInkAndNoBackground)
{
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 30);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 120, 30};
  // Draws the text on fresh white paper and counts the pixels of exactly the ink colour. The ink
  // must not be white, or the paper would be counted too. A pixel of any third colour fails the
  // test, so smoothed or blended edges are not accepted.
  auto count = [&](UINT align, COLORREF ink) {
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, ink);
    draw_disabled_text(dc, ctrl_lib.button_font, 0, 0, 120, 30, "Disabled WWW", align);
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        if (c == ink) ++n;
        EXPECT_TRUE(c == ink || c == RGB(255, 255, 255)) << "only ink and the untouched paper";
      }
    return n;
  };
  int dithered = count(0x8000 | 5, RGB(200, 0, 0));
  FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old_font = SelectObject(dc, ctrl_lib.button_font);
  RECT m{0, 0, 0, 0};
  // DT_CALCRECT measures without drawing. The rectangle starts at 0, 0, so its right and bottom
  // become the text's width and height. The font has to be selected before this, or another font
  // would be measured.
  DrawText(dc, "Disabled WWW", -1, &m, DT_CALCRECT | DT_SINGLELINE);
  // Centres the text in the 120 by 30 area with whole-number division: a text 80 wide starts at
  // (120 - 80 - 1) / 2 = 19.
  RECT at{(120 - m.right - 1) / 2, (30 - m.bottom - 1) / 2, 120, 30};
  DrawText(dc, "Disabled WWW", -1, &at, DT_SINGLELINE);
  SelectObject(dc, old_font);
  int plain = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) plain += GetPixel(dc, x, y) == RGB(0, 0, 0);
  // The bounds leave room for how the letters fall on the pattern: with 400 plain pixels the
  // dithered count must lie between 100 and 300, both excluded.
  EXPECT_GT(dithered, plain / 4);
  EXPECT_LT(dithered, plain * 3 / 4) << "the grey pattern takes about half the ink";
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
}  // namespace
