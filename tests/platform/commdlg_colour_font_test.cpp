// The colour and font choosers: the colour scales, the headless answers and
// the real dialogs worked from timers inside their loops.
#include <cstring>
#include <functional>

#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "tests/platform/wm_fixture.h"

namespace {
// Runs the choosers in two ways: answered from a queue without a dialog, or as real dialogs. A
// real one keeps control in its own loop until it closes, so the test stores its work in inside(),
// calls act_inside() to arm a timer, and then calls the chooser. The timer serves one run, so it
// is armed again before the next.
class CHOOSER_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    clear_commdlg_answers();
    owner = top("PLAIN", 100, 100, 400, 300);
    pump();
    // The stored action is static and would otherwise carry over from an earlier test.
    inside() = nullptr;
  }
  void TearDown() override
  {
    // These settings are not members of the fixture, so they are put back here before the base
    // class takes the windows down.
    set_commdlg_modal_when_headless(false);
    set_message_box_answer(nullptr);
    clear_commdlg_answers();
    WM_TEST::TearDown();
  }
  // What the test does inside the running dialog, 10 ms after it starts.
  static std::function<void(HWND)>& inside()
  {
    // The timer callback is a plain function and cannot capture, so the action is kept where it
    // can be reached without an object.
    static std::function<void(HWND)> f;
    return f;
  }
  static void act_inside()
  {
    set_commdlg_modal_when_headless(true);
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
      // Stopped first, because the action may pump messages and a repeating timer could then enter
      // it again.
      KillTimer(nullptr, id);
      // #32770 is the window class of standard dialogs.
      HWND d = FindWindow("#32770", nullptr);
      if (inside()) inside()(d);
      pump();
    });
  }
  static void click(HWND dialog, POINT client)
  {
    // The mouse input takes screen coordinates, while callers pass a point in the dialog's client
    // area.
    ClientToScreen(dialog, &client);
    headless_button(MOUSE_BUTTON::left, true, client);
    headless_button(MOUSE_BUTTON::left, false, client);
    pump();
  }
  // The middle of a basic (0..47) or custom (48..63) cell, in the dialog's client area.
  static POINT cell_centre(HWND dialog, int cell)
  {
    bool custom = cell >= 48;
    RECT r;
    GetWindowRect(GetDlgItem(dialog, custom ? COLORDLG_CUSTOM : COLORDLG_BASIC), &r);
    POINT a{r.left, r.top};
    ScreenToClient(dialog, &a);
    int index = custom ? cell - 48 : cell;
    // Basic cells stand 8 across and 6 down, custom cells 8 across and 2 down. Cell 13 is thus
    // column 5 of row 1, and cell 48 is the first custom one; the half cell added below leads to
    // the middle.
    int cw = (r.right - r.left) / 8, ch = (r.bottom - r.top) / (custom ? 2 : 6);
    return POINT{a.x + (index % 8) * cw + cw / 2, a.y + (index / 8) * ch + ch / 2};
  }
  HWND owner = nullptr;
};

TEST(COLOUR_SCALES, HueSaturationLuminosityOnTheScaleOf240)
{
  struct CASE {
    COLORREF rgb;
    int h, s, l;
  } cases[] = {
      {RGB(255, 0, 0), 0, 240, 120},     {RGB(0, 255, 0), 80, 240, 120},    {RGB(0, 0, 255), 160, 240, 120},
      {RGB(0, 128, 0), 80, 240, 60},     {RGB(255, 255, 255), 160, 0, 240}, {RGB(0, 0, 0), 160, 0, 0},
      {RGB(128, 128, 128), 160, 0, 120}, {RGB(255, 255, 0), 40, 240, 120},
  };
  for (const CASE& c : cases) {
    int h, s, l;
    // Hue runs over 240 steps instead of 360 degrees, so green at 120 degrees is 80. Greys have no
    // hue of their own and are expected to report 160 with saturation 0.
    rgb_to_hsl(c.rgb, &h, &s, &l);
    EXPECT_EQ(h, c.h) << std::hex << c.rgb;
    EXPECT_EQ(s, c.s) << std::hex << c.rgb;
    EXPECT_EQ(l, c.l) << std::hex << c.rgb;
    EXPECT_EQ(hsl_to_rgb(c.h, c.s, c.l), c.rgb) << std::hex << c.rgb;
  }
  // Every basic colour comes back within the scale's rounding.
  for (int i = 0; i < 48; ++i) {
    COLORREF c = basic_colour(i);
    int h, s, l;
    rgb_to_hsl(c, &h, &s, &l);
    COLORREF back = hsl_to_rgb(h, s, l);
    EXPECT_NEAR(GetRValue(back), GetRValue(c), 3) << i;
    EXPECT_NEAR(GetGValue(back), GetGValue(c), 3) << i;
    EXPECT_NEAR(GetBValue(back), GetBValue(c), 3) << i;
  }
}

TEST_F(CHOOSER_TEST, HeadlessColourAnswersLeaveTheCustomColoursAlone)
{
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(1, 2, 3);
  CHOOSECOLOR cc;
  cc.hwndOwner = owner;
  cc.lpCustColors = custom;
  cc.rgbResult = RGB(9, 9, 9);
  // One answer for two calls: the second finds the queue empty, returns false, names ChooseColor
  // on stderr and leaves rgbResult as the first call set it.
  queue_commdlg_answer(commdlg_colour(RGB(10, 20, 30)));
  EXPECT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ChooseColor"), std::string::npos);
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  for (COLORREF c : custom) EXPECT_EQ(c, RGB(1, 2, 3));
}

TEST_F(CHOOSER_TEST, ACellClickedIsTheColourAndCustomCellsChangeOnOkOnly)
{
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  CHOOSECOLOR cc;
  cc.hwndOwner = owner;
  cc.lpCustColors = custom;
  cc.rgbResult = basic_colour(8);
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  // Static, so the lambda can write to it without a capture and the test can read it after the
  // dialog has closed.
  static bool define_enabled;
  // Type a colour, add it to the custom cells, then cancel: nothing changes.
  inside() = [](HWND d) {
    define_enabled = IsWindowEnabled(GetDlgItem(d, COLORDLG_DEFINE));
    SetDlgItemText(d, COLORDLG_RED, "10");
    SetDlgItemText(d, COLORDLG_GREEN, "200");
    SetDlgItemText(d, COLORDLG_BLUE, "30");
    // Sent, so the colour is added before the next statement runs. The closing command is posted
    // instead, which lets this action return before the dialog handles it.
    SendMessage(d, WM_COMMAND, COLORDLG_ADD, 0);
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  };
  act_inside();
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_FALSE(define_enabled);  // already fully open
  EXPECT_EQ(custom[0], RGB(255, 255, 255));
  EXPECT_EQ(cc.rgbResult, basic_colour(8));
  // The same with OK: the first custom cell holds the colour, HSL followed the typing.
  static char hue[8];
  inside() = [](HWND d) {
    SetDlgItemText(d, COLORDLG_RED, "10");
    SetDlgItemText(d, COLORDLG_GREEN, "200");
    SetDlgItemText(d, COLORDLG_BLUE, "30");
    // Read before the dialog closes, to show that typing red, green and blue updated the hue
    // field; it is compared with rgb_to_hsl further down.
    GetDlgItemText(d, COLORDLG_HUE, hue, sizeof hue);
    SendMessage(d, WM_COMMAND, COLORDLG_ADD, 0);
    PostMessage(d, WM_COMMAND, IDOK, 0);
  };
  act_inside();
  EXPECT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 200, 30));
  EXPECT_EQ(custom[0], RGB(10, 200, 30));
  EXPECT_EQ(custom[1], RGB(255, 255, 255));
  int h, s, l;
  rgb_to_hsl(RGB(10, 200, 30), &h, &s, &l);
  EXPECT_EQ(std::atoi(hue), h);
  // A click on a basic cell picks its colour.
  inside() = [](HWND d) {
    // rgbResult still holds the typed colour from the previous run, so basic colour 13 can only
    // come from the click.
    click(d, cell_centre(d, 13));
    PostMessage(d, WM_COMMAND, IDOK, 0);
  };
  act_inside();
  EXPECT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, basic_colour(13));
}

TEST_F(CHOOSER_TEST, PreventFullOpenKeepsTheDialogNarrow)
{
  static int widths[2];
  static bool define_enabled[2];
  static int run;
  run = 0;
  inside() = [](HWND d) {
    RECT r;
    GetWindowRect(d, &r);
    // run selects the slot, 0 for the run with both flags and 1 for the run with none.
    widths[run] = r.right - r.left;
    define_enabled[run] = IsWindowEnabled(GetDlgItem(d, COLORDLG_DEFINE));
    ++run;
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  };
  CHOOSECOLOR cc;
  cc.hwndOwner = owner;
  // Both flags together: preventing the full dialog has to win over asking for it, so the width
  // must equal that of the plain run and Define must be disabled.
  cc.Flags = CC_PREVENTFULLOPEN | CC_FULLOPEN;
  act_inside();
  ChooseColor(&cc);
  cc.Flags = 0;
  act_inside();
  ChooseColor(&cc);
  EXPECT_FALSE(define_enabled[0]);
  EXPECT_TRUE(define_enabled[1]);
  EXPECT_EQ(widths[0], widths[1]);  // both collapsed
  // Define opens it fully.
  static int full;
  inside() = [](HWND d) {
    SendMessage(d, WM_COMMAND, COLORDLG_DEFINE, 0);
    RECT r;
    GetWindowRect(d, &r);
    full = r.right - r.left;
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  };
  act_inside();
  ChooseColor(&cc);
  // Half as wide again as the collapsed dialog is enough; the exact width is left open.
  EXPECT_GT(full, widths[1] * 3 / 2);
}

TEST_F(CHOOSER_TEST, FontChooserKeepsAGivenFaceNameAndTakesSizeStyleAndColour)
{
  LOGFONT lf{};
  lf.lfHeight = -16;
  lf.lfWeight = 400;
  std::strcpy(lf.lfFaceName, "COURIER NEW");
  CHOOSEFONT cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_LIMITSIZE;
  cf.nSizeMin = 4;
  cf.nSizeMax = 256;
  cf.rgbColors = RGB(255, 0, 0);
  inside() = [](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); };
  act_inside();
  ASSERT_TRUE(ChooseFont(&cf));
  // The face name must come back in the capitals it was given, not in the spelling of an installed
  // font.
  EXPECT_STREQ(lf.lfFaceName, "COURIER NEW");
  EXPECT_EQ(lf.lfHeight, -16);
  // iPointSize is in tenths of a point: 16 pixels at 96 to the inch is 16 * 72 / 96 = 12 points,
  // hence 120.
  EXPECT_EQ(cf.iPointSize, 120);
  EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));

  static int boxes;
  boxes = 0;
  // Answers the message box at once and counts it, so the refused size can be checked without a
  // second dialog waiting for input.
  set_message_box_answer([](HWND, LPCSTR, LPCSTR, UINT) {
    ++boxes;
    return IDOK;
  });
  inside() = [](HWND d) {
    SetDlgItemText(d, FONTDLG_SIZE, "300");  // outside 4..256: told, and the dialog stays
    // Sent, so the refusal is over before the valid size is typed. Posted, it would be handled
    // after the correction.
    SendMessage(d, WM_COMMAND, IDOK, 0);
    SetDlgItemText(d, FONTDLG_SIZE, "20");
    // Entry 3 of the style list is bold italic, which the weight of 700 and the italic flag
    // confirm below.
    SendDlgItemMessage(d, FONTDLG_STYLE, CB_SETCURSEL, 3, 0);
    // A start index of -1 makes the search cover the list from its first entry.
    SendDlgItemMessage(d, FONTDLG_COLOUR, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Blue"));
    CheckDlgButton(d, FONTDLG_UNDERLINE, BST_CHECKED);
    PostMessage(d, WM_COMMAND, IDOK, 0);
  };
  act_inside();
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_EQ(boxes, 1);
  // 20 * 96 / 72 is 26.67, which MulDiv rounds to 27; the minus sign marks a character height
  // rather than a cell height.
  EXPECT_EQ(lf.lfHeight, -MulDiv(20, 96, 72));
  EXPECT_EQ(cf.iPointSize, 200);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(cf.rgbColors, RGB(0, 0, 255));
}

TEST_F(CHOOSER_TEST, HeadlessFontAnswersAndCancel)
{
  LOGFONT lf{};
  lf.lfHeight = -12;
  CHOOSEFONT cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_EFFECTS;
  LOGFONT chosen{};
  chosen.lfHeight = -32;
  std::strcpy(chosen.lfFaceName, "Arial");
  queue_commdlg_answer(commdlg_font(chosen, RGB(0, 128, 0)));
  // Answers are taken in the order queued, so the first call gets the font and the second the
  // cancel, which must leave the chosen face in place.
  queue_commdlg_answer(commdlg_cancel());
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  // The size is worked out from the answer's height, 32 * 72 / 96 = 24 points, although the answer
  // gave no point size.
  EXPECT_EQ(cf.iPointSize, 240);
  EXPECT_EQ(cf.rgbColors, RGB(0, 128, 0));
  EXPECT_FALSE(ChooseFont(&cf));
  EXPECT_STREQ(lf.lfFaceName, "Arial");
}
}  // namespace
