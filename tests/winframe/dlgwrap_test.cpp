// Wrapping a system dialog's children: each stock class gets its framework
// control, named by its id; owner-drawn buttons only when asked; the focus
// option and unwrapping.
#include <cstdint>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "platform/user/dialog.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/button.h"
#include "winframe/combobox.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"
#include "winframe/scrollbar.h"
#include "winframe/selector.h"
#include "winframe/staticwin.h"

namespace {
// Makes an empty system dialog, adds stock children to it, and lets wrap_dialog_controls() put
// framework controls over them. The wrappers are kept in a CONTROLLIST that hangs on the dialog as
// a window property, and wrapped() searches that list by name. A test therefore adds its children
// first and wraps afterwards. Later arguments of the wrapping call choose owner-drawn buttons,
// centring and the focus, and a return of 1 is success.
class DLGWRAP_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_frame_with_controls();
    dialog = CreateWindowEx(0, "#32770", "Dialog", WS_POPUP | WS_VISIBLE, 150, 120, 300, 200, frame.hwnd, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
  }
  // Unwrapping comes before the windows are destroyed. It also runs after a test that has already
  // unwrapped the dialog, so a second call must do no harm.
  void TearDown() override
  {
    unwrap_dialog_controls(dialog);
    DestroyWindow(dialog);
    done_controls();
    WINFRAME_TEST::TearDown();
  }
  // The id also sets the height on the dialog: 0x10 gives y = 4 + 32 = 36. Neighbouring ids
  // overlap, which does not matter here as nothing is clicked or read from the screen.
  HWND add(const char* cls, DWORD style, int id)
  {
    return CreateWindowEx(0, cls, "x", WS_CHILD | WS_VISIBLE | style, 4, 4 + id * 2, 60, 14, dialog,
                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  }
  CONTROLLIST* list() const { return static_cast<CONTROLLIST*>(GetProp(dialog, "QXCTRLS")); }
  // Gives null both when the name is not in the list and when the dialog has no list at all.
  BASECTRL* wrapped(const char* name) const
  {
    for (int i = 0; list() && i < list()->count; ++i)
      if (std::string(list()->at(i)->name) == name) return list()->at(i);
    return nullptr;
  }
  HWND dialog = nullptr;
};

TEST_F(DLGWRAP_TEST, EachStockClassGetsItsControlNamedByItsId)
{
  struct ROW {
    const char* cls;
    DWORD style;
    int id;
    const std::type_info* made;  // null: left as the system made it
  } rows[] = {
      {"LISTBOX", LBS_NOTIFY, 0x10, &typeid(SELECTOR)},
      {"COMBOBOX", CBS_DROPDOWNLIST, 0x11, &typeid(COMBOBOX)},
      {"Edit", WS_TABSTOP, 0x12, &typeid(EDITBOX)},
      {"BUTTON", BS_DEFPUSHBUTTON, 0x13, &typeid(GRAPHICBTN)},
      {"BUTTON", BS_PUSHBUTTON, 0x14, &typeid(GRAPHICBTN)},
      {"BUTTON", BS_GROUPBOX, 0x15, &typeid(GROUPBOX)},
      {"BUTTON", BS_OWNERDRAW, 0x16, nullptr},
      {"BUTTON", BS_AUTOCHECKBOX, 0x17, &typeid(CHECKBTN)},
      {"BUTTON", BS_AUTORADIOBUTTON, 0x18, &typeid(CHECKBTN)},
      {"STATIC", SS_LEFT, 0x19, &typeid(STATICWIN)},
      {"SCROLLBAR", SBS_HORZ, 0x1A, nullptr},
  };
  for (const ROW& r : rows) ASSERT_NE(add(r.cls, r.style, r.id), nullptr) << r.cls;
  ASSERT_EQ(wrap_dialog_controls(dialog, false, false, 0), 1);
  for (const ROW& r : rows) {
    char name[8];
    // Four hexadecimal digits in capitals, so id 0x1A is looked up as "001A".
    std::snprintf(name, sizeof name, "%04X", r.id);
    BASECTRL* c = wrapped(name);
    if (!r.made) {
      EXPECT_EQ(c, nullptr) << name;
      continue;
    }
    ASSERT_NE(c, nullptr) << name;
    // Compares the exact class, so a control of a derived class would not pass.
    EXPECT_EQ(typeid(*c), *r.made) << name;
    // The mask leaves the top four bits out of the comparison.
    EXPECT_EQ(c->flags & 0x0FFFFFFFu, CF_CLICKED) << name << ": presses notify the dialog as the system's do";
    char text[8] = "";
    GetWindowText(c->hwnd, text, sizeof text);
    if (r.id != 0x11 && r.id != 0x10) {
      EXPECT_STREQ(text, "x") << name << " keeps its own text";
    }
  }
  unwrap_dialog_controls(dialog);
  EXPECT_EQ(GetProp(dialog, "QXCTRLS"), nullptr);
}

TEST_F(DLGWRAP_TEST, OwnerDrawnButtonsAreWrappedWhenAskedAndTheFirstTabStopTakesTheFocus)
{
  // Each child but one fails the focus rule in its own way: this one is a tab stop but hidden, the
  // next is visible but no tab stop, and the edit field qualifies but comes after the owner-drawn
  // button.
  HWND hidden = add("BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0x20);
  ShowWindow(hidden, SW_HIDE);
  HWND plain = add("BUTTON", BS_PUSHBUTTON, 0x21);
  HWND drawn = add("BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0x22);
  HWND later = add("Edit", WS_TABSTOP, 0x23);
  ASSERT_TRUE(plain && drawn && later);
  ASSERT_EQ(wrap_dialog_controls(dialog, true, false, 1), 1);
  BASECTRL* c = wrapped("0022");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(typeid(*c), typeid(OWNERDRAWBTN));
  EXPECT_EQ(GetFocus(), drawn) << "the first visible enabled tab stop, and no later one";
}

TEST_F(DLGWRAP_TEST, TheCentreOptionPutsTheDialogOverItsParent)
{
  ASSERT_EQ(wrap_dialog_controls(dialog, false, true, 0), 1);
  RECT d, f;
  GetWindowRect(dialog, &d);
  GetWindowRect(frame.hwnd, &f);
  // One pixel is allowed because halving an odd sum drops the remainder.
  EXPECT_NEAR((d.left + d.right) / 2, (f.left + f.right) / 2, 1);
  EXPECT_NEAR((d.top + d.bottom) / 2, (f.top + f.bottom) / 2, 1);
  EXPECT_EQ(d.right - d.left, 300) << "the size is kept";
}
}  // namespace
