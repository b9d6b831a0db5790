// BRUSHCOMBO and PENCOMBO: their style tables, bound style bytes and the
// samples their items paint.
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/res/res.h"
#include "platform/user/controls.h"
#include "tests/winframe/memimage.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/stylecombo.h"

// Checks two combo boxes that offer brush and pen styles and keep the chosen one in a bound byte.
// SetUp opens a form bound to the fixture's two bytes, so the lists are filled and the selections
// loaded before a test begins. The value test moves choices in both directions through the form's
// exchange. The painting tests skip the window's own painting: they hand a draw record to the
// combo and read the pixels of a memory image.
extern const unsigned char talo_res_test_winframe_stylecombo[];
extern const std::size_t talo_res_test_winframe_stylecombo_size;

namespace {
class STYLECOMBO_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_stylecombo, talo_res_test_winframe_stylecombo_size);
    open_frame_with_controls();
    FORMARGS args{FORMARG::pointer(&brush), FORMARG::pointer(&pen)};
    form = new FORM(frame.hwnd, "STYLES", false, nullptr, &args);
    ASSERT_NE(form->hwnd, nullptr);
    brushes = dynamic_cast<BRUSHCOMBO*>(form->control_by_name("BSTYLE"));
    pens = dynamic_cast<PENCOMBO*>(form->control_by_name("PSTYLE"));
    ASSERT_NE(brushes, nullptr);
    ASSERT_NE(pens, nullptr);
  }
  void TearDown() override
  {
    // The form goes while the control library and the resources are still in place; the combo
    // pointers belong to it and are not deleted.
    delete form;
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  // Draws one item into a fresh 100 x 20 image; the pixel reader over it.
  std::unique_ptr<MEMIMAGE> draw(STYLECOMBO* c, int item, UINT state)
  {
    // The image is one pixel larger than the item on each side and starts black, so painting
    // outside the item's box would show.
    auto image = std::make_unique<MEMIMAGE>(102, 22);
    RECT all{0, 0, 102, 22};
    FillRect(image->dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DRAWITEMSTRUCT d = draw_item_record(ODT_COMBOBOX, c->hwnd, item, state, image->dc, RECT{1, 1, 101, 21});
    c->draw_item(&d, 0);
    return image;
  }

  FORM* form = nullptr;
  BRUSHCOMBO* brushes = nullptr;
  PENCOMBO* pens = nullptr;
  // Both bytes differ from the first entry of their list, so the loaded selections 5 and 3 prove
  // that they were looked up.
  BYTE brush = 0x32;  // forward diagonal
  BYTE pen = PS_DOT;
};

TEST_F(STYLECOMBO_TEST, ItemsCarryTheirStyleBytesAndTheBoundByteFollowsTheChoice)
{
  // The list order is not the numeric order: the hollow style 0x01 comes before the solid 0x00.
  const BYTE brush_bytes[] = {0x01, 0x00, 0x02, 0x12, 0x22, 0x32, 0x42, 0x52};
  ASSERT_EQ(SendMessage(brushes->hwnd, CB_GETCOUNT, 0, 0), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(SendMessage(brushes->hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), brush_bytes[i]) << i;
  const BYTE pen_bytes[] = {PS_NULL, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  ASSERT_EQ(SendMessage(pens->hwnd, CB_GETCOUNT, 0, 0), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(SendMessage(pens->hwnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), pen_bytes[i]);

  EXPECT_EQ(SendMessage(brushes->hwnd, CB_GETCURSEL, 0, 0), 5) << "loaded: Fwd Diag.";
  EXPECT_EQ(SendMessage(pens->hwnd, CB_GETCURSEL, 0, 0), 3) << "loaded: the dotted pen";
  SendMessage(brushes->hwnd, CB_SETCURSEL, 0, 0);
  SendMessage(pens->hwnd, CB_SETCURSEL, 5, 0);
  // Selecting by message alone leaves the bytes unchanged until this exchange copies the item data
  // out.
  form->exchange_all(0);
  EXPECT_EQ(brush, 0x01);
  EXPECT_EQ(pen, PS_DASHDOTDOT);

  brush = 0x99;  // no such style
  form->exchange_all(1);
  EXPECT_EQ(SendMessage(brushes->hwnd, CB_GETCURSEL, 0, 0), -1) << "an unknown byte selects nothing";
}

TEST_F(STYLECOMBO_TEST, BrushSamplesShowTheirFill)
{
  COLORREF ink = GetSysColor(COLOR_WINDOWTEXT), paper = GetSysColor(COLOR_WINDOW);
  // Copied one pixel up and left of the item's box: item (1,1) lands at (0,0).
  auto hollow = draw(brushes, 0, 0);
  EXPECT_EQ(hollow->at(2, 2), ink) << "the sample's outline";
  EXPECT_EQ(hollow->at(10, 10), paper) << "a hollow sample stays empty";
  EXPECT_EQ(hollow->at(101, 21), RGB(0, 0, 0)) << "nothing past the item";
  auto solid = draw(brushes, 1, 0);
  EXPECT_EQ(solid->at(10, 10), ink);
  auto horizontal = draw(brushes, 2, 0);
  int ink_rows = 0;
  // A row counts only if two separate columns are ink. Rows 3 to 16 are 14 in all, so a result
  // between 0 and 14 means lines with gaps.
  for (int y = 3; y < 17; ++y) ink_rows += horizontal->at(10, y) == ink && horizontal->at(12, y) == ink;
  EXPECT_GT(ink_rows, 0) << "horizontal hatch lines cross the sample";
  EXPECT_LT(ink_rows, 14);

  auto chosen = draw(brushes, 1, ODS_SELECTED | ODS_FOCUS);
  bool highlight = false;
  // The name's letters cover part of the background, so one highlighted pixel right of the sample
  // is enough.
  for (int x = 22; x < 100; ++x) highlight |= chosen->at(x, 10) == GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_TRUE(highlight) << "a selected item's name is on the highlight";
  EXPECT_EQ(chosen->at(10, 10), ink) << "the sample itself is not highlighted";
}

TEST_F(STYLECOMBO_TEST, PenSamplesDrawTheirLineOrNone)
{
  COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  auto solid = draw(pens, 1, 0);
  int y = 10;  // half height of the 20-pixel item
  int on = 0;
  // Columns 5 to 94 are 90 pixels, which a solid pen has to fill without a gap.
  for (int x = 5; x < 95; ++x) on += solid->at(x, y) == ink;
  EXPECT_EQ(on, 90) << "a solid line across";
  auto dotted = draw(pens, 3, 0);
  on = 0;
  for (int x = 5; x < 95; ++x) on += dotted->at(x, y) == ink;
  EXPECT_GT(on, 20);
  EXPECT_LT(on, 70) << "dots leave gaps";
  auto none = draw(pens, 0, 0);
  bool text = false;
  for (int x = 0; x < 100; ++x)
    for (int yy = 0; yy < 20; ++yy) text |= none->at(x, yy) == ink;
  EXPECT_TRUE(text) << "\"(none)\" is written";
  auto chosen = draw(pens, 1, ODS_SELECTED);
  // Row 3 lies well above the line at row 10, so this pixel shows the background of the box.
  EXPECT_EQ(chosen->at(50, 3), GetSysColor(COLOR_HIGHLIGHT)) << "the whole box is highlighted";
}

TEST_F(STYLECOMBO_TEST, ADisabledComboFillsItsItemsWithTheFace)
{
  EnableWindow(brushes->hwnd, FALSE);
  auto image = draw(brushes, 1, 0);
  // The same pixel of the same solid sample is ink while the combo is enabled.
  EXPECT_EQ(image->at(10, 10), GetSysColor(COLOR_BTNFACE));
}
}  // namespace
