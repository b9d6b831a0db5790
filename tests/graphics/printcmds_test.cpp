// The print and export commands: default output names, the dialogs' option
// rules, exports through the stand-in output loop into files, and printing
// without a printer.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/gfxshapes.h"
#include "graphics/printcmds.h"
#include "graphics/stylelist.h"
#include "platform/kernel/memory.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "tests/graphics/export_fixture.h"
#include "winframe/button.h"
#include "winframe/ctrllib.h"

namespace {
class PRINTCMDS_TEST : public EXPORT_TEST {
 protected:
  void SetUp() override
  {
    EXPORT_TEST::SetUp();
    LOGFONT lf = default_application_font();
    init_controls(&lf);
    global_gstyles().clear();
    GSTYLE s;
    s.init_fill(10160, 0x0000FF, -1);
    // The style has to be in the table before the box is made, because the box is given the result
    // of find.
    global_gstyles().define("BOXES", s);
    box = new GFXBOX(IBOX{0, 0, 2540000, 1270000}, global_gstyles().find("BOXES"));
    objects.push_back(box);
    set_standin_page(&objects, IBOX{-254000, -254000, 2794000, 1524000});
    design = in_runtime("AMP.DSN");
  }
  void TearDown() override
  {
    set_standin_page(nullptr, IBOX{0, 0, 0, 0});
    delete box;
    global_gstyles().clear();
    done_controls();
    EXPORT_TEST::TearDown();
  }
  // OK for the next modal form.
  static void accept_next_form()
  {
    headless_key(VK_RETURN, true);
    headless_key(VK_RETURN, false);
  }
  // Ticks the file box while the form is being set up, before the queued Return accepts it. Other
  // messages get 0 and no action.
  static int tick_to_file(FORM* form, UINT message, WPARAM, LPARAM)
  {
    if (message == MSG_FORM_INIT)
      if (BASECTRL* c = form->control_by_name("TOFILECBOX")) SendMessage(c->hwnd, BM_SETCHECK, BST_CHECKED, 0);
    return 0;
  }

  GFXBOX* box = nullptr;
  std::vector<const GFXOBJ*> objects;
  std::string design;
};

TEST(DEFAULT_OUTPUT_NAME, FollowsTheDesignUnlessTheUserChoseAnother)
{
  // An output name is replaced when it is empty or equals the default made from the previous
  // design, compared without regard to case: /D/AMP.dxf still counts as the default of /d/amp.DSN.
  // A name such as /out/board.dxf is the user's own and stays.
  const struct {
    const char* output;
    const char* last;
    const char* design;
    const char* expected;
  } cases[] = {
      {"", "", "/d/amp.dsn", "/d/amp.DXF"},
      {"/d/amp.DXF", "/d/amp.dsn", "/d/filter.dsn", "/d/filter.DXF"},
      {"/D/AMP.dxf", "/d/amp.DSN", "/d/filter.dsn", "/d/filter.DXF"},
      {"/out/board.dxf", "/d/amp.dsn", "/d/filter.dsn", "/out/board.dxf"},
  };
  for (const auto& c : cases) {
    // default_output_name writes to both buffers, so the literals are copied first. The last
    // design is brought up to date even when the output name is kept.
    char output[256], last[256];
    std::snprintf(output, sizeof output, "%s", c.output);
    std::snprintf(last, sizeof last, "%s", c.last);
    default_output_name(output, last, c.design, "DXF");
    EXPECT_STREQ(output, c.expected) << c.output << " after " << c.last;
    EXPECT_STREQ(last, c.design);
  }
}

TEST_F(PRINTCMDS_TEST, DxfAndEpsExportsWriteTheirFilesBesideTheDesign)
{
  accept_next_form();
  cmd_export_dxf(nullptr, program_folder().c_str(), design.c_str(), nullptr);
  std::string dxf = slurp(in_runtime("AMP.DXF"));
  EXPECT_NE(dxf.find("ENTITIES"), std::string::npos);
  EXPECT_NE(dxf.find("EOF"), std::string::npos);

  accept_next_form();
  cmd_export_postscript(nullptr, program_folder().c_str(), design.c_str(), nullptr);
  std::string eps = slurp(in_runtime("AMP.EPS"));
  EXPECT_EQ(eps.rfind("%!PS-Adobe", 0), 0u);
  EXPECT_NE(eps.find("%%Trailer"), std::string::npos);
  std::remove(in_runtime("AMP.DXF").c_str());
  std::remove(in_runtime("AMP.EPS").c_str());
}

TEST_F(PRINTCMDS_TEST, ABitmapGoesToTheFileWhenPrintToFileIsTicked)
{
  accept_next_form();
  cmd_export_bitmap(nullptr, design.c_str(), tick_to_file);
  std::string bmp = slurp(in_runtime("AMP.BMP"));
  // A BMP's file header and 40-byte info header take 14 + 40 = 54 bytes, so a larger file holds
  // more than headers.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  std::remove(in_runtime("AMP.BMP").c_str());
}

TEST_F(PRINTCMDS_TEST, CancelExportsNothing)
{
  headless_key(VK_ESCAPE, true);
  headless_key(VK_ESCAPE, false);
  cmd_export_dxf(nullptr, program_folder().c_str(), design.c_str(), nullptr);
  EXPECT_TRUE(slurp(in_runtime("AMP.DXF")).empty());
}

TEST_F(PRINTCMDS_TEST, PlaceableNeedsAFileAndAPlainMetafile)
{
  register_graphics_dialogs();
  OUTPUTAREA area;
  // The form opens with placeable and enhanced both on but no file chosen, a combination the
  // callback has to correct. The form is handed pointers to these locals, so they must outlive it.
  std::int16_t rotation = 0, reflection = 0, colour = 1, paper = 1, placeable = 1, enhanced = 1, to_file = 0;
  float x = 1, y = 1;
  FORMARGS controls{FORMARG::pointer(&rotation), FORMARG::pointer(&reflection), FORMARG::pointer(&colour),
                    FORMARG::pointer(&paper),    FORMARG::pointer(&placeable),  FORMARG::pointer(&enhanced),
                    FORMARG::pointer(&x),        FORMARG::pointer(&y),          FORMARG::pointer(&to_file)};
  FORM f(frame.hwnd, "OP_METAFILE", false, print_dialog_callback, &controls);
  ASSERT_NE(f.hwnd, nullptr);
  FORMARGS run{FORMARG::pointer(nullptr), FORMARG::pointer(nullptr), FORMARG::pointer(&area),
               FORMARG::pointer("Metafiles/*.wmf"), FORMARG::pointer(nullptr)};
  f.start(0, &run);
  auto* place = dynamic_cast<BUTTON*>(f.control_by_name("PLACEABLE"));
  auto* enh = dynamic_cast<BUTTON*>(f.control_by_name("ENHANCED"));
  auto* file = dynamic_cast<BUTTON*>(f.control_by_name("TOFILECBOX"));
  auto* render = dynamic_cast<BUTTON*>(f.control_by_name("BBKGND"));
  ASSERT_TRUE(place && enh && file && render);
  EXPECT_FALSE(IsWindowEnabled(place->hwnd)) << "no file chosen";
  EXPECT_FALSE(place->is_checked());
  // BM_SETCHECK changes the tick without telling the parent window, so a button note is sent by
  // hand after each change to make the dialog apply its rules again.
  SendMessage(file->hwnd, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(f.hwnd, MSG_BUTTON_NOTE, 3073, 1);
  EXPECT_FALSE(IsWindowEnabled(place->hwnd)) << "an enhanced metafile has no placeable header";
  SendMessage(enh->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessage(f.hwnd, MSG_BUTTON_NOTE, 2051, 0);
  EXPECT_TRUE(IsWindowEnabled(place->hwnd));
  EXPECT_TRUE(IsWindowEnabled(render->hwnd)) << "colour output renders the paper";
  auto* colours = dynamic_cast<BUTTON*>(f.control_by_name("COLOURCBOX"));
  SendMessage(colours->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessage(f.hwnd, MSG_BUTTON_NOTE, 2048, 0);
  EXPECT_FALSE(IsWindowEnabled(render->hwnd));
  EXPECT_FALSE(render->is_checked());
  f.end();
}

TEST_F(PRINTCMDS_TEST, WithoutAPrinterPrintSaysSoAndOpensNothing)
{
  const std::string said =
      "No printer is available.\nAdd a printer to the system's print service, or export the design to a file.";
  testing::internal::CaptureStderr();
  cmd_print(nullptr, design.c_str(), nullptr);
  printer_setup();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(said), std::string::npos) << err;
  // The second search starts one character past the first match, so the text has to appear twice,
  // once for each of the two calls.
  EXPECT_NE(err.find(said, err.find(said) + 1), std::string::npos) << "Printer Setup says it too";
  EXPECT_EQ(create_printer_ic(), nullptr);

  // A printer named by hand that the system cannot open.
  const char names[] = "\x08\0\x0D\0\x11\0\0\0CUPS\0LP1\0lp\0";
  // The block has zero bytes inside it, so its size comes from sizeof; a string copy would stop at
  // the first of them.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof names);
  std::memcpy(GlobalLock(block), names, sizeof names);
  GlobalUnlock(block);
  OUTPUTAREA area;
  testing::internal::CaptureStderr();
  print_area(nullptr, design.c_str(), area, block, nullptr, 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot Create Printer Context:\nLP1\nError: "), std::string::npos) << err;
  GlobalFree(block);
}
}  // namespace
