// Forms built from templates: caption flags, the controls the kind codes make,
// binding through the argument list, and OK, Cancel and the close box.
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/x11.h"
#include "platform/gdi/surface.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "tests/support/x11_display.h"
#include "tests/support/xvfb.h"
#include "tests/winframe/winframe_fixture.h"
#include "tests/winframe/x11_script.h"
#include "winframe/alert.h"
#include "winframe/applnwin.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"
#include "winframe/staticwin.h"

// The dialog templates, linked in as one block. SetUp registers them, and the tests then open them
// by name, as "OPTIONS" or "BARE".
extern const unsigned char talo_res_test_winframe_forms[];
extern const std::size_t talo_res_test_winframe_forms_size;

namespace {
std::string last_box_text;
int box_count = 0;

// Runs forms without a display: keys and clicks are queued, and a form's own loop consumes them.
// Message boxes are answered by a function, so a box never waits for a user.
class FORMS_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    register_resources(nullptr, talo_res_test_winframe_forms, talo_res_test_winframe_forms_size);
    open_frame_with_controls();
    last_box_text.clear();
    box_count = 0;
    set_message_box_answer([](HWND, LPCSTR text, LPCSTR, UINT) {
      last_box_text = text;
      ++box_count;
      return IDOK;
    });
  }
  void TearDown() override
  {
    // Reset here for the test that turns modal alerts on, so that the next one starts without
    // them.
    set_alerts_modal_when_headless(false);
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
};

// The variables bound to the OPTIONS form. The start values are chosen so that a write shows:
// align 2 is the last of three buttons, and bold 0x13 holds the flag's bit 0x10 together with
// 0x03, which must survive when the flag is cleared.
struct OPTIONS_VARS {
  WORD simulate = 0;
  WORD align = 2;
  BYTE size = 1;
  WORD bold = 0x13;
};

// The order is that in which the template takes its arguments. The list holds addresses within v,
// so v has to outlive the form that writes through them.
FORMARGS options_args(OPTIONS_VARS& v)
{
  return FORMARGS{FORMARG::pointer(&v.simulate), FORMARG::pointer(&v.align), FORMARG::pointer(&v.size),
                  FORMARG::pointer(&v.bold)};
}

// Gives null both for an unknown name and for a control of another type, so one check against null
// covers the two.
template <class T>
T* control(FORM& f, const char* name)
{
  return dynamic_cast<T*>(f.control_by_name(name));
}

TEST_F(FORMS_TEST, TheKindCodesMakeTheControlsTheirRunsAndNames)
{
  OPTIONS_VARS v;
  FORMARGS args = options_args(v);
  FORM f(frame.hwnd, "OPTIONS", false, nullptr, &args);
  ASSERT_NE(f.hwnd, nullptr);
  EXPECT_TRUE(f.form_flags & FF_MODAL);
  char caption[64];
  GetWindowText(f.hwnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Options");
  // A run of radio buttons counts as one control: SIM, ALIGN, SIZE, BOLD, 0137, 0001 and 0002 make
  // seven, although ALIGN alone has three buttons.
  EXPECT_EQ(f.controls.count, 7);
  ASSERT_NE(control<CHECKBTN>(f, "SIM"), nullptr);
  auto* align = control<CHECKGROUP>(f, "ALIGN");
  ASSERT_NE(align, nullptr);
  EXPECT_EQ(align->count, 3);
  EXPECT_EQ(align->get_id(), 0x400);
  EXPECT_EQ(align->value, 2);
  auto* size = control<CHECKGROUP>(f, "SIZE");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->count, 2);
  EXPECT_EQ(size->value, 1);
  auto* bold = control<CHECKFLAG>(f, "BOLD");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->mask, 16);
  EXPECT_EQ(bold->check, 1);  // 0x13 has the bit
  ASSERT_NE(control<STATICWIN>(f, "0137"), nullptr);
  ASSERT_NE(control<GRAPHICBTN>(f, "0001"), nullptr);
  ASSERT_NE(control<GRAPHICBTN>(f, "0002"), nullptr);
  EXPECT_EQ(f.control_by_id(IDOK), f.control_by_name("0001"));
  // Only the chosen radio button of a run is a tab stop.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ((GetWindowLong(align->button_window(i), GWL_STYLE) & WS_TABSTOP) != 0, i == 2) << i;
  // The labels of a run's later buttons are their own texts.
  char text[32];
  GetWindowText(align->button_window(1), text, sizeof text);
  EXPECT_STREQ(text, "&Centre");
  // A button grows one pixel on every side of its dialog-unit box.
  RECT du{40, 96, 90, 110};
  // Turns the dialog units into pixels in place. RECT's right and bottom lie one past the last
  // pixel, while IBOX includes its x2 and y2. A box mapped to 80..180 covers pixels 80 to 179, and
  // the grown button 79 to 180, so x2 equals du.right with nothing added.
  MapDialogRect(f.hwnd, &du);
  IBOX ok;
  control<GRAPHICBTN>(f, "0001")->box_in_parent(ok);
  EXPECT_EQ(ok.x1, du.left - 1);
  EXPECT_EQ(ok.y1, du.top - 1);
  EXPECT_EQ(ok.x2, du.right);
  EXPECT_EQ(ok.y2, du.bottom);
}

TEST_F(FORMS_TEST, CaptionFlagsSetTheCaptionAndRefuseUnknownLetters)
{
  // A null argument leaves the template's caption. An argument wholly in capitals comes out as
  // "Edit Script", whereas the mixed "my SCRIPT" is kept as given. BADFLAG must not build at all.
  struct CASE {
    const char* dialog;
    const char* argument;
    bool built;
    const char* caption;
    bool caption_bar;
  };
  const CASE cases[] = {
      {"SCRIPT", nullptr, true, "Edit Script", true},   {"SCRIPT", "EDIT SCRIPT", true, "Edit Script", true},
      {"SCRIPT", "my SCRIPT", true, "my SCRIPT", true}, {"BARE", nullptr, true, "", false},
      {"BADFLAG", nullptr, false, "", false},
  };
  for (const CASE& c : cases) {
    // Taken afresh for each case, so that a refused form must add exactly one error of its own.
    int errors = error_count;
    FORMARGS args{FORMARG::pointer(c.argument)};
    FORM f(frame.hwnd, c.dialog, false, nullptr, &args);
    EXPECT_EQ(f.hwnd != nullptr, c.built) << c.dialog;
    if (!f.hwnd) {
      EXPECT_EQ(error_count, errors + 1) << "the alert names the letter";
      continue;
    }
    char caption[64];
    GetWindowText(f.hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, c.caption) << c.dialog << " " << (c.argument ? c.argument : "null");
    // WS_CAPTION is two style bits, one of them WS_BORDER, so the whole mask is compared; testing
    // for nonzero would take a plain border for a caption bar.
    EXPECT_EQ((GetWindowLong(f.hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION, c.caption_bar) << c.dialog;
  }
}

TEST_F(FORMS_TEST, AMissingTemplateGivesTheBoxAndNoForm)
{
  FORM f(frame.hwnd, "NOSUCH", false, nullptr, nullptr);
  EXPECT_EQ(f.hwnd, nullptr);
  EXPECT_EQ(last_box_text, "Failed to load dialogue resource (error 1814):\nNOSUCH");
  // A modal open of it ends at once, counted as cancelled.
  FORM_OPENED o = open_form("NOSUCH");
  // Even without a form there is a result to read, so callers can look at the outcome without
  // testing for null first.
  ASSERT_NE(o.result, nullptr);
  EXPECT_FALSE(o.result->accepted);
  EXPECT_TRUE(o.result->cancelled);
  EXPECT_EQ(o.result->end_code, -1);
  // One box for the constructor above and one for open_form.
  EXPECT_EQ(box_count, 2);
}

TEST_F(FORMS_TEST, KeysChooseAndOkWritesTheVariables)
{
  // Space ticks the first tab stop, Tab goes to the chosen radio button, Up
  // chooses Centre, Alt+B clears Bold, Return is OK.
  OPTIONS_VARS v;
  // The keys are queued first because open_form runs the form's loop and returns only when the
  // form has ended.
  key(VK_SPACE);
  key(VK_TAB);
  key(VK_UP);
  alt_key('B');
  key(VK_RETURN);
  FORM_OPENED o = open_form("OPTIONS", options_args(v));
  ASSERT_NE(o.result, nullptr);
  EXPECT_TRUE(o.result->accepted);
  EXPECT_EQ(o.result->end_code, IDOK);
  EXPECT_EQ(v.simulate, 1);
  // Align went from 2 to 1 by one Up. Bold lost 0x10 from 0x13, which leaves 0x03, and size was
  // not touched.
  EXPECT_EQ(v.align, 1);
  EXPECT_EQ(v.bold, 0x03);
  EXPECT_EQ(v.size, 1);
  // Ending the form must also undo its modal state: no form is active and the owner takes input
  // again.
  EXPECT_EQ(appln_data.active_form, nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame.hwnd));
}

TEST_F(FORMS_TEST, EscapeCancelAndTheCloseBoxWriteNothing)
{
  // The action gets the form's window because the click needs the button's place on the screen,
  // known only once the form exists. The lambdas capture nothing and so convert to plain function
  // pointers.
  struct CASE {
    const char* name;
    void (*act)(HWND form);
    int end_code;
  };
  const CASE cases[] = {
      {"escape", [](HWND) { key(VK_ESCAPE); }, IDCANCEL},
      {"a click on Cancel",
       [](HWND f) {
         RECT r;
         GetWindowRect(GetDlgItem(f, IDCANCEL), &r);
         POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
         headless_button(MOUSE_BUTTON::left, true, c);
         headless_button(MOUSE_BUTTON::left, false, c);
       },
       IDCANCEL},
      {"close box", [](HWND f) { PostMessage(f, WM_CLOSE, 0, 0); }, IDCANCEL},
  };
  for (const CASE& c : cases) {
    OPTIONS_VARS v;
    FORMARGS args = options_args(v);
    FORM f(frame.hwnd, "OPTIONS", false, nullptr, &args);
    ASSERT_TRUE(f.start(0));
    key(VK_SPACE);  // ticks the box, but Cancel keeps the variable
    c.act(f.hwnd);
    int code = f.message_loop(0);
    f.end();
    EXPECT_EQ(code, c.end_code) << c.name;
    // Read after end(), so a write made as late as the closing of the form would show too.
    EXPECT_EQ(v.simulate, 0) << c.name;
    EXPECT_EQ(v.bold, 0x13) << c.name;
  }
}

// Handlers: answers to the form's messages.
int handler_answer_command = 0, handler_answer_query = 0, handler_answer_apply = 0;
// Reads its answers from globals because a form takes a plain function as its handler. Zero, also
// given for the other messages, leaves the form to its normal course.
int handler(FORM*, UINT m, WPARAM, LPARAM)
{
  if (m == MSG_FORM_COMMAND) return handler_answer_command;
  if (m == MSG_FORM_QUERYEND) return handler_answer_query;
  if (m == MSG_FORM_APPLY) return handler_answer_apply;
  return 0;
}

TEST_F(FORMS_TEST, HandlerAnswersDecideTheEndAndTheWrites)
{
  // The answers change what is written, not how the form ended: the end code stays that of the
  // key. Query 2 stops the writes even on OK, query 1 brings them about even on Cancel, and apply
  // 2 leaves the variables alone although the form was accepted.
  struct CASE {
    const char* name;
    int command, query, apply;
    UINT key;
    bool written;
    int end_code;
  };
  const CASE cases[] = {
      {"plain OK writes", 0, 0, 0, VK_RETURN, true, IDOK},
      {"query 2 on OK writes nothing", 0, 2, 0, VK_RETURN, false, IDOK},
      {"query 1 on Cancel writes", 0, 1, 0, VK_ESCAPE, true, IDCANCEL},
      {"apply 2 keeps the variables", 0, 0, 2, VK_RETURN, false, IDOK},
      {"command 1 ends without validation", 1, 0, 0, VK_RETURN, true, IDOK},
  };
  for (const CASE& c : cases) {
    handler_answer_command = c.command;
    handler_answer_query = c.query;
    handler_answer_apply = c.apply;
    OPTIONS_VARS v;
    FORMARGS args = options_args(v);
    FORM f(frame.hwnd, "OPTIONS", false, handler, &args);
    ASSERT_TRUE(f.start(0));
    key(VK_SPACE);
    key(c.key);
    int code = f.message_loop(0);
    f.end();
    EXPECT_EQ(code, c.end_code) << c.name;
    // Space has ticked the box in every case, so simulate is 1 exactly when the form wrote its
    // variables.
    EXPECT_EQ(v.simulate == 1, c.written) << c.name;
  }
}

TEST_F(FORMS_TEST, DeletingAShownFormWritesNothing)
{
  OPTIONS_VARS v;
  FORMARGS args = options_args(v);
  // Made with new so that it can be destroyed while still shown, without end() being called first.
  auto* f = new FORM(frame.hwnd, "OPTIONS", false, nullptr, &args);
  ASSERT_TRUE(f->start(0));
  EXPECT_EQ(appln_data.active_form, f->hwnd);
  EXPECT_FALSE(IsWindowEnabled(frame.hwnd));
  // Changes the control alone. The variable would follow only when the form applies, which
  // deletion must not cause.
  SendMessage(control<CHECKBTN>(*f, "SIM")->hwnd, BM_CLICK, 0, 0);
  delete f;
  EXPECT_EQ(v.simulate, 0);
  EXPECT_EQ(appln_data.active_form, nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame.hwnd));
}

TEST_F(FORMS_TEST, AWmQuitBreaksTheLoopAndIsPostedAgain)
{
  OPTIONS_VARS v;
  FORMARGS args = options_args(v);
  FORM f(frame.hwnd, "OPTIONS", false, nullptr, &args);
  ASSERT_TRUE(f.start(0));
  // Posted before the loop starts, so it is waiting when message_loop begins to read.
  PostQuitMessage(3);
  EXPECT_EQ(f.message_loop(0), -1);
  EXPECT_EQ(f.loop_state, LOOP_BROKEN);
  f.end();
  MSG m;
  // The loop took the message, so it has to be posted again for an outer loop to see it, with its
  // exit code 3 intact. Removing it here also keeps it from ending the loop of a later test.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(FORMS_TEST, AStarPastTheArgumentsTakesZero)
{
  // OPTIONS binds four variables; with none given each field reads 0 and the
  // controls are left unbound in effect.
  FORM f(frame.hwnd, "SCRIPT", false, nullptr, nullptr);
  ASSERT_NE(f.hwnd, nullptr);
  char caption[64];
  GetWindowText(f.hwnd, caption, sizeof caption);
  // Having no argument list gives the same caption as a null argument does.
  EXPECT_STREQ(caption, "Edit Script");
}

TEST_F(FORMS_TEST, ControlTextsGiveNumbersAndCheckFieldTexts)
{
  FORM f(frame.hwnd, "BARE", false, nullptr, nullptr);
  BASECTRL* t = f.control_by_name("T");
  ASSERT_NE(t, nullptr);
  struct NUM {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  // Sign, hexadecimal prefix and a trailing blank are accepted: "-0x1F" is -(16 + 15) = -31. A
  // trailing letter, an empty text or a prefix without digits fails.
  const NUM nums[] = {{"-0x1F", true, -31}, {"12 ", true, 12}, {"12a", false, 0},
                      {"", false, 0},       {"+7", true, 7},   {"0x", false, 0}};
  for (const NUM& n : nums) {
    SetWindowText(t->hwnd, n.text);
    // A marker none of the texts can yield, to show that a failed parse leaves the caller's value
    // untouched.
    std::int32_t out = 999;
    EXPECT_EQ(t->get_number(&out), n.ok) << n.text;
    EXPECT_EQ(out, n.ok ? n.value : 999) << n.text;
  }
  // The limits count characters: the 16 of "abcdefghijklmnop" exceed 15, and 0, 0 sets no limit.
  // In classes "A0" admits capitals and digits, so the c of "AB1c" is refused, while "a_" admits
  // lower case and the underscore.
  struct VALID {
    const char* text;
    int min, max;
    const char* classes;
    bool ok;
  };
  const VALID checks[] = {
      {"", 1, 15, nullptr, false}, {"abc", 1, 15, nullptr, true}, {"abcdefghijklmnop", 1, 15, nullptr, false},
      {"AB1c", 0, 0, "A0", false}, {"ab_c", 0, 0, "a_", true},    {"", 3, 3, "a", true},
  };
  for (const VALID& c : checks) {
    SetWindowText(t->hwnd, c.text);
    EXPECT_EQ(t->validate_text(c.min, c.max, c.classes, true), c.ok) << c.text;
  }
  // A control text of a name alone; empty fields; flag letters with a stray one.
  BASECTRL probe(t->hwnd);
  EXPECT_NE(probe.parse_control_text("=ONLY"), nullptr);
  EXPECT_STREQ(probe.name, "ONLY");
  EXPECT_EQ(probe.flags, CF_FROM_TEXT);
  // The same probe is parsed again, so empty fields must clear the name left by the call before.
  probe.parse_control_text("=,,");
  EXPECT_EQ(probe.name, nullptr);
  EXPECT_EQ(probe.flags, CF_FROM_TEXT);
  // Inside quotes a doubled quote stands for one, so the name is A "Q". The unknown ? among the
  // flags is skipped, and what follows the second comma is handed back.
  const char* rest = probe.parse_control_text("=\"A \"\"Q\"\"\",XL?,rest");
  EXPECT_STREQ(probe.name, "A \"Q\"");
  EXPECT_EQ(probe.flags, CF_FROM_TEXT | CF_X | CF_L);
  EXPECT_STREQ(rest, "rest");
  // A text without the leading = is no control text: there is no rest to return, and the window
  // shows it as it is.
  EXPECT_EQ(probe.parse_control_text("&OK"), nullptr);
  char text[16];
  GetWindowText(t->hwnd, text, sizeof text);
  EXPECT_STREQ(text, "&OK");
}

TEST_F(FORMS_TEST, TheButtonFamilyStepsTheirStatesAndSendsTheirNotices)
{
  // Static because the handler below is a lambda without captures; cleared at once since it lasts
  // from run to run.
  static std::vector<std::pair<UINT, LPARAM>> notices;
  notices.clear();
  WORD bits = 0;
  FORMARGS args{FORMARG::pointer(&bits)};
  FORM f(
      frame.hwnd, "BUTTONS", false,
      [](FORM*, UINT m, WPARAM, LPARAM l) {
        if (m == MSG_BUTTON_NOTE) notices.emplace_back(m, l);
        return 0;
      },
      &args);
  ASSERT_TRUE(f.start(0));
  auto* latch = control<GRAPHICBTN>(f, "LATCH");
  auto* cycle = control<GRAPHICBTN>(f, "CYCLE");
  auto* group = control<CHECKGROUP>(f, "BITS");
  ASSERT_TRUE(latch && cycle && group);
  std::vector<int> seen;
  // A latch has two states, so three clicks from 0 give 1, 0, 1.
  for (int i = 0; i < 3; ++i) {
    SendMessage(latch->hwnd, BM_CLICK, 0, 0);
    seen.push_back(latch->btn_state);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
  seen.clear();
  // Left steps forward through three states and wraps, 0 to 1, 2, 0, 1. Right then steps back from
  // there, 1 to 0 and round to 2.
  for (int i = 0; i < 4; ++i) {
    cycle->press(PRESS_LEFT);
    seen.push_back(cycle->btn_state);
  }
  for (int i = 0; i < 2; ++i) {
    cycle->press(PRESS_RIGHT);
    seen.push_back(cycle->btn_state);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 0, 2}));
  // Flag L: each change is noticed with the buttons, the old and the new state.
  ASSERT_FALSE(notices.empty());
  // The high word carries the press, the second byte the old state and the lowest byte the new
  // one. The first click on the latch goes from 0 to 1.
  EXPECT_EQ(notices[0].second, static_cast<LPARAM>(static_cast<DWORD>(PRESS_CLICK & 0xFFFF) << 16 | 0 << 8 | 1));
  // Checking buttons 0 and 2 of a check-box group gives 5; applying writes it.
  SendMessage(group->button_window(0), BM_CLICK, 0, 0);
  // Each button of the group owns a bit: button 0 gives 1 and button 2 gives 4, together 5.
  SendMessage(group->button_window(2), BM_CLICK, 0, 0);
  EXPECT_EQ(group->value, 5);
  EXPECT_EQ(bits, 0);  // U: written when the form applies
  // Writes the controls' values to their variables without ending the form, so the button windows
  // can still be asked below.
  f.exchange_all(0);
  EXPECT_EQ(bits, 5);
  EXPECT_EQ(SendMessage(group->button_window(2), BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(group->button_window(1), BM_GETCHECK, 0, 0), 0);
  f.end();
}

TEST_F(FORMS_TEST, AnAutoRepeatButtonReportsAfterTheDoubleClickTimeThenEverySixtyMs)
{
  static int repeats;
  repeats = 0;
  WORD bits = 0;
  FORMARGS args{FORMARG::pointer(&bits)};
  FORM f(
      frame.hwnd, "BUTTONS", false,
      [](FORM*, UINT m, WPARAM, LPARAM l) {
        // Counts the repeat notices alone; other notices of the same message carry another lParam.
        if (m == MSG_BUTTON_NOTE && l == 0x200000) ++repeats;
        return 0;
      },
      &args);
  ASSERT_TRUE(f.start(0));
  auto* latch = control<GRAPHICBTN>(f, "LATCH");
  latch->options |= BO_AUTO_REPEAT;
  RECT r;
  GetWindowRect(latch->hwnd, &r);
  POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  headless_button(MOUSE_BUTTON::left, true, c);
  // The press must be handled before the clock moves, or the waiting time would be counted from
  // the wrong moment.
  drain_all();
  advance_test_clock(GetDoubleClickTime() - 1);
  drain_all();
  EXPECT_EQ(repeats, 0);
  // The first report falls exactly on the double-click time: none came one millisecond earlier.
  // Three steps of 60 then bring the count to 4.
  advance_test_clock(1);
  drain_all();
  EXPECT_EQ(repeats, 1);
  for (int i = 0; i < 3; ++i) {
    advance_test_clock(60);
    drain_all();
  }
  EXPECT_EQ(repeats, 4);
  headless_button(MOUSE_BUTTON::left, false, c);
  drain_all();
  // Long enough for three more repeats at 60 ms, so an unchanged count shows that the release
  // stopped them.
  advance_test_clock(200);
  drain_all();
  EXPECT_EQ(repeats, 4);
  f.end();
}

TEST_F(FORMS_TEST, ADuplicateNameDeletesTheEarlierControl)
{
  FORM f(frame.hwnd, "BARE", false, nullptr, nullptr);
  BASECTRL* t = f.control_by_name("T");
  ASSERT_NE(t, nullptr);
  // Kept aside because t is deleted by the add below and must not be used after it.
  HWND w = t->hwnd;
  auto* again = new STATICWIN(w);
  again->set_name("T");
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(subclass_proc));
  // The list takes over the new control, which sits on the same window, so the count stays at one.
  // The list finds a control by name, and two of one name could not both be reached.
  f.controls.add(again, f.resource);
  EXPECT_EQ(f.controls.count, 1);
  EXPECT_EQ(f.control_by_name("T"), again);
}

TEST_F(FORMS_TEST, FormsAndAlertsLeaveNoGdiObjectsBehind)
{
  // Makes each alert run its own loop, which the Escape queued before it ends.
  set_alerts_modal_when_headless(true);
  // One of each first, so the shared icons and fonts are made.
  {
    FORM f(frame.hwnd, "OPTIONS", false, nullptr, nullptr);
  }
  key(VK_ESCAPE);
  alert_warning("Once");
  // Counted after the first form and alert, because what they create once and share would
  // otherwise look like a leak. One object lost per round would then show as a hundred.
  int objects = gdi_object_count(), dcs = gdi_dc_count();
  for (int i = 0; i < 100; ++i) {
    OPTIONS_VARS v;
    FORMARGS args = options_args(v);
    FORM f(frame.hwnd, "OPTIONS", false, nullptr, &args);
    f.start(0);
    f.end();
  }
  for (int i = 0; i < 100; ++i) {
    key(VK_ESCAPE);
    alert_warning("Alert %d", i);
  }
  EXPECT_EQ(gdi_object_count(), objects);
  EXPECT_EQ(gdi_dc_count(), dcs);
}
// ---- on a real X server

class X11_FORMS_TEST : public X11_FORM_FIXTURE {
 protected:
  X11_FORMS_TEST() : X11_FORM_FIXTURE(talo_res_test_winframe_forms, talo_res_test_winframe_forms_size) {}
  std::string xprop(unsigned long id, const char* property)
  {
    return run_x_tool({"xprop", "-id", std::to_string(id), property}, server.display()).out;
  }
  // Serves both as a check and as the condition a script step waits for.
  static bool checked(HWND button) { return SendMessage(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

// Two forms one after the other on one server: clicks and keys choose in the
// first and OK keeps them; Escape in the second keeps nothing.
TEST_F(X11_FORMS_TEST, ClicksAndKeysChooseAndOkKeepsThemThenEscapeInTheNextFormKeepsNothing)
{
  if (!display_ready()) return;
  {
    // The block destroys the first form, and frees its names, before the second is opened on the
    // same server.
    OPTIONS_VARS v;
    FORMARGS args = options_args(v);
    FORM f(frame.hwnd, "OPTIONS", false, nullptr, &args);
    ASSERT_TRUE(f.start(0));
    HWND form = f.hwnd, sim = f.control_by_name("SIM")->hwnd;
    HWND centre = dynamic_cast<CHECKGROUP*>(f.control_by_name("ALIGN"))->button_window(1);
    unsigned long id = x11_window_id(form);
    ASSERT_NE(id, 0u);
    // A step is a condition to wait for and an action; a null condition waits for nothing. Each
    // condition looks for the effect of the action before it, since a click reaches the form only
    // after a trip through the server.
    std::vector<X11_STEP> steps = {
        focus_form(form),
        {nullptr,
         [&] {
           EXPECT_NE(xprop(id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
           EXPECT_NE(xprop(id, "WM_TRANSIENT_FOR").find("window id"), std::string::npos)
               << xprop(id, "WM_TRANSIENT_FOR");
           EXPECT_NE(xprop(id, "_NET_WM_ICON").find("Icon (16 x 16)"), std::string::npos) << xprop(id, "_NET_WM_ICON");
           X11_SCRIPT::click(sim);
         }},
        {[sim] { return checked(sim); }, [centre] { X11_SCRIPT::click(centre); }},
        {[centre] { return checked(centre) && GetFocus() == centre; },
         [] {
           // Tab moves from Centre to the SIZE run, where Down wraps from the last button, 1, to
           // 0. Alt+B then clears the flag, and Return accepts the form.
           X11_SCRIPT::xdotool({"key", "Tab", "Down", "space", "alt+b", "Return"});
         }},
    };
    X11_SCRIPT::start(server.display(), steps);
    // The steps are carried out while this loop pumps messages. The check of finished() tells a
    // form that ended early from one that went through the whole script.
    int code = f.message_loop(30000);
    EXPECT_TRUE(X11_SCRIPT::finished()) << "stopped before step " << X11_SCRIPT::taken();
    f.end();
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(v.simulate, 1);
    EXPECT_EQ(v.align, 1);
    EXPECT_EQ(v.size, 0);
    EXPECT_EQ(v.bold, 0x03);
  }
  {
    OPTIONS_VARS v;
    FORMARGS args = options_args(v);
    FORM f(frame.hwnd, "OPTIONS", false, nullptr, &args);
    ASSERT_TRUE(f.start(0));
    HWND form = f.hwnd, sim = f.control_by_name("SIM")->hwnd;
    std::vector<X11_STEP> steps = {
        focus_form(form),
        {nullptr, [sim] { X11_SCRIPT::click(sim); }},
        {[sim] { return checked(sim); },
         [] {
           X11_SCRIPT::xdotool({"key", "Escape"});
         }},
    };
    X11_SCRIPT::start(server.display(), steps);
    int code = f.message_loop(30000);
    EXPECT_TRUE(X11_SCRIPT::finished()) << "stopped before step " << X11_SCRIPT::taken();
    f.end();
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(v.simulate, 0);
    EXPECT_EQ(v.align, 2);
    EXPECT_EQ(v.size, 1);
    EXPECT_EQ(v.bold, 0x13);
  }
  // Activation comes back from the server as an event, so messages are pumped until it arrives
  // instead of looking just once.
  EXPECT_TRUE(pump_messages_until([&] { return GetActiveWindow() == frame.hwnd; })) << "the frame is active again";
}

TEST_F(X11_FORMS_TEST, TheScreenShowsTheFormsBackingImage)
{
  if (!display_ready()) return;
  OPTIONS_VARS v;
  FORMARGS args = options_args(v);
  FORM f(frame.hwnd, "OPTIONS", false, nullptr, &args);
  ASSERT_TRUE(f.start(0));
  // Waits for the form to be active and for nothing to be pending, as pixels compared earlier
  // could still be on their way to the screen.
  ASSERT_TRUE(pump_messages_until([&] { return GetActiveWindow() == f.hwnd && idle(); }));
  EXPECT_EQ(screen_differs(f.hwnd), 0);
  f.end();
}

}  // namespace
