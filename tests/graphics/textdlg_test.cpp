// The 2D text dialog, driven headless: run modally through GFXTEXT::edit
// with the clicks and keys a user gives, or started without its loop. The
// justification the radio buttons make, what the stroke font enables, the
// face list and a face the machine lacks, the follow boxes, the sample, and
// what a first edit does to a new text and the text defaults.
#include <strings.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "graphics/designcfg.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxtext.h"
#include "graphics/printcmds.h"
#include "graphics/styledlg.h"
#include "graphics/stylelist.h"
#include "graphics/tstyle.h"
#include "platform/user/dialog.h"
#include "tests/graphics/dialog_fixture.h"
#include "winframe/button.h"
#include "winframe/colour.h"
#include "winframe/combobox.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/spinedit.h"

namespace {
// Lengths below are written as fractions of this and multiplied before dividing, so integer
// arithmetic keeps them exact: 4 * MM / 10 is 40000, while 4 / 10 * MM would be 0.
constexpr int32_t MM = 100000;
constexpr UINT MSG_DRIVE = WM_USER + 7;

// Runs the test's steps from inside a modal loop: the loop dispatches the
// message posted to it.
class DRIVER : public TESTWIN {
 public:
  // MSG_DRIVE is acted on only while a step is pending. Without one it goes to the base class like
  // every other message.
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == MSG_DRIVE && step) {
      // The step is taken out and cleared before it runs, so a message loop nested inside it
      // cannot start it twice. The explicit nullptr is needed because a moved-from std::function
      // has no specified value.
      auto run = std::move(step);
      step = nullptr;
      run();
      return 0;
    }
    return TESTWIN::window_proc(window, message, wParam, lParam);
  }
  std::function<void()> step;
};

// Gives each test a text "R12" whose parent is WIRES. Its own pen (red, 50000 wide) differs from
// the parent's (black, 40000), so a shown value tells whether it was followed or is the text's
// own.
class TEXTEDIT_TEST : public GRAPHICS_DIALOG_TEST {
 protected:
  void SetUp() override
  {
    GRAPHICS_DIALOG_TEST::SetUp();
    ASSERT_NE(driver.create(class_name_dclk(), "driver", WS_POPUP, RECT{0, 0, 10, 10}), nullptr);
    // The design configuration, the default face and the style list are global, so they are put
    // into a known state here and again in TearDown.
    design_config().reset();
    set_default_face_name(VECTOR_FONT);
    GSTYLELIST& list = global_gstyles();
    list.clear();
    GSTYLE wires, thick;
    wires.init(0x000000, 4 * MM / 10);
    thick.init(0x00FF00, MM);
    list.define("WIRES", wires);
    list.define("THICK", thick);
    // The styles must be defined before this line, because the text looks up its parent in the
    // list.
    text.reset(new GFXTEXT(PLACEMENT{{0, 0}, 0, 0}, list.find("WIRES"), "R12"));
    text->style.pen_colour = 0x0000FF;
    text->style.pen_width = 5 * MM / 10;
    text->style.flags = GS_BIND;  // follows nothing
  }
  void TearDown() override
  {
    driver.destroy();
    GRAPHICS_DIALOG_TEST::TearDown();
    // The text's style points at its parent in the global list, so the text goes before the list
    // is cleared.
    text.reset();
    global_gstyles().clear();
    set_default_face_name(VECTOR_FONT);
    design_config().reset();
  }
  // The dialog on the text, started without its modal loop.
  void open()
  {
    form = new FORM(frame.hwnd, "TEXT_EDIT", false, edit_text_handler, nullptr);
    ASSERT_NE(form->hwnd, nullptr);
    // The dialog gets the text by pointer and writes to it on MSG_FORM_APPLY, so the text has to
    // outlive the form.
    FORMARGS run{FORMARG::pointer(text.get())};
    form->start(0, &run);
  }
  // GFXTEXT::edit with `inside` run on the open dialog.
  int edit_with(GFXOBJ& object, std::function<void(FORM*)> inside)
  {
    driver.step = [this, inside] {
      auto* open_form = dynamic_cast<FORM*>(window_object(appln_data.active_form));
      ASSERT_NE(open_form, nullptr) << "a dialog is open";
      inside(open_form);
    };
    // Posted rather than sent: SendMessage would run the step at once, before edit() has opened a
    // dialog.
    PostMessage(driver.hwnd, MSG_DRIVE, 0, 0);
    return object.edit();
  }
  static void type(const char* keys)
  {
    for (const char* c = keys; *c; ++c) {
      // The virtual key of a letter or digit is its upper-case character code, so 'a' is pressed
      // as 0x41 and arrives as "a" because Shift is not down. Punctuation has no such mapping and
      // cannot be typed this way. The cast keeps a negative char out of toupper.
      UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(*c)));
      headless_key(vk, true);
      headless_key(vk, false);
    }
  }
  static void press_key(UINT vk)
  {
    headless_key(vk, true);
    headless_key(vk, false);
  }
  static BASECTRL* ctl(FORM* f, const char* name) { return f->control_by_name(name); }
  using GRAPHICS_DIALOG_TEST::ctl;
  static void click(FORM* f, const char* name, int button = -1)
  {
    BASECTRL* c = ctl(f, name);
    auto* group = dynamic_cast<CHECKGROUP*>(c);
    // A check group is one control with a window for each button, so `button` picks the window to
    // click. Other controls are clicked directly and ignore it.
    SendMessage(group ? group->button_window(button) : c->hwnd, BM_CLICK, 0, 0);
  }
  void click(const char* name, int button = -1) { click(form, name, button); }
  COMBOBOX* faces() { return dynamic_cast<COMBOBOX*>(ctl("FONTFACE")); }
  // A choice in the editable face box, as the box reports it.
  void choose_face(const char* face)
  {
    ASSERT_TRUE(faces()->select_text(face)) << face;
    SendMessage(form->hwnd, MSG_COMBO_EDIT, static_cast<WPARAM>(faces()->get_id()), faces()->selected());
  }
  int32_t shown(const char* name)
  {
    // Preset to -1, which no width in these tests equals, so a field that stores nothing cannot
    // pass for a match.
    std::int32_t v = -1;
    dynamic_cast<INTSPIN*>(ctl(name))->field()->get_number(&v);
    return v;
  }
  COLORREF shown_colour() { return dynamic_cast<COLOURBTN*>(ctl("PCOLOUR"))->colour; }

  DRIVER driver;
  std::unique_ptr<GFXTEXT> text;
};

TEST_F(TEXTEDIT_TEST, CentreAndMiddleMakeTheWordTenWhateverItHeld)
{
  text->justification = 0x1F05;  // right, top, and device bits
  int accepted = edit_with(*text, [](FORM* f) {
    EXPECT_EQ(dynamic_cast<CHECKGROUP*>(ctl(f, "HJUST"))->value, 2) << "Right";
    EXPECT_EQ(dynamic_cast<CHECKGROUP*>(ctl(f, "VJUST"))->value, 0) << "Top";
    click(f, "HJUST", 1);
    click(f, "VJUST", 1);
    // Posted, so that this step has returned to the modal loop before the form handles OK.
    PostMessage(f->hwnd, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(accepted, 1);
  // Centre gives 2 and middle gives 8, together 0x000A. Nothing of the old 0x1F05 is left, the
  // high bits included.
  EXPECT_EQ(text->justification, 0x000A);
}

TEST_F(TEXTEDIT_TEST, EachButtonPairGivesItsBits)
{
  const struct {
    int h, v;
    // HJUST buttons 0, 1, 2 give 0, 2, 1 and VJUST buttons 0, 1, 2 give 4, 8, 0. The word is their
    // sum: {2, 1} is 1 + 8 = 0x9.
    uint16_t word;
  } cases[] = {{0, 0, 0x4}, {1, 2, 0x2}, {2, 1, 0x9}, {0, 2, 0x0}};
  for (const auto& c : cases) {
    // The 0x1000 bit is in none of the expected words, so each case also shows that it is dropped.
    text->justification = 0x1004;
    open();
    click("HJUST", c.h);
    click("VJUST", c.v);
    SendMessage(form->hwnd, MSG_FORM_APPLY, 0, 0);
    EXPECT_EQ(text->justification, c.word) << c.h << "," << c.v;
    delete form;
    form = nullptr;
  }
}

TEST_F(TEXTEDIT_TEST, TheDefaultFontIsTheStrokeFontWhileTheDesignDefaultIsVectorFont)
{
  open();
  // Items 0 and 1 are the two own fonts, so the first TrueType face is item 2 and the box must
  // hold at least three.
  ASSERT_GT(faces()->count(), 2) << "the display has TrueType faces";
  const std::string true_type = faces()->item_text(2);
  choose_face(true_type.c_str());
  EXPECT_FALSE(enabled("WIDTH")) << true_type;
  EXPECT_FALSE(enabled("PWIDTH"));
  EXPECT_FALSE(enabled("FP_PWIDTH"));
  for (const char* n : {"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT"}) EXPECT_TRUE(enabled(n)) << n;
  choose_face(DEFAULT_FONT);
  EXPECT_TRUE(enabled("WIDTH"));
  EXPECT_TRUE(enabled("PWIDTH"));
  EXPECT_TRUE(enabled("FP_PWIDTH"));
  for (const char* n : {"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT"}) EXPECT_FALSE(enabled(n)) << n;

  set_default_face_name(true_type.c_str());
  // Going through the stroke font first enables WIDTH again, so finding it disabled afterwards can
  // only come from the new default face.
  choose_face(VECTOR_FONT);
  choose_face(DEFAULT_FONT);
  EXPECT_FALSE(enabled("WIDTH")) << "the design's default is a TrueType face now";
  EXPECT_TRUE(enabled("BOLD"));
}

// The scalable families fontconfig lists, each by its first name.
std::set<std::string> fc_families()
{
  std::set<std::string> out;
  FILE* p = popen("fc-list :scalable=true family", "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string name(line);
    // A line may hold several names for one family, separated by commas. Cutting at the first
    // comma or the newline turns "A,B" into "A".
    name = name.substr(0, name.find_first_of(",\n"));
    // The longest name kept has 31 bytes, which is what a LOGFONT face name holds beside its
    // terminator. The set merges families that are listed more than once.
    if (!name.empty() && name.size() < 32) out.insert(name);
  }
  pclose(p);
  return out;
}

TEST_F(TEXTEDIT_TEST, TheFacesAreTheTwoOwnFontsThenTheScalableFamiliesByName)
{
  open();
  COMBOBOX* box = faces();
  ASSERT_GE(box->count(), 2);
  EXPECT_STREQ(box->item_text(0), "Default Font");
  EXPECT_STREQ(box->item_text(1), "Vector Font");
  const std::set<std::string> families = fc_families();
  ASSERT_FALSE(families.empty()) << "fc-list lists scalable fonts";
  std::set<std::string> listed;
  for (int i = 2; i < box->count(); ++i) {
    listed.insert(box->item_text(i));
    // Item 2 has only the two own fonts before it, and they are not part of the sorted run. The
    // strict comparison also rules out two names that differ only in case.
    if (i > 2) {
      std::string before = box->item_text(i - 1);
      EXPECT_LT(strcasecmp(before.c_str(), box->item_text(i)), 0) << "sorted without case, once each";
    }
  }
  for (const std::string& f : families) EXPECT_EQ(listed.count(f), 1u) << f;
  for (const std::string& f : listed) {
    bool windows_name = f == "Arial" || f == "Courier New" || f == "Times New Roman";
    EXPECT_TRUE(families.count(f) || windows_name) << f << " is neither a family nor a stand-in's name";
  }
}

TEST_F(TEXTEDIT_TEST, AFaceTheMachineLacksStaysInItsSortedPlaceAndOkKeepsIt)
{
  std::snprintf(text->face, sizeof text->face, "%s", "Mmm Design Face");
  open();
  COMBOBOX* box = faces();
  int at = box->find_text("Mmm Design Face", false);
  ASSERT_GE(at, 2);
  EXPECT_EQ(box->selected(), at);
  // This needs a family that sorts before "Mmm". At index 2 the neighbour would be "Vector Font",
  // which sorts after it.
  EXPECT_LT(strcasecmp(box->item_text(at - 1), "Mmm Design Face"), 0);
  if (at + 1 < box->count()) {
    EXPECT_GT(strcasecmp(box->item_text(at + 1), "Mmm Design Face"), 0);
  }
  SendMessage(form->hwnd, MSG_FORM_APPLY, 0, 0);
  EXPECT_STREQ(text->face, "Mmm Design Face");
}

TEST_F(TEXTEDIT_TEST, AFollowedPenWidthIsTheParentsAndTheOwnComesBack)
{
  open();
  EXPECT_EQ(shown("PWIDTH"), 5 * MM / 10);
  click("FP_PWIDTH");
  EXPECT_EQ(shown("PWIDTH"), 4 * MM / 10) << "the parent's";
  EXPECT_FALSE(enabled("PWIDTH"));
  // Unticking has to bring back 50000 although the field showed 40000 meanwhile, so the dialog
  // must keep the own width apart from the shown one.
  click("FP_PWIDTH");
  EXPECT_EQ(shown("PWIDTH"), 5 * MM / 10) << "the own width again";
  EXPECT_TRUE(enabled("PWIDTH"));

  click("FP_PCOLOUR");
  EXPECT_EQ(shown_colour(), 0x000000u);
  EXPECT_FALSE(enabled("PCOLOUR"));
  SendMessage(form->hwnd, MSG_FORM_APPLY, 0, 0);
  // Applying copies the followed colour into the text's own style, while the width, followed and
  // then released, keeps its own value.
  EXPECT_EQ(text->style.pen_colour, 0x000000u);
  EXPECT_EQ(text->style.pen_width, 5 * MM / 10);
  EXPECT_EQ(text->style.flags & (GS_FOLLOW_PEN_WIDTH | GS_FOLLOW_PEN_COLOUR), GS_FOLLOW_PEN_COLOUR);
}

TEST_F(TEXTEDIT_TEST, AnotherGlobalStyleBecomesTheParentAndGivesWhatIsFollowed)
{
  text->style.flags = GS_BIND | GS_FOLLOW_PEN_WIDTH;
  open();
  auto* names = dynamic_cast<COMBOBOX*>(ctl("STYLELIST"));
  EXPECT_STREQ(names->item_text(names->selected()), "WIRES");
  // CB_SETCURSEL does not notify the parent window, so the test calls exchange and sends
  // MSG_COMBO_CHANGE itself.
  SendMessage(names->hwnd, CB_SETCURSEL, static_cast<WPARAM>(names->find_text("THICK")), 0);
  names->exchange(0);
  SendMessage(form->hwnd, MSG_COMBO_CHANGE, static_cast<WPARAM>(names->get_id()), 0);
  EXPECT_EQ(shown("PWIDTH"), MM) << "the width is followed";
  // THICK is green, so red shows that the text kept its own colour under the new parent.
  EXPECT_EQ(shown_colour(), 0x0000FFu) << "the colour is not";
  SendMessage(form->hwnd, MSG_FORM_APPLY, 0, 0);
  EXPECT_EQ(text->style.parent, global_gstyles().find("THICK"));
  EXPECT_EQ(text->style.pen_width, MM);
}

TEST_F(TEXTEDIT_TEST, TheSampleShowsInkInThePenColourAndNoneWithoutAPen)
{
  // Counts the pixels that are exactly the pen's red, leaving out blended ones. The control is
  // looked up on each call, so the count also works after the form has been replaced.
  auto ink = [&] {
    BASECTRL* sample = ctl("SAMPLE");
    RECT r;
    GetClientRect(sample->hwnd, &r);
    HDC dc = GetDC(sample->hwnd);
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) n += GetPixel(dc, x, y) == RGB(255, 0, 0);
    ReleaseDC(sample->hwnd, dc);
    return n;
  };
  open();
  SendMessage(form->hwnd, MSG_TEXT_CHANGE, 257, 0);
  EXPECT_GT(ink(), 20) << "strokes of the sample text";
  text->style.pen_colour = 0xFFFFFFFFu;
  // The pen colour was changed behind the dialog's back, so a new form is opened to read it.
  delete form;
  form = nullptr;
  open();
  SendMessage(form->hwnd, MSG_TEXT_CHANGE, 257, 0);
  EXPECT_EQ(ink(), 0) << "a pen colour of -1 draws no text";
}

TEST_F(TEXTEDIT_TEST, AFirstEditGivesANewTextItsSizeAndTheDefaultsItsValues)
{
  GFXTEXT fresh(PLACEMENT{{0, 0}, 0, 0}, global_gstyles().find("WIRES"), nullptr);
  ASSERT_EQ(fresh.size, 0u);
  int accepted = edit_with(fresh, [](FORM* f) {
    click(f, "HJUST", 1);
    dynamic_cast<INTSPIN*>(ctl(f, "HEIGHT"))->field()->set_number(2 * MM);
    ctl(f, "HEIGHT")->exchange(0);
    type("ab");
    press_key(VK_RETURN);
  });
  EXPECT_EQ(accepted, 1);
  EXPECT_STREQ(fresh.text, "ab");
  // The size depends on the length of the text: 102 for the two characters of "ab", 103 for "R12",
  // and 0 while there is none.
  EXPECT_EQ(fresh.size, 102u);
  const TEXTDEFAULTS& d = design_config().text;
  EXPECT_EQ(d.justification, 0x0006) << "centre, bottom";
  EXPECT_EQ(d.height, 2 * MM);
  EXPECT_EQ(d.width, fresh.width);
  EXPECT_STREQ(d.face, fresh.face);
}

TEST_F(TEXTEDIT_TEST, CancelKeepsTheTextAndANewTextStaysEmpty)
{
  int accepted = edit_with(*text, [](FORM*) {
    type("xyz");
    press_key(VK_ESCAPE);
  });
  EXPECT_EQ(accepted, 0);
  EXPECT_STREQ(text->text, "R12");
  EXPECT_EQ(text->size, 103u);

  GFXTEXT fresh(PLACEMENT{{0, 0}, 0, 0}, nullptr, nullptr);
  const uint16_t before = design_config().text.justification;
  accepted = edit_with(fresh, [](FORM* f) {
    click(f, "HJUST", 2);
    PostMessage(f->hwnd, WM_COMMAND, IDOK, 0);
  });
  // OK returns 1 even for an empty text, so a caller has to look at the size to learn that nothing
  // was entered.
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(fresh.size, 0u) << "no text: the holder removes it";
  EXPECT_EQ(design_config().text.justification, before) << "an empty text sets no defaults";
}

TEST_F(TEXTEDIT_TEST, AShapeEditsItsStyleInTheFormOfItsKind)
{
  const struct {
    GFXOBJ* shape;
    const char* caption;
    bool fill;
  } cases[] = {
      {new GFXLINE(SEGMENT{{0, 0}, {MM, MM}}, global_gstyles().find("WIRES")), "Edit line's graphic style", false},
      {new GFXBOX(IBOX(0, 0, MM, MM), global_gstyles().find("WIRES")), "Edit box's graphic style", true},
  };
  for (const auto& c : cases) {
    // Takes over the raw pointer from the table. Each entry is visited once, so each shape is
    // deleted once.
    std::unique_ptr<GFXOBJ> shape(c.shape);
    // With GS_BIND alone nothing is followed, so the click on FP_PWIDTH below turns following on
    // rather than off.
    shape->style.flags = GS_BIND;
    shape->style.pen_width = MM;
    // Filled in by the step and checked after edit() has returned, when the form can no longer be
    // asked.
    std::string caption;
    bool fill = false;
    int result = edit_with(*shape, [&](FORM* f) {
      char t[64] = "";
      GetWindowText(f->hwnd, t, sizeof t);
      caption = t;
      fill = ctl(f, "BRUSHGBOX") != nullptr;
      click(f, "FP_PWIDTH");
      PostMessage(f->hwnd, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(fill, c.fill) << c.caption;
    EXPECT_EQ(shape->style.pen_width, 4 * MM / 10) << "follows the parent's width after OK";
  }
}
}  // namespace
