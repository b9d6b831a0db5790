// Printing through a private print service: the destinations, the default
// printer's blocks, the printer DC's capabilities, documents that arrive as
// PDF (read back by poppler's tools) or HP-GL/2 (rendered by hp2xx), print to
// file, cancelling, a removed destination and a stopped server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/commdlg.h"
#include "platform/user/printdlg.h"
#include "tests/support/pdf_render.h"
#include "tests/support/print_service.h"

namespace {

// Shared by the PRINTING tests, from SetUpTestSuite to TearDownTestSuite. The last test of the
// file starts a server of its own.
PRINT_SERVICE* service = nullptr;
const char* LONG_NAME = "Drawing_Office_Second_Floor_Large_Format";  // over 31 characters

// A field of pdfinfo's report, its value without the padding.
std::string field(const std::string& report, const std::string& name)
{
  // The newline in front ties the name to the start of a line, so it is not found inside another
  // field's value. The report's first line has no newline before it and is tried separately.
  std::size_t at = report.find("\n" + name + ":");
  if (at == std::string::npos && report.rfind(name + ":", 0) == 0)
    at = 0;
  else if (at != std::string::npos)
    ++at;
  if (at == std::string::npos) return "";
  // The search starts behind the colon and passes over the padding: "Pages:   2" gives "2". With
  // no value it stops at the newline and the result is empty.
  std::size_t start = report.find_first_not_of(' ', at + name.size() + 1);
  return report.substr(start, report.find('\n', start) - start);
}

std::string temp_path(const char* name)
{
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/talo-print-" + std::to_string(getpid()) + "-" + name;
}

// A page's grey levels at 20 dots per inch, through pdftoppm.
struct GREYPAGE {
  int width = 0, height = 0;
  std::vector<unsigned char> grey;
  // There is no range check: x must be below width and y below height, so the size is asserted
  // before pixels are read.
  int at(int x, int y) const { return grey[static_cast<std::size_t>(y * width + x)]; }
};

GREYPAGE render(const std::string& pdf, int page)
{
  GREYMAP m = render_grey(pdf, page, "-r 20", temp_path("page"));
  return GREYPAGE{m.width, m.height, std::move(m.grey)};
}

// The queues are common to the suite. A test that adds one has to remove it again, because others
// count the destinations and pick them by index.
class PRINTING : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    service = new PRINT_SERVICE;
    // Returning early leaves ready false, and SetUp then skips the tests with the service's own
    // reason.
    if (!service->start()) return;
    ready = service->add_queue("Office", "Office laser", true).empty() &&
            service->add_queue("Plotter", "HP-GL/2 pen plotter").empty() &&
            service->add_queue(LONG_NAME, "Large format").empty();
  }
  static void TearDownTestSuite()
  {
    delete service;
    service = nullptr;
  }
  void SetUp() override
  {
    if (!ready) GTEST_SKIP() << "no private print service: " << service->why();
  }

  static HDC printer(const char* name) { return CreateDC("CUPS", name, nullptr, nullptr); }

  // Two pages: a thick black line and a red box with "Arial" in Arial on
  // the first, a blue disc on the second.
  static void draw_two_pages(HDC dc)
  {
    // A failing ASSERT leaves just this function, not the test that called it; the caller goes on
    // to EndDoc and asserts its result.
    ASSERT_GT(StartPage(dc), 0);
    HPEN pen = CreatePen(PS_SOLID, 40, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    MoveToEx(dc, 600, 600, nullptr);
    LineTo(dc, 3000, 600);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, red);
    // The 40 pixel pen was for the line; with the null pen the box and the later disc have no
    // outline.
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 600, 1200, 1800, 2400);
    LOGFONT lf{};
    lf.lfHeight = -200;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 600, 3000, "Arial", 5);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, blue);
    Ellipse(dc, 2400, 2400, 3600, 3600);
    ASSERT_GT(EndPage(dc), 0);
    // The DC gets its first objects back before the new ones are deleted, as a selected object
    // must not be.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_font);
    DeleteObject(pen);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(font);
  }

  static inline bool ready = false;
};

TEST_F(PRINTING, DestinationsComeByNameWithTheServersDefaultAndThePlotterMarked)
{
  std::vector<PRINTDEST> d = print_destinations();
  ASSERT_EQ(d.size(), 3u);
  // The order is by name, not by when the queues were added: Office came first and the long name
  // last. Other tests rely on it, taking [1] for Office and [2] for Plotter.
  EXPECT_EQ(d[0].name, LONG_NAME);
  EXPECT_EQ(d[1].name, "Office");
  EXPECT_EQ(d[2].name, "Plotter");
  EXPECT_FALSE(d[0].is_default);
  EXPECT_TRUE(d[1].is_default);
  EXPECT_EQ(d[1].info, "Office laser");
  EXPECT_EQ(d[1].uri.rfind("tofile:", 0), 0u);
  EXPECT_FALSE(d[1].plotter);
  EXPECT_TRUE(d[2].plotter);
}

TEST_F(PRINTING, TheDefaultPrinterComesAsNamesAndModeBlocks)
{
  PRINTDLG pd{};
  pd.lStructSize = 66;
  // With this flag PrintDlg fills in the default printer's blocks without showing a dialog.
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  const auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
  DEVNAMES dn{};
  // The block is a DEVNAMES header followed by strings, and the header's offsets count from the
  // start of the block, so they are added to names and not to the copy.
  std::memcpy(&dn, names, sizeof dn);
  EXPECT_STREQ(names + dn.wDriverOffset, "CUPS");
  EXPECT_STREQ(names + dn.wDeviceOffset, "Office");
  EXPECT_EQ(std::string(names + dn.wOutputOffset), print_destinations()[1].uri);
  EXPECT_EQ(dn.wDefault, 1);
  GlobalUnlock(pd.hDevNames);
  const auto* mode = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
  EXPECT_STREQ(mode->dmDeviceName, "Office");
  EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(mode->dmCopies, 1);
  EXPECT_GT(mode->dmPaperWidth, 0);
  GlobalUnlock(pd.hDevMode);
  // The two blocks belong to the caller once PrintDlg has returned them, so they are unlocked and
  // freed here.
  GlobalFree(pd.hDevNames);
  GlobalFree(pd.hDevMode);
}

TEST_F(PRINTING, ALongNameIsCutInTheModeAndWholeInItsExtraBytes)
{
  PRINTDLG pd{};
  pd.Flags = PD_PRINTSETUP;
  // The answer has to be queued before PrintDlg runs, which takes it in place of a user's choice.
  queue_commdlg_answer(commdlg_printer(LONG_NAME, DMPAPER_A3, DMORIENT_LANDSCAPE));
  ASSERT_TRUE(PrintDlg(&pd));
  const auto* mode = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
  // dmDeviceName holds 32 bytes, 31 characters and the closing zero, while the name has 40.
  EXPECT_EQ(std::string(mode->dmDeviceName), std::string(LONG_NAME).substr(0, 31));
  // The whole name with its zero: 40 + 1 = 41 extra bytes, directly behind the DEVMODE structure.
  EXPECT_EQ(mode->dmDriverExtra, std::strlen(LONG_NAME) + 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(mode) + sizeof(DEVMODE), LONG_NAME);
  EXPECT_EQ(mode->dmPaperSize, DMPAPER_A3);
  // The mode carries the name cut short and must still be accepted for the printer with the long
  // one. The block stays locked until the DC is made, as mode points into it.
  HDC dc = CreateDC("CUPS", LONG_NAME, nullptr, mode);
  ASSERT_NE(dc, nullptr);
  // A3 landscape at 600 dots per inch.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 9921);
  // The short side is 297 mm: 297 / 25.4 * 600 = 7015.7, rounded to the nearest pixel. The long
  // side of 420 mm gives 9921.3.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 7016);
  DeleteDC(dc);
  GlobalUnlock(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  GlobalFree(pd.hDevMode);
}

TEST_F(PRINTING, CancelledSetupKeepsTheCallersBlocks)
{
  PRINTDLG pd{};
  pd.Flags = PD_PRINTSETUP;
  queue_commdlg_answer(commdlg_cancel());
  EXPECT_FALSE(PrintDlg(&pd));
  // A zero here tells a cancelled dialog from one that failed, since PrintDlg answers FALSE for
  // both.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(pd.hDevNames, nullptr);
}

TEST_F(PRINTING, PrinterAndPlotterAnswerTheirCapabilities)
{
  struct CASE {
    const char* name;
    // 1016 dots per inch are 40 to the millimetre, so a pixel is one HP-GL plotter unit of 0.025
    // mm and coordinates need no scaling.
    int technology, dpi;
  } cases[] = {{"Office", DT_RASPRINTER, 600}, {"Plotter", DT_PLOTTER, 1016}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = CreateIC("CUPS", c.name, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), c.technology);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
    int mm_w = GetDeviceCaps(dc, HORZSIZE), mm_h = GetDeviceCaps(dc, VERTSIZE);
    // HORZSIZE is in whole millimetres, so the comparison allows one millimetre in pixels: about
    // 24 for the printer and 40 for the plotter.
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), mm_w / 25.4 * c.dpi, c.dpi / 25.4);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), mm_h / 25.4 * c.dpi, c.dpi / 25.4);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    // An information context makes no document.
    DOCINFO doc{sizeof(DOCINFO), "x", nullptr};
    EXPECT_EQ(StartDoc(dc, &doc), SP_ERROR);
    DeleteDC(dc);
  }
}

TEST_F(PRINTING, AMissingDestinationOrAnotherPrintersModeMakesNoDC)
{
  SetLastError(0);
  EXPECT_EQ(CreateDC("CUPS", "Nowhere", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // The mode is made for the Plotter and then handed to Office; the mismatch has its own error
  // code, apart from that of an unknown name.
  DEVMODE other = default_devmode(print_destinations()[2], nullptr);
  EXPECT_EQ(CreateDC("CUPS", "Office", nullptr, &other), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PRINTING, TwoPagesArriveAsAPdfWithInkWhereDrawnAndTheScreensFace)
{
  HDC dc = printer("Office");
  ASSERT_NE(dc, nullptr);
  DOCINFO doc{sizeof(DOCINFO), "Two pages", nullptr};
  // A document sent to the queue answers its job number, by which its state and its output file
  // are found below.
  int job = StartDoc(dc, &doc);
  ASSERT_GT(job, 0);
  draw_two_pages(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  // The job has to reach its final state before the output is opened; the server's log explains
  // any other outcome.
  ASSERT_EQ(service->final_job_state("Office", job), PRINT_SERVICE::JOB_COMPLETED) << service->log();
  std::string pdf = service->out_file("Office", job);
  std::string info = shell_output("pdfinfo '" + pdf + "'");
  EXPECT_EQ(field(info, "Pages"), "2") << info;
  EXPECT_EQ(field(info, "Title"), "Two pages") << info;
  // The paper of the destination: A4 unless the system's paper says otherwise.
  PAPERSIZE paper = default_paper(print_destinations()[1]);
  double w = 0, h = 0;
  ASSERT_EQ(std::sscanf(field(info, "Page size").c_str(), "%lf x %lf", &w, &h), 2) << info;
  // Paper sizes are in tenths of a millimetre, 254 to the inch, and PDF pages in points: 2100 /
  // 254 * 72 = 595.3 for the width of A4.
  EXPECT_NEAR(w, paper.width / 254.0 * 72, 0.5);
  EXPECT_NEAR(h, paper.length / 254.0 * 72, 0.5);
  EXPECT_NE(shell_output("pdffonts '" + pdf + "'").find("LiberationSans"), std::string::npos);
  // At 20 dots per inch a device pixel is 1/30 of a page pixel.
  GREYPAGE one = render(pdf, 1), two = render(pdf, 2);
  ASSERT_GT(one.width, 100);
  ASSERT_GT(two.width, 100);
  // Times 30 gives the place on the page: (60, 20) is (1800, 600) on the line, (40, 60) is (1200,
  // 1800), the middle of the box, and (100, 100) is (3000, 3000), the middle of the disc.
  EXPECT_LT(one.at(60, 20), 60);     // the line
  EXPECT_LT(one.at(40, 60), 140);    // the red box, darker than paper
  EXPECT_GT(one.at(40, 60), 40);     // and not black
  EXPECT_GT(one.at(150, 200), 250);  // paper
  EXPECT_LT(two.at(100, 100), 100);  // the blue disc
  EXPECT_GT(two.at(60, 20), 250);    // no line on page 2
}

TEST_F(PRINTING, PrintToFileWritesThePdfAndQueuesNothing)
{
  // Earlier tests may have completed jobs on this queue, so the count is compared with its value
  // before and not with zero.
  int before = service->completed_jobs("Office");
  std::string path = temp_path("tofile.pdf");
  HDC dc = printer("Office");
  ASSERT_NE(dc, nullptr);
  DOCINFO doc{sizeof(DOCINFO), "To file", path.c_str()};
  ASSERT_GT(StartDoc(dc, &doc), 0);
  draw_two_pages(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(file_text(path).substr(0, 5), "%PDF-");
  EXPECT_EQ(field(shell_output("pdfinfo '" + path + "'"), "Pages"), "2");
  EXPECT_EQ(service->completed_jobs("Office"), before);
  std::remove(path.c_str());
}

BOOL stop_at_second_page(HDC, int)
{
  // The count is static and is not set back, so the procedure serves a single document in a run:
  // calls 1 and 2 answer TRUE, the third and later ones FALSE.
  static int calls = 0;
  return ++calls < 3;  // StartPage and EndPage of the first page go on
}

TEST_F(PRINTING, AnAbortProcedureAnsweringNoCancelsTheJob)
{
  int before = service->completed_jobs("Office");
  HDC dc = printer("Office");
  ASSERT_NE(dc, nullptr);
  SetAbortProc(dc, stop_at_second_page);
  DOCINFO doc{sizeof(DOCINFO), "Cancelled", nullptr};
  int job = StartDoc(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  Rectangle(dc, 0, 0, 100, 100);
  EXPECT_GT(EndPage(dc), 0);
  // The third call of the procedure comes from here, and its refusal cancels the document; EndDoc
  // then reports the cancelling instead of sending anything.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  DeleteDC(dc);
  EXPECT_EQ(service->final_job_state("Office", job), PRINT_SERVICE::JOB_CANCELLED);
  EXPECT_EQ(service->completed_jobs("Office"), before);
}

TEST_F(PRINTING, APlotterGetsHpglThatHp2xxRenders)
{
  HDC dc = printer("Plotter");
  ASSERT_NE(dc, nullptr);
  // HP-GL measures y upwards from the lower edge and the DC downwards from the upper one, so
  // expected positions are the height less the DC's y.
  const int page_height = GetDeviceCaps(dc, PHYSICALHEIGHT);
  DOCINFO doc{sizeof(DOCINFO), "Plot", nullptr};
  int job = StartDoc(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  HPEN red = CreatePen(PS_SOLID, 0, RGB(200, 10, 10));
  HGDIOBJ old = SelectObject(dc, red);
  // Without a fill the ellipse is a bare outline, which can become a single circle command.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 1000, 1000, 2017, 2017);  // a circle of pixels 1000 to 2016: CI about 1508
  MoveToEx(dc, 1000, 3000, nullptr);
  LineTo(dc, 3000, 3000);
  SelectObject(dc, old);
  DeleteObject(red);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_EQ(service->final_job_state("Plotter", job), PRINT_SERVICE::JOB_COMPLETED) << service->log();
  std::string file = service->out_file("Plotter", job);
  std::string hpgl = file_text(file);
  EXPECT_EQ(hpgl.substr(0, 3), "IN;");
  EXPECT_NE(hpgl.find("SP2;"), std::string::npos) << hpgl;
  // The ellipse's right and lower bounds are exclusive, so it spans 1000 to 2016 both ways: centre
  // (1000 + 2016) / 2 = 1508, radius 508.
  char circle[64];  // y runs up from the paper's lower edge
  std::snprintf(circle, sizeof circle, "PU1508,%d;CI508;", page_height - 1508);
  EXPECT_NE(hpgl.find(circle), std::string::npos) << hpgl;
  EXPECT_NE(hpgl.find("PG;"), std::string::npos) << hpgl;
  // hp2xx numbers the picture of each page.
  std::string png = temp_path("plot.png"), page = temp_path("plot.1.png");
  std::string said = shell_output("hp2xx -q -m png -f '" + png + "' '" + file + "'");
  EXPECT_TRUE(std::filesystem::exists(png) || std::filesystem::exists(page)) << said;
  // With -q hp2xx keeps quiet, so whatever it does say is a complaint about the plot.
  EXPECT_EQ(said, "");
  std::remove(png.c_str());
  std::remove(page.c_str());
}

TEST_F(PRINTING, APlotterLabelsTextAtItsHeightAndAngle)
{
  HDC dc = printer("Plotter");
  ASSERT_NE(dc, nullptr);
  const int page_height = GetDeviceCaps(dc, PHYSICALHEIGHT);
  const std::string path = temp_path("label.hpgl");
  DOCINFO doc{sizeof(DOCINFO), "Label", path.c_str()};
  ASSERT_GT(StartDoc(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  LOGFONT lf{};
  lf.lfHeight = -400;     // an em of 400 plotter units: a centimetre
  lf.lfEscapement = 900;  // upwards
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  // With baseline alignment the point given to TextOut is where the label itself starts, so it can
  // be looked for unchanged apart from the turned y.
  SetTextAlign(dc, TA_BASELINE);
  TextOut(dc, 1000, 2000, "R1\x03", 3);  // the label's terminator in the text is not passed on
  SelectObject(dc, old);
  DeleteObject(font);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const std::string hpgl = file_text(path);
  // Removed before the checks, so a failed assertion leaves no file behind.
  std::remove(path.c_str());
  char at[48];
  // The text's own \x03 has become a space; passed on, it would have ended the label early. The
  // \x03 that follows is the real terminator.
  std::snprintf(at, sizeof at, "PU1000,%d;LBR1 \x03;", page_height - 2000);
  EXPECT_NE(hpgl.find(at), std::string::npos) << hpgl;
  // DI takes the cosine and sine of the direction: 90 degrees gives 0 and 1.
  EXPECT_NE(hpgl.find("DI0.0000,1.0000;SI"), std::string::npos) << hpgl;
  float width = 0, height = 0;
  // SI gives the character width first and the height second, so both are read to reach the
  // height.
  ASSERT_EQ(std::sscanf(hpgl.c_str() + hpgl.find(";SI") + 3, "%f,%f", &width, &height), 2) << hpgl;
  EXPECT_NEAR(height, 0.7, 0.01);  // capitals of 0.7 em, in centimetres
}

TEST_F(PRINTING, ARemovedDestinationMakesNoDC)
{
  ASSERT_EQ(service->add_queue("Brief", "Here for a moment"), "");
  HDC dc = printer("Brief");
  // The DC made while the queue exists shows that the later refusal comes from the removal and not
  // from the name.
  ASSERT_NE(dc, nullptr);
  DeleteDC(dc);
  ASSERT_EQ(service->remove_queue("Brief"), "");
  EXPECT_EQ(printer("Brief"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

TEST(PRINTING_STOPPED, AServerStoppedAfterSetupRefusesTheDocument)
{
  // Its own server, because stopping the shared one would take it away from the fixture's tests.
  PRINT_SERVICE own;
  if (!own.start()) GTEST_SKIP() << "no private print service: " << own.why();
  ASSERT_EQ(own.add_queue("Office", "Office laser", true), "");
  HDC dc = CreateDC("CUPS", "Office", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // The DC was made while the server still ran, so the failure appears at StartDoc, the first call
  // that needs it again.
  own.stop(false);
  DOCINFO doc{sizeof(DOCINFO), "Nobody listens", nullptr};
  EXPECT_EQ(StartDoc(dc, &doc), SP_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  DeleteDC(dc);
}

}  // namespace
