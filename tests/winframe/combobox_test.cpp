// COMBOBOX: combo boxes of forms built from their control texts, "(None)",
// the bound kinds, the change notice, and keys refused while recording.
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "tests/winframe/form_notes.h"
#include "tests/winframe/mixed_names.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/combobox.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/macro_play.h"
#include "winframe/macro_record.h"
#include "winframe/pump.h"
#include "winframe/winlist.h"

// Exercises combo boxes through one form whose four fields are bound to members of the fixture.
// Input goes in as simulated mouse and key events or as direct calls, drain_all() lets the queued
// events be handled, and the outcome is read from the bound variables, the window's own messages
// and the notes left by the form's handler. Two numberings run side by side: the window counts
// "(None)" as row 0, while COMBOBOX leaves it out and uses -1 for it. The last test compares a
// filled box with a plain system one.
extern const unsigned char talo_res_test_winframe_combobox[];
extern const std::size_t talo_res_test_winframe_combobox_size;

namespace {
constexpr FORMHANDLER handler = note_handler<MSG_COMBO_CHANGE, MSG_COMBO_DBLCLK>;

class FORM_COMBO_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_combobox, talo_res_test_winframe_combobox_size);
    open_frame_with_controls();
    notes.clear();
    std::strcpy(name, "beta");
    // The order ties the variables to the form's bound fields: KIND, RATE, NAME, PIN. The form
    // keeps using these members after construction, so it is deleted in TearDown, before they go.
    args = FORMARGS{FORMARG::pointer(&kind), FORMARG::pointer(&rate), FORMARG::text(name, sizeof name),
                    FORMARG::pointer(&pin)};
    form = new FORM(frame.hwnd, "COMBOS", false, handler, &args);
    form->start(2);
    drain_all();
  }
  void TearDown() override
  {
    // Put back first, because a test that stops early could leave recording on while the form is
    // taken down.
    macro_state = MACRO_IDLE;
    delete form;
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  COMBOBOX* combo(const char* n) { return dynamic_cast<COMBOBOX*>(form->control_by_name(n)); }
  // Takes screen coordinates. Both button events are only queued until drain_all() has them
  // handled, so callers can check results right after it.
  static void click(POINT p)
  {
    headless_button(MOUSE_BUTTON::left, true, p);
    headless_button(MOUSE_BUTTON::left, false, p);
    drain_all();
  }
  int kind = -1;
  int pin = -1;
  std::int32_t rate = 16;
  char name[8] = {};
  FORMARGS args;
  FORM* form = nullptr;
};

TEST_F(FORM_COMBO_TEST, NoneStandsForNoChoiceAndAChoiceNotifiesOldAndNew)
{
  COMBOBOX* k = combo("KIND");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->count(), 4);
  // Own index 0 is MONO, although the window's row 0 is "(None)".
  EXPECT_STREQ(k->item_text(0), "MONO");
  EXPECT_EQ(SendMessage(k->hwnd, CB_GETCURSEL, 0, 0), 0) << "(None) shows for -1";
  // Filled beforehand, so that the empty text below must have been written by the call.
  char text[16] = "x";
  EXPECT_EQ(GetWindowText(k->hwnd, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  k->exchange(0);
  EXPECT_EQ(kind, -1);
  // Open it and choose INPUT, the list's third row.
  SetFocus(k->hwnd);
  SendMessage(k->hwnd, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(SendMessage(k->hwnd, CB_GETDROPPEDSTATE, 0, 0));
  int ih = static_cast<int>(SendMessage(k->hwnd, CB_GETITEMHEIGHT, 0, 0));
  RECT w;
  GetWindowRect(k->hwnd, &w);
  // Counts from the box's bottom edge: one pixel for the list's border, two whole rows, and half
  // of the third. With rows of 16 pixels that is 1 + 32 + 8 = 41 pixels down. Row 2 of the window
  // is own index 1.
  click(POINT{w.left + 20, w.bottom + 1 + 2 * ih + ih / 2});
  EXPECT_EQ(kind, 1);
  std::vector<NOTE> changes;
  for (const NOTE& n : notes)
    if (n.message == MSG_COMBO_CHANGE) changes.push_back(n);
  ASSERT_EQ(changes.size(), 1u);
  // Both indexes are cut to 16 bits: the old -1 becomes 0xFFFF in the upper half, and the new 1
  // fills the lower.
  EXPECT_EQ(static_cast<DWORD>(changes[0].lParam), 0xFFFF0001u) << "old << 16 | new";
}

// Items that sort above "(None)" ('!' and '$' come before '(') stay below it.
TEST_F(FORM_COMBO_TEST, ASortedBoxKeepsNoneFirst)
{
  COMBOBOX* p = combo("PIN");
  ASSERT_NE(p, nullptr);
  char line[16] = "";
  SendMessage(p->hwnd, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(line));
  EXPECT_STREQ(line, "(None)");
  EXPECT_EQ(SendMessage(p->hwnd, CB_GETCURSEL, 0, 0), 0) << "-1 shows (None)";
  char text[16] = "x";
  EXPECT_EQ(GetWindowText(p->hwnd, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(p->count(), 3);
  EXPECT_STREQ(p->item_text(0), "!RESET");
  // Found in spite of the small letters. The own order is !RESET, $GND, VDD, so VDD has index 2.
  EXPECT_EQ(p->find_text("vdd"), 2);
  ASSERT_TRUE(p->select_index(1));
  // The choice reaches the bound variable at once, with no call to exchange().
  EXPECT_EQ(pin, 1);
  GetWindowText(p->hwnd, text, sizeof text);
  EXPECT_STREQ(text, "$GND");
  // An empty text selects "(None)", the counterpart of the empty text read from the box above.
  ASSERT_TRUE(p->select_text(""));
  EXPECT_EQ(pin, -1);
}

TEST_F(FORM_COMBO_TEST, NumbersShowAsTheirTextAndTextsStayInTheirBuffer)
{
  COMBOBOX* r = combo("RATE");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SendMessage(r->hwnd, CB_GETCURSEL, 0, 0), 1) << "16 is the second item";
  // Cleared so that the 16 below can only have come from the box, which still shows its second
  // item.
  rate = 0;
  r->exchange(0);
  EXPECT_EQ(rate, 16);
  COMBOBOX* n = combo("NAME");
  ASSERT_NE(n, nullptr);
  char shown[16];
  GetWindowText(n->hwnd, shown, sizeof shown);
  EXPECT_STREQ(shown, "beta");
  SetFocus(n->hwnd);
  for (char c : std::string("abcdefghijk")) {
    // Virtual key codes of letters are their capitals, hence toupper. Each key is also released,
    // as a real keyboard would do.
    headless_key(static_cast<UINT>(std::toupper(c)), true);
    headless_key(static_cast<UINT>(std::toupper(c)), false);
  }
  drain_all();
  // Eleven letters are typed into a buffer of 8, which has room for 7 and the terminator.
  EXPECT_EQ(std::strlen(name), 7u) << "the copy stays below the buffer's capacity";
}

TEST_F(FORM_COMBO_TEST, KeysAreRefusedWhileAMacroIsRecorded)
{
  COMBOBOX* r = combo("RATE");
  SetFocus(r->hwnd);
  drain_all();
  // Set by hand, without a recording file, since the refusal depends on the state alone.
  macro_state = MACRO_RECORDING;
  headless_key(VK_UP, true);
  headless_key(VK_UP, false);
  drain_all();
  EXPECT_EQ(SendMessage(r->hwnd, CB_GETCURSEL, 0, 0), 1);
  macro_state = MACRO_IDLE;
  // The same key now moves from 16 up to 8, which shows that it was the recording that stopped it
  // before.
  headless_key(VK_UP, true);
  headless_key(VK_UP, false);
  drain_all();
  EXPECT_EQ(SendMessage(r->hwnd, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(rate, 8);
}
}  // namespace

namespace {
TEST_F(FORM_COMBO_TEST, TheWindowKeepsItsPlaceAndAClickOnTheFieldOpensTheList)
{
  COMBOBOX* k = combo("KIND");
  RECT w, d;
  GetWindowRect(k->hwnd, &w);
  SendMessage(k->hwnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&d));
  // The combo's place in dialog units, the dropped list included. MapDialogRect turns it into
  // pixels in place, so the expected values follow the dialog's font.
  RECT du{8, 8, 108, 88};
  MapDialogRect(form->hwnd, &du);
  POINT at{du.left, du.top};
  ClientToScreen(form->hwnd, &at);
  // Grown one pixel about the union of its box and its dropped box.
  EXPECT_EQ(w.left, at.x - 1);
  EXPECT_EQ(w.top, at.y - 1);
  // One pixel is added on either side, which makes the left edge 1 less and the width 2 more.
  EXPECT_EQ(w.right - w.left, du.right - du.left + 2);
  EXPECT_EQ(d.bottom - d.top, du.bottom - du.top + 2);
  click(POINT{w.left + 20, w.top + 6});
  EXPECT_TRUE(SendMessage(k->hwnd, CB_GETDROPPEDSTATE, 0, 0));
}
}  // namespace

namespace {
TEST_F(FORM_COMBO_TEST, AChoiceWhileRecordingIsRecordedByItsText)
{
  allocate_window_list(WINDOW_LIST_CAPACITY);
  // The frame is listed and named before recording starts, and the list is freed after it has
  // stopped.
  list_window(&frame);
  frame.set_name("APPLNWIN");
  std::string path = runtime + "/choice.mac";
  macro_record_start(path.c_str());
  ASSERT_EQ(macro_state, MACRO_RECORDING);
  COMBOBOX* k = combo("KIND");
  RECT w, d;
  GetWindowRect(k->hwnd, &w);
  click(POINT{w.left + 20, w.top + 6});
  ASSERT_TRUE(SendMessage(k->hwnd, CB_GETDROPPEDSTATE, 0, 0));
  // The list opens under the box; "(None)", MONO, INPUT.
  GetWindowRect(k->hwnd, &d);
  int h = static_cast<int>(SendMessage(k->hwnd, CB_GETITEMHEIGHT, 0, 0));
  click(POINT{d.left + 20, d.bottom + 1 + 2 * h + h / 2});
  macro_stop();
  EXPECT_EQ(kind, 1) << "INPUT, after (None)";
  // Read after macro_stop(), when the recording is complete.
  std::ifstream in(path);
  std::vector<std::string> recorded;
  for (std::string l; std::getline(in, l);)
    if (l.find("CBCHANGE") != std::string::npos) recorded.push_back(l);
  // Exactly one line for one choice, although it took two clicks.
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_NE(recorded[0].find("\"INPUT\""), std::string::npos) << recorded[0];
  free_window_list();
}
}  // namespace

namespace {
// A sorted box filled from a table holds what adding the texts one at a time builds:
// without case, equal texts in their given order, "(None)" above them all.
TEST_F(FORM_COMBO_TEST, ASortedRefillHoldsTheOrderOfAddingOneByOne)
{
  // Hard cases for the order: texts equal to "(None)" without case, an empty one, characters that
  // sort before '(', bytes above 0x7F, and spellings of one word that differ in case or only past
  // the eighth character.
  std::vector<std::string> tricky = {"(none)",
                                     "(NONE)",
                                     "(",
                                     "",
                                     "!bang",
                                     "'quote",
                                     "\xC9t\xE9",
                                     "\xFF",
                                     "Zulu",
                                     "zulu",
                                     "ZULU_longer_than_eight",
                                     "zulu_LONGER_than_eight_b"};
  std::vector<std::string> many = tricky;
  add_mixed_names(many, 3000, "aA_b1(");
  for (const std::vector<std::string>* texts : {&tricky, &many}) {
    for (WORD none : {0, 1}) {
      HWND box = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 100, 100, form->hwnd,
                                nullptr, nullptr, nullptr);
      // The reference: a plain system box without a COMBOBOX around it, filled one text at a time.
      HWND one_by_one = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 100, 100,
                                       form->hwnd, nullptr, nullptr, nullptr);
      {
        COMBOBOX sorted(box);
        // Has to be set before set_items(), which fills the box with or without the "(None)" row.
        sorted.has_none = none;
        std::vector<std::uintptr_t> table;
        // The table holds bare pointers into the strings of *texts, which stay unchanged for the
        // whole round.
        for (const std::string& t : *texts) table.push_back(reinterpret_cast<std::uintptr_t>(t.c_str()));
        sorted.set_items(table.data(), static_cast<int>(table.size()), nullptr, -1);
        for (const std::string& t : *texts)
          SendMessage(one_by_one, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        // CB_INSERTSTRING does not sort, so "(None)" lands in row 0 even where CB_ADDSTRING would
        // have placed it lower.
        if (none) SendMessage(one_by_one, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("(None)"));
        int n = static_cast<int>(SendMessage(one_by_one, CB_GETCOUNT, 0, 0));
        ASSERT_EQ(SendMessage(box, CB_GETCOUNT, 0, 0), n);
        std::vector<std::string> got, want;
        // CB_GETLBTEXT is given no buffer size, so a longer text in the table would call for a
        // longer line here.
        char line[64];
        for (int i = 0; i < n; ++i) {
          SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
          got.emplace_back(line);
          SendMessage(one_by_one, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
          want.emplace_back(line);
        }
        // Compared with case, so two texts that the sort treats as equal must also stand in the
        // order they were given.
        EXPECT_EQ(got, want) << texts->size() << " texts, none " << none;
      }
      // The COMBOBOX has left its scope above, so the window it wraps is destroyed after it.
      DestroyWindow(box);
      DestroyWindow(one_by_one);
    }
  }
}
}  // namespace
