// LISTPANEL: the caption layout, button and list presses collected for
// apply_buttons, the tracker state it hands on, and the prefix cut off the
// listed names.
#include <string>
#include <vector>

#include "foundation/sortarray.h"
#include "platform/base/clock.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/basectrl.h"
#include "winframe/ctrllib.h"
#include "winframe/graphicbtn.h"
#include "winframe/listpanel.h"
#include "winframe/messages.h"
#include "winframe/selector.h"

namespace {
// Filled through tracker_button_state_hook, one entry for each state that is handed on. This lets
// the tests pass a null tracker and still see the state.
std::vector<std::int16_t> states;
void record_state(TRACKER*, std::int16_t s) { states.push_back(s); }

// Records the button actions it is asked for; button 2 declines.
class TESTPANEL : public LISTPANEL {
 public:
  using LISTPANEL::LISTPANEL;
  // The return value decides bit number index in the mask that apply_buttons returns. Declining
  // leaves the bit clear, but the press is used up all the same.
  bool button_action(TRACKER*, int index) override
  {
    actions.push_back(index);
    return index != 2;
  }
  std::vector<int> actions;
};

class LISTPANEL_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    LOGFONT lf = default_application_font();
    appln_data.font = lf;
    init_controls(&lf);
    open_frame();
    states.clear();
    tracker_button_state_hook = record_state;
    // The same pointer serves as key and as stored item, so selected_item() can be compared with
    // what names.find gives back. The literals live for the whole program; the cast just fits the
    // parameter type, and the text must not be written to.
    for (const char* k : {"LIB_gamma", "lib_alpha", "other", "LIB_beta"}) names.insert(k, const_cast<char*>(k));
  }
  void TearDown() override
  {
    // The panel holds a pointer to names and uses the controls, so it goes while both still exist.
    // Deleting null does nothing, which covers a test that stopped before make().
    delete panel;
    tracker_button_state_hook = nullptr;
    done_controls();
    WINFRAME_TEST::TearDown();
  }
  // Replaces the pointer without freeing an earlier panel, so callers that loop delete the old one
  // first. The list of the new panel is still empty; select_name or refresh fills it.
  TESTPANEL* make(const char* letters, const char* prefix = nullptr)
  {
    panel = new TESTPANEL(IBOX{10, 20, 169, 319}, letters, 0x321, "Devices", prefix, &names);
    ShowWindow(panel->hwnd, SW_SHOW);
    drain_all();
    return panel;
  }
  std::vector<std::string> listed()
  {
    std::vector<std::string> out;
    for (int i = 0; i < panel->list->count(); ++i) out.emplace_back(panel->list->item_text(i));
    return out;
  }
  static RECT box_in_panel(HWND child)
  {
    RECT r;
    GetWindowRect(child, &r);
    // The rectangle is converted as two points, its top left and bottom right corners. The result
    // is in the parent's client coordinates, so a child that hangs over the edge gets a left or
    // top of -1.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Takes a point in the window's own client coordinates and turns it into the screen coordinates
  // the mouse input needs. Press and release are both delivered by the time drain_all returns.
  void click(HWND window, POINT client)
  {
    ClientToScreen(window, &client);
    headless_button(MOUSE_BUTTON::left, true, client);
    headless_button(MOUSE_BUTTON::left, false, client);
    drain_all();
  }
  // The list must have been filled before this, since the click goes to the middle of the
  // rectangle the list box reports for the item.
  void click_item(int item)
  {
    RECT r;
    SendMessage(panel->list->hwnd, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    click(panel->list->hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Three pixels in keeps the press clear of the one-pixel overlap between neighbouring buttons.
  void click_button(int i) { click(panel->buttons[i]->hwnd, POINT{3, 3}); }

  SORTARRAY names{0, DUP_OVERWRITE, nullptr};
  TESTPANEL* panel = nullptr;
};

TEST_F(LISTPANEL_TEST, ButtonsSitInTheCaptionAndTheListFillsTheRest)
{
  struct CASE {
    const char* letters;
    int buttons;
  };
  // The last case has four letters and expects three buttons, so letters past the third are
  // ignored.
  for (CASE c : {CASE{"", 0}, CASE{"D", 1}, CASE{"DS", 2}, CASE{"DSLX", 3}}) {
    SCOPED_TRACE(c.letters);
    delete panel;
    panel = nullptr;
    make(c.letters);
    ASSERT_EQ(panel->button_count, c.buttons);
    RECT client;
    GetClientRect(panel->hwnd, &client);
    RECT list = box_in_panel(panel->list->hwnd);
    int cap = list.top;  // the list starts at the caption height
    EXPECT_GT(cap, 0);
    EXPECT_EQ(list.left, -1);
    EXPECT_EQ(list.right - list.left, client.right + 3);
    // The list starts at the caption height, so with a caption of 20 and a client height of 300 it
    // is 281 high and ends at 301, one pixel below the client area. Its sides hang over in the
    // same way.
    EXPECT_EQ(list.bottom - list.top, client.bottom - (cap + 2) + 3);
    for (int i = 0; i < c.buttons; ++i) {
      RECT b = box_in_panel(panel->buttons[i]->hwnd);
      // With a caption of 20 the buttons are 22 wide and start at -1, 20 and 41. The first ends at
      // 21, one pixel into the second.
      EXPECT_EQ(b.left, i * (cap + 2) - i - 1) << "button " << i << " overlaps its neighbour by a pixel";
      EXPECT_EQ(b.top, -1);
      EXPECT_EQ(b.right - b.left, cap + 2);
      EXPECT_EQ(b.bottom - b.top, cap + 2);
      EXPECT_EQ(panel->buttons[i]->face, std::string(1, c.letters[i]));
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{})) << "the list fills on the first refill";
  }
}

TEST_F(LISTPANEL_TEST, PressesWaitForApplyButtonsWhichConsumesThem)
{
  make("ABC");
  // Button 1 is pressed twice and button 2 once. The presses are counted in pending, but
  // apply_buttons asks for one action per button however often it was pressed, so the actions are
  // 1 and 2.
  click_button(1);
  click_button(1);
  click_button(2);
  EXPECT_EQ(panel->pending[1], 2);
  EXPECT_TRUE(panel->actions.empty()) << "nothing runs from the window procedure";
  EXPECT_EQ(panel->apply_buttons(nullptr), 0b010) << "button 2 declined";
  EXPECT_EQ(panel->actions, (std::vector<int>{1, 2}));
  EXPECT_EQ(states, (std::vector<std::int16_t>{0})) << "a button press is no list activity";
  panel->actions.clear();
  // The second call finds no presses left, so it returns an empty mask and asks for no action.
  EXPECT_EQ(panel->apply_buttons(nullptr), 0);
  EXPECT_TRUE(panel->actions.empty());
}

TEST_F(LISTPANEL_TEST, ListActivityGivesTheTrackerState13Once)
{
  make("AB");
  // Fills the list, which is empty after construction, so that there are items to click.
  panel->select_name(nullptr, true);
  click_item(1);
  EXPECT_EQ(panel->apply_buttons(nullptr), 0);
  advance_test_clock(5000);  // no double click
  click_item(1);             // a click that changes nothing counts too
  EXPECT_EQ(panel->apply_buttons(nullptr), 0);
  EXPECT_EQ(panel->apply_buttons(nullptr), 0);
  // One entry for each apply_buttons call: 13 after the first click, 13 after the second click on
  // the same item, then 0 because nothing happened in between.
  EXPECT_EQ(states, (std::vector<std::int16_t>{13, 13, 0}));
}

TEST_F(LISTPANEL_TEST, ADoubleClickPressesTheFirstButtonWhenThereIsOne)
{
  struct CASE {
    const char* letters;
    int mask;
  };
  for (CASE c : {CASE{"AB", 0b01}, CASE{"", 0}}) {
    SCOPED_TRACE(c.letters);
    delete panel;
    panel = nullptr;
    make(c.letters);
    panel->select_name(nullptr, true);
    // The clock is not advanced between these two clicks, so they count as a double click on item
    // 2. With buttons present that acts as a press of button 0 and gives mask 1; without buttons
    // the mask stays 0.
    click_item(2);
    click_item(2);
    EXPECT_EQ(SendMessage(panel->list->hwnd, LB_GETCURSEL, 0, 0), 2) << "the list keeps its selection";
    EXPECT_EQ(panel->apply_buttons(nullptr), c.mask);
    EXPECT_EQ(panel->actions, c.mask ? std::vector<int>{0} : std::vector<int>{});
  }
}

TEST_F(LISTPANEL_TEST, ThePrefixIsCutOnlyOffKeysThatBeginWithIt)
{
  make("", "lib_");
  panel->select_name(nullptr, true);
  // The order is that of the full keys, where capitals sort before small letters: LIB_beta,
  // LIB_gamma, lib_alpha, other. Cutting the prefix ignores case and does not re-sort, so alpha
  // ends up after gamma.
  EXPECT_EQ(listed(), (std::vector<std::string>{"beta", "gamma", "alpha", "other"}));
  struct CASE {
    const char* name;
    bool added;
    const char* shown;
  };
  // The third name is already in the collection, so add_name returns false and both counts stay as
  // they were.
  for (CASE c : {CASE{"LIB_delta", true, "delta"}, CASE{"zeta", true, "zeta"}, CASE{"lib_alpha", false, "alpha"}}) {
    SCOPED_TRACE(c.name);
    int before = names.count;
    int shown_before = panel->list->count();
    EXPECT_EQ(panel->add_name(c.name, true), c.added);
    EXPECT_EQ(names.count, before + (c.added ? 1 : 0));
    EXPECT_EQ(panel->list->count(), shown_before + (c.added ? 1 : 0));
    // The index in the sorted collection is used as the list position too, so this also checks
    // that both keep the same order.
    int at = names.find_index(c.name);
    ASSERT_GE(at, 0);
    EXPECT_STREQ(panel->list->item_text(at), c.shown);
    if (c.added) {
      EXPECT_EQ(panel->selected_item(), names.items[at]);
    }
  }
  // The scroll width must cover the widest name and 10 pixels more, also after names have been
  // added.
  EXPECT_GE(SendMessage(panel->list->hwnd, LB_GETHORIZONTALEXTENT, 0, 0), panel->list->max_text_width() + 10);
}

TEST_F(LISTPANEL_TEST, SelectNameRefillsWhenTheNameIsMissing)
{
  make("", "LIB_");
  // The result is the item's position; LIB_beta sorts first, hence 0.
  EXPECT_EQ(panel->select_name("LIB_beta", false), 0) << "absent from the empty list: refilled, then found";
  EXPECT_EQ(panel->selected_item(), names.find("LIB_beta"));
  EXPECT_EQ(panel->select_name("nothing", false), -1);
  EXPECT_LT(panel->select_name(nullptr, false), 0);
  EXPECT_EQ(panel->selected_item(), nullptr);
  panel->select_name("other", false);
  const char* added = "LIB_aardvark";
  // The new key sorts first and moves "other" from position 3 to 4. The list does not notice the
  // insert until refresh is given this same collection.
  names.insert(added, const_cast<char*>(added));
  SORTARRAY stranger;
  panel->refresh(&stranger);
  EXPECT_EQ(panel->list->count(), 4) << "another collection's change leaves the list";
  panel->refresh(&names);
  EXPECT_EQ(panel->list->count(), 5);
  EXPECT_STREQ(static_cast<const char*>(panel->selected_item()), "other") << "the selection follows its name";
}

TEST_F(LISTPANEL_TEST, PromptsGoToTheFrameWithThePanelsSubItem)
{
  make("AB");
  // Drops what the frame received while the panel was being made, so that the prompts below come
  // from the three messages sent next.
  frame.seen.clear();
  SendMessage(panel->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(panel->hwnd), HTCLIENT);
  SendMessage(panel->buttons[1]->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(panel->buttons[1]->hwnd), HTCLIENT);
  SendMessage(panel->list->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(panel->list->hwnd), HTCLIENT);
  std::vector<LPARAM> prompts;
  for (const SEEN& s : frame.seen)
    if (s.message == MSG_SHOW_PROMPT) {
      EXPECT_EQ(reinterpret_cast<HWND>(s.wParam), panel->hwnd);
      prompts.push_back(s.lParam);
    }
  // The panel itself sends its plain id. A button adds its index plus one in the high word, so
  // button 1 gives 2 << 16 on top of 0x321. The list sends -1.
  EXPECT_EQ(prompts, (std::vector<LPARAM>{0x321, 0x321 | 2 << 16, -1}));
}

TEST_F(LISTPANEL_TEST, TheCaptionIsRedWhenHighlighted)
{
  make("A");
  struct CASE {
    std::uint16_t highlight;
    COLORREF fill;
  };
  // The highlighted case runs first, so the second case also shows that clearing the flag brings
  // the normal colour back.
  for (CASE c : {CASE{1, RGB(255, 0, 0)}, CASE{0, GetSysColor(COLOR_INACTIVECAPTION)}}) {
    panel->highlight = c.highlight;
    // Sent and not posted, so the painting is finished before the pixel is read.
    SendMessage(panel->hwnd, MSG_PANEL_PAINT, 0, 0);
    HDC dc = GetDC(panel->hwnd);
    RECT client;
    GetClientRect(panel->hwnd, &client);
    // The single button sits at the left end, so a point near the right edge shows bare caption.
    EXPECT_EQ(GetPixel(dc, client.right - 2, 1), c.fill);
    ReleaseDC(panel->hwnd, dc);
  }
}
}  // namespace
