// A form of fields, lists and combo boxes on a real X server, driven by
// xdotool: what is typed and picked reaches the bound variables on Return, a
// bad length keeps the form open behind its alert, Escape writes nothing; the
// order-names dialog reorders the caller's names; the screen shows the
// controls' borders as the backing image holds them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/x11.h"
#include "platform/gdi/surface.h"
#include "platform/res/res.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "tests/support/x11_display.h"
#include "tests/support/xvfb.h"
#include "tests/winframe/winframe_fixture.h"
#include "tests/winframe/x11_script.h"
#include "winframe/appldata.h"
#include "winframe/combobox.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"
#include "winframe/ordernames.h"
#include "winframe/selector.h"
#include "winframe/spinedit.h"

// Drives real dialogs through xdotool and checks both the caller's variables and the pixels. Tests
// that need input build a list of steps, each a condition to wait for and an action, hand it to
// the script, then enter the form's message loop, during which the steps are taken. The bound
// variables are passed by address, so they must live as long as the form does. Each test first
// returns early when no display is ready. The last test sends no input: it pumps messages until
// the form is idle and reads the form's surface directly.
extern const unsigned char talo_res_test_winframe_x11_controls[];
extern const std::size_t talo_res_test_winframe_x11_controls_size;

namespace {
const char* const picks[] = {"red", "green", "blue", "black"};

// The initial values serve twice: as what the form starts with, and, in a second default-built
// copy, as what must remain after Escape. Each value the first test enters differs from its
// default, so a write that never happened shows up. The length default of 2540000 is one inch,
// since typing 2in yields 5080000.
struct ENTRY_VARS {
  char name[9] = "old";
  std::int32_t length = 2540000;
  std::int16_t count = 5;
  int pick = 0;
  int kind = 1;
  char net[16] = "alpha";
};

class X11_CONTROLS_TEST : public X11_FORM_FIXTURE {
 protected:
  X11_CONTROLS_TEST() : X11_FORM_FIXTURE(talo_res_test_winframe_x11_controls, talo_res_test_winframe_x11_controls_size)
  {
  }
  FORMARGS entry_args(ENTRY_VARS& v)
  {
    // The arguments are positional, so their order must stay that of the form they are passed to.
    // Text goes with its buffer size, which counts the terminator: name takes at most 8
    // characters. The 4 is the number of entries in picks and must change with that array.
    return FORMARGS{FORMARG::text(v.name, sizeof v.name),
                    FORMARG::pointer(&v.length),
                    FORMARG::pointer(&v.count),
                    FORMARG::pointer(&v.pick),
                    FORMARG::pointer(picks),
                    FORMARG::integer(4),
                    FORMARG::pointer(&v.kind),
                    FORMARG::text(v.net, sizeof v.net)};
  }
  // The name must belong to a control of the form, because the lookup's result is dereferenced at
  // once.
  static HWND control(FORM& f, const char* name) { return f.control_by_name(name)->hwnd; }
  // A step without a condition, for actions that need no particular state of the form beforehand.
  static X11_STEP act(std::function<void()> a) { return {nullptr, std::move(a)}; }
  // Sends all the keys in one xdotool call, in the order given: Down and Return become "key Down
  // Return".
  static void key(std::vector<std::string> keys)
  {
    keys.insert(keys.begin(), "key");
    X11_SCRIPT::xdotool(keys);
  }
  static void type(const char* text) { X11_SCRIPT::xdotool({"type", "--delay", "30", text}); }
  // The field's text replaced by `text`: End, enough BackSpaces, the text.
  static void retype(const char* text)
  {
    // End comes first because BackSpace removes only what is left of the caret. The twelve repeats
    // bound the old text: a longer one would keep its first characters in front of the new text.
    key({"End"});
    X11_SCRIPT::xdotool({"key", "--repeat", "12", "BackSpace"});
    type(text);
  }
  // A combo box with an edit field has the focus in that child, not in its own window, so a direct
  // child of the window counts too.
  static bool focused(HWND w) { return GetFocus() == w || (GetFocus() && GetParent(GetFocus()) == w); }
};

// The path goes through a refusal before it succeeds: Return on 12a raises the alert, the alert is
// dismissed, and the same form is then filled in correctly and accepted.
TEST_F(X11_CONTROLS_TEST, TypedAndPickedValuesReachTheVariablesAndABadLengthKeepsTheFormOpen)
{
  if (!display_ready()) return;
  ENTRY_VARS v;
  FORMARGS args = entry_args(v);
  FORM f(frame.hwnd, "ENTRY", false, nullptr, &args);
  ASSERT_TRUE(f.start(0));
  HWND form = f.hwnd, len = control(f, "LEN");
  auto* spin = dynamic_cast<INTSPIN*>(f.control_by_name("COUNT"));
  auto* pick = dynamic_cast<SELECTOR*>(f.control_by_name("PICK"));
  auto* kind = dynamic_cast<COMBOBOX*>(f.control_by_name("KIND"));
  auto* net = dynamic_cast<COMBOBOX*>(f.control_by_name("NET"));
  // The casts give null for a control of another class, and the steps below dereference these
  // pointers, so they are checked before the script starts.
  ASSERT_TRUE(spin && pick && kind && net);
  // Being static, it can be used in the lambdas without a capture. It also outlives one run of the
  // test, hence the reset before the steps.
  static HWND alert;
  alert = nullptr;
  std::vector<X11_STEP> steps = {
      focus_form(f.hwnd),
      act([&] { X11_SCRIPT::click(control(f, "NAME")); }),
      {[&] { return focused(control(f, "NAME")); }, [] { retype("R1"); }},
      act([] { key({"Tab"}); }),
      {[&] { return GetFocus() == len; }, [] { type("12a"); }},
      act([] { key({"Return"}); }),
      // The alert comes up over the form, which stays open behind it.
      {[form] { return GetActiveWindow() && GetActiveWindow() != form; },
       [] {
         // Kept so that the next step can wait until this very window is gone and the form is
         // active again. A value still null at the end means no alert ever came up.
         alert = GetActiveWindow();
         // Typed keys go to the window with the X focus, so it is moved to the alert here and back
         // to the form once the alert has closed.
         X11_SCRIPT::focus(alert);
         key({"Return"});
       }},
      {[form] { return !IsWindow(alert) && GetActiveWindow() == form; }, [form] { X11_SCRIPT::focus(form); }},
      act([len] { X11_SCRIPT::click(len); }),
      {[len] { return GetFocus() == len; }, [] { retype("2in"); }},
      act([spin] { X11_SCRIPT::click(spin->up->hwnd); }),
      act([pick] {
        // Item indexes count from 0, so 2 is "blue", and the variable receives that same index.
        // The rectangle is in the list's client coordinates, and its centre is clicked.
        RECT r;
        SendMessage(pick->hwnd, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
        X11_SCRIPT::click_at(pick->hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      }),
      // The drop-down list opens under its field; Down and Return choose in it.
      act([kind] { X11_SCRIPT::click(kind->hwnd); }),
      {[kind] { return SendMessage(kind->hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0; },
       [] {
         // Down moves the choice from the initial 1 to 2. Return here closes the list and not the
         // form, which the next step relies on as it waits for the list to be up.
         key({"Down", "Return"});
       }},
      {[kind] { return SendMessage(kind->hwnd, CB_GETDROPPEDSTATE, 0, 0) == 0; },
       [net] { X11_SCRIPT::click(GetWindow(net->hwnd, GW_CHILD)); }},
      {[net] { return focused(net->hwnd); }, [] { retype("gamma"); }},
      act([] { key({"Return"}); }),
  };
  X11_SCRIPT::start(server.display(), steps);
  int code = f.message_loop(30000);
  // Checked apart from the return code, so that a script which stalled is reported with the step
  // it was waiting for.
  EXPECT_TRUE(X11_SCRIPT::finished()) << "stopped before step " << X11_SCRIPT::taken();
  f.end();
  EXPECT_NE(alert, nullptr) << "12a was refused with an alert";
  EXPECT_EQ(code, IDOK);
  EXPECT_STREQ(v.name, "R1");
  // 2in is 2 × 2540000 = 5080000.
  EXPECT_EQ(v.length, 5080000);
  EXPECT_EQ(v.count, 6);
  EXPECT_EQ(v.pick, 2);
  EXPECT_EQ(v.kind, 2);
  EXPECT_STREQ(v.net, "gamma");
}

// The edits are valid ones, so Return would have stored them: 3in would give 7620000 and the click
// on the up button 6. Unchanged values therefore show that Escape discarded them.
TEST_F(X11_CONTROLS_TEST, EscapeLeavesEveryVariableAsItWas)
{
  if (!display_ready()) return;
  ENTRY_VARS v;
  FORMARGS args = entry_args(v);
  FORM f(frame.hwnd, "ENTRY", false, nullptr, &args);
  ASSERT_TRUE(f.start(0));
  HWND len = control(f, "LEN");
  auto* spin = dynamic_cast<INTSPIN*>(f.control_by_name("COUNT"));
  ASSERT_NE(spin, nullptr);
  std::vector<X11_STEP> steps = {
      focus_form(f.hwnd),
      act([len] { X11_SCRIPT::click(len); }),
      {[len] { return GetFocus() == len; }, [] { retype("3in"); }},
      act([spin] { X11_SCRIPT::click(spin->up->hwnd); }),
      act([] { key({"Escape"}); }),
  };
  X11_SCRIPT::start(server.display(), steps);
  int code = f.message_loop(30000);
  EXPECT_TRUE(X11_SCRIPT::finished()) << "stopped before step " << X11_SCRIPT::taken();
  f.end();
  EXPECT_EQ(code, IDCANCEL);
  ENTRY_VARS before;
  EXPECT_STREQ(v.name, before.name);
  EXPECT_EQ(v.length, before.length);
  EXPECT_EQ(v.count, before.count);
  EXPECT_EQ(v.pick, before.pick);
  EXPECT_EQ(v.kind, before.kind);
  EXPECT_STREQ(v.net, before.net);
}

TEST_F(X11_CONTROLS_TEST, TwoNamesSelectedGoToTheTopOfTheCallersArray)
{
  if (!display_ready()) return;
  std::vector<std::string> owned{"Parts", "analog", "Digital", "power", "Connectors"};
  std::vector<char*> names;
  // These pointers lead into the strings' own buffers, so the vector of strings must not grow or
  // be changed while the form uses them.
  for (std::string& s : owned) names.push_back(s.data());
  FORMARGS args{FORMARG::pointer("Set Library Order"), FORMARG::pointer(names.data()),
                FORMARG::integer(static_cast<std::intptr_t>(names.size()))};
  FORM f(frame.hwnd, "df_ordernames", false, order_names_handler, &args);
  ASSERT_TRUE(f.start(0));
  auto* list = dynamic_cast<SELECTOR*>(f.control_by_name("ITEMS"));
  ASSERT_NE(list, nullptr);
  // Asks for the rectangle at the moment of the click, so the point matches where the list then
  // shows the item.
  auto item = [list](int i) {
    RECT r;
    SendMessage(list->hwnd, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  HWND top = GetDlgItem(f.hwnd, ORDER_TOP), ok = GetDlgItem(f.hwnd, IDOK);
  // Waiting for one selected item before the second click, and for two before the button, keeps
  // the clicks from overtaking the list. The last step waits for names[0] to change before it
  // clicks OK, so the array must already be reordered while the dialog is open.
  std::vector<X11_STEP> steps = {
      focus_form(f.hwnd),
      act([&] { X11_SCRIPT::click_at(list->hwnd, item(2)); }),
      {[list] { return list->selected_count() == 1; },
       [&] {
         // Ctrl is held so that the second click adds to the selection. It must be released in the
         // same step, or the later button clicks would carry it.
         X11_SCRIPT::xdotool({"keydown", "ctrl"});
         X11_SCRIPT::click_at(list->hwnd, item(4));
         X11_SCRIPT::xdotool({"keyup", "ctrl"});
       }},
      {[list, top] { return list->selected_count() == 2 && IsWindowEnabled(top); }, [top] { X11_SCRIPT::click(top); }},
      {[&] { return std::strcmp(names[0], "Digital") == 0; }, [ok] { X11_SCRIPT::click(ok); }},
  };
  X11_SCRIPT::start(server.display(), steps);
  int code = f.message_loop(30000);
  EXPECT_TRUE(X11_SCRIPT::finished()) << "stopped before step " << X11_SCRIPT::taken();
  f.end();
  EXPECT_EQ(code, IDOK);
  std::string joined;
  for (char* n : names) joined += std::string(n) + " ";
  // Items 2 and 4, Digital and Connectors, move to the front in their existing order, and the
  // other three keep theirs.
  EXPECT_EQ(joined, "Digital Connectors Parts analog power ");
}
TEST_F(X11_CONTROLS_TEST, TheScreenShowsTheControlsBordersButtonsAndHighlightAsTheBackingImageHoldsThem)
{
  if (!display_ready()) return;
  ENTRY_VARS v;
  FORMARGS args = entry_args(v);
  FORM f(frame.hwnd, "ENTRY", false, nullptr, &args);
  ASSERT_TRUE(f.start(0));
  HWND form = f.hwnd;
  // The image is complete only after the pending paints have run, so nothing is read from it
  // before the form is active and idle.
  ASSERT_TRUE(pump_messages_until([&] { return GetActiveWindow() == form && idle(); }));
  SURFACE* s = window_surface(form);
  ASSERT_NE(s, nullptr);
  auto at = [&](HWND control, int x, int y) {
    // x, y in the control's window box; the result read from the form's image.
    RECT r;
    // The offset goes from the window box to the screen and then to the form's client area, which
    // indexes the surface. Negative offsets reach just outside the control, but the point must
    // stay inside the form.
    GetWindowRect(control, &r);
    POINT p{r.left + x, r.top + y};
    ScreenToClient(form, &p);
    return rgb_of(s->row(p.y)[p.x]);
  };
  auto box = [](HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  };
  unsigned shadow = rgb_of(ctrl_lib.shadow), highlight = rgb_of(ctrl_lib.highlight), face = rgb_of(ctrl_lib.face);
  // A sunken border: the shadow along the top just outside or on the box,
  // the highlight along the bottom.
  auto sunken = [&](HWND control) {
    SIZE z = box(control);
    bool top = false, bottom = false;
    // Tries four rows at the middle column, two outside the box and two in it. For a box 20 high,
    // the top is sought in rows -2 to 1 and the bottom in rows 21 down to 18.
    for (int d = -2; d <= 1; ++d) {
      top = top || at(control, z.cx / 2, d) == shadow;
      bottom = bottom || at(control, z.cx / 2, z.cy - 1 - d) == highlight;
    }
    return top && bottom;
  };
  auto* spin = dynamic_cast<INTSPIN*>(f.control_by_name("COUNT"));
  auto* pick = dynamic_cast<SELECTOR*>(f.control_by_name("PICK"));
  auto* kind = dynamic_cast<COMBOBOX*>(f.control_by_name("KIND"));
  ASSERT_TRUE(spin && pick && kind);
  for (const char* name : {"NAME", "LEN", "PICK", "KIND", "COUNT", "DIM"})
    EXPECT_TRUE(sunken(control(f, name))) << name;
  // The list's bar: arrows drawn black in their squares, the thumb below the top one.
  int c = GetSystemMetrics(SM_CXVSCROLL);
  SIZE lz = box(pick->hwnd);
  // The right and bottom limits are exclusive. Black is 0 in this form of colour, so the
  // comparison needs no named value.
  auto black_in = [&](HWND w, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(w, x, y) == 0;
    return n;
  };
  // The arrow squares are as high as the bar is wide. Staying two pixels inside the outer edges
  // keeps the border out of the count.
  EXPECT_GT(black_in(pick->hwnd, lz.cx - c, 2, lz.cx - 2, c), 0) << "the up arrow";
  EXPECT_GT(black_in(pick->hwnd, lz.cx - c, lz.cy - c, lz.cx - 2, lz.cy - 2), 0) << "the down arrow";
  // Three pixels below the up arrow's square, where the thumb lies because the list has not been
  // scrolled.
  EXPECT_EQ(at(pick->hwnd, lz.cx - c / 2, c + 3), face) << "the thumb at the top of its track";
  // The combo box's button at its right, with its arrow.
  SIZE kz = box(kind->hwnd);
  EXPECT_GT(black_in(kind->hwnd, kz.cx - c, 2, kz.cx - 2, 18), 0) << "the combo button's arrow";
  // The chosen list item is highlighted; the disabled field shows the face.
  RECT item;
  // Item 0 is the chosen one because pick starts at 0. Its rectangle is in client coordinates, so
  // it is mapped to the form directly and not through the window-box helper.
  SendMessage(pick->hwnd, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  POINT in{item.left + 1, (item.top + item.bottom) / 2};
  MapWindowPoints(pick->hwnd, form, &in, 1);
  EXPECT_EQ(rgb_of(s->row(in.y)[in.x]), rgb_of(GetSysColor(COLOR_HIGHLIGHT)));
  SIZE dz = box(control(f, "DIM"));
  EXPECT_EQ(at(control(f, "DIM"), dz.cx - 4, dz.cy / 2), face);
  // Invalidating and repainting the whole dialog changes nothing. The field's
  // caret blinks on its own timer, which a loaded machine may fire in between: hidden.
  ASSERT_TRUE(HideCaret(nullptr));
  ASSERT_TRUE(pump_messages_until(idle));
  std::vector<unsigned> before = backing_pixels(form);
  InvalidateRect(form, nullptr, TRUE);
  ASSERT_TRUE(pump_messages_until(idle));
  std::vector<unsigned> after = backing_pixels(form);
  // The sizes must match before the loop indexes both copies by the same position.
  ASSERT_EQ(after.size(), before.size());
  int moved = 0;
  for (std::size_t i = 0; i < after.size(); ++i) moved += after[i] != before[i];
  EXPECT_EQ(moved, 0) << "pixels changed by a repaint";
  // And the screen shows the backing image.
  EXPECT_EQ(screen_differs(form), 0);
  f.end();
}

}  // namespace
