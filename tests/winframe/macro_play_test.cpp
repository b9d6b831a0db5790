// The playback engine on the test clock against recording windows: each event
// once, SPEED, pointer moves, the end states with MSG_MACRO_STATE and the
// atoms, the ways a user stops playback, the DIALOG box, re-entry, errors
// naming their file and line, and the recorder's lines.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/errtrap.h"
#include "platform/kernel/atoms.h"
#include "platform/user/sysparams.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/form.h"
#include "winframe/macro_play.h"
#include "winframe/macro_player.h"
#include "winframe/macro_record.h"
#include "winframe/messages.h"

void register_winframe_resources();

namespace {
// A window whose player can be replaced by the test.
class PLAYWIN : public TESTWIN {
 public:
  // With no player set, commands go to the base window's own handling. A test that sets one takes
  // over the duty of marking the command as done.
  void macro_play(MACROCMD& c) override
  {
    if (player)
      player(c);
    else
      TESTWIN::macro_play(c);
  }
  void make_name() override
  {
    // A name already given is kept. Otherwise TARGET, joined to the frame's name APPLNWIN, makes
    // the APPLNWIN_TARGET that the macro texts address.
    if (!macro_name) set_name("TARGET");
  }
  std::function<void(MACROCMD&)> player;
};

// Sets up a frame and a focused child window for playing macro texts. play() runs one text to its
// end and leaves the outcome in states, error and elapsed, while the windows record in seen what
// reached them.
class MACRO_PLAY : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_winframe_resources();
    // The windows were made before the list: they join it now.
    allocate_window_list(WINDOW_LIST_CAPACITY);
    list_window(&frame);
    list_window(&target);
    open_frame();
    frame.set_name("APPLNWIN");
    ASSERT_NE(target.create(class_name_dclk(), "", WS_CHILD | WS_VISIBLE, RECT{20, 20, 320, 220}, frame.hwnd, 5),
              nullptr);
    // Played keys go to the window with the focus, so the target must hold it for its key counts
    // to mean anything.
    SetFocus(target.hwnd);
    // Handles the messages caused by creating and focusing the windows first; the lists are
    // cleared after that, so they begin with the playback's own messages.
    drain_all();
    target.seen.clear();
    frame.seen.clear();
    dir = std::filesystem::temp_directory_path() / ("talo-macro-play-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override
  {
    // Ends a playback that a failed test may have left running, while the windows and the window
    // list still exist.
    macro_stop();
    target.destroy();
    free_window_list();
    std::filesystem::remove_all(dir);
    WINFRAME_TEST::TearDown();
  }
  std::string file(const std::string& text, const char* name = "T.MAC")
  {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Plays the file to its end; the states the frame was told, and the error
  // message when one was raised.
  void play(const std::string& text, int mode = 100, std::function<void()> each = nullptr)
  {
    // The results of the previous run are dropped, but the windows' seen lists are not: a test
    // that plays twice and counts again clears them itself.
    states.clear();
    error.clear();
    std::string path = file(text);
    started = GetTickCount();
    // The start and the message loop share one trap, so an error is caught whether the start or a
    // later event raises it.
    int code = ERRTRAP::protect([&] {
      macro_play_start(path.c_str(), mode);
      MSG m;
      // The bound turns a playback that does not end into a failed test instead of a hang. The
      // each callback runs before every GetMessage, while the state is still MACRO_PLAYING.
      for (int guard = 0; guard < 200000 && macro_state == MACRO_PLAYING; ++guard) {
        if (each) each();
        if (!GetMessage(&m, nullptr, 0, 0)) break;
        take(m);
      }
    });
    if (code) {
      // The text is copied before macro_stop() runs; stopping then brings the state back to
      // MACRO_IDLE, which the error tests check.
      error = ERRTRAP::message();
      macro_stop();
    }
    // The loop ends as soon as macro_state changes, when the message reporting the end state can
    // still be in the queue. Emptying the queue here adds it to states.
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) take(m);
    elapsed = GetTickCount() - started;
  }
  void take(const MSG& m)
  {
    // States are collected from the queue in the order they arrive; the state itself travels in
    // lParam.
    if (m.message == MSG_MACRO_STATE) states.push_back(static_cast<int>(m.lParam));
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  int seen(const TESTWIN& w, UINT message) const { return w.count(message); }

  PLAYWIN target;
  std::filesystem::path dir;
  std::vector<int> states;
  std::string error;
  DWORD started = 0, elapsed = 0;
};

TEST_F(MACRO_PLAY, EachKeyAndClickIsDeliveredOnce)
{
  // Messages are hexadecimal: 100 is a key down, 101 a key up, 201 and 202 the left button. The
  // third line has message 0, which plays both down and up, so three KEY lines give two of each.
  play(
      "APPLNWIN_TARGET 00 KEY 10 0000 00000100 00000041\n"
      "APPLNWIN_TARGET 00 KEY 10 0000 00000101 00000041\n"
      "APPLNWIN_TARGET 00 KEY 10 0000 00000000 00000042\n"
      "APPLNWIN_TARGET 00 MOUSE 0 0000 00000201 00000010 00000020\n"
      "APPLNWIN_TARGET 00 MOUSE 0 0000 00000202 00000010 00000020\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(seen(target, WM_KEYDOWN), 2);
  EXPECT_EQ(seen(target, WM_KEYUP), 2);
  EXPECT_EQ(seen(target, WM_CHAR), 2);
  EXPECT_EQ(seen(target, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(seen(target, WM_LBUTTONUP), 1);
  for (const SEEN& s : target.seen)
    if (s.message == WM_LBUTTONDOWN) {
      // The line's 10 and 20 are hexadecimal client coordinates, and they arrive unchanged
      // although playback passes through screen coordinates.
      EXPECT_EQ(s.lParam, MAKELPARAM(0x10, 0x20));
    }
  EXPECT_EQ(states, (std::vector<int>{MACRO_PLAYING, MACRO_COMPLETED}));
  EXPECT_EQ(macro_state, MACRO_COMPLETED);
}

TEST_F(MACRO_PLAY, ACommandsShiftAndCtrlReachItsMouseEvents)
{
  // A000 combines 8000 for Shift with 2000 for Ctrl. The second line has neither, so the button
  // must come up without them: the state belongs to one command and does not carry over.
  play(
      "APPLNWIN_TARGET 00 MOUSE 0 A000 00000201 00000010 00000020\n"
      "APPLNWIN_TARGET 00 MOUSE 0 0000 00000202 00000010 00000020\n");
  EXPECT_EQ(error, "");
  std::vector<WPARAM> keys;
  // The mask drops the button bits of wParam, which would otherwise differ between down and up.
  for (const SEEN& s : target.seen)
    if (s.message == WM_LBUTTONDOWN || s.message == WM_LBUTTONUP) keys.push_back(s.wParam & (MK_SHIFT | MK_CONTROL));
  EXPECT_EQ(keys, (std::vector<WPARAM>{MK_SHIFT | MK_CONTROL, 0}));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // nothing held after playback
}

TEST_F(MACRO_PLAY, SpeedScalesEveryDelay)
{
  // SPEED is a percentage of each delay: 1000 ms at 200 lasts 2000 and at 50 lasts 500, while 0
  // removes the wait. The upper bounds leave room for the short pauses around the command.
  struct {
    const char* speed;
    DWORD low, high;
  } rows[] = {{"", 1000, 1200}, {"@SPEED=200\n", 2000, 2300}, {"@SPEED=0\n", 0, 150}, {"@SPEED=50\n", 500, 650}};
  for (const auto& r : rows) {
    play(std::string(r.speed) + "APPLNWIN_TARGET 00 TICK 1000 0000\n");
    EXPECT_EQ(error, "") << r.speed;
    EXPECT_GE(elapsed, r.low) << r.speed;
    EXPECT_LE(elapsed, r.high) << r.speed;
  }
  play("@SPEED=-5\n");
  EXPECT_EQ(error, "A negative SPEED cannot be played (line 1). (T.MAC, line 1)");
}

TEST_F(MACRO_PLAY, PointerMovesInStepsOfTheMoveTime)
{
  RECT r;
  // The target has no border, so its window corner is also its client origin, and client x 6E
  // (110) lies at r.left + 110.
  GetWindowRect(target.hwnd, &r);
  SetCursorPos(r.left + 10, r.top + 10);
  play("APPLNWIN_TARGET 00 MOUSE 100 0000 00000200 0000006E 0000000A\n");
  EXPECT_EQ(error, "");
  // From x 10 to 110 at 10 px a step: the start, nine steps and the end,
  // between the first pause and the last one (both moves where the pointer is).
  EXPECT_EQ(seen(target, WM_MOUSEMOVE), 2 + 11);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, r.left + 110);
  EXPECT_EQ(p.y, r.top + 10);
  EXPECT_GE(elapsed, 100u);
  EXPECT_LE(elapsed, 10u + 100u + 100u + 5u);

  // The first run left the pointer at its goal, so it is put back; without a distance to travel
  // the second run would show nothing about skipped steps.
  target.seen.clear();
  SetCursorPos(r.left + 10, r.top + 10);
  // With SKIPMOVES the eleven positions shrink to a single move straight to the goal; the two
  // moves of the pauses remain.
  play("@SKIPMOVES=TRUE\nAPPLNWIN_TARGET 00 MOUSE 100 0000 00000200 0000006E 0000000A\n");
  EXPECT_EQ(seen(target, WM_MOUSEMOVE), 2 + 1);
}

TEST_F(MACRO_PLAY, EndStatesAreToldToTheFrame)
{
  // Property names and the TERMINATE value are matched without regard to case. ENOUGH ends as
  // completed, unlike ABORT and CANCEL. In every row the KEY line, where there is one, must stay
  // unplayed.
  struct {
    const char* text;
    int state;
  } rows[] = {{"", MACRO_COMPLETED},
              {"@TERMINATE=ABORT", MACRO_ABORTED},
              {"@terminate = cancel\nAPPLNWIN_TARGET 00 KEY 0 0 100 41\n", MACRO_CANCELLED},
              {"@TERMINATE=ENOUGH\nAPPLNWIN_TARGET 00 KEY 0 0 100 41\n", MACRO_COMPLETED},
              {"@NEXT=THERE\nAPPLNWIN_TARGET 00 KEY 0 0 100 41\n:THERE \n", MACRO_COMPLETED}};
  for (const auto& r : rows) {
    target.seen.clear();
    play(r.text);
    EXPECT_EQ(error, "") << r.text;
    EXPECT_EQ(states, (std::vector<int>{MACRO_PLAYING, r.state})) << r.text;
    EXPECT_EQ(seen(target, WM_KEYDOWN), 0) << r.text;
  }
  // A second playback after TERMINATE plays normally.
  play("APPLNWIN_TARGET 00 KEY 0 0 100 41\n");
  EXPECT_EQ(seen(target, WM_KEYDOWN), 1);
  // NEXT skips to its label.
  target.seen.clear();
  // The label is found although its case differs. The key before it is jumped over and the one
  // after it is played, hence a single key down.
  play("@NEXT=there\nAPPLNWIN_TARGET 00 KEY 0 0 100 41\n:THERE\nAPPLNWIN_TARGET 00 KEY 0 0 100 42\n");
  ASSERT_EQ(seen(target, WM_KEYDOWN), 1);
}

TEST_F(MACRO_PLAY, ScreenSaverIsOffWhilePlayingAndRestoredAfter)
{
  // Starts with the value that would fail the check, as after does with FALSE, so a query that
  // writes nothing cannot pass unnoticed.
  BOOL during = TRUE;
  play("APPLNWIN_TARGET 00 TICK 100 0000\n", 100,
       [&] { SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &during, 0); });
  EXPECT_FALSE(during);
  BOOL after = FALSE;
  SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &after, 0);
  EXPECT_TRUE(after);
}

TEST_F(MACRO_PLAY, PhysicalCtrlBreakAndSwitchingAwayAbort)
{
  // Ctrl+Break during a long pause: tested when the pause's event is skipped.
  headless_key(VK_CONTROL, true, 1000);
  // These keys come from the keyboard and not from the macro. They are queued before play()
  // starts, and the delay of 1000 on Ctrl puts them inside the pause of 5000.
  headless_key(VK_CANCEL, true);
  headless_key(VK_CANCEL, false);
  headless_key(VK_CONTROL, false);
  play("APPLNWIN_TARGET 00 TICK 5000 0000\nAPPLNWIN_TARGET 00 KEY 0 0 100 41\n");
  EXPECT_EQ(states, (std::vector<int>{MACRO_PLAYING, MACRO_CANCELLED}));
  EXPECT_EQ(seen(target, WM_KEYDOWN), 0);

  // Ctrl+Esc: the journal is taken away at once.
  SetTimer(frame.hwnd, 3, 1000, nullptr);
  headless_key(VK_CONTROL, true, 1000);
  headless_key(VK_ESCAPE, true);
  headless_key(VK_ESCAPE, false);
  headless_key(VK_CONTROL, false);
  play("APPLNWIN_TARGET 00 TICK 5000 0000\nAPPLNWIN_TARGET 00 KEY 0 0 100 41\n");
  KillTimer(frame.hwnd, 3);
  EXPECT_EQ(states, (std::vector<int>{MACRO_PLAYING, MACRO_CANCELLED}));
  EXPECT_EQ(seen(target, WM_KEYDOWN), 0);
  // Shows that the pause was cut short and not waited out.
  EXPECT_LT(elapsed, 5000u);
}

TEST_F(MACRO_PLAY, DialogBoxEndsOnAPhysicalEscapeNotAPlayedOne)
{
  // The first line plays an Escape before the box opens. DIALOG then takes the following lines as
  // its title and text up to the line with ^, after which commands go on. Both keys arriving means
  // the played Escape ended nothing.
  const char* dialog =
      "APPLNWIN_TARGET 00 KEY 0 0 100 1B\n"
      "APPLNWIN_TARGET 00 DIALOG 0 0 0 0 0 0 \"HV\"\n"
      "Title\n"
      "Ten chars.\n"
      " ^\n"
      "APPLNWIN_TARGET 00 KEY 0 0 100 41\n";
  play(dialog);
  EXPECT_EQ(error, "");
  EXPECT_EQ(states, (std::vector<int>{MACRO_PLAYING, MACRO_COMPLETED}));
  EXPECT_EQ(seen(target, WM_KEYDOWN), 2);
  EXPECT_GE(elapsed, 2000u);  // a short text still shows for two seconds

  // This atom marks a sequence in progress; with it present, a cancelled playback leaves
  // QX_MACRO_ABORT behind. Both are deleted below because global atoms outlast the playback and
  // would change the next run.
  GlobalAddAtom("QX_MACRO_SEQUENCE");
  target.seen.clear();
  // The physical Escape comes after 500 ms, while the box is still up, so the played Escape is the
  // one key the target gets.
  headless_key(VK_ESCAPE, true, 500);
  headless_key(VK_ESCAPE, false);
  play(dialog);
  EXPECT_EQ(states, (std::vector<int>{MACRO_PLAYING, MACRO_CANCELLED}));
  EXPECT_EQ(seen(target, WM_KEYDOWN), 1);
  EXPECT_NE(GlobalFindAtom("QX_MACRO_ABORT"), 0);
  GlobalDeleteAtom(GlobalFindAtom("QX_MACRO_ABORT"));
  GlobalDeleteAtom(GlobalFindAtom("QX_MACRO_SEQUENCE"));

  // Without the sequence atom no abort atom is added; SKIPDIALOGS still reads the text.
  play(std::string("@SKIPDIALOGS=TRUE\n") + dialog);
  EXPECT_EQ(GlobalFindAtom("QX_MACRO_ABORT"), 0);
  EXPECT_LT(elapsed, 2000u);
  // Completion shows that the skipped box still used up its lines; otherwise "Title" would have
  // been parsed as a command.
  EXPECT_EQ(states, (std::vector<int>{MACRO_PLAYING, MACRO_COMPLETED}));
}

TEST_F(MACRO_PLAY, ReenteredWhilePlayingACommandOnlyTicks)
{
  LRESULT nested_delay = -1;
  UINT nested_message = 0;
  // Calls the engine's hook from inside a player, as would happen if a player ran messages of its
  // own. The inner call must hand out a plain pointer move with a delay of 10 and leave the
  // current command alone, which then finishes through done.
  target.player = [&](MACROCMD& c) {
    EVENTMSG em{};
    nested_delay = playproc(HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&em));
    nested_message = em.message;
    playproc(HC_SKIP, 0, 0);
    macro_pause(c, 0);
    c.done = 1;
  };
  RECT r;
  GetWindowRect(target.hwnd, &r);
  SetCursorPos(r.left + 5, r.top + 5);
  play("APPLNWIN_TARGET 00 TICK 0 0000\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(nested_delay, 10);
  EXPECT_EQ(nested_message, static_cast<UINT>(WM_MOUSEMOVE));
}

TEST_F(MACRO_PLAY, ErrorsNameTheFileAndLine)
{
  struct {
    const char* text;
    const char* message;
  } rows[] = {
      {"; c\nNOPE 00 KEY 0 0\n", "Cannot find window class instance:\nNOPE. (T.MAC, line 2)"},
      {"@FOO=1\n", "Unknown property name 'FOO' at line 1. (T.MAC, line 1)"},
      {"@SKIPMOVES=maybe\n", "Boolean value expected for SKIPMOVES property. (T.MAC, line 1)"},
      {"@DLGCHARTIME=x\n", "Integer value expected for property 'DLGCHARTIME' at line 1. (T.MAC, line 1)"},
      {"@SPEED 5\n", "Unable to parse property at line 1. (T.MAC, line 1)"},
      {"APPLNWIN_TARGET 00 DIALOG 0 0 0 0 0 0 \"HV\"\nTitle\ntext\n",
       "Dialogue text line expected at line 3. (T.MAC, line 3)"},
      {"APPLNWIN_TARGET 00 DIALOG 0 0 0 0 0 0 \"QV\"\nT\nx\n^\n",
       "Unknown dialog justification: 'Q'.\n (T.MAC, line 4)"},
  };
  for (const auto& r : rows) {
    play(r.text);
    EXPECT_EQ(error, r.message) << r.text;
    EXPECT_EQ(macro_state, MACRO_IDLE) << r.text;
    EXPECT_EQ(GetCapture(), nullptr);
  }
  std::string big = "APPLNWIN_TARGET 00 DIALOG 0 0 0 0 0 0 \"HV\"\nT\n";
  for (int i = 0; i < 30; ++i) big += std::string(40, 'x') + "\n";
  play(big + "^\n");
  EXPECT_EQ(error, "Dialogue text too big for internal buffer. (T.MAC, line 27)");
}

TEST_F(MACRO_PLAY, ExecRunsTheProgramByItsArgumentsAndWaitsForItsWindow)
{
  // The child is a real process on the real clock, in this test's runtime
  // folder (where its window is found) and on the headless display.
  use_real_clock();
  std::filesystem::path xdg = dir / "xdg";
  std::filesystem::create_directories(xdg / "talo");
  // Replaces the folder's mode so that the owner alone has access, as is expected of a runtime
  // folder.
  std::filesystem::permissions(xdg, std::filesystem::perms::owner_all);
  std::filesystem::permissions(xdg / "talo", std::filesystem::perms::owner_all);
  // This process is told its folder directly, while the child learns it from the environment. Both
  // must be set before play() starts the program.
  set_runtime_dir_for_tests((xdg / "talo").string() + "/");
  setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
  setenv("TALO_DISPLAY", "headless", 1);
  std::string out = (dir / "args.txt").string();
  // One argument with blanks, quotes and what a shell would act on.
  std::string line = std::string(TALO_STUB_PROGRAM) + " " + out + " 1500 \"a b \"\"q\"\" ;|$()\"";
  std::string quoted;
  // Doubles every quote once more for the property's own quoting. A quote inside the argument is
  // thus doubled twice: one becomes two in the command line and four in the macro text.
  for (char ch : line) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  DWORD before = GetTickCount();
  play("@EXEC=\"" + quoted + "\"\nAPPLNWIN_TARGET 00 KEY 0 0 100 41\n");
  // The environment and the folder are put back before the checks, so a failed ASSERT cannot leave
  // them changed for later tests.
  unsetenv("TALO_DISPLAY");
  unsetenv("XDG_RUNTIME_DIR");
  set_runtime_dir_for_tests(runtime + "/");
  EXPECT_EQ(error, "");
  // The program was given 1500 as its second argument, and playback must not have gone on before
  // that time was over.
  EXPECT_GE(GetTickCount() - before, 1500u);
  EXPECT_EQ(seen(frame, WM_KEYDOWN), 1);  // the frame has the focus back
  std::ifstream in(out);
  std::vector<std::string> args;
  for (std::string l; std::getline(in, l);) args.push_back(l);
  // The program writes one argument per line, its own path first. Four lines mean that neither the
  // blanks nor the characters special to a shell split the last argument.
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[1], out);
  EXPECT_EQ(args[2], "1500");
  EXPECT_EQ(args[3], "a b \"q\" ;|$()");
  // A program that does not exist is reported and playback goes on.
  frame.seen.clear();
  play("@EXEC=/nonexistent/STUB\nAPPLNWIN_TARGET 00 KEY 0 0 100 41\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(seen(frame, WM_KEYDOWN), 1);  // the frame has the focus back
}

TEST_F(MACRO_PLAY, AFileThatCannotBeOpenedIsReported)
{
  // Calls the hook directly, without a message loop. The path is a temporary that lives until the
  // end of this statement, long enough for the call.
  EXPECT_EQ(playproc(HC_INIT, 100, reinterpret_cast<LPARAM>((dir / "none.mac").string().c_str())), 0);
  EXPECT_EQ(macro_state, MACRO_IDLE);
}
}  // namespace
