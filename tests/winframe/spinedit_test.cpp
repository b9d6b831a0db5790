// Spin edits: arrow presses step and clamp the field, notify the parent and
// beep on a text that is not a number; percent and length increments.
#include <string>
#include <vector>

#include "platform/res/res.h"

#include "tests/winframe/winframe_fixture.h"
#include "winframe/applnwin.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"
#include "winframe/spinedit.h"

// Builds spin edits over one static window and drives them through their arrows. SetUp starts the
// control library, registers the test's resources and opens a frame before it creates the static
// as the frame's child. Most tests send the arrow's message straight to that static, then read the
// text from the inner field and the notifications counted by the frame. The held-arrow test goes
// through mouse input and a test clock instead, and the last test reaches its spins through a form
// bound to variables.
extern const unsigned char talo_res_test_winframe_spinedit[];
extern const std::size_t talo_res_test_winframe_spinedit_size;

namespace {
class SPIN_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    LOGFONT lf = default_application_font();
    init_controls(&lf);
    register_resources(nullptr, talo_res_test_winframe_spinedit, talo_res_test_winframe_spinedit_size);
    open_frame();
    item = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 90, 22, frame.hwnd,
                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(0x400)), nullptr, nullptr);
    ASSERT_NE(item, nullptr);
  }
  void TearDown() override
  {
    // The spins are locals of their tests and so are gone by now; the static goes before the
    // control library is shut down.
    DestroyWindow(item);
    done_controls();
    unregister_resources(nullptr);
    WINFRAME_TEST::TearDown();
  }
  // SendMessage returns after the step is done, so a test can read the text at once, without a
  // queue or a timer.
  void press(int arrow) { SendMessage(item, MSG_BUTTON_NOTE, static_cast<WPARAM>(arrow), 0); }
  static std::string text_of(SPINEDIT& s)
  {
    char buffer[64];
    GetWindowText(s.inner->hwnd, buffer, sizeof buffer);
    return buffer;
  }
  HWND item = nullptr;
};

TEST_F(SPIN_TEST, TheUpperArrowClampsAtTheTopAndNotifiesEachTime)
{
  // The numbers end in minimum 0, maximum 60, start 59 and step 1, so the second press would reach
  // 61 and is held at 60.
  INTSPIN spin(nullptr, item, "=,,0,0,60,59,1", 'S');
  EXPECT_EQ(text_of(spin), "59");
  press(SPIN_UP_ID);
  EXPECT_EQ(text_of(spin), "60");
  EXPECT_EQ(frame.count(MSG_SPIN_CHANGE), 1);
  press(SPIN_UP_ID);
  EXPECT_EQ(text_of(spin), "60") << "clamped";
  // The clamped press is counted too, although the text did not change.
  EXPECT_EQ(frame.count(MSG_SPIN_CHANGE), 2);
  SetWindowText(spin.inner->hwnd, "x");
  press(SPIN_DOWN_ID);
  EXPECT_EQ(text_of(spin), "x") << "a text that is not a number is not stepped";
  EXPECT_EQ(frame.count(MSG_SPIN_CHANGE), 2);
}

TEST_F(SPIN_TEST, AHeldArrowStepsAfterTheDoubleClickTimeThenEverySixtyMs)
{
  INTSPIN spin(nullptr, item, "=,,0,0,60,10,1", 'S');
  EXPECT_EQ(spin.up->colours, (std::vector<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)})) << "black, white pressed";
  EXPECT_NE(spin.up->flags & CF_OWNS_WINDOW, 0u);
  RECT r;
  GetWindowRect(spin.up->hwnd, &r);
  POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  headless_button(MOUSE_BUTTON::left, true, c);
  drain_all();
  EXPECT_EQ(GetFocus() == spin.up->hwnd, false) << "the arrow refuses the focus";
  EXPECT_EQ(text_of(spin), "10");
  // One millisecond short of the double-click time nothing may step; the next one completes the
  // delay.
  advance_test_clock(GetDoubleClickTime() - 1);
  drain_all();
  EXPECT_EQ(text_of(spin), "10");
  advance_test_clock(1);
  drain_all();
  EXPECT_EQ(text_of(spin), "11");
  for (int i = 0; i < 3; ++i) {
    advance_test_clock(60);
    drain_all();
  }
  EXPECT_EQ(text_of(spin), "14");
  // One step after the delay and three at 60 ms each make four notifications, 10 to 14.
  EXPECT_EQ(frame.count(MSG_SPIN_CHANGE), 4);
  headless_button(MOUSE_BUTTON::left, false, c);
  drain_all();
  EXPECT_EQ(text_of(spin), "15") << "the release is a press of its own";
  // More than three repeat intervals pass, which would show a timer still running after the
  // release.
  advance_test_clock(200);
  drain_all();
  EXPECT_EQ(text_of(spin), "15");
}

TEST_F(SPIN_TEST, IncrementsByTable)
{
  struct CASE {
    const char* text;
    int arrow;
    const char* shown;
  } cases[] = {
      {"=,,0,0,5000,100,250", SPIN_DOWN_ID, "0"},           // clamped at the bottom, not -150
      {"=,,0,0,1000,250,%10", SPIN_UP_ID, "275"},           // a tenth of 250
      {"=,,0,0,1000,5,%10", SPIN_UP_ID, "6"},               // a percentage of nothing steps by 1
      {"=,,0,-100,100,3,-", SPIN_UP_ID, "3"},               // '-' gives an increment of 0
      {"=,,BA,10th,1in,100th,5th", SPIN_UP_ID, "0.105in"},  // a length increment in the field's unit
  };
  for (const CASE& c : cases) {
    // The spin lives for one pass, so the next case can wrap the same static. In the last case
    // 100th plus 5th is 105 thousandths, shown as 0.105in.
    INTSPIN spin(nullptr, item, c.text, 'L');
    press(c.arrow);
    EXPECT_EQ(text_of(spin), c.shown) << c.text;
  }
}

TEST_F(SPIN_TEST, ARealSpinStepsAndStopsAtItsMaximum)
{
  FPTSPIN spin(nullptr, item, "=LOOPTIME,,9.4,%.1f,-,0,10,0.5", 'D');
  EXPECT_STREQ(spin.name, "LOOPTIME");
  press(SPIN_UP_ID);
  EXPECT_EQ(text_of(spin), "9.9");
  // 9.9 plus 0.5 would be 10.4; the maximum of 10 stops it.
  press(SPIN_UP_ID);
  EXPECT_EQ(text_of(spin), "10.0");
  SetWindowText(spin.inner->hwnd, "20");
  EXPECT_FALSE(spin.validate(true)) << "the real field is validated through the spin edit";
}

TEST_F(SPIN_TEST, AFormsSpinEditsAreFoundByNameAndWriteTheirVariables)
{
  std::int16_t count = 59;
  double loop = 9.4;
  FORMARGS args{FORMARG::pointer(&count), FORMARG::pointer(&loop)};
  // The form is declared after the variables it points to, so it is destroyed before them.
  FORM f(frame.hwnd, "SPINS", false, nullptr, &args);
  ASSERT_NE(f.hwnd, nullptr);
  auto* c = dynamic_cast<INTSPIN*>(f.control_by_name("COUNT"));
  auto* l = dynamic_cast<FPTSPIN*>(f.control_by_name("LOOPTIME"));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(text_of(*c), "59");
  SendMessage(c->hwnd, MSG_BUTTON_NOTE, SPIN_UP_ID, 0);
  SendMessage(l->hwnd, MSG_BUTTON_NOTE, SPIN_UP_ID, 0);
  EXPECT_DOUBLE_EQ(loop, 9.9) << "flag D writes at once";
  EXPECT_EQ(count, 59) << "flag U waits for the form";
  EXPECT_EQ(text_of(*c), "60");
  // The argument 0 copies from the controls to the variables.
  f.exchange_all(0);
  EXPECT_EQ(count, 60);
}
}  // namespace
