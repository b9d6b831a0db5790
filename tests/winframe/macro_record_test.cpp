// Macro recording on the test clock: golden lines of menu and key commands,
// raw input in forms and over drawing windows, the marker, EXEC's wait left
// out of the next line's time, and the macro commands the state allows.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/errtrap.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/macro_play.h"
#include "winframe/macro_record.h"

namespace {
// One tracker, over a window, at a world point.
class ONE_TRACKER : public TRACKER_RING {
 public:
  bool empty() override { return false; }
  // The ring hands out its own address as a non-null token. It is not a real TRACKER and must not
  // be dereferenced; the overrides here ignore the pointer they are given.
  TRACKER* active() override { return reinterpret_cast<TRACKER*>(this); }
  HWND device_window(TRACKER*) override { return window; }
  bool world_position(TRACKER*, IPOINT* out) override
  {
    *out = at;
    return true;
  }
  HWND window = nullptr;
  IPOINT at;
};

class NAMED : public TESTWIN {
 public:
  explicit NAMED(const char* n) : name(n) {}
  void make_name() override
  {
    // A name already set is kept, so a repeated call changes nothing. In the golden lines this
    // name follows the frame's, as APPLNWIN_EDITWIN.
    if (!macro_name) set_name(name);
  }
  const char* name;
};

class MACRO_RECORD : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    allocate_window_list(WINDOW_LIST_CAPACITY);
    open_frame();
    list_window(&frame);
    frame.set_name("APPLNWIN");
    ASSERT_NE(edit.create(class_name_dclk(), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, frame.hwnd, 7), nullptr);
    list_window(&edit);
    // The process id keeps test programs running at the same time from sharing a recording.
    path = (std::filesystem::temp_directory_path() / ("talo-record-" + std::to_string(getpid()) + ".mac")).string();
  }
  void TearDown() override
  {
    macro_stop();
    // The ring is a local of the test body and is gone by now, so the pointer to it is withdrawn.
    set_tracker_ring(nullptr);
    edit.destroy();
    free_window_list();
    std::filesystem::remove(path);
    // Recording over an existing file leaves numbered backups beside it. Dropping the four
    // characters of ".mac" gives their common stem.
    for (int i = 1; i <= 5; ++i) std::filesystem::remove(path.substr(0, path.size() - 4) + ".MB" + std::to_string(i));
    WINFRAME_TEST::TearDown();
  }
  std::vector<std::string> lines()
  {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Builds the line the recorder should write: name, fields from column 36, comment from column
  // 120. APPLNWIN has 8 characters and gets 28 spaces. From 34 characters on, the gap stays at two
  // spaces and the fields move right, which also keeps 36 - size from wrapping below zero. A line
  // already past 120 characters gets no comment.
  static std::string golden(const std::string& name, const std::string& fields, const std::string& comment)
  {
    std::string l = name;
    l.append(name.size() >= 34 ? 2 : 36 - name.size(), ' ');
    l += fields;
    if (l.size() <= 120 && !comment.empty()) {
      l.append(120 - l.size(), ' ');
      l += ";" + comment;
    }
    return l;
  }
  NAMED edit{"EDITWIN"};
  std::string path;
};

TEST_F(MACRO_RECORD, CommandLinesOnTheTestClock)
{
  macro_record_start(path.c_str());
  ASSERT_EQ(macro_state, MACRO_RECORDING);
  advance_test_clock(250);
  shift_state = SHIFT_DOWN;
  last_key = 0;
  // A zero key makes this a MENUCMD line, which carries the command number; with a key it becomes
  // a KEYCMD line, which carries the key instead. The 250 and the 8000 in the line come from the
  // clock and shift_state set above.
  macro_record_command(0x12, 0);
  ONE_TRACKER ring;
  ring.window = edit.hwnd;
  // World units are 2540 to one unit of the comment's coordinates: 254000 is 0003E030 in the
  // fields and 100 in the comment.
  ring.at = IPOINT{254000, 508000};
  set_tracker_ring(&ring);
  advance_test_clock(40);
  shift_state = 0;
  last_key = 'A';
  macro_record_command(0x30, 'A');
  set_tracker_ring(nullptr);
  // last_key still holds 'A', yet the line shows 2044, so the key comes from the argument. With no
  // tracker the line falls back to the frame's name and zero coordinates.
  macro_record_command(0x31, 0x2044);
  // An EXEC wait is not part of the next line's time.
  advance_test_clock(70);
  // The call restarts the line timer even for a program that does not exist: the next line shows
  // 5, not 75.
  macro_execute("/nonexistent/talo-stub-program 1", "talo-stub-program");
  advance_test_clock(5);
  last_key = 0;
  macro_record_command(0x13, 0);
  macro_mark_position();
  macro_stop();
  EXPECT_EQ(macro_state, MACRO_IDLE);
  std::vector<std::string> want = {
      golden("APPLNWIN", "00 MENUCMD        250  8000  00000012 00000000 TRUE TRUE ", "MENUCMD"),
      golden("APPLNWIN_EDITWIN", "00 KEYCMD         40   0000  00000041 0003E030 0007C060 FALSE ",
             "KEY 'A' (---) at (100,200)."),
      golden("APPLNWIN", "00 KEYCMD         0    0000  00002044 00000000 00000000 FALSE ", "KEYCMD"),
      golden("APPLNWIN", "00 MENUCMD        5    0000  00000013 00000000 TRUE TRUE ", "MENUCMD"),
      "",
      ";*** Position marked by user.",
      "",
  };
  EXPECT_EQ(lines(), want);
  // Every line reads back.
  for (const std::string& l : lines()) {
    if (l.empty() || l[0] == ';') continue;
    MACROCMD c;
    char name[MACRO_NAME_SIZE];
    // A result of 0 means that the parser raised no error.
    EXPECT_EQ(ERRTRAP::protect([&] { macro_parse_command(l.c_str(), 1, c, name); }), 0) << l;
  }
}

TEST_F(MACRO_RECORD, LongNamesMoveTheFieldsAndRawInputIsRecorded)
{
  NAMED wide("A_NAME_OF_THIRTY_ONE_CHARACTERS");  // 40 with the frame's
  // "APPLNWIN_" adds 9 characters to these 31. With a 40-character name and the two-space gap, the
  // fields begin at column 42, while the comment stays at 120.
  ASSERT_EQ(std::string(wide.name).size(), 31u);
  ASSERT_NE(wide.create(class_name_dclk(), "", WS_CHILD | WS_VISIBLE, RECT{200, 0, 300, 100}, frame.hwnd, 8), nullptr);
  list_window(&wide);
  macro_record_start(path.c_str());
  macro_record(&wide, MACRO_BUTTON, nullptr, "%", 1);
  // A key in a form, on a child without an object: its parent records it.
  HWND inner =
      CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, edit.hwnd, nullptr, nullptr, nullptr);
  appln_data.active_form = frame.hwnd;
  MSG key{inner, WM_KEYDOWN, 'Q', static_cast<LPARAM>(1 | (0x10 << 16)), 0, {}};
  macro_record_input(key);
  MSG ch{inner, WM_CHAR, 'q', 1, 0, {}};
  macro_record_input(ch);
  appln_data.active_form = nullptr;
  // A click over the drawing window's tracker.
  ONE_TRACKER ring;
  ring.window = edit.hwnd;
  ring.at = IPOINT{-2540, 25400};
  set_tracker_ring(&ring);
  // The modifiers as the message was taken.
  BYTE keys[256] = {};
  // The high bit marks a key as held. The click's own wParam is 0, so the 2000 and the "-C-" in
  // its line can come only from this keyboard state.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  MSG click{edit.hwnd, WM_LBUTTONDOWN, 0, 0, 0, {}};
  macro_record_input(click);
  MSG move{edit.hwnd, WM_MOUSEMOVE, 0, 0, 0, {}};
  macro_record_input(move);
  macro_stop();
  std::vector<std::string> got = lines();
  // Five inputs leave three lines: the WM_CHAR and the mouse move are not written.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].find("00 BUTTON"), 42u);
  EXPECT_EQ(got[0].substr(120), ";BUTTON");
  EXPECT_EQ(got[1], golden("APPLNWIN_EDITWIN", "00 KEY            0    0000  00000100 00000051 ",
                           "Q      (0x0051) WM_KEYDOWN"));
  EXPECT_EQ(got[2], golden("APPLNWIN_EDITWIN", "00 MOUSE          0    2000  00000201 FFFFF614 00006338 ",
                           "WM_LBUTTONDOWN   (-C-) at (-1,10)."));
  wide.destroy();
}

TEST_F(MACRO_RECORD, RecordingStartsAfterBackupsAndRefusesAFileItCannotMake)
{
  {
    // The unnamed stream closes at the end of this statement, so the old text is on disk before
    // recording starts and moves the file aside.
    std::ofstream(path) << "old\n";
  }
  macro_record_start(path.c_str());
  EXPECT_EQ(macro_state, MACRO_RECORDING);
  macro_stop();
  std::ifstream backup(path.substr(0, path.size() - 4) + ".MB1");
  std::string first;
  std::getline(backup, first);
  EXPECT_EQ(first, "old");
  macro_record_start("/nonexistent-folder/x.mac");
  EXPECT_EQ(macro_state, MACRO_IDLE);
}

TEST_F(MACRO_RECORD, WriterErrorsAreMacroErrors)
{
  macro_record_start(path.c_str());
  appln_data.active_form = frame.hwnd;
  // A top-level window with neither an object nor a parent, so the walk up to a recording window
  // finds nothing and raises.
  HWND stray = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  MSG key{stray, WM_KEYDOWN, 'Q', 0, 0, {}};
  EXPECT_EQ(ERRTRAP::protect([&] { macro_record_input(key); }), ERR_MACRO);
  EXPECT_STREQ(ERRTRAP::message(), "Cannot find BASEWIN instance from HWND!");
  appln_data.active_form = nullptr;
  EXPECT_EQ(ERRTRAP::protect([&] { macro_record(&edit, MACRO_TICK, nullptr, "%q", 1, 2); }), ERR_MACRO);
  EXPECT_STREQ(ERRTRAP::message(), "Unknown macro argument type: 'q'.");
  macro_stop();
  EXPECT_TRUE(lines().empty());  // the line that raised is not written
  DestroyWindow(stray);
}

TEST_F(MACRO_RECORD, MacroCommandsTheStateAllows)
{
  // The filter overwrites a refused id with 0 in place. 0x12 lies outside the macro range and has
  // to survive in each state tried. The state is set by hand with no recording behind it, so it
  // returns to idle before TearDown calls macro_stop.
  auto filtered = [](int state) {
    macro_state = state;
    std::vector<int> ids;
    for (int id = 0xFF0; id <= 0xFF9; ++id) ids.push_back(id);
    ids.push_back(0x12);
    macro_filter_commands(ids.data(), static_cast<int>(ids.size()));
    std::vector<int> kept;
    for (int id : ids)
      if (id) kept.push_back(id);
    macro_state = MACRO_IDLE;
    return kept;
  };
  std::vector<int> idle = {0xFF0, 0xFF1, 0xFF2, 0xFF4, 0xFF5, 0xFF7, 0xFF9, 0x12};
  EXPECT_EQ(filtered(MACRO_IDLE), idle);
  EXPECT_EQ(filtered(MACRO_COMPLETED), idle);
  EXPECT_EQ(filtered(MACRO_ABORTED), idle);
  EXPECT_EQ(filtered(MACRO_RECORDING), (std::vector<int>{0xFF3, 0xFF8, 0x12}));
  EXPECT_EQ(filtered(MACRO_PLAYING), (std::vector<int>{0xFF3, 0x12}));
}
}  // namespace
