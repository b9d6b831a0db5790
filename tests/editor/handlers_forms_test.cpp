// The shell's small forms: the title form fits itself to its picture and
// text and paints the picture, System Info colours its two lines, and the
// text block editor follows a change of its size.
#include "editor/handlers_forms.h"
#include "foundation/dynstr.h"
#include "tests/editor/prefs_fixture.h"
#include "winframe/staticwin.h"

// The forms' dialog resources, linked in as bytes and registered by the fixture before any form is
// opened.
extern const unsigned char talo_res_test_editor_handlers_forms[];
extern const std::size_t talo_res_test_editor_handlers_forms_size;

namespace {

class SHELL_FORMS : public PREFS_FORMS_TEST {
 protected:
  void SetUp() override
  {
    PREFS_FORMS_TEST::SetUp();
    register_resources(nullptr, talo_res_test_editor_handlers_forms, talo_res_test_editor_handlers_forms_size);
  }
  void TearDown() override
  {
    // The form is a child of the base fixture's frame, so it goes first. Deleting is harmless when
    // no form is open, as the pointer is then null.
    delete form;
    PREFS_FORMS_TEST::TearDown();
  }
  // Opens and starts a form, then handles the queued messages, so sizes are final when a test
  // measures them. The pointer is overwritten, so an earlier form must be deleted first.
  FORM* open(const char* name, FORMHANDLER handler, const FORMARGS& args)
  {
    form = new FORM(frame.hwnd, name, false, handler, &args);
    EXPECT_NE(form->hwnd, nullptr) << name;
    form->start(0);
    drain_all();
    return form;
  }
  // A control's rectangle in the form's client coordinates, which makes the results independent of
  // where the window stands on the screen.
  RECT box(const char* name) const
  {
    RECT r{};
    GetWindowRect(form->control_by_name(name)->hwnd, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(form->hwnd, &a);
    ScreenToClient(form->hwnd, &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
  FORM* form = nullptr;
};

TEST_F(SHELL_FORMS, TitleFitsItsPictureAndTextForTwoSizes)
{
  const struct {
    const char* dialog;
    int width, height;
  } cases[] = {{"TALO_TTL", 128, 48}, {"TITLE2", 40, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    const FORMARGS args{FORMARG::pointer("TALO for Windows")};
    open(c.dialog, title_form, args);
    const RECT bmp = box("BMP"), text = box("TEXT");
    EXPECT_EQ(bmp.right - bmp.left, c.width);
    EXPECT_EQ(bmp.bottom - bmp.top, c.height);
    // The gap is a third of the text's height, rounded down. With a text 16 high it is 5, so the
    // 128 by 48 picture needs a window 128 + 10 + 1 = 139 wide and 16 + 48 + 15 + 1 = 80 high.
    const int t = text.bottom - text.top, g = t / 3;
    RECT w{}, client{};
    GetWindowRect(form->hwnd, &w);
    GetClientRect(form->hwnd, &client);
    EXPECT_EQ(w.right - w.left, c.width + 2 * g + 1);
    EXPECT_EQ(w.bottom - w.top, t + c.height + 3 * g + 1);
    // The height left in the client area is split into three equal gaps: above the picture,
    // between it and the text, and below the text.
    const int b = (client.bottom - c.height - t) / 3;
    EXPECT_EQ(bmp.left, (client.right - c.width) / 2);
    EXPECT_EQ(bmp.top, b);
    EXPECT_EQ(text.left, bmp.left);
    EXPECT_EQ(text.top, c.height + 2 * b);
    EXPECT_EQ(text.right - text.left, c.width);
    delete form;
    // Cleared so that `TearDown` does not delete the same form again.
    form = nullptr;
  }
}

TEST_F(SHELL_FORMS, TitlePaintsThePicture)
{
  const FORMARGS args{FORMARG::pointer("TALO")};
  open("TALO_TTL", title_form, args);
  // Forces the pending paint now, as the pixels are read straight from the window.
  UpdateWindow(form->hwnd);
  const RECT bmp = box("BMP");
  HDC dc = GetDC(form->hwnd);
  // A gold block at (20, 20) of the picture, navy between the blocks at (40, 20).
  EXPECT_EQ(GetPixel(dc, bmp.left + 20, bmp.top + 20), 0x20C0F0u);
  // Colours hold red in the lowest byte: 0x602010 is red 0x10, green 0x20, blue 0x60.
  EXPECT_EQ(GetPixel(dc, bmp.left + 40, bmp.top + 20), 0x602010u);
  EXPECT_EQ(GetPixel(dc, bmp.left + 2, bmp.top + 7), 0x20C0F0u) << "the band";
  ReleaseDC(form->hwnd, dc);
}

TEST_F(SHELL_FORMS, SystemInfoColoursItsLines)
{
  const FORMARGS args{FORMARG::pointer("Memory: 64 MB"), FORMARG::pointer("Linux")};
  open("TALO_IIF", system_info_form, args);
  // The cast gives null both for a missing control and for one of another class, and the assertion
  // stops the test before either is used.
  auto* memory = dynamic_cast<STATICWIN*>(form->control_by_name("MEMORY"));
  auto* system = dynamic_cast<STATICWIN*>(form->control_by_name("SYSTEM"));
  ASSERT_TRUE(memory && system);
  EXPECT_EQ(memory->text_colour, 0xC00000u);
  EXPECT_EQ(system->text_colour, 0x0000C0u);
}

TEST_F(SHELL_FORMS, BlockEditFollowsItsSize)
{
  DYNSTR props;
  props.set("TEXT");
  int16_t rotation = 0, hjust = 0, vjust = 0;
  const FORMARGS args{FORMARG::pointer(&props), FORMARG::pointer(&rotation), FORMARG::pointer(&hjust),
                      FORMARG::pointer(&vjust)};
  open("BLOCK_EDIT", block_edit_form, args);
  // Like `box`, but by number, for the OK button and the control 0x200.
  auto at = [&](int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(form->hwnd, id), &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(form->hwnd, &a);
    ScreenToClient(form->hwnd, &b);
    return RECT{a.x, a.y, b.x, b.y};
  };
  const RECT props0 = box("PROPS"), radio0 = box("ROTATION"), ok0 = at(IDOK), group0 = at(0x200);
  RECT w{};
  GetWindowRect(form->hwnd, &w);
  // Grows the window by 40 and 30. The text field must take up both, the controls beside it move
  // right only, and the OK button moves both ways.
  SetWindowPos(form->hwnd, nullptr, 0, 0, w.right - w.left + 40, w.bottom - w.top + 30, SWP_NOMOVE | SWP_NOZORDER);
  drain_all();
  const RECT props1 = box("PROPS"), radio1 = box("ROTATION"), ok1 = at(IDOK), group1 = at(0x200);
  EXPECT_EQ(props1.right - props1.left, props0.right - props0.left + 40);
  EXPECT_EQ(props1.bottom - props1.top, props0.bottom - props0.top + 30);
  EXPECT_EQ(props1.left, props0.left);
  EXPECT_EQ(radio1.left, radio0.left + 40);
  EXPECT_EQ(radio1.top, radio0.top);
  EXPECT_EQ(group1.left, group0.left + 40);
  EXPECT_EQ(ok1.left, ok0.left + 40);
  EXPECT_EQ(ok1.top, ok0.top + 30);
  // A move alone changes nothing.
  SetWindowPos(form->hwnd, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  drain_all();
  // A handler that added the last size difference again on a mere move would push the button
  // further.
  EXPECT_EQ(at(IDOK).left, ok1.left);
}

}  // namespace
