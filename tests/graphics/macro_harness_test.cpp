// The end-to-end macro harness: a frame with a drawing window and its pointer
// tracker, a form from a template, and a stand-in of the editor's loop (key
// commands, macro_record_command, error 106 caught, MSG_MACRO_STATE 8 ending
// the run). A live run driven by device input is recorded, then the
// recording is played against a fresh state and must reach the same end
// state; hand-written macros and malformed ones play headless.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/errtrap.h"
#include "platform/display/headless.h"
#include "platform/res/res.h"
#include "tests/graphics/window_fixture.h"
#include "tests/graphics/tracker_align.h"
#include "platform/user/menu.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/macro_play.h"
#include "winframe/macro_player.h"
#include "winframe/macro_record.h"
#include "winframe/menubinder.h"
#include "winframe/selector.h"
#include "winframe/tabform.h"
#include "winframe/winlist.h"

extern const unsigned char talo_res_test_graphics_macro_harness[];
extern const std::size_t talo_res_test_graphics_macro_harness_size;
void register_winframe_resources();

namespace {
// In the hand-written macros this key is the word 00002046, where 0x46 is F and the rest is the
// control flag. Changing the key means changing those macros.
constexpr WORD KEY_FORM = CTRL_DOWN | 'F';  // opens the form
constexpr WORD KEY_QUIT = CTRL_DOWN | 'Q';  // ends the loop
constexpr WORD KEY_TABS = CTRL_DOWN | 'T';  // opens the tabbed form
constexpr int CMD_FORM = 1, CMD_QUIT = 2, CMD_TABS = 3;
constexpr int CMD_MENU_MARK = 0x102;  // a menu item: marks the end state

const char* const names[] = {"n00", "n01", "n02", "n03", "n04", "n05", "n06", "n07", "n08", "n09",
                             "n10", "n11", "n12", "n13", "n14", "n15", "n16", "n17", "n18", "n19"};

// What a run ends with.
struct END_STATE {
  // Stays -1 until a form has run, then becomes 1 for OK and 0 for another ending.
  int accepted = -1;
  int index = 0;
  int kind = 0;
  WORD size = 0;
  std::string note;
  IPOINT clicked{-1, -1};  // the tracker's world point at the last button press
  std::int16_t count = 3, tab_size = 40;
  bool operator==(const END_STATE&) const = default;
};
std::ostream& operator<<(std::ostream& o, const END_STATE& e)
{
  return o << "{accepted " << e.accepted << ", index " << e.index << ", kind " << e.kind << ", size " << e.size
           << ", note '" << e.note << "', clicked " << e.clicked.x << "," << e.clicked.y << "}";
}

// Takes the place of the fixture's frame as the receiver of its messages. It notes what arrives
// and leaves acting on it to the loop: a menu pick waits in picked, and the aborted state sets
// end. Commands therefore do not run inside the window procedure.
class HARNESSFRAME : public PLAINFRAME {
 public:
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_INITMENUPOPUP) ++menus_opened;
    // High word 0 without a control handle means a menu pick. A control puts its window in lParam,
    // and an accelerator puts 1 in the high word.
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && lParam == 0) picked = LOWORD(wParam);
    if (message == MSG_MACRO_STATE) {
      drain_messages();
      if (lParam == MACRO_ABORTED) end = true;
      return 0;
    }
    return PLAINFRAME::window_proc(window, message, wParam, lParam);
  }
  void make_name() override
  {
    // Macros address windows by name, so this must match the APPLNWIN in the macro texts. A name
    // already set is kept.
    if (!macro_name) set_name("APPLNWIN");
  }
  bool end = false;
  int menus_opened = 0;
  int picked = 0;  // a menu pick the loop has not run yet
};

std::function<void(FORM*)> on_form_shown;

// Fails a run stuck in a modal loop of its own: the raise unwinds it.
DWORD watchdog_start = 0;
bool watchdog_armed = false;
// Runs from a timer, so a modal loop that dispatches messages reaches it too. The limits checked
// in loop() cannot help there, as they wait for the form to close. Disarming before the raise
// keeps a later tick from raising again.
void watchdog(HWND, UINT, UINT_PTR, DWORD)
{
  if (watchdog_armed && GetTickCount() - watchdog_start > 120000) {
    watchdog_armed = false;
    ERRTRAP::throw_error(1, "watchdog: not ended after 120 s of program time");
  }
}

// The user's input for a form is queued once the form shows.
std::function<void()> when_shown;
void form_shown(HWND, UINT, UINT_PTR id, DWORD)
{
  KillTimer(nullptr, id);
  if (auto f = std::move(when_shown)) f();
}
int form_handler(FORM* form, UINT message, WPARAM, LPARAM)
{
  if (message == MSG_FORM_INIT && on_form_shown) on_form_shown(form);
  return 0;
}

class HARNESS : public WINDOW_TEST {
 protected:
  void SetUp() override
  {
    // The test clock is set before the fixture builds its windows, and TearDown returns to the
    // real clock as its last step.
    set_test_clock(50000);
    WINDOW_TEST::SetUp();
    register_winframe_resources();
    // Both images stay for the whole program: the framework's registers once.
    static bool registered =
        register_resources(nullptr, talo_res_test_graphics_macro_harness, talo_res_test_graphics_macro_harness_size);
    ASSERT_TRUE(registered);
    LOGFONT lf = default_application_font();
    init_controls(&lf);
    // The frame and the drawing window join the named-window list.
    allocate_window_list(WINDOW_LIST_CAPACITY);
    // The window keeps its object pointer in slot 0, so this sends its messages to harness_frame.
    // The pointer is converted to BASEWIN first because the slot is a plain integer that carries
    // no type. TearDown must put the fixture's own frame back before the fixture takes the window
    // down.
    SetWindowLongPtr(frame.hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(&harness_frame)));
    harness_frame.hwnd = frame.hwnd;
    list_window(&harness_frame);
    list_window(device);
    device->set_name("EDITWIN");
    tracker = new TRACKER(IBOX::raw(20, 10, 319, 209));
    tracker->device = device;
    tracker->set_crosshair(1);
    align();
    TRACKER::link(tracker);
    dir = std::filesystem::temp_directory_path() / ("talo-harness-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    on_form_shown = nullptr;
    appln_data.active_form = nullptr;
  }
  void TearDown() override
  {
    // Play or recording stops while the windows and the tracker it works with still exist.
    macro_stop();
    on_form_shown = nullptr;
    delete tracker;
    unlist_window(&harness_frame);
    SetWindowLongPtr(frame.hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<BASEWIN*>(&frame)));
    harness_frame.hwnd = nullptr;
    free_window_list();
    done_controls();
    std::filesystem::remove_all(dir);
    WINDOW_TEST::TearDown();
    use_real_clock();
  }
  // The tracker's pixels to world as the device has them now.
  void align() { align_tracker_to_device(*tracker, IPOINT{20, 10}, RES); }

  // The form reaches index, kind and size through pointers into state, so the order of the
  // arguments has to fit the template. The note goes through a fixed buffer and is copied to state
  // once the form has closed, whether it was accepted or not.
  void run_form()
  {
    FORMARGS args{FORMARG::pointer(&state.index), FORMARG::pointer(names),          FORMARG::integer(20),
                  FORMARG::pointer(&state.kind),  FORMARG::text(note, sizeof note), FORMARG::pointer(&state.size)};
    FORM form(frame.hwnd, "HARNESS", false, form_handler, &args);
    int code = form.run_modal();
    state.accepted = code == IDOK ? 1 : 0;
    state.note = note;
  }

  void run_tabs()
  {
    const char* caption = "Tabs";
    FORMARGS args{FORMARG::pointer(caption), FORMARG::pointer(&state.count), FORMARG::pointer(&state.tab_size)};
    // The tabbed form has no handler to tell it showed: a timer does.
    SetTimer(nullptr, 97, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      auto* f = dynamic_cast<FORM*>(window_object(appln_data.active_form));
      if (on_form_shown && f) on_form_shown(f);
    });
    FORM_OPENED o = open_form_owned(frame.hwnd, "tabbed_harness", args);
    state.accepted = o.result && o.result->accepted ? 1 : 0;
  }

  // The editor's loop, standing in: commands from keys, recorded while
  // recording, a macro error stopping the macro; until Ctrl+Q, the end state
  // 8, or the watchdog.
  void loop()
  {
    harness_frame.end = false;
    // Two clocks are needed because program time follows the test clock. Real time catches a run
    // in which program time stands still, and program time catches one that runs through its ticks
    // quickly.
    auto real_start = std::chrono::steady_clock::now();
    DWORD program_start = GetTickCount();
    // A heartbeat, so that a run that waits for input that never comes fails
    // by the watchdog instead of waiting for ever.
    watchdog_start = GetTickCount();
    watchdog_armed = true;
    SetTimer(nullptr, 99, 1000, watchdog);
    // A turn pumps one message, then looks for a menu pick, a bound key or one of the three
    // command keys. The loop ends on the end flag, on an error other than ERR_MACRO, on a time
    // limit or, in a replay, once the macro is no longer playing.
    while (!harness_frame.end) {
      int code = ERRTRAP::protect([&] {
        UINT m = pump_message(PUMP_YIELD | PUMP_WAIT | PUMP_TRACKERS | PUMP_DISPATCH, 0);
        // Read after the pump, which has passed the press to the trackers. A press outside the
        // tracker's area leaves clicked alone.
        if (m == WM_LBUTTONDOWN && tracker->in_area) state.clicked = tracker->position;
        // The pick is taken and cleared before it runs, so it runs once even if running it raises.
        int from_menu = harness_frame.picked;
        harness_frame.picked = 0;
        if (binder && !from_menu) from_menu = binder->translate_key();
        if (from_menu == CMD_MENU_MARK) {
          if (macro_state == MACRO_RECORDING) macro_record_command(from_menu, 0);
          state.index = 99;
          return;
        }
        int command = last_key == KEY_FORM   ? CMD_FORM
                      : last_key == KEY_QUIT ? CMD_QUIT
                      : last_key == KEY_TABS ? CMD_TABS
                                             : 0;
        if (!command) return;
        // Recorded before it runs. run_form returns when the form has closed, and what the user
        // did in the form must stand after the line that opens it, or the replay would look for
        // windows that do not exist yet.
        if (macro_state == MACRO_RECORDING) macro_record_command(command, last_key);
        if (command == CMD_FORM) run_form();
        if (command == CMD_TABS) run_tabs();
        if (command == CMD_QUIT) harness_frame.end = true;
      });
      // ERR_MACRO is what the malformed macros are meant to raise: its message is kept for the
      // test to compare, the macro is stopped and the queue drained. Another code fails the test
      // and ends the loop at once.
      if (code) {
        if (code != ERR_MACRO) ADD_FAILURE() << ERRTRAP::message() << "; last line: " << macro_last_line();
        errors.push_back(ERRTRAP::message());
        macro_stop();
        drain_messages();
        if (code != ERR_MACRO) break;
      }
      if (macro_busy_time() > 10000) {
        ADD_FAILURE() << "only busy ticks for 10 s; last line: " << macro_last_line();
        break;
      }
      if (std::chrono::steady_clock::now() - real_start > std::chrono::seconds(60)) {
        ADD_FAILURE() << "not ended after 60 s; last line: " << macro_last_line();
        break;
      }
      if (GetTickCount() - program_start > 120000) {
        ADD_FAILURE() << "not ended after 120 s of program time; last line: " << macro_last_line();
        break;
      }
      // A finished, aborted or stopped macro ends a replay here. In a live run playing is false,
      // and Ctrl+Q has to end the loop.
      if (macro_state != MACRO_PLAYING && playing) break;
    }
    KillTimer(nullptr, 99);
    watchdog_armed = false;
    // Recording has to end here because round_trip reads the file back next.
    if (macro_state == MACRO_RECORDING) macro_stop();
  }

  // Device input on one timeline: each event `delay` ms after the one before.
  DWORD after(DWORD delay)
  {
    DWORD now = GetTickCount();
    // The headless calls take a delay counted from now, the callers give one counted from the
    // event before. With now at 1000 and nothing pending, 100 returns 100 and a following 50
    // returns 150. If next_at has already passed, the timeline starts again from now, so the
    // unsigned subtraction does not wrap.
    if (!tick_reached(next_at, now)) next_at = now;
    next_at += delay;
    return next_at - now;
  }
  void key(UINT vk, bool down, DWORD delay) { headless_key(vk, down, after(delay)); }
  // Control goes down before the key and up after it, so both the press and the release see it
  // held. The low byte of the chord is the virtual key.
  void key_chord(WORD chord, DWORD delay)
  {
    key(VK_CONTROL, true, delay);
    key(chord & 0xFF, true, 10);
    key(chord & 0xFF, false, 10);
    key(VK_CONTROL, false, 10);
  }
  static POINT centre_of(HWND w)
  {
    RECT r;
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // With the default delay a click takes 200 ms: move at 100, press at 150, release at 200.
  void click(POINT p, DWORD delay = 100)
  {
    headless_move(p, after(delay));
    headless_button(MOUSE_BUTTON::left, true, p, after(50));
    headless_button(MOUSE_BUTTON::left, false, p, after(50));
  }

  // The user clicks in the drawing window.
  void click_drawing()
  {
    POINT p{120, 90};
    ClientToScreen(device->hwnd, &p);
    click(p, 200);
  }

  // The live run: the form opened by its key, `user` queues what the user
  // does in it, recorded; then the recording played against a fresh state.
  void round_trip(const std::function<void(FORM*)>& user, bool open_form = true, WORD opening = KEY_FORM)
  {
    std::string path = (dir / "LIVE.MAC").string();
    state = END_STATE{};
    std::snprintf(note, sizeof note, "start");
    on_form_shown = [&](FORM* f) {
      on_form_shown = nullptr;
      when_shown = [&, f] {
        user(f);
        // The quit key comes a second after the user's last event, which gives the form time to
        // close so that the loop gets the key.
        key_chord(KEY_QUIT, 1000);
      };
      // The hook is called from the form's init message, so the input waits for a 50 ms timer that
      // fires once messages are being dispatched again.
      SetTimer(nullptr, 98, 50, form_shown);
    };
    macro_record_start(path.c_str());
    ASSERT_EQ(macro_state, MACRO_RECORDING);
    if (open_form) {
      key_chord(opening, 10);
    } else {
      user(nullptr);
      key_chord(KEY_QUIT, 1000);
    }
    playing = false;
    loop();
    live = state;
    recorded.clear();
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) recorded += l + "\n";

    // Both state and note go back to their starting values, or the replay could match the live run
    // by what was left over.
    state = END_STATE{};
    std::snprintf(note, sizeof note, "start");
    before_replay();
    play_file(path);
  }
  virtual void before_replay() {}
  void play_file(const std::string& path)
  {
    // Tells loop to stop once the macro leaves MACRO_PLAYING. It has to be cleared afterwards,
    // since a live run is in MACRO_RECORDING and would end at its first turn.
    playing = true;
    macro_play_start(path.c_str(), 100);
    loop();
    playing = false;
    drain();  // the frame hears of the end state
    if (macro_state == MACRO_PLAYING) macro_stop();
  }
  std::string write(const std::string& text)
  {
    std::string path = (dir / "HAND.MAC").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  HARNESSFRAME harness_frame;
  TRACKER* tracker = nullptr;
  std::filesystem::path dir;
  END_STATE state, live;
  char note[64] = {};
  std::string recorded;
  std::vector<std::string> errors;
  bool playing = false;
  DWORD next_at = 0;
  MENUBINDER* binder = nullptr;
};

TEST_F(HARNESS, ButtonRoundTrip)
{
  round_trip([&](FORM* f) { click(centre_of(GetDlgItem(f->hwnd, IDOK))); });
  EXPECT_EQ(live.accepted, 1) << recorded;
  EXPECT_NE(recorded.find(" BUTTON "), std::string::npos) << recorded;
  EXPECT_EQ(state, live) << recorded;
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(HARNESS, CheckGroupMemberRoundTrip)
{
  round_trip([&](FORM* f) {
    // Control 0x402 is the group member that sets size to 2. The smoke macro presses sub-id 01 of
    // the same group and gets 1.
    click(centre_of(GetDlgItem(f->hwnd, 0x402)));
    click(centre_of(GetDlgItem(f->hwnd, IDOK)), 300);
  });
  EXPECT_EQ(live.size, 2) << recorded;
  EXPECT_EQ(state, live) << recorded;
}

TEST_F(HARNESS, SelectorItemBelowTheViewRoundTrip)
{
  round_trip([&](FORM* f) {
    HWND list = GetDlgItem(f->hwnd, 300);
    RECT c;
    // The client area leaves out the scroll bar, so the down arrow's centre is half a bar's width
    // to the right of it and half an arrow's height above its bottom.
    GetClientRect(list, &c);
    // The user scrolls the list down to the end, then picks an item there.
    POINT arrow{c.right + GetSystemMetrics(SM_CXVSCROLL) / 2, c.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2};
    ClientToScreen(list, &arrow);
    for (int i = 0; i < 20; ++i) click(arrow, 60);
    POINT last{c.right / 2, c.bottom - 4};
    ClientToScreen(list, &last);
    click(last, 200);
    click(centre_of(GetDlgItem(f->hwnd, IDOK)), 300);
  });
  EXPECT_GT(live.index, 10) << recorded;
  EXPECT_NE(recorded.find("SELCHANGE"), std::string::npos) << recorded;
  EXPECT_EQ(state, live) << recorded;
}

TEST_F(HARNESS, ComboRoundTrip)
{
  round_trip([&](FORM* f) {
    HWND combo = GetDlgItem(f->hwnd, 301);
    RECT wr, cr;
    GetWindowRect(combo, &wr);
    GetClientRect(combo, &cr);
    POINT button{wr.left + cr.right - 6, wr.top + cr.bottom / 2};
    click(button);
    // The third item of the dropped list.
    int item = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    // The point lies 3.5 item heights below the box, in the middle of a row and not on the border
    // between two. With items of 16 pixels that is 48 + 8 = 56.
    click(POINT{wr.left + 20, wr.bottom + item * 3 + item / 2}, 300);
    click(centre_of(GetDlgItem(f->hwnd, IDOK)), 300);
  });
  EXPECT_NE(live.kind, 0) << recorded;
  EXPECT_NE(recorded.find("CBCHANGE"), std::string::npos) << recorded;
  EXPECT_EQ(state, live) << recorded;
}

TEST_F(HARNESS, SetFocusRoundTripAndInsertLineLikeTyping)
{
  round_trip([&](FORM* f) {
    click(centre_of(GetDlgItem(f->hwnd, 302)));
    // For capital letters the character code is also the virtual key. No shift is held, so the
    // edit receives ab, the text that INSERTLINE puts in below.
    for (char c : std::string("AB")) {
      key(static_cast<UINT>(c), true, 30);
      key(static_cast<UINT>(c), false, 30);
    }
    click(centre_of(GetDlgItem(f->hwnd, IDOK)), 300);
  });
  EXPECT_NE(recorded.find("SETFOCUS"), std::string::npos) << recorded;
  EXPECT_EQ(state, live) << recorded;
  std::string typed = live.note;
  // The same text put in by a hand-written INSERTLINE.
  state = END_STATE{};
  std::snprintf(note, sizeof note, "start");
  // The recording up to its SETFOCUS, the text as one INSERTLINE, then the rest from the OK button.
  std::string hand = recorded;
  std::size_t sf = hand.find(" SETFOCUS ");
  ASSERT_NE(sf, std::string::npos);
  // If this is the first line of the file, rfind gives npos, and adding 1 wraps to 0, the start of
  // the text.
  std::size_t sf_start = hand.rfind('\n', sf) + 1;
  std::string edit_name = hand.substr(sf_start, hand.find(' ', sf_start) - sf_start);
  std::size_t sf_end = hand.find('\n', sf) + 1;
  std::size_t button = hand.find(" BUTTON ");
  ASSERT_NE(button, std::string::npos);
  std::size_t button_start = hand.rfind('\n', button) + 1;
  // Drops what was recorded between the SETFOCUS line and the first BUTTON line, which is the
  // typing, and puts one INSERTLINE for the same window in its place.
  hand = hand.substr(0, sf_end) + edit_name + " 00 INSERTLINE 100 0 \"ab\" 1\n" + hand.substr(button_start);
  play_file(write(hand));
  EXPECT_EQ(state.note, typed) << hand;
}

TEST_F(HARNESS, DrawingWindowClickRoundTripAfterAZoom)
{
  round_trip([&](FORM*) { click_drawing(); }, false);
  // An x still at -1 would mean that no press was seen, and two such runs would compare equal
  // below.
  ASSERT_NE(live.clicked.x, -1) << recorded;
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_NE(recorded.find("EDITWIN"), std::string::npos) << recorded;
  EXPECT_EQ(state, live) << recorded;
}

class HARNESS_ZOOMED : public HARNESS {
 protected:
  void before_replay() override
  {
    // The scale changes between recording and replay. The tracker has to be aligned again, or it
    // would turn pixels into world points by the old scale.
    device->set_scale(RES, RES * 2, RES, 0, 0);
    align();
  }
};

TEST_F(HARNESS_ZOOMED, DrawingWindowClickAfterAZoomLandsOnTheSameDesignPoint)
{
  round_trip([&](FORM*) { click_drawing(); }, false);
  ASSERT_NE(live.clicked.x, -1) << recorded;
  EXPECT_EQ(state.clicked, live.clicked) << recorded;
  // The cursor must be where the new scale puts the recorded world point, not at the recorded
  // pixel.
  IPOINT screen;
  device->world_to_screen(screen, live.clicked.x, live.clicked.y);
  POINT at;
  GetCursorPos(&at);
  EXPECT_EQ(at.x, screen.x);
  EXPECT_EQ(at.y, screen.y);
}

TEST_F(HARNESS, SmokeMacroEndsByTerminateAbort)
{
  play_file(
      write("; smoke\n"
            "@SPEED=50\n"
            "APPLNWIN_EDITWIN 00 KEYCMD 100 0000 00002046 00000000 00000000 TRUE\n"
            "APPLNWIN_HARNESS_SIZE 01 BUTTON 100 0000 00000001\n"
            "APPLNWIN_HARNESS_OK 00 BUTTON 100 0000 00000001\n"
            "@TERMINATE=ABORT"));
  // The last macro line reaches the frame as a state message, which sets end. OK is pressed just
  // before it, so the form has closed and been accepted by then.
  EXPECT_TRUE(harness_frame.end);
  EXPECT_EQ(macro_state, MACRO_ABORTED);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(state.size, 1);
  EXPECT_EQ(state.accepted, 1);
}

TEST_F(HARNESS, EveryMalformedFixtureGivesItsMessageWithFileAndLine)
{
  struct {
    const char* fixture;
    const char* message;
  } rows[] = {
      {"no_window", "Cannot find window class instance:\nNOPE. (no_window.mac, line 3)"},
      {"bad_command", "Unknown command name at line 3. (bad_command.mac, line 3)"},
      {"no_time", "Time delay value expected at line 3. (no_time.mac, line 3)"},
      {"no_shift", "Shift key status expected at line 3. (no_shift.mac, line 3)"},
      {"bad_argument", "Error parsing macro file at line 3! (bad_argument.mac, line 3)"},
      {"bad_property", "Unable to parse property at line 3. (bad_property.mac, line 3)"},
      {"unknown_property", "Unknown property name 'COLOUR' at line 3. (unknown_property.mac, line 3)"},
      {"boolean", "Boolean value expected for SKIPDIALOGS property. (boolean.mac, line 3)"},
      {"integer", "Integer value expected for property 'SLEEP' at line 3. (integer.mac, line 3)"},
      {"negative_speed", "A negative SPEED cannot be played (line 3). (negative_speed.mac, line 3)"},
      {"no_name", "Window name and sub-id expected at line 3! (no_name.mac, line 3)"},
      {"dialog_unended", "Dialogue text line expected at line 3. (dialog_unended.mac, line 3)"},
      {"dialog_place", "Unknown dialog justification: 'X'.\n (dialog_place.mac, line 4)"},
  };
  for (const auto& r : rows) {
    errors.clear();
    play_file(std::string(TALO_SOURCE_DIR) + "/tests/fixtures/macros/" + r.fixture + ".mac");
    ASSERT_EQ(errors.size(), 1u) << r.fixture;
    EXPECT_EQ(errors[0], r.message) << r.fixture;
    EXPECT_EQ(macro_state, MACRO_IDLE) << r.fixture;
  }
  // A line past 64 KiB.
  errors.clear();
  play_file(write("APPLNWIN 00 TICK 0 0\n" + std::string(70000, 'x') + "\n"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Line 2 is longer than 65536 characters. (HAND.MAC, line 2)");
}
}  // namespace

namespace {
TEST_F(HARNESS, ARaiseInsideAMenuLoopOrAModalFormLeavesNoMenuModeCaptureOrDisabledOwner)
{
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 0x101, "&Open");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(frame.hwnd, bar);
  // Alt+F opens the File menu; the malformed line is read inside its loop.
  play_file(
      write("APPLNWIN 00 KEY 0 4000 00000104 00000012\n"
            "APPLNWIN 00 KEY 0 4000 00000104 00000046\n"
            "APPLNWIN 00 KEY 0 4000 00000105 00000046\n"
            "NOPE 00 TICK 0 0\n"));
  // In the macro, 0104 and 0105 are the system key down and up messages, 12 is Alt and 46 is F.
  // Without this check the test would also pass if the menu had not opened and the error had come
  // outside its loop.
  EXPECT_GE(harness_frame.menus_opened, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cannot find window class instance:\nNOPE. (HAND.MAC, line 4)");
  EXPECT_EQ(menu_loop_owner(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  SetMenu(frame.hwnd, nullptr);
  DestroyMenu(bar);

  // Inside the modal form.
  errors.clear();
  play_file(
      write("APPLNWIN_EDITWIN 00 KEYCMD 10 0000 00002046 00000000 00000000 TRUE\n"
            "APPLNWIN_HARNESS_SIZE 01 BUTTON 10 0000 00000001\n"
            "NOPE 00 TICK 0 0\n"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cannot find window class instance:\nNOPE. (HAND.MAC, line 3)");
  // A modal form disables its owner and is noted as the active form. The raise skips the normal
  // ending of run_modal, so both must be undone on the way out.
  EXPECT_TRUE(IsWindowEnabled(frame.hwnd));
  EXPECT_EQ(appln_data.active_form, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);

  // While the list's down arrow is held: the press starts the scroll bar's
  // own tracking loop, and the next line is read inside it.
  RECT list{};
  {
    FORMARGS args{FORMARG::pointer(&state.index), FORMARG::pointer(names),          FORMARG::integer(20),
                  FORMARG::pointer(&state.kind),  FORMARG::text(note, sizeof note), FORMARG::pointer(&state.size)};
    // This form is started but not run, just to learn the size of the list for the press below. It
    // is gone before the macro starts.
    FORM measured(frame.hwnd, "HARNESS", false, nullptr, &args);
    measured.start();
    GetClientRect(GetDlgItem(measured.hwnd, 300), &list);
    measured.end();
  }
  static HWND held, list_window;
  held = list_window = nullptr;
  on_form_shown = [](FORM* f) {
    list_window = GetDlgItem(f->hwnd, 300);
    // Looks every 10 ms and keeps the first window found holding the capture, because the capture
    // has been released by the time play_file returns. The callback has no captures of its own,
    // hence the static variables.
    SetTimer(nullptr, 96, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      if (!held) held = GetCapture();
    });
  };
  errors.clear();
  char press[128];
  std::snprintf(press, sizeof press, "APPLNWIN_HARNESS_LIST 00 MOUSE 10 0000 00000201 %08X %08X FALSE\n",
                static_cast<unsigned>(list.right + GetSystemMetrics(SM_CXVSCROLL) / 2),
                static_cast<unsigned>(list.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2));
  play_file(write(std::string("APPLNWIN_EDITWIN 00 KEYCMD 10 0000 00002046 00000000 00000000 TRUE\n") + press +
                  "APPLNWIN 00 TICK 500 0000\n"
                  "NOPE 00 TICK 0 0\n"));
  KillTimer(nullptr, 96);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cannot find window class instance:\nNOPE. (HAND.MAC, line 4)");
  ASSERT_NE(list_window, nullptr);
  EXPECT_EQ(held, list_window);  // the arrow was held when the line was read
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame.hwnd));
  EXPECT_EQ(appln_data.active_form, nullptr);
}
}  // namespace

namespace {
TEST_F(HARNESS, TabRoundTrip)
{
  round_trip(
      [&](FORM* f) {
        auto* tabs = dynamic_cast<TABBEDFORM*>(f);
        ASSERT_NE(tabs, nullptr);
        TABCONTROL* strip = tabs->strip();
        // The second tab lies between edges 1 and 2, so three edges are needed.
        ASSERT_GE(strip->edges.size(), 3u);
        RECT r;
        GetWindowRect(strip->hwnd, &r);
        click(POINT{r.left + (strip->edges[1] + strip->edges[2]) / 2, r.top + strip->tab_height / 2});
        HWND size = GetDlgItem(tabs->pages.at(1)->hwnd, 0x300);
        click(centre_of(size), 300);
        // The field starts as 40: two backspaces empty it, and the key 7 then makes the value 7.
        for (int i = 0; i < 2; ++i) {
          key(VK_BACK, true, 30);
          key(VK_BACK, false, 20);
        }
        key('7', true, 30);
        key('7', false, 30);
        click(centre_of(GetDlgItem(f->hwnd, IDOK)), 300);
      },
      true, KEY_TABS);
  EXPECT_NE(recorded.find("TABCHANGE"), std::string::npos) << recorded;
  EXPECT_EQ(live.tab_size, 7) << recorded;
  EXPECT_EQ(state, live) << recorded;
}
}  // namespace

namespace {
TEST_F(HARNESS, MenuCommandRoundTripWalksTheMenus)
{
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 0x101, "&Open");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING, CMD_MENU_MARK, "&Mark");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(frame.hwnd, bar);
  MENUBINDER menus(frame.hwnd, nullptr, nullptr, 0, 0x7000, nullptr, 0);
  // The loop uses the binder to translate keys, and the macro code is given the same one. It is
  // local to this test, so both pointers are cleared before it goes out of scope.
  binder = &menus;
  macro_set_menu_binder(&menus);
  // The user opens File with the mouse and picks Mark.
  round_trip(
      [&](FORM*) {
        std::vector<RECT> items = menu_bar_layout(frame.hwnd);
        ASSERT_FALSE(items.empty());
        RECT w;
        GetWindowRect(frame.hwnd, &w);  // the layout is in window coordinates
        POINT title{w.left + (items[0].left + items[0].right) / 2, w.top + (items[0].top + items[0].bottom) / 2};
        click(title, 200);
        // Mark picked by its mnemonic in the open menu.
        key('M', true, 300);
        key('M', false, 20);
      },
      false);
  EXPECT_EQ(live.index, 99) << recorded;
  EXPECT_NE(recorded.find("MENUCMD"), std::string::npos) << recorded;
  EXPECT_EQ(state, live) << recorded;
  // The live run opened the File menu, and the replay's walk opened it again.
  EXPECT_GE(harness_frame.menus_opened, 2);
  macro_set_menu_binder(nullptr);
  binder = nullptr;
  SetMenu(frame.hwnd, nullptr);
  DestroyMenu(bar);
}
}  // namespace
