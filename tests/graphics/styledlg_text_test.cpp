// The text style dialogs: the face list, what the stroke font enables, a
// followed height coming and going, and which endings store the global entry.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/printcmds.h"
#include "graphics/styledlg.h"
#include "graphics/stylelist.h"
#include "graphics/tstyle.h"
#include "tests/graphics/dialog_fixture.h"
#include "winframe/button.h"
#include "winframe/combobox.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/spinedit.h"

namespace {
// Opens the text style forms without a modal loop and acts on their controls by messages and
// button presses. The working style is INCH / 5 high and its parent LABELS is INCH / 10, so the
// height shown tells which of them is in use; their widths are equal and could not. The page form
// edits the fixture's own style, whereas the global form is started with a null style.
constexpr int32_t INCH = 2540000;

class TEXTDLG_TEST : public GRAPHICS_DIALOG_TEST {
 protected:
  void SetUp() override
  {
    GRAPHICS_DIALOG_TEST::SetUp();
    list.clear();
    TSTYLE parent;
    parent.init(DEFAULT_FONT, INCH / 10, INCH / 10, 0, TS_VISIBLE);
    list.define("LABELS", parent);
    style.init(DEFAULT_FONT, INCH / 5, INCH / 10, 0xFF0000, TS_VISIBLE);
    // Found only after the list entry exists. The flags are assigned after init, which replaces
    // whatever init put there.
    style.parent = list.find("LABELS");
    style.flags = TS_VISIBLE | TS_BIND;  // follows nothing
  }
  void TearDown() override
  {
    list.clear();
    GRAPHICS_DIALOG_TEST::TearDown();
  }
  void open_page()
  {
    FORMARGS caption{FORMARG::pointer("Style")};
    form = new FORM(frame.hwnd, "sm_edit_ts", false, edit_tstyle_page_handler, &caption);
    ASSERT_NE(form->hwnd, nullptr);
    FORMARGS run{FORMARG::pointer(&list), FORMARG::pointer(&style)};
    form->start(0, &run);
  }
  COMBOBOX* faces() { return dynamic_cast<COMBOBOX*>(ctl("FONTFACE")); }

  TSTYLELIST list;
  TSTYLE style;
};

TEST_F(TEXTDLG_TEST, TheFaceListStartsWithTheTwoOwnFontsThenTrueTypeFacesByName)
{
  open_page();
  COMBOBOX* box = faces();
  ASSERT_GE(box->count(), 2);
  EXPECT_STREQ(box->item_text(0), "Default Font");
  EXPECT_STREQ(box->item_text(1), "Vector Font");
  std::vector<std::string> rest;
  for (int i = 2; i < box->count(); ++i) rest.emplace_back(box->item_text(i));
  // The strict comparison ignores case and also fails on equal neighbours, so it proves order and
  // uniqueness together. Starting at 1 makes a list of no or one face pass.
  for (std::size_t i = 1; i < rest.size(); ++i)
    EXPECT_LT(strcasecmp(rest[i - 1].c_str(), rest[i].c_str()), 0) << "sorted, each face once";
}

TEST_F(TEXTDLG_TEST, TheStrokeFontTakesAWidthAndNoEffects)
{
  open_page();
  // Selecting by code is followed by the exchange and by the message a user's choice would bring,
  // so that the form can enable or disable the other controls.
  auto choose = [&](const char* face) {
    faces()->select_text(face);
    faces()->exchange(0);
    SendMessage(form->hwnd, MSG_COMBO_EDIT, static_cast<WPARAM>(faces()->get_id()), faces()->selected());
  };
  ASSERT_GT(faces()->count(), 2) << "the display has TrueType faces";
  // The first two entries are the built-in fonts, so index 2 is the first TrueType face. The name
  // is copied because the box is changed next.
  std::string true_type = faces()->item_text(2);
  choose(true_type.c_str());
  EXPECT_FALSE(enabled("WIDTH")) << true_type;
  EXPECT_TRUE(enabled("BOLD"));
  EXPECT_TRUE(enabled("FP_BOLD"));
  choose("Vector Font");
  // The TrueType face was chosen first so that this shows a change: WIDTH goes from disabled to
  // enabled, and the effects go the other way.
  EXPECT_TRUE(enabled("WIDTH"));
  EXPECT_TRUE(enabled("FP_WIDTH"));
  for (const char* n :
       {"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT", "FP_BOLD", "FP_ITALIC", "FP_UNDERLINE", "FP_STRIKEOUT"})
    EXPECT_FALSE(enabled(n)) << n;
  EXPECT_TRUE(enabled("FP_COLOUR")) << "stays enabled";
}

TEST_F(TEXTDLG_TEST, AFollowedHeightIsTheParentsAndComesBackWhenUnchecked)
{
  open_page();
  auto height = [&] {
    std::int32_t v = -1;
    dynamic_cast<INTSPIN*>(ctl("HEIGHT"))->field()->get_number(&v);
    return v;
  };
  EXPECT_EQ(height(), INCH / 5);
  // The first press shows the parent's height and locks the field; the second must bring back INCH
  // / 5, so the form has to keep the user's value in the meantime.
  dynamic_cast<BUTTON*>(ctl("FP_HEIGHT"))->press(PRESS_LEFT);
  EXPECT_EQ(height(), INCH / 10);
  EXPECT_FALSE(enabled("HEIGHT"));
  dynamic_cast<BUTTON*>(ctl("FP_HEIGHT"))->press(PRESS_LEFT);
  EXPECT_EQ(height(), INCH / 5);
  SendMessage(form->hwnd, MSG_FORM_APPLY, 0, 0);
  // Applying after both presses must store the style's own height, not the parent's that was shown
  // in between.
  EXPECT_EQ(style.height, INCH / 5);
}

TEST_F(TEXTDLG_TEST, OnlyCloseStoresTheWorkingGlobalEntry)
{
  form = new FORM(frame.hwnd, "sm_edit_nts", false, edit_global_tstyles_handler, nullptr);
  ASSERT_NE(form->hwnd, nullptr);
  // No entry is named to start with, so the controls show default values.
  FORMARGS run{FORMARG::pointer(&list), FORMARG::pointer(nullptr)};
  form->start(0, &run);
  // The handler is called directly to read its answer: 1 for ending 145 and 2 for cancel. The form
  // remains open, as the checks below still read its controls.
  EXPECT_EQ(edit_global_tstyles_handler(form, MSG_FORM_QUERYEND, 145, 0), 1);
  EXPECT_EQ(edit_global_tstyles_handler(form, MSG_FORM_QUERYEND, IDCANCEL, 0), 2);
  EXPECT_STREQ(faces()->item_text(0), "Default Font");
  EXPECT_TRUE(enabled("WIDTH")) << "the default face is the stroke font until a design names another";
  EXPECT_FALSE(enabled("BOLD"));
}
}  // namespace
