// The per-window players called directly, one event per call: each command's
// event sequence (message and delay) as a table, what the direct mode and the
// edit boxes change at once, and the players' errors.
#include <string>
#include <vector>

#include "foundation/errtrap.h"
#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "tests/winframe/form_notes.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/button.h"
#include "winframe/combobox.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/macro_play.h"
#include "winframe/macro_player.h"
#include "winframe/menubinder.h"
#include "winframe/selector.h"

// The resource data is linked in as a byte array with its size and holds the form that the fixture
// opens.
extern const unsigned char talo_res_test_winframe_macro_players[];
extern const std::size_t talo_res_test_winframe_macro_players_size;

namespace {
// One event as a player produced it: the message and the wait before it. Comparison lets whole
// sequences be checked against a table, and the output operator below makes a mismatch readable.
struct EV {
  UINT message;
  DWORD delay;
  bool operator==(const EV&) const = default;
};
std::ostream& operator<<(std::ostream& o, const EV& e)
{
  return o << "{0x" << std::hex << e.message << std::dec << "," << e.delay << "}";
}

constexpr UINT MOVE = WM_MOUSEMOVE, TICK = EV_TICK;

// The form's handler keeps list and combo changes in the shared notes and drops the rest, so a
// test can count notifications exactly.
int handler(FORM*, UINT m, WPARAM w, LPARAM l)
{
  if (m == MSG_LIST_SELCHANGE || m == MSG_COMBO_CHANGE) notes.push_back(NOTE{m, w, l});
  return 0;
}

// Each item's text ends in its index, so "n17" is item 17 and a result can be checked by number.
const char* const names[] = {"n00", "n01", "n02", "n03", "n04", "n05", "n06", "n07", "n08", "n09",
                             "n10", "n11", "n12", "n13", "n14", "n15", "n16", "n17", "n18", "n19"};

// Opens a form with real controls and drives their players by hand. The events a player returns
// are recorded but not dispatched, so any change seen in a control was made by the player itself.
class MACRO_PLAYERS : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    // The resources have to be registered before the form is built, since the form is looked up by
    // name.
    register_resources(nullptr, talo_res_test_winframe_macro_players, talo_res_test_winframe_macro_players_size);
    open_frame_with_controls();
    notes.clear();
    // The form receives pointers to the fixture's members index, kind and size, so they must stay
    // alive as long as the form does.
    args = FORMARGS{FORMARG::pointer(&index), FORMARG::pointer(names), FORMARG::integer(20), FORMARG::pointer(&kind),
                    FORMARG::pointer(&size)};
    form = new FORM(frame.hwnd, "PLAYERS", false, handler, &args);
    form->start(2);
    drain_all();
    // Cleared a second time, because starting the form can itself produce notifications.
    notes.clear();
  }
  void TearDown() override
  {
    // The form goes first, while the controls' support and the resources it was built from are
    // still there.
    delete form;
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  BASEWIN* control(const char* name) { return form->control_by_name(name); }
  // Calls the player until the command is done; a move puts the pointer where
  // it goes, as the engine would.
  std::vector<EV> run(BASEWIN* w, MACROCMD& c)
  {
    // Records into the member instead of a local, so the events survive when a player raises an
    // error and this function does not return.
    std::vector<EV>& out = played;
    out.clear();
    for (int guard = 0; guard < 100 && !c.done; ++guard) {
      // Reset before each call, so a call that produces no event is not recorded again with the
      // previous message.
      c.event.message = 0;
      w->macro_play(c);
      if (c.event.message) out.push_back(EV{c.event.message, c.event.time});
      // Players compare the pointer's position with their goal, so without this step a player
      // would see the pointer where it was before the move. The event's two parameters are screen
      // coordinates.
      if (c.event.message == WM_MOUSEMOVE)
        SetCursorPos(static_cast<int>(c.event.param_l), static_cast<int>(c.event.param_h));
    }
    return out;
  }
  // Builds a record without going through the parser. Callers have to stay within MACRO_INT_SLOTS
  // integers and MACRO_STRING_SLOTS strings; a text too long for its slot is cut.
  static MACROCMD command(int cmd, DWORD time, std::vector<int> ints = {}, std::vector<const char*> strings = {})
  {
    MACROCMD c;
    c.cmd = static_cast<DWORD>(cmd);
    c.time = time;
    for (std::size_t i = 0; i < ints.size(); ++i) c.args[i] = ints[i];
    for (std::size_t i = 0; i < strings.size(); ++i) std::snprintf(c.strings[i], MACRO_STRING_SIZE, "%s", strings[i]);
    return c;
  }
  std::vector<EV> played;  // by the latest run, also when it raised
  int index = 0;
  int kind = 0;
  WORD size = 0;
  FORMARGS args;
  FORM* form = nullptr;
};

TEST_F(MACRO_PLAYERS, BaseWindowCommands)
{
  BASEWIN* note = control("NOTE");
  struct ROW {
    const char* what;
    MACROCMD cmd;
    std::vector<EV> events;
  } rows[] = {
      {"KEY down and up", command(MACRO_KEY, 30, {0, 'A'}), {{WM_KEYDOWN, 30}, {WM_KEYUP, 0}}},
      {"KEY down only", command(MACRO_KEY, 30, {WM_KEYDOWN, 'A'}), {{WM_KEYDOWN, 30}}},
      {"MOUSE click", command(MACRO_MOUSE, 40, {WM_LBUTTONDOWN, 5, 5}), {{MOVE, 40}, {WM_LBUTTONDOWN, 1}}},
      {"MOUSE move", command(MACRO_MOUSE, 40, {WM_MOUSEMOVE, 5, 5}), {{MOVE, 40}}},
      {"TICK", command(MACRO_TICK, 70), {{TICK, 70}}},
      {"KEYCMD", command(MACRO_KEYCMD, 20, {0x2044}), {{TICK, 20}}},
      {"AWAITEND", command(MACRO_AWAITEND, 20), {}},
  };
  // The rows are not const because running a command changes it: done and event are written into
  // the record.
  for (ROW& r : rows) EXPECT_EQ(run(note, r.cmd), r.events) << r.what;
  // Message 0 with Alt in the line's shift state is a system key.
  MACROCMD alt = command(MACRO_KEY, 0, {0, 'F'});
  alt.shift = 0x4000;
  // One direct call instead of run(), as just the first event is of interest here.
  note->macro_play(alt);
  EXPECT_EQ(alt.event.message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(alt.event.param_l & 0xFF, static_cast<UINT>('F'));
  // The low byte of param_l holds the virtual key and the byte above it the scan code.
  EXPECT_EQ((alt.event.param_l >> 8) & 0xFF, MapVirtualKey('F', MAPVK_VK_TO_VSC));
  // The MOUSE point is the window's client point, unless marked as screen.
  MACROCMD click = command(MACRO_MOUSE, 0, {WM_LBUTTONDOWN, 5, 6});
  note->macro_play(click);
  POINT p{5, 6};
  ClientToScreen(note->hwnd, &p);
  EXPECT_EQ(click.event.param_l, static_cast<UINT>(p.x));
  EXPECT_EQ(click.event.param_h, static_cast<UINT>(p.y));
}

TEST_F(MACRO_PLAYERS, MenuCloseDoubleClicksTheSystemMenuBox)
{
  MACROCMD c = command(MACRO_MENUCLOSE, 50);
  EXPECT_EQ(run(form, c), (std::vector<EV>{{MOVE, 50}, {WM_LBUTTONDBLCLK, 1}}));
  RECT r;
  GetWindowRect(form->hwnd, &r);
  // After run() the record still holds the last event, the double click. Its point is the middle
  // of the system menu box: past the dialog frame by half the box's size.
  EXPECT_EQ(c.event.param_l,
            static_cast<UINT>(r.left + GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CXSIZE) / 2));
  EXPECT_EQ(c.event.param_h,
            static_cast<UINT>(r.top + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYSIZE) / 2));
}

TEST_F(MACRO_PLAYERS, ButtonsMoveOnlyWhenThePointerIsNotThere)
{
  BUTTON* button = nullptr;
  // Finds the OK button by its control id, and the loop ends at the first match.
  for (int i = 0; i < form->controls.count && !button; ++i)
    if (GetDlgCtrlID(form->controls.at(i)->hwnd) == IDOK) button = dynamic_cast<BUTTON*>(form->controls.at(i));
  ASSERT_NE(button, nullptr);
  SetCursorPos(0, 0);
  MACROCMD c = command(MACRO_BUTTON, 0, {1});
  EXPECT_EQ(run(button, c), (std::vector<EV>{{MOVE, 500}, {WM_LBUTTONDOWN, 100}, {WM_LBUTTONUP, 200}}));
  // No move this time: the first run left the pointer on the button. Argument 2 selects the right
  // button, where 1 was the left.
  c = command(MACRO_BUTTON, 0, {2});
  EXPECT_EQ(run(button, c), (std::vector<EV>{{WM_RBUTTONDOWN, 100}, {WM_RBUTTONUP, 200}}));
  // A group member by its sub-id.
  BASEWIN* group = control("SIZE");
  ASSERT_NE(group, nullptr);
  c = command(MACRO_BUTTON, 0, {1});
  // The sub-id picks the member inside the group; member 2 is the control with id 0x402, whose
  // centre is checked below.
  c.sub_id = 2;
  EXPECT_EQ(run(group, c), (std::vector<EV>{{MOVE, 500}, {WM_LBUTTONDOWN, 100}, {WM_LBUTTONUP, 200}}));
  POINT centre;
  GetCursorPos(&centre);
  RECT r;
  GetWindowRect(GetDlgItem(form->hwnd, 0x402), &r);
  EXPECT_EQ(centre.x, (r.left + r.right) / 2);
  EXPECT_EQ(centre.y, (r.top + r.bottom) / 2);
}

TEST_F(MACRO_PLAYERS, ListSelections)
{
  auto* list = dynamic_cast<SELECTOR*>(control("LIST"));
  ASSERT_NE(list, nullptr);
  // Item 0 is the selection the form starts with, so there is nothing to do and no event.
  MACROCMD same = command(MACRO_SELCHANGE, 100, {}, {"n00"});
  EXPECT_TRUE(run(list, same).empty());
  MACROCMD shown = command(MACRO_SELCHANGE, 100, {}, {"n01"});
  EXPECT_EQ(run(list, shown), (std::vector<EV>{{MOVE, 100}, {WM_LBUTTONDOWN, 10}, {WM_LBUTTONUP, 0}}));
  // Below the view: to the down arrow, pressed, held while nothing scrolls it
  // here, until the list's count and two pauses have passed.
  MACROCMD below = command(MACRO_SELCHANGE, 100, {}, {"n18"});
  // Events are not dispatched here, so the list does not scroll and the player has to give up. The
  // trap catches that error, and the events up to it are read from played.
  int code = ERRTRAP::protect([&] { run(list, below); });
  std::vector<EV> events = played;
  EXPECT_EQ(code, ERR_MACRO);
  EXPECT_STREQ(ERRTRAP::message(), "SELECTOR::select(). Item 18 cannot be scrolled into view.");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], (EV{MOVE, 90}));
  EXPECT_EQ(events[1], (EV{WM_LBUTTONDOWN, 10}));
  // The move and the press, then one wait for each of the 20 items and two pauses: 24 events
  // before the error.
  EXPECT_EQ(events.size(), 2u + 20u + 2u);
  RECT cr;
  GetClientRect(list->hwnd, &cr);
  // The arrow lies outside the client area: half a scroll bar's width to the right of it and half
  // an arrow's height above its bottom edge.
  POINT arrow{cr.right + GetSystemMetrics(SM_CXVSCROLL) / 2, cr.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2};
  ClientToScreen(list->hwnd, &arrow);
  POINT at;
  GetCursorPos(&at);
  EXPECT_EQ(at.x, arrow.x);
  EXPECT_EQ(at.y, arrow.y);

  MACROCMD direct = command(MACRO_SELCHANGE, 100, {}, {"n17"});
  // In direct mode the item is selected at once without any event, yet the form is still notified.
  // The single note also shows that the earlier runs changed nothing.
  direct.direct = 1;
  EXPECT_TRUE(run(list, direct).empty());
  EXPECT_EQ(SendMessage(list->hwnd, LB_GETCURSEL, 0, 0), 17);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].message, MSG_LIST_SELCHANGE);
  EXPECT_EQ(notes[0].lParam, MAKELPARAM(17, 0));

  // A text that is not in the list is looked up as -1, and the message shows that index.
  MACROCMD missing = command(MACRO_SELCHANGE, 100, {}, {"zz"});
  EXPECT_EQ(ERRTRAP::protect([&] { run(list, missing); }), ERR_MACRO);
  EXPECT_STREQ(ERRTRAP::message(), "SELECTOR::select(). Item -1 does not exist!");
}

TEST_F(MACRO_PLAYERS, ComboChanges)
{
  auto* combo = dynamic_cast<COMBOBOX*>(control("KIND"));
  ASSERT_NE(combo, nullptr);
  MACROCMD c = command(MACRO_CBCHANGE, 100, {}, {"OUTPUT"});
  EXPECT_EQ(run(combo, c), (std::vector<EV>{{MOVE, 80}, {WM_LBUTTONDOWN, 10}, {WM_LBUTTONUP, 10}, {TICK, 10}}));
  // The clicks were recorded but not delivered, so the new selection comes from the player, which
  // must also leave the list closed.
  EXPECT_EQ(combo->selected(), 2);
  EXPECT_FALSE(SendMessage(combo->hwnd, CB_GETDROPPEDSTATE, 0, 0));
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().message, MSG_COMBO_CHANGE);
  EXPECT_EQ(LOWORD(notes.back().lParam), 2);

  // The item is already selected, so the command finishes without an event.
  MACROCMD again = command(MACRO_CBCHANGE, 100, {}, {"OUTPUT"});
  EXPECT_TRUE(run(combo, again).empty());
  MACROCMD direct = command(MACRO_CBCHANGE, 100, {}, {"MONO"});
  direct.direct = 1;
  EXPECT_TRUE(run(combo, direct).empty());
  EXPECT_EQ(combo->selected(), 0);
  MACROCMD missing = command(MACRO_CBCHANGE, 100, {}, {"QUAD"});
  EXPECT_EQ(ERRTRAP::protect([&] { run(combo, missing); }), ERR_MACRO);
  EXPECT_STREQ(ERRTRAP::message(), "COMBOBOX::macro_select(). Item 'QUAD' does not exist!");
}

TEST_F(MACRO_PLAYERS, EditBoxesTypeAndInsertLines)
{
  BASEWIN* note = control("NOTE");
  auto text = [&] {
    char t[128];
    GetWindowText(note->hwnd, t, sizeof t);
    return std::string(t);
  };
  SetFocus(note->hwnd);
  // Selects the existing text so that the first inserted character replaces it.
  SendMessage(note->hwnd, EM_SETSEL, 0, -1);
  // With first argument 1 the text is typed character by character, and the command's time is
  // shared out: 300 over three characters gives 100 each.
  MACROCMD typed = command(MACRO_INSERTLINE, 300, {1}, {"abc"});
  EXPECT_EQ(run(note, typed), (std::vector<EV>{{TICK, 0}, {TICK, 100}, {TICK, 100}, {TICK, 100}}));
  EXPECT_EQ(text(), "abc");
  // A second argument sets the wait per character, so 300 now comes once, before the first. The \t
  // is played as a key down instead of being inserted, and as the key is not delivered here, the
  // text gets no tab.
  MACROCMD slow = command(MACRO_INSERTLINE, 300, {1, 40}, {"d\\te"});
  EXPECT_EQ(run(note, slow), (std::vector<EV>{{TICK, 300}, {TICK, 40}, {WM_KEYDOWN, 40}, {TICK, 40}}));
  EXPECT_EQ(text(), "abcde");
  // With first argument 0 the text goes in at once. It stops at \r, which is played as the Return
  // key (0x0D), and what follows is dropped.
  MACROCMD lines = command(MACRO_INSERTLINE, 20, {0}, {"X\\rlost"});
  EXPECT_EQ(run(note, lines), (std::vector<EV>{{WM_KEYDOWN, 20}}));
  EXPECT_EQ(lines.event.param_l, 0x0Du);
  EXPECT_EQ(text(), "abcdeX");
  MACROCMD plain = command(MACRO_INSERTLINE, 20, {0}, {"!"});
  EXPECT_EQ(run(note, plain), (std::vector<EV>{{TICK, 20}}));
  EXPECT_EQ(text(), "abcdeX!");
  // An empty text finishes at once, with no character to share the time among.
  MACROCMD empty = command(MACRO_INSERTLINE, 20, {1}, {""});
  EXPECT_TRUE(run(note, empty).empty());

  SetCursorPos(0, 0);
  MACROCMD focus = command(MACRO_SETFOCUS, 60, {}, {"START"});
  EXPECT_EQ(run(note, focus), (std::vector<EV>{{MOVE, 60}, {TICK, 10}}));
  // Both start at 1, so a selection of 0 to 0 must really have been written by the edit box.
  DWORD a = 1, b = 1;
  SendMessage(note->hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
  MACROCMD end = command(MACRO_SETFOCUS, 60, {}, {"END"});
  // The pointer is still over the box from the START command, so the move is left out.
  EXPECT_EQ(run(note, end), (std::vector<EV>{{TICK, 10}}));
  SendMessage(note->hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  // The caret stands after the seven characters of "abcdeX!".
  EXPECT_EQ(a, 7u);
  EXPECT_EQ(GetFocus(), note->hwnd);
}
}  // namespace

namespace {
TEST_F(MACRO_PLAYERS, MenuCommandsWalkTheMenusWithTheKeyboard)
{
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 0x101, "&Open");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING, 0x102, "&Save");
  // As a popup of the bar, the file menu now belongs to it and is destroyed with it at the end.
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(frame.hwnd, bar);
  MENUBINDER binder(frame.hwnd, nullptr, nullptr, 0, 0x7000, nullptr, 0);
  // The engine reaches the binder through this pointer, so it is set back to null below, before
  // the local binder goes out of scope.
  macro_set_menu_binder(&binder);
  // An item of a bar menu: Alt, the menu's mnemonic, one move down past the
  // separator, the dwell, the menus closed, Alt up, then the command.
  MACROCMD c = command(MACRO_MENUCMD, 0, {0x102, 0, 1, 1});
  std::vector<EV> walk = run(&frame, c);
  // The long waits are there for someone watching: 400 with the menu open and 1000 on the chosen
  // item. The second key pair is the one move down, from Open to Save, because the separator is
  // not a stop.
  EXPECT_EQ(walk, (std::vector<EV>{{WM_SYSKEYDOWN, 10},
                                   {WM_SYSKEYDOWN, 10},
                                   {WM_SYSKEYUP, 400},
                                   {WM_SYSKEYDOWN, 100},
                                   {WM_SYSKEYUP, 1},
                                   {TICK, 1000},
                                   {TICK, 1},
                                   {WM_KEYUP, 1},
                                   {TICK, 100},
                                   {TICK, 1}}));
  EXPECT_EQ(binder.pending, 0x102);
  // Cleared so that the direct command below has to set it again for its own check to pass.
  binder.pending = 0;
  // Direct, or in no menu: the command at once.
  MACROCMD direct = command(MACRO_MENUCMD, 0, {0x102, 0, 1, 1});
  direct.direct = 1;
  EXPECT_EQ(run(&frame, direct), (std::vector<EV>{{TICK, 0}}));
  EXPECT_EQ(binder.pending, 0x102);
  binder.pending = 0;
  // The id 0x555 is in no menu, so there is no path to walk and the command takes the same single
  // step as in direct mode.
  MACROCMD nowhere = command(MACRO_MENUCMD, 0, {0x555, 0, 1, 1});
  EXPECT_EQ(run(&frame, nowhere), (std::vector<EV>{{TICK, 0}}));
  macro_set_menu_binder(nullptr);
  // The bar is detached from the frame before it is destroyed, so the window does not keep the
  // handle of a destroyed menu.
  SetMenu(frame.hwnd, nullptr);
  DestroyMenu(bar);
}
}  // namespace
