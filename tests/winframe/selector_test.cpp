// SELECTOR: lists of forms built from their control texts, refills and
// their select modes, the change notices, and the bound variables.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/res/res.h"
#include "tests/winframe/form_notes.h"
#include "tests/winframe/mixed_names.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/selector.h"

// Compiled resources linked in as bytes; they hold the form "LISTS".
extern const unsigned char talo_res_test_winframe_selector[];
extern const std::size_t talo_res_test_winframe_selector_size;

namespace {
constexpr FORMHANDLER handler = note_handler<MSG_LIST_SELCHANGE, MSG_LIST_KEY>;

// "beta" stands at 1 and 5, so a search has two matches to choose from. The multiple list is given
// five items and so has just one.
const char* const names[] = {"alpha", "beta", "gamma", "delta", "echo", "beta"};

class SELECTOR_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_selector, talo_res_test_winframe_selector_size);
    open_frame_with_controls();
    notes.clear();
    // Each list takes three arguments in turn: the address of its bound variable, the table of
    // texts and the number of items.
    args = FORMARGS{FORMARG::pointer(&one),  FORMARG::pointer(names), FORMARG::integer(6),
                    FORMARG::pointer(&many), FORMARG::pointer(names), FORMARG::integer(5)};
    form = new FORM(frame.hwnd, "LISTS", false, handler, &args);
    form->start(2);
    drain_all();
    list = dynamic_cast<SELECTOR*>(form->control_by_name("ONE"));
    multi = dynamic_cast<SELECTOR*>(form->control_by_name("MANY"));
  }
  void TearDown() override
  {
    delete form;
    // The index array stored through the binding belongs to the test; it is freed after the form,
    // and stays null where no test wrote it.
    delete[] many;
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  void click(SELECTOR* s, int item)
  {
    RECT r;
    // The item's rectangle comes in the list's client coordinates, so its middle is converted to
    // the screen before the click.
    SendMessage(s->hwnd, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(s->hwnd, &p);
    headless_button(MOUSE_BUTTON::left, true, p);
    headless_button(MOUSE_BUTTON::left, false, p);
    drain_all();
  }
  int one = 2;
  int* many = nullptr;
  FORMARGS args;
  FORM* form = nullptr;
  SELECTOR* list = nullptr;
  SELECTOR* multi = nullptr;
};

TEST_F(SELECTOR_TEST, TheControlTextFillsAndLoadsTheLists)
{
  ASSERT_NE(list, nullptr);
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(list->count(), 6);
  EXPECT_EQ(multi->count(), 5);
  EXPECT_EQ(SendMessage(list->hwnd, LB_GETCURSEL, 0, 0), 2) << "loaded from the bound int";
  EXPECT_STREQ(list->item_text(2), "gamma");
  // 65536 + 4 keeps its low 16 bits, 4, and finds "echo". An index outside the list gives an empty
  // string, not null.
  EXPECT_STREQ(list->item_text(65536 + 4), "echo") << "the index is taken as 16 bits";
  EXPECT_STREQ(list->item_text(70000), "") << "4464 is out of range";
  EXPECT_STREQ(list->item_text(9), "");
  EXPECT_EQ(list->find_text("BETA"), 1) << "the first of two equal items";
  // The second argument turns on exact case; by default case is ignored.
  EXPECT_EQ(list->find_text("BETA", false), -1);
}

TEST_F(SELECTOR_TEST, ClicksSendChangesWithOldAndNewAndWriteTheVariable)
{
  SetFocus(list->hwnd);
  drain_all();
  // Item 2 is clicked first and its notes dropped, so the next click is a plain change from 2 to
  // 4.
  click(list, 2);
  notes.clear();
  click(list, 4);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].message, MSG_LIST_SELCHANGE);
  EXPECT_EQ(notes[0].wParam, 300u);
  // The old index is in the high word and the new one in the low word: 2 and 4 make 0x00020004.
  EXPECT_EQ(notes[0].lParam, 0x00020004);
  EXPECT_EQ(one, 4);
  notes.clear();
  // The item is already selected, so no change is sent; a click note comes instead, with the mouse
  // message in lParam.
  click(list, 4);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].message, MSG_LIST_CLICK);
  EXPECT_EQ(notes[0].lParam, static_cast<LPARAM>(WM_LBUTTONUP));
}

TEST_F(SELECTOR_TEST, RefillsFollowTheirSelectMode)
{
  const char* const moved[] = {"x", "y", "zeta", "beta"};
  // set_items takes its texts as pointer-sized integers, hence the casts.
  std::vector<std::uintptr_t> table;
  for (const char* t : moved) table.push_back(reinterpret_cast<std::uintptr_t>(t));
  SendMessage(list->hwnd, LB_SETCURSEL, 1, 0);
  // The selection is kept by text, not by index: "beta" is selected at 1 and found again at 3 in
  // the new table.
  list->set_items(table.data(), 4, nullptr, SEL_SAVED);
  EXPECT_EQ(SendMessage(list->hwnd, LB_GETCURSEL, 0, 0), 3) << "beta moved from 1 to 3";
  EXPECT_EQ(one, 3) << "flag D writes the variable";
  list->set_items(table.data(), 4, nullptr, SEL_NONE);
  EXPECT_EQ(SendMessage(list->hwnd, LB_GETCURSEL, 0, 0), -1);
  SendMessage(list->hwnd, LB_SETCURSEL, 3, 0);
  // Packed items each end in a NUL, and an empty one ends the list. "beta" is not among them and
  // old index 3 is past the end of two items, so the selection falls to 0.
  list->set_items_packed("one\0two\0\0", 0, -1, SEL_SAVED_OR_OLD);
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(SendMessage(list->hwnd, LB_GETCURSEL, 0, 0), 0) << "old index 3 is gone: item 0";
  SendMessage(multi->hwnd, LB_SETSEL, TRUE, 1);
  multi->set_items(table.data(), 4, nullptr, 2);
  EXPECT_EQ(multi->selected_count(), 0) << "a multiple list refills with nothing selected";
}

TEST_F(SELECTOR_TEST, AMultipleIndexBindingStoresAFreshArray)
{
  SendMessage(multi->hwnd, LB_SETSEL, TRUE, 1);
  SendMessage(multi->hwnd, LB_SETSEL, TRUE, 3);
  // Holds {0, -1} beforehand, so the checks below pass only if exchange puts another array in its
  // place.
  many = new int[2]{0, -1};
  multi->exchange(0);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many[0], 1);
  EXPECT_EQ(many[1], 3);
  EXPECT_EQ(many[2], -1);
  int* given = nullptr;
  // The count leaves out the closing -1, and the caller frees the array.
  EXPECT_EQ(multi->selected_indices(&given), 2);
  EXPECT_EQ(given[2], -1);
  delete[] given;
  std::uint16_t flags16[5];
  // One flag for each item; the result is the number of items, 5, not the 2 that are selected.
  EXPECT_EQ(multi->selected_flags(flags16), 5);
  EXPECT_EQ(std::vector<int>(flags16, flags16 + 5), (std::vector<int>{0, 1, 0, 1, 0}));
}
}  // namespace

namespace {
TEST_F(SELECTOR_TEST, ASortedListRefillsInItsOwnOrder)
{
  SELECTOR sorted;
  ASSERT_TRUE(sorted.create(form->hwnd, 77, 0, WS_CHILD | LBS_SORT));
  // Order ignores case. "alpha" and "Alpha" are equal and keep their given order, "pin" comes
  // before the longer names it begins, and the two longest differ just in their last letter, well
  // past the eight they share.
  const char* const texts[] = {"Pin_longer_name_b", "pin", "PIN_LONGER_NAME_A", "alpha", "Alpha", "pin_longer", "b"};
  std::vector<std::uintptr_t> table;
  for (const char* t : texts) table.push_back(reinterpret_cast<std::uintptr_t>(t));
  sorted.set_items(table.data(), 7, nullptr, SEL_NONE);
  std::vector<std::string> got;
  for (int i = 0; i < sorted.count(); ++i) got.emplace_back(sorted.item_text(i));
  EXPECT_EQ(got, (std::vector<std::string>{"alpha", "Alpha", "b", "pin", "pin_longer", "PIN_LONGER_NAME_A",
                                           "Pin_longer_name_b"}));
}

// Long tables take another sort; the order must be the one a sorted list builds
// by adding the names one at a time (equal names in their given order).
TEST_F(SELECTOR_TEST, ALongTableRefillsInTheOrderOfAddingOneByOne)
{
  std::vector<std::string> texts;
  add_mixed_names(texts, 3000, "aA_b1");
  std::vector<std::uintptr_t> table;
  // The pointers are taken once `texts` is complete, because adding to the vector can move the
  // strings.
  for (const std::string& t : texts) table.push_back(reinterpret_cast<std::uintptr_t>(t.c_str()));
  SELECTOR sorted;
  ASSERT_TRUE(sorted.create(form->hwnd, 77, 0, WS_CHILD | LBS_SORT));
  sorted.set_items(table.data(), static_cast<int>(table.size()), nullptr, SEL_NONE);
  // A plain sorted list box serves as the reference: LB_ADDSTRING puts each name in its place as
  // it comes.
  HWND one_by_one =
      CreateWindowEx(0, "LISTBOX", "", WS_CHILD | LBS_SORT, 0, 0, 10, 10, form->hwnd, nullptr, nullptr, nullptr);
  for (const std::string& t : texts) SendMessage(one_by_one, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  ASSERT_EQ(sorted.count(), 3000);
  std::vector<std::string> got;
  std::vector<std::string> want;
  // Names have at most 13 letters, so 32 bytes hold each one with its NUL.
  char line[32];
  for (int i = 0; i < 3000; ++i) {
    got.emplace_back(sorted.item_text(i));
    SendMessage(one_by_one, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
    want.emplace_back(line);
  }
  // The comparison is exact in case, so it also catches equal names such as "a" and "A" that have
  // changed places.
  EXPECT_EQ(got, want);
  DestroyWindow(one_by_one);
}
}  // namespace
