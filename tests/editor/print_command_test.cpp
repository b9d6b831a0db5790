// Print on a private print service: a two-sheet design arrives as a PDF of
// two pages of the chosen paper with ink where each sheet has it; Print To
// File writes the PDF and queues nothing; Cancel in PRINTMSG completes no
// job; a destination removed after setup and a stopped server get their alerts.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "design/designdoc.h"
#include "design/graphicobj.h"
#include "design/sheetinst.h"
#include "editor/output_loop.h"
#include "editor/view.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxshapes.h"
#include "graphics/printcmds.h"
#include "graphics/stylelist.h"
#include "platform/display/headless.h"
#include "platform/gdi/printer.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "tests/editor/shell_fixture.h"
#include "tests/support/pdf_render.h"
#include "tests/support/print_service.h"
#include "winframe/appldata.h"
#include "winframe/button.h"
#include "winframe/form.h"

namespace {

constexpr int32_t INCH = 2540000;

std::string info_field(const std::string& report, const std::string& name)
{
  std::size_t at = report.find(name + ":");
  if (at == std::string::npos) return "";
  std::size_t start = report.find_first_not_of(' ', at + name.size() + 1);
  return report.substr(start, report.find('\n', start) - start);
}

int count_of(const std::string& text, const std::string& what)
{
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Where a page has ink at 10 dots per inch: the box of its pixels darker than mid grey.
struct INKBOX {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
INKBOX ink_box(const std::string& pdf, int page)
{
  const char* tmp = std::getenv("TMPDIR");
  const std::string stem = std::string(tmp && *tmp ? tmp : "/tmp") + "/talo-inkbox-" + std::to_string(getpid());
  GREYMAP g = render_grey(pdf, page, "-r 10 -aa no -aaVector no", stem);
  INKBOX b;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      if (g.grey[static_cast<std::size_t>(y) * g.width + x] >= 128) continue;
      if (b.x0 < 0 || x < b.x0) b.x0 = x;
      if (b.y0 < 0) b.y0 = y;
      b.x1 = std::max(b.x1, x);
      b.y1 = y;
    }
  return b;
}

// Every sheet, to the printer or (ticking Print To File) to the file; the
// dialog remembers the box for the program's run, so each test sets it.
int all_sheets_to(FORM* form, UINT message, WPARAM wParam, LPARAM lParam, WPARAM to_file)
{
  if (message == MSG_FORM_INIT && lParam) reinterpret_cast<OUTPUTAREA*>(lParam)->scope = SCOPE_ALL_SHEETS;
  if (message == MSG_FORM_INIT)
    if (BASECTRL* c = form->control_by_name("TOFILECBOX")) SendMessage(c->hwnd, BM_SETCHECK, to_file, 0);
  return output_scope_handler(form, message, wParam, lParam);
}
int all_sheets(FORM* form, UINT message, WPARAM wParam, LPARAM lParam)
{
  return all_sheets_to(form, message, wParam, lParam, BST_UNCHECKED);
}
int all_sheets_to_file(FORM* form, UINT message, WPARAM wParam, LPARAM lParam)
{
  return all_sheets_to(form, message, wParam, lParam, BST_CHECKED);
}

class PrintCommand : public SHELL_TEST {
 protected:
  void SetUp() override
  {
    SHELL_TEST::SetUp();
    if (!service.start()) GTEST_SKIP() << "no private print service: " << service.why();
    ASSERT_EQ(service.add_queue("Office", "Office laser", true), "");
    load_builtin_styles();
    design().reset((runtime + "/AMP.DSN").c_str());
    design().add_root_sheet();
    first = design().current();
    design().add_root_sheet();
    second = design().current();
    // A circle near the top left of the first sheet, one near the bottom right of the second.
    add_circle(first, IPOINT{INCH, INCH});
    add_circle(second, IPOINT{5 * INCH, -3 * INCH});
    design().select_sheet(first);
    sheet_changed(edit_ctx);
  }
  void TearDown() override
  {
    free_printer_setup();
    design().clear();
    service.stop();
    SHELL_TEST::TearDown();
  }
  static void add_circle(SHEETINST* sheet, IPOINT at)
  {
    sheet->data->objects.insert(new GRAPHICOBJ(new GFXCIRCLE(at, INCH / 4, global_gstyles().find("2D GRAPHIC"))), 1);
  }
  static void press(UINT key)
  {
    headless_key(key, true);
    headless_key(key, false);
  }
  // OK in OP_PRINT, by its mnemonic: Enter would press the focused Printer button.
  static void press_ok()
  {
    headless_key(VK_MENU, true);
    press('O');
    headless_key(VK_MENU, false);
  }
  // Printer Setup with the headless dialog's answer.
  static void set_up(const char* printer, short paper)
  {
    queue_commdlg_answer(commdlg_printer(printer, paper));
    printer_setup();
  }

  PRINT_SERVICE service;
  SHEETINST* first = nullptr;
  SHEETINST* second = nullptr;
};

TEST_F(PrintCommand, TwoSheetsArriveAsTwoPagesOfTheChosenPaper)
{
  set_up("Office", DMPAPER_A3);
  press_ok();
  cmd_print(&edit_ctx, design().file_name.c_str(), all_sheets);
  drain();
  ASSERT_EQ(service.final_job_state("Office", 1), PRINT_SERVICE::JOB_COMPLETED) << service.log();
  const std::string pdf = service.out_file("Office", 1);
  const std::string info = shell_output("pdfinfo '" + pdf + "'");
  EXPECT_EQ(info_field(info, "Pages"), "2") << info;
  double w = 0, h = 0;
  ASSERT_EQ(std::sscanf(info_field(info, "Page size").c_str(), "%lf x %lf", &w, &h), 2) << info;
  EXPECT_NEAR(w, 841.9, 0.5);  // A3
  EXPECT_NEAR(h, 1190.6, 0.5);
  // Each page holds its sheet's circle, half an inch across, and nothing else:
  // the second's four inches right of and below the first's.
  INKBOX one = ink_box(pdf, 1), two = ink_box(pdf, 2);
  ASSERT_GE(one.x0, 0) << "no ink on page 1";
  ASSERT_GE(two.x0, 0) << "no ink on page 2";
  EXPECT_NEAR(one.x1 - one.x0, 5, 1);
  EXPECT_NEAR(one.y1 - one.y0, 5, 1);
  EXPECT_NEAR(two.x1 - two.x0, 5, 1);
  EXPECT_NEAR(two.x0 - one.x0, 40, 1);
  EXPECT_NEAR(two.y0 - one.y0, 40, 1);
}

TEST_F(PrintCommand, PrintToFileWritesThePdfAndQueuesNothing)
{
  const std::string file = runtime + "/AMP.PRN";
  press_ok();
  cmd_print(&edit_ctx, design().file_name.c_str(), all_sheets_to_file);
  drain();
  EXPECT_EQ(file_text(file).substr(0, 5), "%PDF-");
  EXPECT_EQ(info_field(shell_output("pdfinfo '" + file + "'"), "Pages"), "2");
  EXPECT_EQ(service.completed_jobs("Office"), 0);
  std::remove(file.c_str());
}

// Escape for PRINTMSG, pressed once the output begins: its Cancel ends the box.
void cancel_then_output(void* context, OUTPUTAREA& area, GFXDVC& device, const char* text_file)
{
  headless_key(VK_ESCAPE, true);
  headless_key(VK_ESCAPE, false);
  output_design(context, area, device, text_file);
}

TEST_F(PrintCommand, CancelInThePrintingBoxCompletesNoJob)
{
  const OUTPUT_LOOP cancelling{fill_output_area, cancel_then_output, output_scope_handler};
  set_output_loop(&cancelling);
  press_ok();
  cmd_print(&edit_ctx, design().file_name.c_str(), all_sheets);
  drain();
  install_output_loop();
  EXPECT_EQ(service.final_job_state("Office", 1), PRINT_SERVICE::JOB_CANCELLED) << service.log();
  EXPECT_EQ(service.completed_jobs("Office"), 0);
}

TEST_F(PrintCommand, ADestinationRemovedAfterSetupCannotMakeItsContext)
{
  set_up("Office", 0);
  ASSERT_EQ(service.remove_queue("Office"), "");
  ASSERT_EQ(service.add_queue("Other", "Another printer", true), "");
  press_ok();
  testing::internal::CaptureStderr();
  cmd_print(&edit_ctx, design().file_name.c_str(), all_sheets);
  drain();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot Create Printer Context:\nOffice"), std::string::npos) << err;
}

TEST_F(PrintCommand, AStoppedServerRefusesTheDocument)
{
  set_up("Office", 0);
  service.stop(false);
  press_ok();
  testing::internal::CaptureStderr();
  cmd_print(&edit_ctx, design().file_name.c_str(), all_sheets);
  drain();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("StartDoc() failed"), std::string::npos) << err;
}

TEST_F(PrintCommand, ThePlotterBoxIsOfferedOnlyForAPlotter)
{
  ASSERT_EQ(service.add_queue("Plotter", "HP-GL/2 pen plotter"), "");
  const struct {
    const char* printer;
    bool enabled;
  } cases[] = {{"Office", false}, {"Plotter", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    set_up(c.printer, 0);
    register_graphics_dialogs();
    OUTPUTAREA area;
    fill_output_area(&edit_ctx, area);
    std::int16_t plotter = 1;
    FORMARGS controls{FORMARG::pointer(&area.colour),         FORMARG::pointer(&plotter),
                      FORMARG::pointer(&area.scale),          FORMARG::pointer(&area.rotation),
                      FORMARG::pointer(&area.reflection),     FORMARG::pointer(&area.x_compensation),
                      FORMARG::pointer(&area.y_compensation), FORMARG::pointer(&area.to_file)};
    FORM f(appln_data.frame_window, "OP_PRINT", false, print_dialog_callback, &controls);
    ASSERT_NE(f.hwnd, nullptr);
    FORMARGS run{FORMARG::pointer(&print_settings().names), FORMARG::pointer(&print_settings().mode),
                 FORMARG::pointer(&area), FORMARG::pointer("Printer Files/*.prn"), FORMARG::pointer(nullptr)};
    f.start(0, &run);
    auto* box = dynamic_cast<BUTTON*>(f.control_by_name("QXPLOTTER"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(IsWindowEnabled(box->hwnd) != FALSE, c.enabled);
    EXPECT_EQ(box->is_checked(), c.enabled) << "unchecked where it is not offered";
    f.end();
    free_printer_setup();
  }
}

TEST_F(PrintCommand, APlotterQueueGetsHpgl)
{
  ASSERT_EQ(service.add_queue("Plotter", "HP-GL/2 pen plotter", true), "");
  set_up("Plotter", 0);
  // The plotter-driver box keeps its state for the program's run, and a print to a
  // printer that is no plotter clears it.
  print_settings().plotter = 1;
  press_ok();
  testing::internal::CaptureStderr();
  cmd_print(&edit_ctx, design().file_name.c_str(), all_sheets);
  drain();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(service.final_job_state("Plotter", 1), PRINT_SERVICE::JOB_COMPLETED) << err << service.log();
  const std::string hpgl = file_text(service.out_file("Plotter", 1));
  EXPECT_EQ(hpgl.substr(0, 3), "IN;");
  EXPECT_EQ(count_of(hpgl, "PG;"), 2) << hpgl;
  EXPECT_EQ(count_of(hpgl, "CI"), 2) << "a circle on each sheet";
  EXPECT_EQ(count_of(err, "Next sheet ready?"), 1) << err;
}

}  // namespace
