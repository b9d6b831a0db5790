// The menu loop: key scripts and pointer paths against the exact trace of
// menu messages the owner hears, the same scripts played by a journal hook,
// popups tracked by TrackPopupMenu, WM_CANCELMODE from inside a hook, and a
// throw out of a hook leaving nothing open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "tests/platform/wm_fixture.h"

// The compiled resources, LOOPMENU among them, are linked in as a byte array; SetUp registers them
// under test_instance.
extern const unsigned char talo_res_test_platform_menu_loop[];
extern const std::size_t talo_res_test_platform_menu_loop_size;

namespace {
// Any distinct non-null value would do: it is only the key under which the resources are
// registered, loaded and unregistered, and this code does not dereference it.
HINSTANCE const test_instance = reinterpret_cast<HINSTANCE>(0x3E4C);

struct KEY_EVENT {
  UINT vk;
  bool down;
};

// Maps a script word to a virtual key. Letter keys have the code of the upper-case character, so
// "x" gives 'X'. A longer word that isn't in the table also falls back to its first letter, so a
// new named key needs an entry there.
UINT vk_named(const std::string& name)
{
  static const std::map<std::string, UINT> names = {
      {"Down", VK_DOWN},     {"Up", VK_UP},         {"Left", VK_LEFT},   {"Right", VK_RIGHT},
      {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE}, {"F10", VK_F10},
      {"F2", VK_F2},         {"Alt", VK_MENU},      {"Shift", VK_SHIFT}, {"Ctrl", VK_CONTROL},
  };
  auto it = names.find(name);
  if (it != names.end()) return it->second;
  // The cast keeps a negative char out of toupper, where it would be undefined.
  return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
}

// "Alt" is Alt alone, "Alt+F" Alt held over F, "Down" or "x" a key pressed
// and let go.
std::vector<KEY_EVENT> key_script(const std::string& script)
{
  std::vector<KEY_EVENT> out;
  std::istringstream in(script);
  std::string token;
  while (in >> token) {
    std::size_t plus = token.find('+');
    if (plus != std::string::npos) {
      UINT mod = vk_named(token.substr(0, plus)), key = vk_named(token.substr(plus + 1));
      // The modifier goes down first and comes up last, so "Alt+F" becomes Alt down, F down, F up,
      // Alt up. The split is at the first plus, which allows one modifier per token.
      out.insert(out.end(), {{mod, true}, {key, true}, {key, false}, {mod, false}});
    } else {
      UINT vk = vk_named(token);
      out.insert(out.end(), {{vk, true}, {vk, false}});
    }
  }
  return out;
}

// Builds a window with a menu bar and compares what it hears with an expected string. A test plays
// input, reads trace() and then calls expect_nothing_left(); trace() covers the log since it was
// last cleared.
class MENU_LOOP : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    std::string error;
    ASSERT_TRUE(register_resources(test_instance, talo_res_test_platform_menu_loop,
                                   talo_res_test_platform_menu_loop_size, &error))
        << error;
    bar = LoadMenu(test_instance, "LOOPMENU");
    ASSERT_TRUE(IsMenu(bar));
    owner = top("PLAIN", 60, 60, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(SetMenu(owner, bar));
    SetFocus(owner);
    names[bar] = "bar";
    names[GetSubMenu(bar, 0)] = "File";
    // Positions count separators: File holds items 1 and 2, a separator at position 2, and then
    // Export at 3.
    names[GetSubMenu(GetSubMenu(bar, 0), 3)] = "Export";
    names[GetSubMenu(bar, 1)] = "Edit";
    names[GetSystemMenu(owner, FALSE)] = "sys";
    // Creating and focusing the window sends messages of its own; they are drained and dropped so
    // that the first trace starts empty.
    pump();
    message_log().clear();
  }
  void TearDown() override
  {
    if (IsWindow(owner)) DestroyWindow(owner);
    DestroyMenu(bar);
    unregister_resources(test_instance);
    WM_TEST::TearDown();
  }

  // Takes an LPARAM because the handles arrive as message parameters. An unknown menu becomes "?",
  // which fails the comparison visibly.
  std::string name(LPARAM menu)
  {
    auto it = names.find(reinterpret_cast<HMENU>(menu));
    return it == names.end() ? "?" : it->second;
  }

  // What the owner heard of the menus, one word group per message.
  std::string trace()
  {
    std::string out;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    for (const LOGGED& l : message_log()) {
      if (l.hwnd != owner) continue;
      switch (l.message) {
        case WM_INITMENU:
          add("init " + name(static_cast<LPARAM>(l.wParam)));
          break;
        case WM_INITMENUPOPUP:
          // The high word of lParam is set when the popup belongs to the window's system menu.
          add("popup " + name(static_cast<LPARAM>(l.wParam)) + (HIWORD(l.lParam) ? " sys" : ""));
          break;
        case WM_MENUSELECT: {
          UINT flags = HIWORD(l.wParam), low = LOWORD(l.wParam);
          // Flags of 0xFFFF with a null menu announce that the menu has closed. A menu handle
          // still present gives "close?", which no expected trace contains.
          if (flags == 0xFFFF) {
            add(l.lParam ? "close?" : "close");
            break;
          }
          std::string s = "sel ";
          // For an item that opens a popup the low word is its position, and GetSubMenu turns that
          // into a menu to name; for a command it is the item's id.
          if (flags & MF_POPUP)
            s += name(reinterpret_cast<LPARAM>(GetSubMenu(reinterpret_cast<HMENU>(l.lParam), static_cast<int>(low))));
          else
            s += std::to_string(low);
          if (flags & MF_GRAYED) s += " grey";
          if (flags & MF_MOUSESELECT) s += " mouse";
          if (flags & MF_SYSMENU) s += " sys";
          add(s);
          break;
        }
        case WM_COMMAND:
          add("cmd " + std::to_string(LOWORD(l.wParam)));
          break;
        case WM_SYSCOMMAND:
          // These two are requests that start the menu loop, not choices made in it, so they stay
          // out of the trace. The mask drops the low four bits, which the system uses for itself.
          if ((l.wParam & 0xFFF0) == SC_KEYMENU || (l.wParam & 0xFFF0) == SC_MOUSEMENU) break;
          add("syscmd " + std::to_string(l.wParam & 0xFFF0) + (l.lParam ? " at" : ""));
          break;
        default:
          break;
      }
    }
    return out;
  }

  // The whole script is queued before pump() runs, so the menu loop started by the first keys
  // finds the rest waiting. A script has to end by leaving the menu.
  void type(const std::string& script)
  {
    for (const KEY_EVENT& k : key_script(script)) headless_key(k.vk, k.down);
    pump();
  }

  // Nothing of a menu is left: no popup window, capture, grab or menu mode.
  void expect_nothing_left(const char* what)
  {
    EXPECT_EQ(FindWindow(MENU_POPUP_CLASS, nullptr), nullptr) << what;
    EXPECT_EQ(GetCapture(), nullptr) << what;
    EXPECT_EQ(headless_grab(), nullptr) << what;
    EXPECT_EQ(menu_loop_owner(), nullptr) << what;
  }

  HMENU bar = nullptr;
  HWND owner = nullptr;
  std::map<HMENU, std::string> names;
};

// The rule and the keys label a failure; the keys are in the notation of key_script(), and the
// trace must match in full.
struct TRACE_CASE {
  const char* rule;
  const char* keys;
  const char* trace;
};

// Shared by the typed and the journal test. In "Alt+F Down Down Return Return", opening File
// lights 1, Down lights 2, the next Down passes the separator to Export, Return opens it with 8
// lit, and the last Return closes the menus before command 8 arrives. An empty trace means that
// the owner heard no menu message that trace() records.
const TRACE_CASE key_cases[] = {
    {"Alt alone lights the first bar item, Escape leaves", "Alt Escape", "init bar, sel File, close"},
    {"F10 does the same", "F10 Escape", "init bar, sel File, close"},
    {"Alt again leaves", "Alt Alt", "init bar, sel File, close"},
    {"Alt up after another key enters no menu mode", "Alt+F2", ""},
    {"Alt+mnemonic opens its popup with the first item lit, Enter chooses", "Alt+F Return",
     "init bar, sel File, popup File, sel 1, close, cmd 1"},
    {"a mnemonic that no bar item has opens nothing", "Alt+Z", ""},
    {"a bar item that is a command is chosen at once", "Alt+H", "init bar, sel 112, close, cmd 112"},
    {"Down skips separators and opens a popup with Enter", "Alt+F Down Down Return Return",
     "init bar, sel File, popup File, sel 1, sel 2, sel Export, popup Export, sel 8, close, cmd 8"},
    {"Down stops on a greyed item, Enter on it does nothing", "Alt+F Down Down Down Return Escape Escape",
     "init bar, sel File, popup File, sel 1, sel 2, sel Export, sel 10 grey, close"},
    {"Up wraps to the last item", "Alt+F Up Return", "init bar, sel File, popup File, sel 1, sel 15, close, cmd 15"},
    {"Right opens a lit popup item, Left backs out of it", "Alt+F Up Up Up Right Left Escape Escape",
     "init bar, sel File, popup File, sel 1, sel 15, sel 10 grey, sel Export, popup Export, sel 8, close"},
    {"Right and Left walk the bar, opening the next popup", "Alt+F Right Right Left Escape",
     "init bar, sel File, popup File, sel 1, sel Edit, popup Edit, sel 20, sel 112, sel Edit, close"},
    {"Enter and Down on the bar open the lit popup", "Alt Return Escape Down Return",
     "init bar, sel File, popup File, sel 1, popup File, sel 1, close, cmd 1"},
    {"a mnemonic in a popup opens its sub-menu and chooses", "Alt+F g b",
     "init bar, sel File, popup File, sel 1, sel Export, popup Export, sel 8, close, cmd 8"},
    {"a mnemonic as SYSCHAR with Alt held chooses too", "Alt+F Alt+X",
     "init bar, sel File, popup File, sel 1, sel 15, close, cmd 15"},
    {"a greyed item's mnemonic lights it and chooses nothing", "Alt+F p Escape Escape",
     "init bar, sel File, popup File, sel 1, sel 10 grey, close"},
    {"a shared mnemonic cycles through its items", "Alt+E c c c Return",
     "init bar, sel Edit, popup Edit, sel 20, sel 22, sel 20, sel 22, close, cmd 22"},
    {"Escape backs out one level at a time", "Alt+F g Escape Escape Escape",
     "init bar, sel File, popup File, sel 1, sel Export, popup Export, sel 8, close"},
    {"Alt+Space opens the system menu", "Alt+Space x",
     "init sys, popup sys sys, sel 61728 sys, sel 61488 sys, close, syscmd 61488"},
};

TEST_F(MENU_LOOP, KeyScriptsGiveTheirTraces)
{
  for (const TRACE_CASE& c : key_cases) {
    message_log().clear();
    type(c.keys);
    EXPECT_EQ(trace(), c.trace) << c.rule << " (" << c.keys << ")";
    expect_nothing_left(c.rule);
    // The system menu case chooses 61488 (0xF030, SC_MAXIMIZE), so the window is restored before
    // the next script. The messages this causes are dropped by the clear at the top of the loop.
    ShowWindow(owner, SW_RESTORE);
    SetFocus(owner);
    pump();
  }
}

// ---- the same scripts played by a journal hook

std::vector<KEY_EVENT> journal_events;
// The hook is a plain function without a context argument, so its state is kept in globals that
// play_events() resets.
std::size_t journal_pos = 0;
bool journal_waited = false;
HHOOK journal = nullptr;
std::function<void(std::size_t)> journal_side;  // runs as event i is asked for

// Hands out journal_events one at a time. HC_GETNEXT may ask for the same event again and must not
// advance; only HC_SKIP moves on. The first request for an event returns a delay of 10, the
// repeated one 0, so the loop under test also has to cope with input that isn't due yet.
LRESULT play(int code, WPARAM, LPARAM lParam)
{
  if (code == HC_GETNEXT) {
    if (journal_side) journal_side(journal_pos);
    // The index stays in range because the hook removes itself after the last event; the list must
    // therefore hold at least one.
    const KEY_EVENT& k = journal_events[journal_pos];
    *reinterpret_cast<EVENTMSG*>(lParam) =
        EVENTMSG{static_cast<UINT>(k.down ? WM_KEYDOWN : WM_KEYUP), k.vk, 1, 0, nullptr};
    if (!journal_waited) {
      journal_waited = true;
      return 10;
    }
    return 0;
  }
  if (code == HC_SKIP) {
    journal_waited = false;
    // Clearing the handle is also what ends the loop in play_events().
    if (++journal_pos == journal_events.size()) {
      UnhookWindowsHookEx(journal);
      journal = nullptr;
    }
  }
  return 0;
}

class MENU_JOURNAL : public MENU_LOOP {
 protected:
  void TearDown() override
  {
    // A test that stopped early may leave the hook installed, and journal_side may hold a pointer
    // to this fixture. Both go before the base class destroys the window.
    if (journal) UnhookWindowsHookEx(journal);
    journal = nullptr;
    journal_side = nullptr;
    MENU_LOOP::TearDown();
  }
  void play_script(const std::string& script) { play_events(key_script(script)); }
  void play_events(const std::vector<KEY_EVENT>& events)
  {
    // The state is set before the hook is installed, since play() can be called as soon as it is.
    journal_events = events;
    journal_pos = 0;
    journal_waited = false;
    journal = SetWindowsHookEx(WH_JOURNALPLAYBACK, play, nullptr, 0);
    ASSERT_TRUE(journal);
    // Runs until play() clears the handle. WaitMessage blocks while the next event isn't due,
    // which avoids spinning through the delay.
    while (journal) {
      MSG m;
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      } else {
        WaitMessage();
      }
    }
    // The last event may leave posted messages, such as the chosen command, that the caller's
    // trace needs.
    pump();
  }
};

TEST_F(MENU_JOURNAL, JournalPlaybackDrivesTheLoop)
{
  for (const TRACE_CASE& c : key_cases) {
    message_log().clear();
    play_script(c.keys);
    EXPECT_EQ(trace(), c.trace) << c.rule << " (" << c.keys << ")";
    expect_nothing_left(c.rule);
    ShowWindow(owner, SW_RESTORE);
    SetFocus(owner);
    pump();
  }
}

TEST_F(MENU_JOURNAL, CancelModeFromInsideTheHookClosesEverything)
{
  // As the macro player does: Alt held, the mnemonic, cursor moves, then
  // WM_CANCELMODE to the frame from inside the hook, then Alt let go.
  journal_side = [this](std::size_t i) {
    // Event 6 is the release of the second Down, so Export is already lit when the cancel arrives.
    // The side function runs at each request, and the delay makes the hook ask more than once for
    // one event; the trace must still show a single close.
    if (i == 6) SendMessage(owner, WM_CANCELMODE, 0, 0);
  };
  play_events({{VK_MENU, true},
               {'F', true},
               {'F', false},
               {VK_DOWN, true},
               {VK_DOWN, false},
               {VK_DOWN, true},
               {VK_DOWN, false},
               {VK_MENU, false}});
  // There is no second "init bar": letting go of Alt after the cancel must not enter the menu
  // again.
  EXPECT_EQ(trace(), "init bar, sel File, popup File, sel 1, sel 2, sel Export, close");
  expect_nothing_left("cancelled");
}

TEST_F(MENU_LOOP, AThrowOutOfAHookLeavesNothingOpen)
{
  struct CASE {
    const char* what;
    UINT message;  // the owner throws when it hears this
    const char* keys;
  };
  const CASE cases[] = {
      {"WM_INITMENU", WM_INITMENU, "Alt"},
      {"WM_INITMENUPOPUP of the first popup", WM_INITMENUPOPUP, "Alt+F"},
      {"WM_MENUSELECT inside the popup", WM_MENUSELECT, "Alt+F"},
      {"a timer dispatched by the loop", WM_TIMER, "Alt+F"},
  };
  for (const CASE& c : cases) {
    pump();
    bool armed = true;
    // The lambda refers to locals of this iteration, so it is removed before they go out of scope.
    // Returning false leaves the message to its normal handling.
    message_override() = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT*) -> bool {
      // For WM_MENUSELECT the closing message and popup items are passed over. With Alt+F, "sel
      // File" goes by and the throw comes at item 1, when the popup is already open.
      bool lit_item = m != WM_MENUSELECT || (HIWORD(w) != 0xFFFF && !(HIWORD(w) & MF_POPUP));
      if (armed && h == owner && m == c.message && lit_item) {
        // Disarmed before the throw, because the clean-up sends the owner messages too, and a
        // second throw during unwinding would end the program. It also stops the loop below.
        armed = false;
        throw std::runtime_error(c.what);
      }
      return false;
    };
    // Alt+F leaves the popup open with no key to follow, so the menu loop is still waiting when
    // the timer comes due.
    if (c.message == WM_TIMER) SetTimer(owner, 7, 5, nullptr);
    for (const KEY_EVENT& k : key_script(c.keys)) headless_key(k.vk, k.down);
    bool thrown = false;
    try {
      MSG m;
      // The guard bounds the number of rounds if the owner never throws; the check of thrown then
      // reports it.
      for (int guard = 0; guard < 1000 && armed; ++guard) {
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        } else {
          WaitMessage();
        }
      }
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    message_override() = nullptr;
    KillTimer(owner, 7);
    EXPECT_TRUE(thrown) << c.what;
    expect_nothing_left(c.what);
    // Unwinding must also unlight the bar item, which expect_nothing_left() doesn't look at.
    for (int i = 0; i < GetMenuItemCount(bar); ++i) EXPECT_EQ(GetMenuState(bar, i, MF_BYPOSITION) & MF_HILITE, 0u);
    // The loop can run again.
    message_log().clear();
    type("Alt+H");
    EXPECT_EQ(trace(), "init bar, sel 112, close, cmd 112") << c.what;
  }
}

// ---- the pointer

POINT centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Pointer tests need screen positions of popups that don't exist until the loop is running. Each
// test therefore fills steps first and then starts the menu, and the steps run one by one from
// inside the loop.
class MENU_MOUSE : public MENU_LOOP {
 protected:
  void SetUp() override
  {
    MENU_LOOP::SetUp();
    // Each time the loop waits for input, the next step gives it some.
    message_override() = [this](HWND h, UINT m, WPARAM w, LPARAM, LRESULT*) -> bool {
      // The menu loop sends its owner WM_ENTERIDLE when its queue is empty, so a step runs only
      // after the input of the one before has been used up.
      if (h == owner && m == WM_ENTERIDLE && w == MSGF_MENU) {
        EXPECT_FALSE(steps.empty()) << "the loop waits for input no step gives";
        // With no step left the loop would wait forever; Escape lets it end after the failure has
        // been recorded.
        if (steps.empty()) {
          headless_key(VK_ESCAPE, true);
          headless_key(VK_ESCAPE, false);
          return true;
        }
        // The step is copied out before erase destroys the stored one, and the copy is what runs.
        auto step = steps.front();
        steps.erase(steps.begin());
        step();
        return true;
      }
      return false;
    };
  }
  // A bar item's centre on the screen.
  POINT bar_item(int i)
  {
    RECT wr;
    GetWindowRect(owner, &wr);
    // The layout is relative to the window's corner, not the client area, so the window rectangle
    // gives the offset to the screen.
    RECT r = menu_bar_layout(owner)[static_cast<std::size_t>(i)];
    OffsetRect(&r, wr.left, wr.top);
    return centre(r);
  }
  // An item of the open popup (the frontmost popup window) on the screen.
  static POINT popup_item(int i)
  {
    // With a sub-menu open, its window is the frontmost, so the same index then refers to the
    // sub-menu's items.
    HWND p = FindWindow(MENU_POPUP_CLASS, nullptr);
    EXPECT_NE(p, nullptr);
    RECT wr{};
    GetWindowRect(p, &wr);
    RECT r = menu_popup_layout(p)[static_cast<std::size_t>(i)];
    OffsetRect(&r, wr.left, wr.top);
    return centre(r);
  }
  static void click(POINT p)
  {
    headless_button(MOUSE_BUTTON::left, true, p);
    headless_button(MOUSE_BUTTON::left, false, p);
  }
  static void click_item(int i) { click(popup_item(i)); }
  std::vector<std::function<void()>> steps;
};

TEST_F(MENU_MOUSE, ClickTheBarThenAnItem)
{
  steps = {[] { click_item(1); }};
  click(bar_item(0));
  pump();
  EXPECT_EQ(trace(), "init bar, sel File mouse, popup File, sel 2 mouse, close, cmd 2");
  expect_nothing_left("click");
}

TEST_F(MENU_MOUSE, SlideAlongTheBarAndReleaseOnAnItem)
{
  // The button goes down on File and stays down. The first step drags to Edit, which swaps the
  // popups; the second looks up its position only then, because Edit's popup now has to be
  // measured.
  steps = {[this] { headless_move(bar_item(1)); },
           [] {
             POINT clear = popup_item(2);  // "&Clear" of the Edit popup
             headless_move(clear);
             headless_button(MOUSE_BUTTON::left, false, clear);
           }};
  headless_button(MOUSE_BUTTON::left, true, bar_item(0));
  pump();
  EXPECT_EQ(trace(), "init bar, sel File mouse, popup File, sel Edit mouse, popup Edit, sel 22 mouse, close, cmd 22");
  expect_nothing_left("slide");
}

TEST_F(MENU_MOUSE, AClickElsewhereClosesAndIsEaten)
{
  RECT wr;
  GetWindowRect(owner, &wr);
  POINT inside{wr.right - 20, wr.bottom - 20};  // the owner's client area, away from the popup
  steps = {[&] {
    // Clearing the log here drops the opening of the menu, so the checks below see only what the
    // click elsewhere causes.
    message_log().clear();
    click(inside);
  }};
  click(bar_item(0));
  pump();
  EXPECT_EQ(trace(), "close");
  EXPECT_TRUE(logged(WM_LBUTTONDOWN).empty());  // eaten
  EXPECT_EQ(logged(WM_LBUTTONUP).size(), 1u);   // the release is the owner's again
  expect_nothing_left("elsewhere");
}

TEST_F(MENU_MOUSE, AGreyedItemChoosesNothingAndAPopupItemOpens)
{
  HMENU exp = GetSubMenu(GetSubMenu(bar, 0), 3);
  // Clicking a greyed item leaves the popup open, so the loop goes idle again and the next step
  // gets its turn.
  steps = {[] { click_item(4); },  // "&Print", greyed
           [] { click_item(3); },  // "Export &Graphics"
           [exp] {
             HWND sub = FindWindow(MENU_POPUP_CLASS, nullptr);
             HMENU shown = nullptr;
             menu_popup_layout(sub, &shown);
             EXPECT_EQ(shown, exp);
             click_item(0);
           }};
  click(bar_item(0));
  pump();
  EXPECT_EQ(trace(),
            "init bar, sel File mouse, popup File, sel 10 grey mouse, sel Export mouse, popup Export, sel 8 mouse, "
            "close, cmd 8");
}

TEST_F(MENU_MOUSE, TrackPopupMenuReturnsOrPostsTheCommand)
{
  HMENU edit = GetSubMenu(bar, 1);
  auto escape = [] {
    headless_key(VK_ESCAPE, true);
    headless_key(VK_ESCAPE, false);
  };
  struct CASE {
    const char* what;
    UINT flags;
    std::vector<std::function<void()>> steps;
    // With TPM_RETURNCMD this is the chosen id, or 0 for none; without it, it tells whether an
    // item was chosen, and the command is sent to the owner as a message.
    BOOL result;
    const char* trace;
  };
  const CASE cases[] = {
      {"returned", TPM_RETURNCMD, {[] { click_item(0); }}, 20, "init Edit, popup Edit, sel 20 mouse, close"},
      {"posted", 0, {[] { click_item(2); }}, TRUE, "init Edit, popup Edit, sel 22 mouse, close, cmd 22"},
      {"greyed, then Escape",
       TPM_RETURNCMD,
       {[] { click_item(3); }, escape},
       0,
       "init Edit, popup Edit, sel 23 grey mouse, close"},
      {"keys",
       TPM_RETURNCMD,
       {[] {
         // A tracked popup opens with nothing lit, unlike one opened by Alt and a mnemonic, so the
         // first Down lights 20 and the second 21.
         for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN}) headless_key(vk, true), headless_key(vk, false);
       }},
       21,
       "init Edit, popup Edit, sel 20, sel 21, close"},
      {"Escape", 0, {escape}, FALSE, "init Edit, popup Edit, close"},
  };
  for (const CASE& c : cases) {
    message_log().clear();
    steps = c.steps;
    BOOL r = TrackPopupMenu(edit, c.flags, 200, 200, 0, owner, nullptr);
    EXPECT_EQ(r, c.result) << c.what;
    // TrackPopupMenu runs the loop itself and returns once the popup is closed; pumping delivers a
    // posted command before the trace is read.
    pump();
    EXPECT_EQ(trace(), c.trace) << c.what;
    expect_nothing_left(c.what);
  }
  // The popup's top-left corner is the point asked for; right-aligned it ends there.
  for (UINT align : {TPM_LEFTALIGN, TPM_RIGHTALIGN}) {
    RECT at{};
    steps = {[&] {
      // The rectangle is read while the popup exists, since its window is gone by the time
      // TrackPopupMenu returns.
      GetWindowRect(FindWindow(MENU_POPUP_CLASS, nullptr), &at);
      escape();
    }};
    TrackPopupMenu(edit, align, 300, 250, 0, owner, nullptr);
    EXPECT_EQ(align == TPM_RIGHTALIGN ? at.right : at.left, 300) << align;
    EXPECT_EQ(at.top, 250) << align;
  }
}

TEST_F(MENU_MOUSE, PopupsShowTheirItemsKeyNamesRightAligned)
{
  HWND popup = nullptr;
  // All checks run inside the step, as the popup's pixels exist only while the loop is open.
  steps = {[&] {
    popup = FindWindow(MENU_POPUP_CLASS, nullptr);
    // Forces the painting to happen now, before any pixel is read.
    UpdateWindow(popup);
    RECT client;
    GetClientRect(popup, &client);
    std::vector<RECT> items = menu_popup_layout(popup);
    // Separators count among the seven. A failed ASSERT leaves only this lambda; the loop then
    // goes idle without a step and is ended by Escape.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(client.bottom, items.back().bottom + 2);
    HDC dc = GetDC(popup);
    // Ink of one item row: the leftmost and rightmost x, and whether any pixel is `colour`.
    auto row = [&](int i, COLORREF colour, int* left, int* right) {
      bool found = false;
      *left = 10000, *right = -1;
      for (int y = items[i].top; y < items[i].bottom; ++y)
        for (int x = items[i].left; x < items[i].right; ++x) {
          COLORREF c = GetPixel(dc, x, y);
          // Anything that isn't the menu background counts as ink. A blank row would keep left at
          // 10000 and right at -1.
          if (c == GetSysColor(COLOR_MENU)) continue;
          *left = std::min(*left, x);
          *right = std::max(*right, x);
          if (c == colour) found = true;
        }
      return found;
    };
    int left = 0, right = 0, left_new = 0, right_new = 0;
    EXPECT_TRUE(row(1, GetSysColor(COLOR_MENUTEXT), &left, &right));  // "&Open...\tCtrl+O"
    EXPECT_TRUE(row(0, GetSysColor(COLOR_MENUTEXT), &left_new, &right_new));
    EXPECT_EQ(left, left_new);            // texts start in one column
    EXPECT_GT(right, client.right - 30);  // the key name ends at the right
    // The first item has no key name, so its ink must end in the left half.
    EXPECT_LT(right_new, client.right / 2);
    EXPECT_TRUE(row(4, GetSysColor(COLOR_GRAYTEXT), &left, &right));  // "&Print", greyed
    // A greyed row must hold no pixel in the normal text colour, which relies on the two system
    // colours being different.
    EXPECT_FALSE(row(4, GetSysColor(COLOR_MENUTEXT), &left, &right));
    ReleaseDC(popup, dc);
    // A point outside both the popup and the owner, which ends the menu.
    click(POINT{5, 5});
  }};
  click(bar_item(0));
  pump();
  // Shows that the step ran at all; without it the checks above could be skipped unnoticed.
  EXPECT_NE(popup, nullptr);
}
}  // namespace
