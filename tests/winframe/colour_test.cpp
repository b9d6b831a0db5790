// The colour controls: control texts, the palette popup's grid and layout,
// the paper cell, "other..." with the system chooser, and the custom colours
// in the settings.
#include <cstring>
#include <functional>
#include <string>

#include "foundation/config.h"
#include "platform/display/headless.h"
#include "platform/kernel/registry.h"
#include "platform/res/res.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/colour.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"

// Runs the colour controls against a simulated screen, mouse and system chooser. The palette popup
// has a loop of its own and does not return until it ends, so a test first stores an action in
// inside(), arms it with act_in_popup(), and then opens the popup; a timer runs the action from
// within that loop. Results come back through the button's colour, the bound variable, the
// messages noted in changes, and the settings of the test registry.
extern const unsigned char talo_res_test_winframe_colour[];
extern const std::size_t talo_res_test_winframe_colour_size;

namespace {
// Global because the form's handler is a plain function with no object to write to; SetUp empties
// it for the next test.
std::vector<std::pair<WPARAM, LPARAM>> changes;

int colours_handler(FORM*, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == MSG_COLOUR_CHANGED) changes.emplace_back(wParam, lParam);
  return 0;
}

class COLOUR_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_test_registry();
    register_resources(nullptr, talo_res_test_winframe_colour, talo_res_test_winframe_colour_size);
    open_frame_with_controls();
    reset_custom_colours();
    clear_commdlg_answers();
    changes.clear();
    // The stored action outlives a test, so an old one is dropped here and cannot run in a later
    // popup.
    inside() = nullptr;
    program_paper_colour = RGB(0xD0, 0xE0, 0xE0);
  }
  void TearDown() override
  {
    clear_commdlg_answers();
    done_controls();
    close_test_registry();
    WINFRAME_TEST::TearDown();
  }
  // Run inside the popup once its loop runs.
  static std::function<void(HWND)>& inside()
  {
    static std::function<void(HWND)> f;
    return f;
  }
  // Must be called before the popup opens, and again for each further popup, as the timer runs
  // once. It is killed before the action because an action may pump messages itself, which could
  // bring the timer round a second time.
  static void act_in_popup()
  {
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      // The running popup is the active form.
      if (inside()) inside()(appln_data.active_form);
    });
  }
  static PALETTEGRID* grid_of(HWND popup) { return dynamic_cast<PALETTEGRID*>(window_object(GetDlgItem(popup, 172))); }
  // Moves onto a point of the grid and presses there.
  static void click_grid(HWND popup, POINT p, bool press = true)
  {
    HWND g = GetDlgItem(popup, 172);
    ClientToScreen(g, &p);
    headless_move(p);
    if (press) {
      headless_button(MOUSE_BUTTON::left, true, p);
      headless_button(MOUSE_BUTTON::left, false, p);
    }
  }
  // The caller owns the form, and calls end() before deleting it.
  FORM* open_colours()
  {
    auto* f = new FORM(frame.hwnd, "COLOURS", false, colours_handler, &args);
    f->start();
    drain_all();
    return f;
  }
  // Preset to a colour of its own, so that a test can tell a colour taken from the variable from
  // one given by the control's text.
  COLORREF bound = RGB(1, 2, 3);
  FORMARGS args{FORMARG::pointer(&bound)};
};

TEST_F(COLOUR_TEST, ControlTextsGiveColourPaperAndPaletteStyle)
{
  // The capture surrounds the opening of the form, since the flags are read from the control texts
  // while the controls are made.
  testing::internal::CaptureStderr();
  FORM* f = open_colours();
  std::string said = testing::internal::GetCapturedStderr();
  auto* box = dynamic_cast<COLOURBOX*>(f->control_by_id(0x402));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->colour, 0x0000FFu);
  EXPECT_EQ(box->pstyle, 2);
  EXPECT_NE(said.find("Unknown palette flag [Z]!"), std::string::npos) << said;
  EXPECT_EQ(said.find("Unknown palette flag [C]"), std::string::npos) << said;
  auto* paper = dynamic_cast<COLOURBTN*>(f->control_by_id(0x400));
  auto* plain = dynamic_cast<COLOURBTN*>(f->control_by_id(0x401));
  ASSERT_NE(paper, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(paper->pcolour, program_paper_colour);
  EXPECT_EQ(plain->pcolour, COLOUR_NONE);
  EXPECT_EQ(plain->colour, RGB(1, 2, 3));  // bound: the variable's colour
  f->end();
  delete f;
}

TEST_F(COLOUR_TEST, APopupWithoutPaperHasItsGridAndWidth)
{
  FORM* f = open_colours();
  auto* plain = dynamic_cast<COLOURBTN*>(f->control_by_id(0x401));
  // Static so that the action below, a lambda without captures, can fill them from inside the
  // popup.
  static IBOX grid;
  static RECT client;
  inside() = [](HWND popup) {
    grid_of(popup)->size(&grid);
    GetClientRect(popup, &client);
    PostMessage(popup, WM_COMMAND, IDCANCEL, 0);
  };
  act_in_popup();
  plain->press(PRESS_LEFT);
  EXPECT_EQ(grid.x2, 129);
  EXPECT_EQ(grid.y2, 83);
  // The window ends 4 pixels past the grid: 129 + 4.
  EXPECT_EQ(client.right, 133);
  EXPECT_EQ(plain->colour, RGB(1, 2, 3));
  EXPECT_TRUE(changes.empty());
  f->end();
  delete f;
}

TEST_F(COLOUR_TEST, ThePaperCellGivesThePaperMarkerAndTellsTheParent)
{
  FORM* f = open_colours();
  auto* paper = dynamic_cast<COLOURBTN*>(f->control_by_id(0x400));
  static IBOX grid;
  inside() = [](HWND popup) {
    PALETTEGRID* g = grid_of(popup);
    g->size(&grid);
    // The paper cell's place depends on the grid's layout, so the click is reckoned from
    // paper_top, 5 pixels into the cell.
    click_grid(popup, POINT{20, g->paper_top + 5});
  };
  act_in_popup();
  paper->press(PRESS_LEFT);
  // The paper cell makes the grid 19 pixels taller than the 83 of the popup without it.
  EXPECT_EQ(grid.y2, 102);
  EXPECT_EQ(paper->colour, COLOUR_PAPER);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, 0x400u);
  // The message carries the control's id and the marker COLOUR_PAPER, not the paper's actual
  // colour.
  EXPECT_EQ(static_cast<COLORREF>(changes[0].second), COLOUR_PAPER);
  f->end();
  delete f;
}

TEST_F(COLOUR_TEST, TheGapBetweenSectionsKeepsTheRingedCell)
{
  COLORREF chosen = 0;
  static PALETTEGRID* g;
  inside() = [](HWND popup) {
    g = grid_of(popup);
    // The point is (40, 40): 37 / 16 gives column 2 and row 2, and with 8 cells to a row that is 2
    // * 8 + 2 = 18.
    click_grid(popup, POINT{3 + 16 * 2 + 5, 3 + 16 * 2 + 5}, false);  // standard cell 18
    // The queue is emptied so that cell 18 has its ring before the pointer moves on to the gap.
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    click_grid(popup, POINT{3 + 16 * 2 + 5, g->custom_top - 2});  // the gap above the custom cells
  };
  act_in_popup();
  int code = run_palette_popup(frame.hwnd, &chosen, 0, 0);
  EXPECT_EQ(code, 172);
  EXPECT_EQ(chosen, standard_palette[18]);
}

TEST_F(COLOUR_TEST, OtherHandsOverToTheChooserAndOnlyAcceptingWritesTheSettings)
{
  FORM* f = open_colours();
  auto* plain = dynamic_cast<COLOURBTN*>(f->control_by_id(0x401));
  inside() = [](HWND popup) { PostMessage(popup, WM_COMMAND, 173, 0); };
  // "other..." then Cancel in the chooser: nothing changes, nothing is written.
  queue_commdlg_answer(commdlg_cancel());
  act_in_popup();
  plain->press(PRESS_LEFT);
  EXPECT_EQ(plain->colour, RGB(1, 2, 3));
  // A size of -1 means that the value is not there at all.
  EXPECT_EQ(config_value_size("Custom Colours", "0"), -1);
  // Accepted: the colour and all 16 custom colours are written.
  custom_colours[3] = RGB(0x12, 0x34, 0x56);
  queue_commdlg_answer(commdlg_colour(RGB(0x40, 0x80, 0xC0)));
  // The action in inside() is still the same, but the timer has been used up and has to be armed
  // again.
  act_in_popup();
  plain->press(PRESS_LEFT);
  EXPECT_EQ(plain->colour, RGB(0x40, 0x80, 0xC0));
  f->exchange_all(0);
  EXPECT_EQ(bound, RGB(0x40, 0x80, 0xC0));
  char text[32];
  for (int i = 0; i < 16; ++i) EXPECT_GT(config_get_string("Custom Colours", std::to_string(i).c_str(), text, 32), 0);
  config_get_string("Custom Colours", "3", text, sizeof text);
  EXPECT_STREQ(text, "(0x12,0x34,0x56)");
  // A later run loads them once.
  reset_custom_colours();
  EXPECT_EQ(load_custom_colours(), 16);
  EXPECT_EQ(custom_colours[3], RGB(0x12, 0x34, 0x56));
  f->end();
  delete f;
}

TEST_F(COLOUR_TEST, OnA256ColourScreenAButtonTakesDisplayColoursUnlessTold)
{
  // The texts below write the colour as blue, green, red: 0xC81E8C is 200, 30, 140. Taken to the
  // nearest multiples of 51, red 140 becomes 153, green 30 becomes 51 and blue 200 becomes 204.
  const COLORREF asked = RGB(140, 30, 200), shown = RGB(153, 51, 204);  // the 8-bit table's nearest
  struct CASE {
    const char* text;
    int bits;
    COLORREF colour;
  } cases[] = {
      {"=,,0xC81E8C,-", 8, shown},    // no field: the display test
      {"=,,0xC81E8C,-,2", 8, shown},  // '2': the same test
      {"=,,0xC81E8C,-,N", 8, asked},  // never
      {"=,,0xC81E8C,-,A", 8, shown},  // always
      {"=,,0xC81E8C,-", 32, asked},   // more than 256 colours
      {"=,,0xC81E8C,-,2", 32, asked},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.bits);
    // Set before the button is built, because the constructor already decides which colour it
    // takes.
    headless_set_screen_bits(c.bits);
    HWND w = CreateWindow("BUTTON", "", WS_CHILD | BS_PUSHBUTTON, 0, 0, 60, 20, frame.hwnd, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    {
      COLOURBTN button(nullptr, w, c.text);
      EXPECT_EQ(button.colour, c.colour);
      // What it is bound to later is taken in the same way.
      COLORREF variable = asked;
      button.bind(&variable);
      EXPECT_EQ(button.colour, c.colour);
    }
    DestroyWindow(w);
  }
  // The screen depth is shared by the whole process, so it is put back for the tests that follow.
  headless_set_screen_bits(32);
}

TEST_F(COLOUR_TEST, AGridEndedByOtherWritesNothing)
{
  // Any value but COLOUR_NONE will do here. The last check shows that the popup replaces it even
  // when no cell was chosen, so a caller that still needs the old colour has to keep a copy.
  COLORREF chosen = RGB(9, 9, 9);
  inside() = [](HWND popup) { PostMessage(popup, WM_COMMAND, 173, 0); };
  act_in_popup();
  EXPECT_EQ(run_palette_popup(frame.hwnd, &chosen, 0, 0), 173);
  EXPECT_EQ(chosen, COLOUR_NONE);
}
}  // namespace
