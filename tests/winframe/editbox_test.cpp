// Edit fields of forms: texts with length ranges and allowed sets, lengths in
// units, 16-bit integers, angles in tenths, reals with their default range,
// multi-line line ends and the alerts of bad values.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/config.h"
#include "platform/kernel/registry.h"
#include "platform/res/res.h"
#include "platform/user/commdlg.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/logfont_bytes.h"
#include "winframe/pump.h"

// Covers the edit fields of forms from variable to text and back. A test binds the fixture's
// variables through args(), builds a form from a registered resource, changes texts with
// SetWindowText or sends characters straight to a field, and then calls validate() or exchange(),
// for one field or the whole form. Alerts are read from the captured error output and from
// error_count. The forms are locals of the tests, so they are gone before TearDown shuts the
// control library and drops the resource. A last test checks the table of length units without any
// form.
extern const unsigned char talo_res_test_winframe_editbox[];
extern const std::size_t talo_res_test_winframe_editbox_size;

namespace {
class FORM_EDITS_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_editbox, talo_res_test_winframe_editbox_size);
    open_frame_with_controls();
  }
  void TearDown() override
  {
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  // The order ties the variables to the bound fields: NAME, LEN, SMALL, ANGLE, FREQ, SCRIPT. Texts
  // also carry the size of their buffer, which limits what exchange() stores.
  FORMARGS args()
  {
    return FORMARGS{FORMARG::text(name, sizeof name), FORMARG::pointer(&length), FORMARG::pointer(&small),
                    FORMARG::pointer(&angle),         FORMARG::pointer(&freq),   FORMARG::text(script, sizeof script)};
  }
  static std::string text_of(BASECTRL* c)
  {
    char buffer[256];
    GetWindowText(c->hwnd, buffer, sizeof buffer);
    return buffer;
  }
  // Room for 4 characters and the terminator, as long as the longest name the field accepts.
  char name[5] = "AB1";
  // Lengths count steps of 10 nm. An inch is 2540000 of them, so this is 2in.
  std::int32_t length = 5080000;
  std::int16_t small = -7;
  // Held in tenths: 905 is shown as 90.5.
  std::int16_t angle = 905;
  float freq = 2.5f;
  char script[40] = "";
};

TEST_F(FORM_EDITS_TEST, FieldsShowTheirVariablesAndStoreWhatIsTyped)
{
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  ASSERT_NE(f.hwnd, nullptr);
  BASECTRL* len = f.control_by_name("LEN");
  BASECTRL* ang = f.control_by_name("ANGLE");
  ASSERT_NE(dynamic_cast<INTEDIT*>(len), nullptr);
  ASSERT_NE(dynamic_cast<FPTEDIT*>(ang), nullptr);
  EXPECT_EQ(text_of(f.control_by_name("NAME")), "AB1");
  EXPECT_EQ(text_of(len), "2in");
  EXPECT_EQ(text_of(f.control_by_name("SMALL")), "-7");
  EXPECT_EQ(text_of(ang), "90.5") << "tenths shown divided by 10";
  SetWindowText(len->hwnd, "1in");
  SetWindowText(ang->hwnd, "12.34");
  SetWindowText(f.control_by_name("SMALL")->hwnd, "0x10");
  SetWindowText(f.control_by_name("NAME")->hwnd, "ZZ9");
  // Typing changes the window's text alone; the variables follow with exchange_all() below.
  EXPECT_TRUE(f.validate_all(true));
  f.exchange_all(0);
  EXPECT_EQ(length, 2540000) << "1in read back in internal units";
  // 12.34 is 123.4 tenths, and the variable has no room for the rest.
  EXPECT_EQ(angle, 123);
  EXPECT_EQ(small, 16);
  EXPECT_STREQ(name, "ZZ9");
  // A number without a unit is read in the unit last shown.
  SetWindowText(len->hwnd, "3");
  // The field last showed inches, so a bare 3 is taken as 3in, or 7620000 steps.
  f.exchange_all(0);
  EXPECT_EQ(length, 3 * 2540000);
}

TEST_F(FORM_EDITS_TEST, ValuesOutsideTheirRangeSetOrWidthAreRefused)
{
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  struct CASE {
    const char* control;
    const char* text;
    bool valid;
  } cases[] = {
      {"NAME", "ab", false},      // small letters are not in the set "0A"
      {"NAME", "", false},        // shorter than 1
      {"NAME", "ABCDE", false},   // longer than 4
      {"NAME", "A1", true},       //
      {"LEN", "0.5in", false},    // below 1in
      {"LEN", "12a", false},      // not a length
      {"LEN", "64in", true},      //
      {"SMALL", "40000", false},  // beyond 16 bits with no range given
      {"SMALL", "-32768", true},  //
      {"FREQ", "0", false},       // the default range starts at the smallest positive float
      {"FREQ", "-1", false},      //
      {"FREQ", "4k7", true},      //
      {"ANGLE", "1e9", true},     // no range
      {"ANGLE", "x", false},      //
  };
  // The rows sit on the limits where they can: 64in and -32768 are the last values accepted, so
  // both bounds belong to the range. The loop asks with true and looks at the result; the message
  // is checked below with false.
  for (const CASE& c : cases) {
    BASECTRL* control = f.control_by_name(c.control);
    ASSERT_NE(control, nullptr) << c.control;
    SetWindowText(control->hwnd, c.text);
    EXPECT_EQ(control->validate(true), c.valid) << c.control << " " << c.text;
  }
  // An out-of-range length names its label and its bounds in the field's unit.
  int errors = error_count;
  SetWindowText(f.control_by_name("LEN")->hwnd, "65in");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(f.control_by_name("LEN")->validate(false));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error_count, errors + 1);
  EXPECT_NE(said.find("Value for Length not in range (1in to 64in)."), std::string::npos) << said;
  // The 16-bit store keeps 40000 from wrapping: the field is refused and the variable stays.
  SetWindowText(f.control_by_name("SMALL")->hwnd, "40000");
  // Set to something other than 0, so that the check shows exchange() did write. Cutting 40000 to
  // 16 bits would have given 40000 - 65536 = -25536.
  small = 5;
  f.control_by_name("SMALL")->exchange(0);
  EXPECT_EQ(small, 0) << "a value that does not read stores 0, never a cut one";
}

TEST_F(FORM_EDITS_TEST, TextFieldsKeepTheirLimitsAndBuffers)
{
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  auto* wide = dynamic_cast<TEXTEDIT*>(f.control_by_name("WIDE"));
  ASSERT_NE(wide, nullptr);
  // The default stands in for the maximum in the control's text that could not be read.
  EXPECT_EQ(wide->max_length, 9999) << "a maximum that is not a number leaves the default";
  EXPECT_EQ(text_of(wide), "hello");
  // The bound buffer of 5 bytes takes at most 4 characters however long the text.
  auto* nm = dynamic_cast<TEXTEDIT*>(f.control_by_name("NAME"));
  // Raises the window's own limit, so that the cut to "ABCD" has to come from the size of the
  // bound buffer.
  SendMessage(nm->hwnd, EM_LIMITTEXT, 100, 0);
  SetWindowText(nm->hwnd, "ABCDEFGH");
  nm->exchange(0);
  EXPECT_STREQ(name, "ABCD");
  // Minimum and maximum equal: never fails, stores up to the buffer.
  auto* sc = dynamic_cast<TEXTEDIT*>(f.control_by_name("SCRIPT"));
  ASSERT_NE(sc, nullptr);
  // The variable is empty here, and an empty text passes too.
  EXPECT_TRUE(sc->validate(true));
}

TEST_F(FORM_EDITS_TEST, MultiLineTextsHoldCrLfAndReadBackLineFeeds)
{
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  BASECTRL* sc = f.control_by_name("SCRIPT");
  SetWindowText(sc->hwnd, "a\nb");
  // Calls the procedure of the window class directly, past the framework's own handling, to see
  // what the stock control really holds. An ordinary GetWindowText would show the text already
  // turned back to line feeds.
  EXPECT_EQ(CallWindowProc(reinterpret_cast<WNDPROC>(GetClassLongPtr(sc->hwnd, GCLP_WNDPROC)), sc->hwnd,
                           WM_GETTEXTLENGTH, 0, 0),
            4)
      << "held as a, CR, LF, b";
  char back[16];
  GetWindowText(sc->hwnd, back, sizeof back);
  // Reading also adds a line feed after the last line, which the text set above did not have.
  EXPECT_STREQ(back, "a\nb\n");
  // A buffer too small for it all keeps room for the line end and the terminator.
  char tiny[3];
  // Three bytes are just enough for a, the line feed and the terminator; the b is dropped before
  // the line end is.
  GetWindowText(sc->hwnd, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "a\n");
}

TEST_F(FORM_EDITS_TEST, AnUnknownUnitIsReportedAndTheFieldTakesPlainIntegers)
{
  int errors = error_count;
  testing::internal::CaptureStderr();
  FORM f(frame.hwnd, "BADUNIT", false, nullptr, nullptr);
  // The unit is read while the form is being built, so the message is already there when the
  // constructor returns.
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error_count, errors + 1);
  EXPECT_NE(said.find("INTEDIT (ID=0201): Invalid Unit Type [XY]."), std::string::npos) << said;
  auto* odd = dynamic_cast<INTEDIT*>(f.control_by_name("ODD"));
  ASSERT_NE(odd, nullptr);
  // Unit 0 stands for no unit, and the field goes on working with the number as it is.
  EXPECT_EQ(odd->unit, 0);
  EXPECT_EQ(text_of(odd), "7");
  std::int32_t v = 0;
  EXPECT_TRUE(odd->get_number(&v));
  EXPECT_EQ(v, 7);
}

TEST_F(FORM_EDITS_TEST, CtrlEnterInAMultiLineFieldEndsTheFormWithItsId)
{
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  // Character 0x0A is what Ctrl+Enter produces. SendMessage calls the field directly, so the test
  // needs no running loop.
  SendMessage(f.control_by_name("SCRIPT")->hwnd, WM_CHAR, 0x0A, 0);
  // No loop is running, so the form goes no further than noting the request and the code to end
  // with.
  EXPECT_EQ(f.loop_state, LOOP_END_REQUESTED);
  EXPECT_EQ(f.end_code, 305);
}

TEST_F(FORM_EDITS_TEST, CtrlEAndCtrlFInAMultiLineField)
{
  // The chosen font is written to the settings, which must be the test's own.
  open_test_registry();
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  HWND script = f.control_by_name("SCRIPT")->hwnd;
  testing::internal::CaptureStderr();
  // A Ctrl character is the letter's place in the alphabet: E is 5, F is 6, and L, used further
  // on, is 12.
  SendMessage(script, WM_CHAR, 0x05, 0);
  std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(box.find("Editing text in an external editor is not implemented."), std::string::npos) << box;
  LOGFONT chosen{};
  // Starts from the font in use, so that the height is the one thing the answer changes.
  GetObject(ctrl_lib.multiline_font, sizeof chosen, &chosen);
  chosen.lfHeight = -23;
  // Queued beforehand, because the chooser opens and takes its answer inside the SendMessage that
  // follows.
  queue_commdlg_answer(commdlg_font(chosen));
  SendMessage(script, WM_CHAR, 0x06, 0);
  auto font = reinterpret_cast<HFONT>(SendMessage(script, WM_GETFONT, 0, 0));
  // The library's shared font was replaced along with the field's, so the two handles have to
  // agree.
  EXPECT_EQ(font, ctrl_lib.multiline_font);
  LOGFONT now{};
  GetObject(font, sizeof now, &now);
  EXPECT_EQ(now.lfHeight, -23);
  std::uint8_t stored[LOGFONT_BYTES] = {};
  EXPECT_EQ(config_get_binary(nullptr, "MultilineEditFont", stored, sizeof stored), LOGFONT_BYTES);
  std::uint8_t want[LOGFONT_BYTES];
  // The font in use is put through the same conversion, since the settings hold a fixed layout of
  // LOGFONT_BYTES bytes and not the structure itself.
  logfont_to_bytes(now, want);
  EXPECT_EQ(std::memcmp(stored, want, LOGFONT_BYTES), 0);
  // A cancelled chooser keeps the font.
  queue_commdlg_answer(commdlg_cancel());
  SendMessage(script, WM_CHAR, 0x06, 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(script, WM_GETFONT, 0, 0)), font);
  // A single-line field takes the characters as any other.
  SendMessage(f.control_by_name("NAME")->hwnd, WM_CHAR, 0x06, 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(script, WM_GETFONT, 0, 0)), font);
  close_test_registry();
}

TEST_F(FORM_EDITS_TEST, ADisabledFieldWithOption1ShowsOnlyItsFace)
{
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  // The pixels are read from the window, so it has to be visible and its paint messages handled
  // first.
  ShowWindow(f.hwnd, SW_SHOW);
  drain_all();
  // Counts what differs from the face colour, leaving out a rim of 2 pixels so that a border is
  // not taken for text.
  auto text_pixels = [](HWND w) {
    RECT r;
    GetClientRect(w, &r);
    HDC dc = GetDC(w);
    int n = 0;
    for (int y = 2; y < r.bottom - 2; ++y)
      for (int x = 2; x < r.right - 2; ++x) n += (GetPixel(dc, x, y) & 0xFFFFFF) != (ctrl_lib.face & 0xFFFFFF);
    ReleaseDC(w, dc);
    return n;
  };
  EXPECT_EQ(text_pixels(f.control_by_name("DIM")->hwnd), 0) << "no text drawn";
  // The counterpart of the check above: without it, a window that painted nothing but its face
  // would pass as well.
  EXPECT_GT(text_pixels(f.control_by_name("GREY")->hwnd), 0) << "the grey text";
}

TEST_F(FORM_EDITS_TEST, ARecordedClickPutsTheCaretAtTheNearerEnd)
{
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  BASECTRL* nm = f.control_by_name("NAME");
  RECT c;
  GetClientRect(nm->hwnd, &c);
  // Recording is switched on by hand for the clicks below, and the state is restored at the end
  // because it is shared with other tests.
  int saved = macro_state;
  macro_state = MACRO_RECORDING;
  // No position in a text of three characters, so the zeros below must come from EM_GETSEL.
  DWORD start = 9, end = 9;
  SendMessage(nm->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, c.bottom / 2));
  SendMessage(nm->hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  EXPECT_EQ(GetFocus(), nm->hwnd);
  // Two pixels from the right edge is nearer the end of the text than its start, so the caret goes
  // behind the third character.
  SendMessage(nm->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.right - 2, c.bottom / 2));
  SendMessage(nm->hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 3u) << "the end of AB1";
  SendMessage(nm->hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.right - 2, c.bottom / 2));
  SendMessage(nm->hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 3u) << "a double click selects all";
  macro_state = saved;
}

TEST_F(FORM_EDITS_TEST, CtrlLReadsTheCuttingFileUpToTheLimitAndRefusesNulBytes)
{
  FORMARGS a = args();
  FORM f(frame.hwnd, "EDITS", false, nullptr, &a);
  BASECTRL* sc = f.control_by_name("SCRIPT");
  // mkdtemp writes the final name over the X's, so this has to be an array that can be changed.
  char dir_template[] = "/tmp/talo_cutting_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  std::filesystem::path back = std::filesystem::current_path();
  // The field opens CUTTING.TXT in the current directory. That directory belongs to the whole
  // process, so the old one is kept and restored before the temporary one is removed.
  std::filesystem::current_path(dir_template);
  // Takes the length separately because one of the contents has a NUL byte, where strlen would
  // stop.
  auto write = [](const char* data, std::size_t n) {
    std::FILE* out = std::fopen("CUTTING.TXT", "wb");
    std::fwrite(data, 1, n, out);
    std::fclose(out);
  };
  write("one\ntwo", 7);
  // The limit counts the text as it is held: three letters, CR, LF and t make 6, so the rest of
  // "two" is left out.
  SendMessage(sc->hwnd, EM_LIMITTEXT, 6, 0);
  SendMessage(sc->hwnd, WM_CHAR, 0x0C, 0);
  char text[32];
  GetWindowText(sc->hwnd, text, sizeof text);
  EXPECT_STREQ(text, "one\nt\n") << "cut at the field's limit of 6 (with CR LF: one, CR, LF, t)";
  // The NUL stands in the middle, so a reader that treated the file as a plain string would have
  // taken "bad".
  write("bad\0x", 5);
  SendMessage(sc->hwnd, WM_CHAR, 0x0C, 0);
  GetWindowText(sc->hwnd, text, sizeof text);
  EXPECT_STREQ(text, "one\nt\n") << "a file with a NUL byte changes nothing";
  std::filesystem::current_path(back);
  std::filesystem::remove_all(dir_template);
}
// The length units against GNU units: each name's value is that length in 10 nm steps.
TEST(LENGTH_UNITS, TheTableAgreesWithGnuUnits)
{
  struct CASE {
    const char* name;
    const char* units_name;
  } cases[] = {{"UM", "micrometer"}, {"TH", "mil"}, {"MM", "mm"}, {"CM", "cm"}, {"PT", "postscriptpoint"},
               {"IN", "inch"},       {"FT", "ft"},  {"YD", "yd"}, {"M", "m"}};
  for (const CASE& c : cases) {
    std::int32_t ours = 0;
    ASSERT_TRUE(length_unit_by_name(c.name, &ours)) << c.name;
    // Needs the units program on the machine. With -t it prints the bare number, 2540000 for an
    // inch. An error message would arrive on the same pipe through 2>&1, be read as 0 and fail the
    // comparison, with the message shown beside it.
    std::string command = std::string("units -t '1 ") + c.units_name + "' '10 nm' 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[128] = "";
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr) << c.units_name;
    pclose(p);
    double theirs = std::strtod(line, nullptr);
    // The table holds whole steps while the true value may have a fraction: a PostScript point is
    // 2540000 / 72, or about 35277.8. Either neighbouring whole number passes.
    EXPECT_LT(std::abs(theirs - ours), 1.0) << c.name << " " << line;
  }
  std::int32_t v = -1;
  EXPECT_TRUE(length_unit_by_name("in", &v)) << "names ignore case";
  EXPECT_EQ(v, 2540000);
  EXPECT_TRUE(length_unit_by_name("AP", &v));
  // AP is a single step of 10 nm, the unit the other values are counted in.
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(length_unit_by_name("XY", &v));
}
}  // namespace
