// The order-names dialog: each operation on the selected positions as a
// table, then the dialog itself through its handler's messages and clicks.
#include <string>
#include <vector>

#include "tests/winframe/winframe_fixture.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/ordernames.h"
#include "winframe/selector.h"

namespace {
// Joins the first n names with no separator, so one string comparison checks the whole order of a
// pointer array.
std::string joined(char* const* names, int n)
{
  std::string s;
  for (int i = 0; i < n; ++i) s += names[i];
  return s;
}

TEST(ORDERNAMES, EachOperationMovesTheSelectedNames)
{
  // Each name is a single letter, so a string spells the whole order. `selected` gives positions
  // before the operation, `moved_to` the positions of the same names after it.
  struct CASE {
    const char* names;
    std::vector<int> selected;
    int operation;
    const char* after;
    std::vector<int> moved_to;
  };
  // Up with {0, 2}: a is already at the top and stays, c passes b, giving "acbdef" and {0, 1}.
  // Sort and reverse use just the selected positions: {0, 3, 4} of "dCbAe" holds d, A and e, which
  // go back as A, d, e while C and b keep their places.
  const CASE cases[] = {
      {"abcdef", {0, 1}, ORDER_UP, "abcdef", {0, 1}},  // a block at the top stays
      {"abcdef", {2, 3}, ORDER_UP, "acdbef", {1, 2}},
      {"abcdef", {0, 2}, ORDER_UP, "acbdef", {0, 1}},
      {"abcdef", {4, 5}, ORDER_DOWN, "abcdef", {4, 5}},
      {"abcdef", {0, 2}, ORDER_DOWN, "badcef", {1, 3}},
      {"abcdef", {1, 4}, ORDER_TOP, "beacdf", {0, 1}},
      {"abcdef", {1, 4}, ORDER_BOTTOM, "acdfbe", {4, 5}},
      {"abcdef", {5}, ORDER_BOTTOM, "abcdef", {5}},
      {"dCbA", {2}, ORDER_SORT, "dCbA", {2}},
      {"dCbA", {0, 1, 2, 3}, ORDER_SORT, "AbCd", {0, 1, 2, 3}},
      {"dCbAe", {0, 3, 4}, ORDER_SORT, "ACbde", {0, 3, 4}},
      {"abcdef", {0, 2, 4}, ORDER_REVERSE, "ebcdaf", {0, 2, 4}},
      {"abcdef", {}, ORDER_TOP, "abcdef", {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.names) + " op " + std::to_string(c.operation));
    std::string text = c.names;
    std::vector<std::string> owned;
    for (char ch : text) owned.emplace_back(1, ch);
    // The pointers are taken in a second loop, once `owned` is complete: growing the vector moves
    // its strings, and short strings keep their characters inside the object.
    std::vector<char*> names;
    for (std::string& s : owned) names.push_back(s.data());
    int n = static_cast<int>(names.size());
    // The pointers are permuted in place, so `names` itself shows the new order; the returned
    // vector says where the selection went.
    std::vector<int> moved = reorder_names(names.data(), n, c.selected, c.operation);
    EXPECT_EQ(joined(names.data(), n), c.after);
    EXPECT_EQ(moved, c.moved_to);
  }
}

class ORDERNAMES_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_frame_with_controls();
    // These point into the strings of `owned`, which must not be resized or reassigned while the
    // form is using the array.
    for (std::string& s : owned) names.push_back(s.data());
    // Caption, name array and count, in that order. `args` is a fixture member, so it is still
    // there for as long as the form exists.
    args = FORMARGS{FORMARG::pointer("Set Library Order"), FORMARG::pointer(names.data()),
                    FORMARG::integer(static_cast<std::intptr_t>(names.size()))};
    form = new FORM(frame.hwnd, "df_ordernames", false, order_names_handler, &args);
    ASSERT_NE(form->hwnd, nullptr);
    form->start(2);
    drain_all();
    list = dynamic_cast<SELECTOR*>(form->control_by_name("ITEMS"));
    ASSERT_NE(list, nullptr);
  }
  // Undoes SetUp in reverse, the form before the control library. It also runs when an ASSERT in
  // SetUp fails, and deleting a null form is harmless.
  void TearDown() override
  {
    delete form;
    done_controls();
    WINFRAME_TEST::TearDown();
  }
  std::vector<std::string> shown()
  {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.emplace_back(list->item_text(i));
    return out;
  }
  void select(std::initializer_list<int> items)
  {
    // Index -1 with FALSE clears the whole selection. LB_SETSEL sends no notification of its own,
    // so the change message below is what makes the handler enable or disable its buttons.
    SendMessage(list->hwnd, LB_SETSEL, FALSE, -1);
    for (int i : items) SendMessage(list->hwnd, LB_SETSEL, TRUE, i);
    SendMessage(form->hwnd, MSG_LIST_SELCHANGE, ORDER_ITEMS, static_cast<LPARAM>(0xFFFFFFFFu));
  }
  bool enabled(int id) { return IsWindowEnabled(GetDlgItem(form->hwnd, id)) != FALSE; }
  void click(int id)
  {
    HWND b = GetDlgItem(form->hwnd, id);
    RECT r;
    GetClientRect(b, &r);
    // Aims at the middle of the button, converted to screen coordinates for the headless mouse.
    // Draining afterwards means the handler has run when this returns.
    POINT p{r.right / 2, r.bottom / 2};
    ClientToScreen(b, &p);
    headless_button(MOUSE_BUTTON::left, true, p);
    headless_button(MOUSE_BUTTON::left, false, p);
    drain_all();
  }

  std::vector<std::string> owned{"Parts", "analog", "Digital", "power", "Connectors"};
  std::vector<char*> names;
  FORMARGS args;
  FORM* form = nullptr;
  SELECTOR* list = nullptr;
};

TEST_F(ORDERNAMES_TEST, TheListShowsTheNamesWithTheMovingButtonsOff)
{
  char caption[64] = {};
  GetWindowText(form->hwnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Set Library Order");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Parts", "analog", "Digital", "power", "Connectors"}));
  EXPECT_EQ(list->selected_count(), 0);
  for (int id : {ORDER_TOP, ORDER_UP, ORDER_DOWN, ORDER_BOTTOM, ORDER_SORT, ORDER_REVERSE, ORDER_NONE})
    EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(ORDER_ALL));
  SendMessage(form->hwnd, MSG_BUTTON_NOTE, ORDER_ALL, 0);
  EXPECT_EQ(list->selected_count(), 5);
  EXPECT_FALSE(enabled(ORDER_ALL));
  EXPECT_TRUE(enabled(ORDER_NONE));
  EXPECT_TRUE(enabled(ORDER_SORT));
  SendMessage(form->hwnd, MSG_BUTTON_NOTE, ORDER_NONE, 0);
  EXPECT_EQ(list->selected_count(), 0);
  EXPECT_FALSE(enabled(ORDER_TOP));
}

TEST_F(ORDERNAMES_TEST, OperationsReorderTheCallersArrayAndKeepTheMovedNamesSelected)
{
  select({1, 4});
  EXPECT_TRUE(enabled(ORDER_TOP));
  SendMessage(form->hwnd, MSG_BUTTON_NOTE, ORDER_TOP, 0);
  EXPECT_EQ(joined(names.data(), 5), "analogConnectorsPartsDigitalpower");
  EXPECT_EQ(shown(), (std::vector<std::string>{"analog", "Connectors", "Parts", "Digital", "power"}));
  // selected_indices allocates the array and the caller frees it with delete[].
  int* picked = nullptr;
  EXPECT_EQ(list->selected_indices(&picked), 2);
  EXPECT_EQ(picked[0], 0);
  EXPECT_EQ(picked[1], 1);
  delete[] picked;
  // A sort touches selected names alone, so everything is selected first. The expected order
  // ignores case: analog comes before Connectors.
  SendMessage(form->hwnd, MSG_BUTTON_NOTE, ORDER_ALL, 0);
  SendMessage(form->hwnd, MSG_BUTTON_NOTE, ORDER_SORT, 0);
  EXPECT_EQ(joined(names.data(), 5), "analogConnectorsDigitalPartspower");
  EXPECT_EQ(owned[0], "Parts") << "the names themselves are never copied or changed";
}

TEST_F(ORDERNAMES_TEST, TwoSelectedNamesGoToTheBottomAndOkEndsTheForm)
{
  select({2, 3});
  click(ORDER_BOTTOM);
  click(IDOK);
  // The OK click was already handled by the drain in click(), so the loop has to return a result
  // that was set before it began.
  EXPECT_EQ(form->message_loop(0), IDOK);
  EXPECT_EQ(joined(names.data(), 5), "PartsanalogConnectorsDigitalpower");
}
}  // namespace
