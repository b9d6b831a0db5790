// The selector's check-list variant: item height, the colour property and
// the check box each item paints.
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/res/res.h"
#include "platform/user/controls.h"
#include "tests/winframe/memimage.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/checklist.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

// Checks two check lists of one form, a raised and a flat one, mostly without looking at the
// screen. The form is built from a registered resource, its two lists are found by name and given
// the same two items. The painting test then calls draw_item itself with a made-up record and
// counts colours in a memory image. Because the state comes from the record, no item has to be
// selected or focused in the list.
extern const unsigned char talo_res_test_winframe_checklist[];
extern const std::size_t talo_res_test_winframe_checklist_size;

namespace {
class CHECKLIST_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_checklist, talo_res_test_winframe_checklist_size);
    open_frame_with_controls();
    form = new FORM(frame.hwnd, "CHECKS", false, nullptr, nullptr);
    ASSERT_NE(form->hwnd, nullptr);
    raised = dynamic_cast<CHECKLIST*>(form->control_by_name("EXTLIST"));
    flat = dynamic_cast<CHECKLIST*>(form->control_by_name("FLAT"));
    ASSERT_NE(raised, nullptr);
    ASSERT_NE(flat, nullptr);
    const char* names[] = {"Alpha", "Beta"};
    for (CHECKLIST* c : {raised, flat}) c->set_items(reinterpret_cast<const std::uintptr_t*>(names), 2, nullptr, -1);
  }
  // Undone in the reverse order of SetUp: the form goes while the control library and its resource
  // are still there. A failed ASSERT in SetUp still leads here, where deleting a null form does
  // nothing.
  void TearDown() override
  {
    delete form;
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  // Paints one item into a fresh 100 by 16 image and hands the image to the caller. The record's
  // rectangle covers the whole image, so x and y in the checks count from the item's own corner.
  std::unique_ptr<MEMIMAGE> draw(CHECKLIST* c, int item, UINT state)
  {
    auto image = std::make_unique<MEMIMAGE>(100, 16);
    DRAWITEMSTRUCT d = draw_item_record(ODT_LISTBOX, c->hwnd, item, state, image->dc, RECT{0, 0, 100, 16});
    EXPECT_EQ(c->draw_item(&d, 0), 1);
    return image;
  }
  static int count_of(const MEMIMAGE& i, COLORREF c, int x0, int x1)
  {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = x0; x < x1; ++x) n += i.at(x, y) == c;
    return n;
  }
  FORM* form = nullptr;
  CHECKLIST* raised = nullptr;
  CHECKLIST* flat = nullptr;
};

TEST_F(CHECKLIST_TEST, ItemsAreATextHighAndOnlyTheRaisedListTakesTheFace)
{
  HDC dc = GetDC(raised->hwnd);
  HGDIOBJ old = SelectObject(dc, raised->font());
  SIZE s;
  GetTextExtentPoint32(dc, "AWZplijq", 8, &s);
  SelectObject(dc, old);
  ReleaseDC(raised->hwnd, dc);
  // A text height of 13 gives 15, while a height of 8 would give 10 and is raised to 12.
  EXPECT_EQ(SendMessage(raised->hwnd, LB_GETITEMHEIGHT, 0, 0), std::max(12, static_cast<int>(s.cy) + 2));
  EXPECT_NE(GetProp(raised->hwnd, "QX3DCTL"), nullptr);
  EXPECT_EQ(GetProp(flat->hwnd, "QX3DCTL"), nullptr) << "option 1 keeps the window's own colours";
}

TEST_F(CHECKLIST_TEST, TheSelectionShowsAsACheckMark)
{
  COLORREF paper = GetSysColor(COLOR_WINDOW), face = GetSysColor(COLOR_BTNFACE);
  auto empty = draw(raised, 0, 0);
  auto checked = draw(raised, 0, ODS_SELECTED);
  EXPECT_EQ(empty->at(60, 1), face) << "the raised list paints on the face";
  EXPECT_EQ(empty->at(6, 8), paper) << "inside an empty box";
  // Columns 2 to 11 hold the box and columns from 18 on the text. Comparing with the empty box
  // keeps the check free of the mark's exact shape.
  EXPECT_LT(count_of(*checked, paper, 2, 12), count_of(*empty, paper, 2, 12)) << "the mark covers part of the box";
  EXPECT_EQ(count_of(*checked, paper, 18, 100), count_of(*empty, paper, 18, 100)) << "the text is the same";
  EXPECT_GT(count_of(*empty, GetSysColor(COLOR_WINDOWTEXT), 18, 96), 0) << "the item's text";

  auto plain = draw(flat, 1, 0);
  EXPECT_EQ(plain->at(60, 1), paper) << "option 1 paints on the window colour";
  EXPECT_EQ(plain->at(2, 8), GetSysColor(COLOR_WINDOWTEXT)) << "a plain box at x = 2";
  auto focused = draw(flat, 1, ODS_FOCUS);
  EXPECT_NE(count_of(*focused, paper, 16, 100), count_of(*plain, paper, 16, 100)) << "a focus rectangle";
}
}  // namespace
