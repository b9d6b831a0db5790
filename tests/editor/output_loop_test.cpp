// The editor's output loop behind the print and export commands: the scopes
// it offers, the sheets it sends through the DXF and EPS devices (read back
// from their files), Escape and a full disk during an export, and Print without
// a printer.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/graphicobj.h"
#include "design/sheetinst.h"
#include "editor/cmdtable.h"
#include "editor/dispatch.h"
#include "editor/output_loop.h"
#include "editor/paths.h"
#include "editor/view.h"
#include "graphics/builtin_styles.h"
#include "graphics/dxdvc.h"
#include "graphics/gfxshapes.h"
#include "graphics/outfile.h"
#include "graphics/printcmds.h"
#include "graphics/psdvc.h"
#include "graphics/stylelist.h"
#include "platform/display/headless.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "tests/editor/shell_fixture.h"
#include "tests/support/program_dir.h"

namespace {

// Runs the print and export commands on a small design and reads the written files back. A command
// fills an OUTPUTAREA, shows a modal form whose handler may change it, and has output_design draw
// the chosen sheets into a DXF or EPS device. The form runs inside the command's call, so the key
// that ends it must be queued beforehand. The design, edit_ctx and program_paths are globals that
// the fixture sets up and puts back, and the output files take their names from the design's path
// in the runtime folder.
enum : int32_t { CMD_EXPORT_DXF = 10, CMD_EXPORT_EPS = 11, CMD_PRINT = 12 };

class OutputLoop : public SHELL_TEST {
 protected:
  void SetUp() override
  {
    SHELL_TEST::SetUp();
    load_builtin_styles();
    saved_paths = program_paths;
    program_paths.program_dir = program_dir();  // the prologues are shipped there
    design().reset((runtime + "/AMP.DSN").c_str());
    design().add_root_sheet();
    // Adding a sheet changes the design alone; this call brings the editor's context in line with
    // the new current sheet.
    sheet_changed(edit_ctx);
  }
  void TearDown() override
  {
    design().clear();
    program_paths = saved_paths;
    SHELL_TEST::TearDown();
  }
  // Circles on a sheet, one inch apart.
  static void add_circles(SHEETINST* sheet, int count)
  {
    // A count of 3 gives x = 0, 2540000 and 5080000, at 2540000 units to the inch.
    for (int i = 0; i < count; ++i)
      sheet->data->objects.insert(
          new GRAPHICOBJ(new GFXCIRCLE(IPOINT{i * 2540000, 0}, 635000, global_gstyles().find("2D GRAPHIC"))), 1);
  }
  // OK for the next modal form.
  static void accept_next_form()
  {
    // Only queues the key, so it has to come before the call that opens the form.
    headless_key(VK_RETURN, true);
    headless_key(VK_RETURN, false);
  }
  static std::string slurp(const std::string& path)
  {
    // Binary mode keeps the "\r\n" pairs that the DXF searches rely on. A file that does not exist
    // reads as an empty string.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static int count_of(const std::string& text, const std::string& what, size_t from = 0)
  {
    int n = 0;
    // Matches do not overlap, since the search goes on behind the last one. An empty search text
    // would never advance, so callers must pass a real one.
    for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  std::string in_runtime(const char* name) const { return runtime + "/" + name; }

  PROGRAM_PATHS saved_paths;
};

TEST_F(OutputLoop, OffersTheScopesTheEditorHas)
{
  const IBOX marked = IBOX::raw(0, 0, 2540000, 2540000);
  const struct {
    IBOX area;
    int32_t mode;
    // A marked area adds bit 0 to the mask and becomes the preselected scope. Mode 24 leaves the
    // mask as it was and preselects the graph instead.
    int16_t mask, scope;
  } cases[] = {
      {IBOX_EMPTY, 0, 0b1100, SCOPE_CURRENT_SHEET},
      {marked, 0, 0b1101, SCOPE_MARKED_AREA},
      {IBOX_EMPTY, 24, 0b1100, SCOPE_CURRENT_GRAPH},
  };
  for (const auto& c : cases) {
    EDITCTX ctx;
    ctx.area = c.area;
    ctx.mode = c.mode;
    OUTPUTAREA a;
    // A value other than 0, to show that the first fill resets it. The context and the area are
    // both new in each round, so each round has a first use of its own.
    a.scale = 3;
    fill_output_area(&ctx, a);
    EXPECT_EQ(a.scale, 0) << "the first use starts at full size";
    EXPECT_EQ(a.scope_mask, c.mask) << c.mode;
    EXPECT_EQ(a.scope, c.scope) << c.mode;
    EXPECT_EQ(a.box, c.area);
    a.scale = 2;
    fill_output_area(&ctx, a);
    EXPECT_EQ(a.scale, 2) << "later uses keep the options";
  }
}

TEST_F(OutputLoop, DxfAndEpsCommandsWriteTheSheetsObjects)
{
  add_circles(design().current(), 3);
  accept_next_form();
  dispatch_command(edit_ctx, CMD_EXPORT_DXF);
  const std::string dxf = slurp(in_runtime("AMP.DXF"));
  // Counting starts at this section, so that a match in an earlier part of the file is not taken
  // for a drawn object.
  const size_t entities = dxf.find("ENTITIES");
  ASSERT_NE(entities, std::string::npos) << dxf.substr(0, 200);
  // In DXF a group code 0 line comes before the type of an entity, so the pattern matches the
  // start of a circle and not the bare word.
  EXPECT_EQ(count_of(dxf, "\r\n0\r\nCIRCLE\r\n", entities), 3);
  EXPECT_NE(dxf.find("EOF", entities), std::string::npos);

  accept_next_form();
  dispatch_command(edit_ctx, CMD_EXPORT_EPS);
  const std::string eps = slurp(in_runtime("AMP.EPS"));
  // Searching backwards from position 0 can match only at the very start of the file.
  EXPECT_EQ(eps.rfind("%!PS-Adobe", 0), 0u);
  // The prologue is PostScript too and may hold the same words, so the page is looked for behind
  // its end.
  const size_t body = eps.find("%%EndProlog");
  ASSERT_NE(body, std::string::npos);
  EXPECT_NE(eps.find("%%Trailer", body), std::string::npos);
  EXPECT_EQ(count_of(eps, "dup translate", body), 1) << "one page for the current sheet";
  std::remove(in_runtime("AMP.DXF").c_str());
  std::remove(in_runtime("AMP.EPS").c_str());
}

// As the scope group would be set by hand in the dialog.
int choose_all_sheets(FORM* form, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The form's area arrives with the init message. The scope is changed before the normal handler
  // sees that message, so the handler starts from all sheets.
  if (message == MSG_FORM_INIT && lParam) reinterpret_cast<OUTPUTAREA*>(lParam)->scope = SCOPE_ALL_SHEETS;
  return output_scope_handler(form, message, wParam, lParam);
}

TEST_F(OutputLoop, AllSheetsWritesAPageForEachSheetAndKeepsTheCurrentOne)
{
  SHEETINST* first = design().current();
  design().add_root_sheet();
  SHEETINST* second = design().current();
  ASSERT_NE(first, second);
  add_circles(first, 1);
  add_circles(second, 2);
  // The sheet added last became the current one. Going back to the first lets the end of the test
  // show that the export restores the selection.
  design().select_sheet(first);
  accept_next_form();
  // Called directly and not through dispatch_command, in order to pass the handler that picks the
  // scope.
  cmd_export_postscript(&edit_ctx, program_paths.program_dir.c_str(), design().file_name.c_str(), choose_all_sheets);
  const std::string eps = slurp(in_runtime("AMP.EPS"));
  const size_t body = eps.find("%%EndProlog");
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(count_of(eps, "dup translate", body), 2);
  EXPECT_NE(eps.find("%%Trailer", body), std::string::npos);
  EXPECT_EQ(design().current(), first);
  std::remove(in_runtime("AMP.EPS").c_str());
}

TEST_F(OutputLoop, ThePageIsTheSheetSizeSetSinceTheSheetWasShown)
{
  add_circles(design().current(), 1);
  auto bounding_box = [&] {
    accept_next_form();
    dispatch_command(edit_ctx, CMD_EXPORT_EPS);
    const std::string eps = slurp(in_runtime("AMP.EPS"));
    // Without this, an export that failed on a later call would be judged by the previous file.
    std::remove(in_runtime("AMP.EPS").c_str());
    const size_t at = eps.rfind("%%BoundingBox: 0 0");
    return at == std::string::npos ? std::string("none") : eps.substr(at, eps.find('\n', at) - at);
  };
  const std::string before = bounding_box();
  // Set Sheet Sizes changes the editor's size only.
  design_state.sheet_width = 17 * 2540000;
  design_state.sheet_height = 11 * 2540000;
  const std::string now = bounding_box();
  EXPECT_NE(now, before);
  // Leaving the sheet and coming back stores the size the same way.
  SHEETINST* sheet = design().current();
  // The new sheet becomes current, which is how the test leaves the old one.
  design().add_root_sheet();
  design().select_sheet(sheet);
  EXPECT_EQ(bounding_box(), now);
}

TEST_F(OutputLoop, TheGraphScopeWithoutAGraphWritesNothing)
{
  OUTPUTAREA a;
  fill_output_area(&edit_ctx, a);
  // Set after the fill, which would choose the scope itself. output_design is then called without
  // a form, so the message can come only from the output.
  a.scope = SCOPE_CURRENT_GRAPH;
  PSDVC device(program_paths.program_dir.c_str(), "AMP.DSN", output_resolution);
  testing::internal::CaptureStderr();
  output_design(&edit_ctx, a, device, in_runtime("AMP.EPS").c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No current graph!"), std::string::npos) << err;
  EXPECT_FALSE(std::ifstream(in_runtime("AMP.EPS")).good());
}

// A circle during whose drawing the user presses Escape.
class ESCAPING_CIRCLE : public GFXCIRCLE {
 public:
  using GFXCIRCLE::GFXCIRCLE;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override
  {
    // The circle is finished before the key goes down, so the file holds exactly one circle when
    // the export stops.
    GFXCIRCLE::draw(placement, device, flags);
    headless_key(VK_ESCAPE, true);
  }
};

TEST_F(OutputLoop, EscapeDuringAllSheetsStopsTheExportAndKeepsTheCurrentSheet)
{
  // Together with the sheet from SetUp this makes three.
  design().add_root_sheet();
  design().add_root_sheet();
  SHEETINST* first = design().first_sheet(true);
  SHEETINST* second = design().next_sheet();
  SHEETINST* third = design().next_sheet();
  ASSERT_TRUE(first && second && third);
  first->data->objects.insert(
      new GRAPHICOBJ(new ESCAPING_CIRCLE(IPOINT{0, 0}, 635000, global_gstyles().find("2D GRAPHIC"))), 1);
  add_circles(second, 2);
  add_circles(third, 3);
  // The export stops on the first sheet, so finding the second one current afterwards proves that
  // it was selected again.
  design().select_sheet(second);
  accept_next_form();
  testing::internal::CaptureStderr();
  cmd_export_dxf(&edit_ctx, program_paths.program_dir.c_str(), design().file_name.c_str(), choose_all_sheets);
  const std::string err = testing::internal::GetCapturedStderr();
  // The key has been down since the circle was drawn. It is released and the queue emptied so that
  // the next export starts without it.
  headless_key(VK_ESCAPE, false);
  drain();
  EXPECT_NE(err.find("Error: Output Aborted!"), std::string::npos) << err;
  EXPECT_STREQ(appln_data.frame->prompt_text, "Output Aborted!");
  EXPECT_EQ(err.find("Disk Full!"), std::string::npos) << err;
  const std::string dxf = slurp(in_runtime("AMP.DXF"));
  const size_t entities = dxf.find("ENTITIES");
  ASSERT_NE(entities, std::string::npos) << dxf.substr(0, 200);
  EXPECT_EQ(count_of(dxf, "\r\n0\r\nCIRCLE\r\n", entities), 1) << "only the first sheet's circle was written";
  EXPECT_EQ(dxf.find("EOF", entities), std::string::npos) << "an aborted file looks complete";
  EXPECT_EQ(design().current(), second);
  std::remove(in_runtime("AMP.DXF").c_str());

  // The next export is not stopped by the earlier Escape.
  accept_next_form();
  // With the plain handler the scope stays at the current sheet, the second one, which has two
  // circles.
  cmd_export_dxf(&edit_ctx, program_paths.program_dir.c_str(), design().file_name.c_str(), output_scope_handler);
  EXPECT_EQ(count_of(slurp(in_runtime("AMP.DXF")), "\r\n0\r\nCIRCLE\r\n"), 2);
  std::remove(in_runtime("AMP.DXF").c_str());
}

// A circle that counts the times it is drawn into an export file, not on the screen.
int counted_draws = 0;
class COUNTED_CIRCLE : public GFXCIRCLE {
 public:
  using GFXCIRCLE::GFXCIRCLE;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override
  {
    // Screen painting may draw the circle as well, so the device's type decides whether a draw
    // counts.
    if (dynamic_cast<DXDVC*>(&device) || dynamic_cast<PSDVC*>(&device)) counted_draws++;
    GFXCIRCLE::draw(placement, device, flags);
  }
};

// All sheets to a full disk; the file name is given back afterwards.
OUTPUTAREA* full_disk_area = nullptr;
// Writing to /dev/full fails on Linux with "no space left on device". The area's address is kept
// so that the test can clear the name once the export has returned.
int write_to_full_disk(FORM* form, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == MSG_FORM_INIT && lParam) {
    full_disk_area = reinterpret_cast<OUTPUTAREA*>(lParam);
    std::snprintf(full_disk_area->file_name, sizeof full_disk_area->file_name, "/dev/full");
    full_disk_area->scope = SCOPE_ALL_SHEETS;
  }
  return output_scope_handler(form, message, wParam, lParam);
}

TEST_F(OutputLoop, AnExportToAFullDiskSaysSo)
{
  // More than a write buffer on the first sheet: the disk is full before the second.
  SHEETINST* first = design().current();
  // Fills a grid of 40 columns and 20 rows, a tenth of an inch apart: i = 799 lands in column 39,
  // row 19.
  for (int i = 0; i < 800; ++i)
    first->data->objects.insert(new GRAPHICOBJ(new GFXCIRCLE(IPOINT{i % 40 * 254000, i / 40 * 254000}, 127000,
                                                             global_gstyles().find("2D GRAPHIC"))),
                                1);
  design().add_root_sheet();
  // The counting circle stands on the second sheet, so any count above 0 means that the export
  // went past the failed first one.
  design().current()->data->objects.insert(
      new GRAPHICOBJ(new COUNTED_CIRCLE(IPOINT{0, 0}, 635000, global_gstyles().find("2D GRAPHIC"))), 1);
  design().select_sheet(first);
  const struct {
    const char* what;
    void (*run)(void* context, const char* folder, const char* design_name, FORMHANDLER extra);
  } cases[] = {{"DXF", cmd_export_dxf}, {"EPS", cmd_export_postscript}};
  for (const auto& c : cases) {
    // Cleared for each case, so that the check below proves the handler ran in this export and not
    // just in the one before.
    full_disk_area = nullptr;
    counted_draws = 0;
    accept_next_form();
    testing::internal::CaptureStderr();
    c.run(&edit_ctx, program_paths.program_dir.c_str(), design().file_name.c_str(), write_to_full_disk);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(full_disk_area, nullptr) << c.what;
    // The area outlives the form and keeps its options, so the name must not stay for later
    // exports.
    full_disk_area->file_name[0] = 0;
    EXPECT_EQ(count_of(err, "Disk Full!"), 1) << c.what << ": " << err;
    EXPECT_EQ(err.find("Error writing file"), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(err.find("Output Aborted!"), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(outfile_error(), OUTFILE_DISK_FULL) << c.what;
    EXPECT_STRNE(appln_data.frame->prompt_text, "Output Aborted!") << c.what;
    EXPECT_EQ(counted_draws, 0) << c.what << ": the export went on after the disk was full";
    EXPECT_EQ(design().current(), first) << c.what;
  }
  // Nothing went to the design's own file name instead.
  EXPECT_FALSE(std::ifstream(in_runtime("AMP.DXF")).good());
  EXPECT_FALSE(std::ifstream(in_runtime("AMP.EPS")).good());
  drain();
}

int fills = 0;
// Counts the call and then fills the area as usual, so the loop behaves the same apart from the
// counter.
void counting_fill(void* context, OUTPUTAREA& area)
{
  fills++;
  fill_output_area(context, area);
}

TEST_F(OutputLoop, PrintWithoutAPrinterSaysSoAndOpensNoDialog)
{
  const OUTPUT_LOOP counting{counting_fill, output_design, output_scope_handler};
  // The table is a local of this test, so the normal loop is installed again before the test ends.
  set_output_loop(&counting);
  fills = 0;
  // Should a dialog open all the same, this ends it.
  headless_key(VK_ESCAPE, true);
  headless_key(VK_ESCAPE, false);
  testing::internal::CaptureStderr();
  dispatch_command(edit_ctx, CMD_PRINT);
  const std::string err = testing::internal::GetCapturedStderr();
  install_output_loop();
  EXPECT_NE(err.find("No printer is available."), std::string::npos) << err;
  EXPECT_EQ(fills, 0) << "the print dialog's area was filled";
  // With no dialog to take it, the queued Escape is still waiting and is removed here.
  drain();
}

}  // namespace
