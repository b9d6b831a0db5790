// STATICWIN's paint and frame types and PTEXT's markup, layout and drawing.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/ptext.h"
#include "winframe/staticwin.h"
#include "winframe/sysutil_win.h"

// Checks what static controls show and paint, reading window texts, laid-out runs and pixels of
// the form's backing image. The first fixture opens a form whose arguments point at its own
// members, and swaps in an error handler that collects messages until TearDown puts the old one
// back. Pixels can be read only after a window has been painted and presented, so tests that
// change a text update the window and present again first. The PTEXT tests mostly build their
// control directly on a static from a markup string and compare its lines and runs. The value
// formatter is tested without any window.
extern const unsigned char talo_res_test_winframe_statics[];
extern const std::size_t talo_res_test_winframe_statics_size;

namespace {
// Kept at namespace scope because the handler set in SetUp is a lambda without captures and could
// not reach a fixture member.
std::vector<std::string> internal_errors;
// The wParam of each MSG_STATIC_PAINT the form's procedure received; the frames test looks for
// control 307 in it.
std::vector<WPARAM> parent_paints;

int record_parent_paint(FORM*, UINT message, WPARAM wParam, LPARAM)
{
  if (message == MSG_STATIC_PAINT) parent_paints.push_back(wParam);
  return 0;
}

class STATICS_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_statics, talo_res_test_winframe_statics_size);
    open_frame_with_controls();
    internal_errors.clear();
    parent_paints.clear();
    // The old handler is saved before it is replaced, so that TearDown can restore it for tests
    // that follow.
    saved_view = internal_error_view;
    internal_error_view = [](const char* line) { internal_errors.push_back(line); };
  }
  void TearDown() override
  {
    internal_error_view = saved_view;
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  // The statics form, shown and painted.
  FORM* open_statics(const char* pretty = "")
  {
    // The order here is the order in which the form's controls take their arguments. The bound
    // integer is a fixture member and outlives this call, so a test can change it later and have
    // it shown again.
    FORMARGS args{FORMARG::pointer(path),  FORMARG::pointer(&memory_values), FORMARG::integer(42),
                  FORMARG::pointer(lines), FORMARG::pointer(&bound),         FORMARG::pointer(pretty)};
    auto* f = new FORM(frame.hwnd, "STATICS", false, record_parent_paint, &args);
    // A form without a window is still returned, so the caller can assert on hwnd and report it.
    if (!f->hwnd) return f;
    f->start(0);
    // The paint has to be done and presented before the return, since the tests read pixels
    // straight away.
    UpdateWindow(f->hwnd);
    drain_all();
    present_windows();
    return f;
  }
  static std::string text_of(FORM* f, const char* name)
  {
    // An unknown control name gives an empty string, and a longer text is cut to 299 characters.
    char t[300] = "";
    BASECTRL* c = f->control_by_name(name);
    if (c) GetWindowText(c->hwnd, t, sizeof t);
    return t;
  }
  // The pixel at (x, y) of a control's window, from its form's backing image.
  static COLORREF pixel(FORM* f, HWND w, int x, int y)
  {
    RECT r;
    GetWindowRect(w, &r);
    // Goes from the control's corner on the screen to the form's client area, then adds the client
    // area's origin in the surface. Negative x and y reach pixels just outside the control, which
    // the frame test uses.
    POINT o{r.left + x, r.top + y};
    ScreenToClient(f->hwnd, &o);
    POINT base = window_surface_origin(f->hwnd);
    return window_surface(f->hwnd)->row(base.y + o.y)[base.x + o.x];
  }
  // Columns of a control's client area that hold the colour.
  static std::vector<int> columns_with(FORM* f, HWND w, COLORREF c)
  {
    RECT r;
    GetClientRect(w, &r);
    std::vector<int> xs;
    for (int x = 0; x < r.right; ++x)
      for (int y = 0; y < r.bottom; ++y)
        if (pixel(f, w, x, y) == c) {
          xs.push_back(x);
          // One hit is enough for a column, so each x appears once and in rising order; front() is
          // the leftmost column and back() the rightmost.
          break;
        }
    return xs;
  }

  INTERNAL_ERROR_VIEW saved_view = nullptr;
  const char* path = "/home/engineer/projects/amplifier/sheets/library/STARTDEV.LIB";
  // Passed by address and read as a structure of values, here a single string that becomes the
  // "640k" of "640k bytes".
  struct {
    const char* text;
  } memory_values{"640k"};
  // The middle line has no prefix on purpose: it has to keep the alignment of the first.
  const char* lines = "{J:C}centre\nplain\n{J:R}right";
  int bound = 7;
};

TEST_F(STATICS_TEST, EachPaintTypeShowsItsValue)
{
  FORM* f = open_statics();
  ASSERT_NE(f->hwnd, nullptr);
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"TEXT", "-"}, {"MEMORY", "640k bytes"}, {"COUNT", "42"}, {"BOUND", "7"}};
  for (const auto& c : cases) EXPECT_EQ(text_of(f, c.name), c.text) << c.name;

  auto* text = dynamic_cast<STATICWIN*>(f->control_by_name("TEXT"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->justification, 1);
  SetWindowText(text->hwnd, "Replaced");
  EXPECT_EQ(text_of(f, "TEXT"), "Replaced");

  bound = -15;
  // The argument 1 copies from the variables to the controls, the opposite way to 0.
  f->exchange_all(1);
  EXPECT_EQ(text_of(f, "BOUND"), "-15") << "the bound integer is shown again";
  delete f;
}

TEST_F(STATICS_TEST, ALongPathIsShortenedToTheControlsWidth)
{
  FORM* f = open_statics();
  BASECTRL* c = f->control_by_name("LIBRARY");
  ASSERT_NE(c, nullptr);
  std::string shown = text_of(f, "LIBRARY");
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_NE(shown.find("STARTDEV.LIB"), std::string::npos) << "the name itself stays";
  RECT r;
  GetWindowRect(c->hwnd, &r);
  // The shortened text must leave 4 pixels of the control's width free, measured in the control's
  // own font.
  EXPECT_LE(measure_text(shown.c_str(), c->font(), c->hwnd, false).cx, r.right - r.left - 4);
  delete f;
}

TEST_F(STATICS_TEST, ColourSwitchesDrawSegmentsInTheirColours)
{
  FORM* f = open_statics();
  HWND w = f->control_by_name("COLOURS")->hwnd;
  // The switch is a hexadecimal COLORREF, whose highest byte is blue: {FF0000} gives RGB(0, 0,
  // 255) and {0000FF} gives RGB(255, 0, 0).
  auto blue = columns_with(f, w, RGB(0, 0, 255));
  auto red = columns_with(f, w, RGB(255, 0, 0));
  ASSERT_FALSE(blue.empty());
  ASSERT_FALSE(red.empty());
  EXPECT_LT(blue.back(), red.front()) << "blue first, then red";
  EXPECT_EQ(text_of(f, "COLOURS"), "{FF0000}blue{0000FF}red") << "switches stay in the window text";

  // A bad switch alerts at paint; "{{" is one brace and a leading plain part takes the control's colour.
  auto* c = dynamic_cast<STATICWIN*>(f->control_by_name("COLOURS"));
  // Green occurs in neither switch, so green pixels can only come from the part before the first
  // switch.
  c->text_colour = RGB(0, 128, 0);
  int errors = error_count;
  SetWindowText(w, "{{a{0000FF}b");
  UpdateWindow(w);
  present_windows();
  EXPECT_EQ(error_count, errors);
  EXPECT_FALSE(columns_with(f, w, RGB(0, 128, 0)).empty());
  // UpdateWindow paints before it returns, so the alert is written while stderr is still captured.
  testing::internal::CaptureStderr();
  SetWindowText(w, "x{12G}y");
  UpdateWindow(w);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error parsing static colour text."), std::string::npos);
  EXPECT_EQ(error_count, errors + 1);
  delete f;
}

TEST_F(STATICS_TEST, AlignedLinesFollowTheirPrefixes)
{
  FORM* f = open_statics();
  BASECTRL* c = f->control_by_name("LINES");
  HWND w = c->hwnd;
  RECT r;
  GetClientRect(w, &r);
  SIZE centre = measure_text("centre", c->font(), w, false);
  SIZE plain = measure_text("plain", c->font(), w, false);
  SIZE right = measure_text("right", c->font(), w, false);
  // The three lines form one block as wide as the widest line and as high as all three together.
  // The block is centred in the control, and its left margin is also the distance of the
  // right-aligned line from the right edge.
  int block = std::max({centre.cx, plain.cx, right.cx});
  int height = centre.cy + plain.cy + right.cy;
  int top = (r.bottom - height) / 2;
  int left = (r.right - block) / 2;
  COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  auto ink_span = [&](int y0, int y1) {
    // Both limits start beyond the opposite end, so the first ink pixel sets them both.
    int lo = r.right, hi = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < r.right; ++x)
        if (pixel(f, w, x, y) == ink) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return std::pair<int, int>(lo, hi);
  };
  auto [c0, c1] = ink_span(top, top + centre.cy);
  auto [p0, p1] = ink_span(top + centre.cy, top + centre.cy + plain.cy);
  auto [r0, r1] = ink_span(top + centre.cy + plain.cy, top + height);
  // Ink may begin or end slightly inside a text's measured width, hence the tolerance of 3 pixels.
  EXPECT_NEAR((c0 + c1) / 2, r.right / 2, 3) << "the first line is centred in the control";
  EXPECT_NEAR((p0 + p1) / 2, r.right / 2, 3) << "the second keeps the first's alignment";
  EXPECT_NEAR(r1, r.right - left, 3) << "the third ends the block's left margin from the right edge";
  // A left-aligned third line would start at the block's margin; being narrower than the block, a
  // right-aligned one starts further in.
  EXPECT_GT(r0, left);
  delete f;
}

TEST_F(STATICS_TEST, FramesAndParentPaintedStatics)
{
  FORM* f = open_statics();
  // A system static wrapped as a STATICWIN takes its paint type from its style.
  auto* frame_only = new STATICWIN(GetDlgItem(f->hwnd, 306));
  EXPECT_EQ(frame_only->paint_type, 'b') << "the black-frame style draws a sunken bevel box";
  // The form was painted before the wrapper existed, so the static has to be drawn again.
  InvalidateRect(frame_only->hwnd, nullptr, FALSE);
  UpdateWindow(frame_only->hwnd);
  present_windows();
  EXPECT_EQ(pixel(f, frame_only->hwnd, 0, 0), GetSysColor(COLOR_BTNSHADOW));
  delete frame_only;

  // How often the static is painted is left open; one request to the parent is enough.
  EXPECT_NE(std::count(parent_paints.begin(), parent_paints.end(), 307), 0) << "the parent paints SAMPLE";
  HWND boxed = f->control_by_name("BOXED")->hwnd;
  HWND plain = f->control_by_name("TEXT")->hwnd;
  EXPECT_NE(pixel(f, boxed, -1, -1), GetSysColor(COLOR_BTNFACE)) << "frame D is drawn just outside";
  EXPECT_EQ(pixel(f, plain, -1, -1), GetSysColor(COLOR_BTNFACE)) << "no frame, nothing outside";
  delete f;
}

TEST_F(STATICS_TEST, AnUnknownJustificationLetterAlertsAndStaysLeft)
{
  testing::internal::CaptureStderr();
  // The alert comes while the form is being built, so the capture starts before the constructor
  // and ends right after it.
  FORM f(frame.hwnd, "BADJ", false, nullptr, nullptr);
  std::string said = testing::internal::GetCapturedStderr();
  ASSERT_NE(f.hwnd, nullptr);
  EXPECT_NE(said.find("Unknown Justification Flag 'Q' In STATICWIN 0130!"), std::string::npos) << said;
  auto* c = dynamic_cast<STATICWIN*>(f.control_by_name("ODD"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->justification, 0);
}

TEST(STATIC_FORMAT, ValuesAreTakenAsTheFieldsOfAStructure)
{
  struct TWO {
    int a, b;
  } two{3, 12};
  // The int between a pointer and a long leaves padding where long is 8 bytes, so the formatter
  // has to step to the next aligned field instead of just adding sizes.
  struct MIXED {
    const char* name;
    int count;
    long total;
  } mixed{"R1", 4, 1234567890123L};
  char out[256];
  format_values(out, sizeof out, "%d of %d", &two);
  EXPECT_STREQ(out, "3 of 12");
  // %% and the unknown %q use up no field; %q is copied as it stands.
  format_values(out, sizeof out, "%-4s|%03d|%ld|%%|%q", &mixed);
  EXPECT_STREQ(out, "R1  |004|1234567890123|%|%q");
  format_values(out, sizeof out, "%s left", nullptr);
  EXPECT_STREQ(out, "(null) left") << "no values: nothing is read";
  // Six bytes hold five characters and the NUL, so "3 of 12" ends after the space.
  format_values(out, 6, "%d of %d", &two);
  EXPECT_STREQ(out, "3 of ") << "cut to the buffer";
}

// ---- PTEXT

class PTEXT_TEST : public STATICS_TEST {
 protected:
  PTEXT* make(const char* markup, int width = 300, int height = 120)
  {
    HWND w = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, width, height, frame.hwnd, nullptr, nullptr,
                            nullptr);
    // The markup is the last field of the control text, so the commas inside its braces do not
    // split it. The caller deletes the control.
    std::string text = std::string("=P,,") + markup;
    return new PTEXT(nullptr, w, text.c_str());
  }
  // The expected state of one run; tabs counts the stops in front of it, negative for the
  // lower-case form.
  struct RUN {
    const char* text;
    COLORREF colour;
    COLORREF underline;
    int tabs;
  };
};

TEST_F(PTEXT_TEST, MarkupMakesRunsAndLines)
{
  // D marks a run with no colour of its own and NONE a run without underline. Both lie above
  // 0xFFFFFF, so no RGB colour equals them.
  constexpr COLORREF D = 0xFFFFFFFF, NONE = 0xFFFFFFFE;
  // A bare U underlines in the run's colour and the next U ends it, while the colour stays. A tab
  // begins a new run, written as {T} or as a tab character. Here "{{" remains two braces, unlike
  // in the colour switches of STATICWIN. After an error the rest of the text is still parsed, so
  // the run "x" survives in the faulty cases.
  const struct {
    const char* markup;
    std::vector<RUN> runs;
    std::vector<std::string> errors;
  } cases[] = {
      {"{C=FF,U}Red{U} plain", {{"Red", 0xFF, 0xFF, 0}, {" plain", 0xFF, NONE, 0}}, {}},
      {"a{T}b", {{"a", D, NONE, 0}, {"b", D, NONE, 1}}, {}},
      {"a\tb", {{"a", D, NONE, 0}, {"b", D, NONE, 1}}, {}},
      {"{T=3}x{t}y", {{"x", D, NONE, 3}, {"y", D, NONE, -1}}, {}},
      {"{{x}", {{"{{x}", D, NONE, 0}}, {}},
      {"{Q}x", {{"x", D, NONE, 0}}, {"Substring property expected after '{' in PTEXT text.\n"}},
      // The bad value's characters are then taken as a stray character and a property letter.
      {"{C=zz}x",
       {{"x", D, NONE, 0}},
       {"Hex colour value expected in PTEXT text.\n", "Comma expected between properties in PTEXT text.\n",
        "Substring property expected after '{' in PTEXT text.\n"}},
      {"{U=12;J=C}x", {{"x", D, 0x12, 0}}, {"Comma expected between properties in PTEXT text.\n"}},
      {"{J=Q}x", {{"x", D, NONE, 0}}, {"Bad line justification property in PTEXT text.\n"}},
      {"{B=}x", {{"x", D, NONE, 0}}, {"Hex colour value expected for background colour in PTEXT text.\n"}},
  };
  for (const auto& c : cases) {
    // Messages would otherwise pile up from case to case and break the exact comparison of
    // wording, number and order below.
    internal_errors.clear();
    PTEXT* p = make(c.markup);
    ASSERT_EQ(p->lines.size(), 1u) << c.markup;
    const auto& runs = p->lines[0]->runs;
    ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i]->text, c.runs[i].text) << c.markup;
      EXPECT_EQ(runs[i]->colour, c.runs[i].colour) << c.markup;
      EXPECT_EQ(runs[i]->underline, c.runs[i].underline) << c.markup;
      EXPECT_EQ(runs[i]->tabs, c.runs[i].tabs) << c.markup;
    }
    EXPECT_EQ(internal_errors, c.errors) << c.markup;
    delete p;
  }
}

TEST_F(PTEXT_TEST, LinesInheritJustificationTabsAndIndent)
{
  PTEXT* p = make("{J=C,I=12,W=4}one {H}\ntwo three\n{J=J}four");
  ASSERT_EQ(p->lines.size(), 3u);
  EXPECT_EQ(p->lines[1]->justification, 'C');
  EXPECT_EQ(p->lines[1]->indent, 12);
  EXPECT_EQ(p->lines[1]->tab_width, 4);
  EXPECT_TRUE(p->lines[0]->half_height);
  EXPECT_FALSE(p->lines[1]->half_height) << "half height is the line's own";
  EXPECT_EQ(p->lines[1]->space_count, 1);
  EXPECT_EQ(p->lines[2]->justification, 'J');
  // The {H} line takes half a pitch, rounded down, and the other two a full one: a pitch of 15
  // gives 7 + 30 = 37.
  EXPECT_EQ(p->block_height, p->line_pitch / 2 + 2 * p->line_pitch);
  delete p;
}

TEST_F(PTEXT_TEST, TabStopsAreCharacterWidthsAndPositiveOnesDropTheIndent)
{
  PTEXT* tab = make("a{T}b");
  PTEXT* narrow = make("{W=4}a{T}b");
  int unit = 8 * tab->char_width;
  int b = tab->lines[0]->runs[1]->width;
  // "a" is narrower than either stop, so b starts exactly on the stop and the line is the stop
  // plus b.
  EXPECT_EQ(tab->lines[0]->width, unit + b);
  EXPECT_EQ(narrow->lines[0]->width, 4 * narrow->char_width + b);

  PTEXT* twice = make("{T}a{T}b");
  int a = twice->lines[0]->runs[0]->width;
  // The first tab puts "a" at one unit, and the second goes to the next multiple beyond its end.
  // With a unit of 40 and an "a" of 6 the text ends at 46, 46 / 40 is 1, and b starts at 80.
  EXPECT_EQ(twice->lines[0]->width, unit * (1 + (unit + a) / unit) + b) << "a stop already passed moves on";

  PTEXT* dropped = make("{I=20}x{T}y");
  PTEXT* kept = make("{I=20}x{t}y");
  // The upper-case tab leaves the indent of 20 out of the block's width; the lower-case one keeps
  // it.
  EXPECT_EQ(dropped->block_width, dropped->lines[0]->width);
  EXPECT_EQ(kept->block_width, kept->lines[0]->width + 20);
  for (PTEXT* p : {tab, narrow, twice, dropped, kept}) delete p;
}

TEST_F(PTEXT_TEST, HugeNumbersAreKeptInBoundsAndStillLayOutAndDraw)
{
  // Values are held within -32767 to 32767, including numbers too large for an int. Two tabs in
  // one brace add up and are still held to the limit.
  const struct {
    const char* markup;
    int tab_width, indent, last_tabs;
  } cases[] = {
      {"{W=2147483647}a{T=4294967295}b", 32767, 0, 32767},
      {"{W=-2147483648,I=2147483647}a{t=4294967295}b", -32767, 32767, -32767},
      {"{I=-2147483648,T=4294967295,T=4294967295}a", 8, -32767, 32767},
  };
  for (const auto& c : cases) {
    PTEXT* p = make(c.markup);
    ASSERT_EQ(p->lines.size(), 1u) << c.markup;
    const PTEXTLINE& l = *p->lines[0];
    EXPECT_EQ(l.tab_width, c.tab_width) << c.markup;
    EXPECT_EQ(l.indent, c.indent) << c.markup;
    ASSERT_FALSE(l.runs.empty()) << c.markup;
    EXPECT_EQ(l.runs.back()->tabs, c.last_tabs) << c.markup;
    EXPECT_GE(l.width, 0) << c.markup;
    // 32767 stops of 32767 characters are 1,073,676,289 character widths, which would overflow a
    // 32-bit int from 3 pixels per character, so the line's width needs a bound of its own.
    EXPECT_LE(l.width, 1 << 24) << c.markup;
    InvalidateRect(p->hwnd, nullptr, TRUE);
    UpdateWindow(p->hwnd);  // drawn without overflowing a position
    delete p;
  }
}

TEST_F(PTEXT_TEST, DrawsRunsInTheirColoursWithUnderlinesAndCentresTheBlock)
{
  // Zero margins put the block in the control's corner, so layout positions can be used directly
  // as pixel positions.
  PTEXT* p = make("{X=0,Y=0,C=FF,U}Red{U} plain");
  UpdateWindow(p->hwnd);
  present_windows();
  POINT base = window_surface_origin(frame.hwnd);
  SURFACE* s = window_surface(frame.hwnd);
  RECT wr;
  GetWindowRect(p->hwnd, &wr);
  POINT o{wr.left, wr.top};
  ScreenToClient(frame.hwnd, &o);
  // The origin o is captured by reference; assigning a new one below makes the same reader serve
  // the second control.
  auto at = [&](int x, int y) { return s->row(base.y + o.y + y)[base.x + o.x + x]; };
  const auto& red = *p->lines[0]->runs[0];
  int underline_y = p->lines[0]->height - 1;
  for (int x = 0; x < red.width; ++x) EXPECT_EQ(at(x, underline_y), RGB(255, 0, 0)) << "underline at x " << x;
  bool red_text = false;
  // Stops above the underline row and starts after the first run, so only the letters of the plain
  // run can count.
  for (int y = 0; y < underline_y; ++y)
    for (int x = red.width; x < p->lines[0]->width; ++x) red_text |= at(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red_text) << "the plain run keeps the colour";
  delete p;

  // Both margins -1: the ink sits inside the centred block.
  PTEXT* centred = make("{B=FFFFFF}Middle", 300, 100);
  UpdateWindow(centred->hwnd);
  present_windows();
  GetWindowRect(centred->hwnd, &wr);
  o = POINT{wr.left, wr.top};
  ScreenToClient(frame.hwnd, &o);
  int lo = 300, hi = -1, top = 100, bottom = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x)
      if (at(x, y) != RGB(255, 255, 255)) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  int x0 = (300 - centred->block_width) / 2, y0 = (100 - centred->block_height) / 2;
  EXPECT_GE(lo, x0);
  EXPECT_LE(hi, x0 + centred->block_width);
  EXPECT_GE(top, y0);
  EXPECT_LE(bottom, y0 + centred->block_height);
  // The sum is twice the ink's centre, so 6 allows the centre to be 3 pixels off.
  EXPECT_NEAR(lo + hi, 300, 6) << "centred left to right";
  delete centred;
}

TEST_F(PTEXT_TEST, AFormsPtextTakesItsTextFromTheArguments)
{
  // The markup travels as the form's last argument, and its {J=C} is parsed just as in a text
  // given directly.
  FORM* f = open_statics("{J=C}From the arguments");
  auto* p = dynamic_cast<PTEXT*>(f->control_by_name("PTEXT"));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->lines.size(), 1u);
  EXPECT_EQ(p->lines[0]->runs[0]->text, "From the arguments");
  EXPECT_EQ(p->lines[0]->justification, 'C');
  delete f;
}
}  // namespace
