// The graphics style dialogs: follow boxes that remember the user's own
// values, the lock's rules for the line group, the global list's new,
// delete and undo, and the name form.
#include <cstring>
#include <string>

#include "graphics/gstyle.h"
#include "graphics/printcmds.h"
#include "graphics/styledlg.h"
#include "graphics/stylelist.h"
#include "platform/res/res.h"
#include "tests/graphics/dialog_fixture.h"
#include "winframe/alert.h"
#include "winframe/button.h"
#include "winframe/combobox.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/spinedit.h"

namespace {
// Runs the dialogs without a user: messages and button presses go straight to an open form, while
// keys are queued beforehand for prompts that read them later. The working style has a width of
// 0.5 MM and its parent WIRES has 0.4 MM, so the width shown tells whose value is in use. Forms
// are started without a modal loop, which lets a test look at the controls between steps. Edits
// reach the style itself when the form is applied.
constexpr int32_t MM = 100000;  // design units

class STYLEDLG_TEST : public GRAPHICS_DIALOG_TEST {
 protected:
  void SetUp() override
  {
    GRAPHICS_DIALOG_TEST::SetUp();
    list.clear();
    GSTYLE parent;
    // The multiplication comes first: 4 * MM / 10 is 40000, whereas 4 / 10 in integers would be 0.
    parent.init(0x000000, 4 * MM / 10);
    list.define("WIRES", parent);
    GSTYLE other;
    other.init(0x0000FF, MM);
    list.define("OUTLINE", other);
    style.init(0x00FF00, 5 * MM / 10);
    // The parent has to be defined in the list before it can be found here, and the pointer is of
    // use only while the list keeps that entry.
    style.parent = list.find("WIRES");
    style.flags = GS_BIND;  // follows nothing
  }
  void TearDown() override
  {
    list.clear();
    GRAPHICS_DIALOG_TEST::TearDown();
  }
  // The object dialog, started without its modal loop.
  void open_object(const char* name)
  {
    FORMARGS caption{FORMARG::pointer("Edit Wire Style")};
    form = new FORM(frame.hwnd, name, false, edit_gstyle_handler, &caption);
    ASSERT_NE(form->hwnd, nullptr);
    // The order matters to the handler: the list first, then the style being edited.
    FORMARGS run{FORMARG::pointer(&list), FORMARG::pointer(&style)};
    form->start(0, &run);
  }
  int32_t shown_width()
  {
    // Starts at -1, so a field that yields no number is not mistaken for a width of 0.
    std::int32_t v = -1;
    dynamic_cast<INTSPIN*>(ctl("PWIDTH"))->field()->get_number(&v);
    return v;
  }
  void click(const char* name) { dynamic_cast<BUTTON*>(ctl(name))->press(PRESS_LEFT); }
  void choose(const char* name, int item)
  {
    auto* c = dynamic_cast<COMBOBOX*>(ctl(name));
    // CB_SETCURSEL changes the selection without notifying the parent, so the steps below pass the
    // choice on and tell the form.
    SendMessage(c->hwnd, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    c->exchange(0);
    SendMessage(form->hwnd, 0x650, static_cast<WPARAM>(c->get_id()), 0);
  }
  static void type(const char* text)
  {
    for (const char* c = text; *c; ++c) {
      // Virtual key codes of letters equal their capitals, so 't' is sent as 'T'. This holds for
      // letters and digits, not for punctuation. The Return at the end accepts the entry, and an
      // empty text sends just that.
      UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(*c)));
      headless_key(vk, true);
      headless_key(vk, false);
    }
    headless_key(VK_RETURN, true);
    headless_key(VK_RETURN, false);
  }

  GSTYLELIST list;
  GSTYLE style;
};

TEST_F(STYLEDLG_TEST, FollowingTheParentShowsItsValueAndUncheckingBringsTheOwnBack)
{
  open_object("sm_edit_gsp");
  EXPECT_EQ(shown_width(), 5 * MM / 10);
  click("FP_PWIDTH");
  EXPECT_EQ(shown_width(), 4 * MM / 10) << "the parent's width";
  EXPECT_FALSE(enabled("PWIDTH")) << "a followed attribute cannot be edited";
  click("FP_PWIDTH");
  EXPECT_EQ(shown_width(), 5 * MM / 10) << "the user's own width again";
  // Applying copies the dialog's values into the style; the follow flag has to be clear again
  // after the second click.
  SendMessage(form->hwnd, MSG_FORM_APPLY, 0, 0);
  EXPECT_EQ(style.pen_width, 5 * MM / 10);
  EXPECT_EQ(style.flags & GS_FOLLOW_PEN_WIDTH, 0);
}

TEST_F(STYLEDLG_TEST, WithTheLockADashedPenHasNoWidthAndNoPenHasNoColour)
{
  // Set before the form opens, so that the lock's rules hold from the start.
  gstyle_lock = 1;
  open_object("sm_edit_gsa");
  choose("PSTYLE", 2);  // dashed
  EXPECT_EQ(shown_width(), 0);
  EXPECT_FALSE(enabled("PWIDTH"));
  EXPECT_FALSE(enabled("FP_PWIDTH"));
  EXPECT_TRUE(enabled("PCOLOUR"));
  choose("PSTYLE", 0);  // none
  EXPECT_FALSE(enabled("PCOLOUR"));
  EXPECT_FALSE(enabled("FP_PCOLOUR"));
  choose("BSTYLE", 2);  // horizontal hatch
  EXPECT_TRUE(enabled("OPAQUE"));
  EXPECT_FALSE(enabled("BBKCOLOUR")) << "not opaque yet";
  click("OPAQUE");
  EXPECT_TRUE(enabled("BBKCOLOUR"));
}

TEST_F(STYLEDLG_TEST, AStyleWithoutAParentInTheListIsNeverReconciled)
{
  style.parent = nullptr;
  open_object("sm_edit_gsp");
  click("FP_PWIDTH");
  // With no parent to take a value from, checking the follow box leaves the style's own width in
  // place.
  EXPECT_EQ(shown_width(), 5 * MM / 10);
}

TEST_F(STYLEDLG_TEST, TheGlobalListCreatesDeletesAndUndoes)
{
  form = new FORM(frame.hwnd, "sm_edit_ngs", false, edit_global_gstyles_handler, nullptr);
  ASSERT_NE(form->hwnd, nullptr);
  FORMARGS run{FORMARG::pointer(&list), FORMARG::pointer(list.find("WIRES"))};
  form->start(0, &run);
  auto* names = dynamic_cast<COMBOBOX*>(ctl("STYLELIST"));
  EXPECT_STREQ(names->item_text(names->selected()), "WIRES");
  EXPECT_FALSE(enabled("UNDO"));
  // Stands in for a user's edit: the number is set, the control exchanges it, and the message
  // tells the form. The width is then 1 MM against the stored 0.4 MM, which enables UNDO.
  dynamic_cast<INTSPIN*>(ctl("PWIDTH"))->field()->set_number(MM);
  ctl("PWIDTH")->exchange(0);
  SendMessage(form->hwnd, 0x641, 1025, 0);
  EXPECT_TRUE(enabled("UNDO")) << "the working style differs";
  SendMessage(form->hwnd, MSG_BUTTON_NOTE, 167, 0);
  EXPECT_EQ(shown_width(), 4 * MM / 10) << "undo shows the stored entry";

  // The name is queued first, because the next SendMessage does not return until the name prompt
  // it opens has been answered.
  type("thick");
  SendMessage(form->hwnd, MSG_BUTTON_NOTE, 171, 0);
  ASSERT_NE(list.find("thick"), nullptr) << "a new entry with the working style";
  EXPECT_STREQ(names->item_text(names->selected()), "thick");

  int before = names->count();
  set_alerts_modal_when_headless(true);
  // Queued ahead for the same reason: the confirmation appears while the delete message is being
  // handled. Alerts are modal only for this stretch.
  headless_key('Y', true);
  headless_key('Y', false);
  SendMessage(form->hwnd, MSG_BUTTON_NOTE, 129, 0);
  set_alerts_modal_when_headless(false);
  EXPECT_EQ(names->count(), before - 1) << "deleted at once";
  // Deletion takes the name out of the combo box, but the list entry remains, can still be found
  // and carries a mark.
  EXPECT_NE(list.find("thick")->flags & STYLEDEF_DELETED, 0);
}

TEST_F(STYLEDLG_TEST, TheNameFormGivesTheTypedNameOrNothing)
{
  // The limit passed is 20, so 22 bytes leave room for the terminating zero.
  char name[22] = "OLD";
  type("");
  EXPECT_TRUE(ask_name(frame.hwnd, "Rename", "Rename \"OLD\" to:", "Style Name", name, 20));
  EXPECT_STREQ(name, "OLD") << "the initial text is offered";
  char fresh[22] = "";
  type("abc");
  EXPECT_TRUE(ask_name(frame.hwnd, "Create", "New style's name:", "Style Name", fresh, 20));
  EXPECT_STREQ(fresh, "abc");
  // Escape makes the form return false, and the caller's buffer must keep its old text.
  headless_key(VK_ESCAPE, true);
  headless_key(VK_ESCAPE, false);
  EXPECT_FALSE(ask_name(frame.hwnd, "Rename", "Rename to:", "Style Name", name, 20));
  EXPECT_STREQ(name, "OLD");
}
}  // namespace
