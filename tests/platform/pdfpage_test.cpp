// What a printed page's PDF shows, rendered back at the printer's own 600
// dots per inch by poppler: dashes, hatches, both fill modes, clips undone
// by RestoreDC, shapes partly off the paper, text at its recorded advances
// and angle, embedded TrueType faces and other faces as outlines; qpdf
// finds the file sound. Also the writer's number formatting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/constants.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/pdfnum.h"
#include "platform/gdi/printer.h"
#include "tests/support/pdf_render.h"
#include "tests/support/print_service.h"

namespace {

// The string starts as "x" so that a number which replaces the text instead of being appended to
// it fails too.
TEST(PDFNUMBER, FixedPointWithoutTrailingZerosOrExponent)
{
  // Beyond plain rounding the table pins the odd results: -0.001 at two places loses its minus
  // sign along with its digits, -3.125 is exact in binary and its tie goes away from zero, 1e12 is
  // held to 1000000000 on either side of zero, and a NaN is written as 0. Nine decimals asked for
  // 2.5 still give no padding.
  struct CASE {
    double v;
    int decimals;
    const char* text;
  } cases[] = {{0, 2, "0"},
               {-0.001, 2, "0"},
               {1.5, 2, "1.5"},
               {2.25, 2, "2.25"},
               {-3.125, 2, "-3.13"},
               {0.05, 1, "0.1"},
               {10, 2, "10"},
               {-7, 0, "-7"},
               {0.0625, 4, "0.0625"},
               {0.1234567, 3, "0.123"},
               {123456.789, 2, "123456.79"},
               {1e12, 2, "1000000000"},
               {-1e12, 2, "-1000000000"},
               {1e-9, 4, "0"},
               {std::nan(""), 2, "0"},
               {2.5, 9, "2.5"}};
  for (const CASE& c : cases) {
    std::string s = "x";
    gdi::pdf_number(s, c.v, c.decimals);
    EXPECT_EQ(s, std::string("x") + c.text) << c.v << " to " << c.decimals;
  }
}

// Made in SetUpTestSuite and deleted in TearDownTestSuite, so the fixture's tests share one server
// and its "Office" queue.
PRINT_SERVICE* service = nullptr;

// The process id keeps test programs running side by side apart. Within one process the same name
// gives the same path, so a later file replaces an earlier one. An empty TMPDIR counts as unset.
std::string temp_path(const std::string& name)
{
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/talo-pdfpage-" + std::to_string(getpid()) + "-" + name;
}

// A part of a page at 600 dots per inch, without smoothing: one device pixel each.
struct CROP {
  // The crop's upper left corner in page pixels, then its size; grey holds the rows from the top,
  // width bytes to a row.
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<unsigned char> grey;
  int at(int px, int py) const  // page pixels
  {
    // From page pixels to the crop's own. In a crop 80 wide taken at (90, 95), the page pixel
    // (103, 100) is column 13 of row 5, index 5 * 80 + 13 = 413.
    px -= x;
    py -= y;
    if (px < 0 || py < 0 || px >= width || py >= height) return -1;
    return grey[static_cast<std::size_t>(py * width + px)];
  }
  // Outside the crop at() answers -1, which counts as no ink, so an empty crop shows none
  // anywhere.
  bool ink(int px, int py) const { return at(px, py) >= 0 && at(px, py) < 128; }
  int dark() const
  {
    int n = 0;
    for (unsigned char g : grey) n += g < 128;
    return n;
  }
  // The columns from the first to the last holding ink; {-1, -1} when none.
  std::pair<int, int> ink_columns() const
  {
    // Going column by column, the first dark pixel settles a column and ends its inner loop; first
    // is set once while last moves on. Adding x makes both page pixels.
    int first = -1, last = -1;
    for (int cx = 0; cx < width; ++cx)
      for (int cy = 0; cy < height; ++cy)
        if (grey[static_cast<std::size_t>(cy * width + cx)] < 128) {
          if (first < 0) first = x + cx;
          last = x + cx;
          break;
        }
    return {first, last};
  }
};

// The rectangle is in page pixels because the rendering is at the printer DC's 600 dots per inch,
// so a test can ask about the coordinates it drew with.
CROP crop(const std::string& pdf, int page, int x, int y, int w, int h)
{
  GREYMAP g = render_grey(pdf, page,
                          "-r 600 -aa no -aaVector no -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W " +
                              std::to_string(w) + " -H " + std::to_string(h),
                          temp_path("crop"));
  CROP c;
  // A failed rendering leaves a crop of width 0, which tests assert against before they trust an
  // absence of ink.
  if (g.grey.empty()) return c;
  c.x = x;
  c.y = y;
  // The size comes from the picture that was rendered, not from w and h, so that rows are indexed
  // by their real length.
  c.width = g.width;
  c.height = g.height;
  c.grey = std::move(g.grey);
  return c;
}

// Two lifetimes meet here: the service lasts for the suite, while path belongs to one test. The
// usual course is print(), then crop() or a command line tool on the file, then TearDown removing
// it.
class PDFPAGE_TEST : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    service = new PRINT_SERVICE;
    // add_queue answers an error text, so an empty one means success; the queue is tried only once
    // the server has started.
    ready = service->start() && service->add_queue("Office", "Office laser", true).empty();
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
  void TearDown() override
  {
    // print() sets path before it opens the DC, so what a failed printing left behind is removed
    // as well.
    if (!path.empty()) std::remove(path.c_str());
  }

  // Prints the pages to a file; the path, or "" when the printing failed.
  // A page's drawing may answer a mode for the pages after it.
  std::string print(const std::vector<std::function<void(HDC)>>& pages, const DEVMODE* between = nullptr)
  {
    path = temp_path("doc.pdf");
    HDC dc = CreateDC("CUPS", "Office", nullptr, nullptr);
    if (!dc) return "";
    DOCINFO doc{sizeof(DOCINFO), "Pages", path.c_str()};
    // Once ok turns false the remaining pages are skipped, but control still reaches EndDoc and
    // DeleteDC.
    bool ok = StartDoc(dc, &doc) > 0;
    for (const auto& draw : pages) {
      ok = ok && StartPage(dc) > 0;
      if (ok) draw(dc);
      ok = ok && EndPage(dc) > 0;
      // The reset comes between EndPage and the next StartPage: the first page keeps the printer's
      // default mode and the second has the new one. Success is the same DC handed back.
      if (ok && between) ok = ResetDC(dc, between) == dc;
    }
    // EndDoc stands to the left of && so that it runs even after a page has failed.
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    return ok ? path : "";
  }

  // The null pen leaves the fill without an outline. The old objects go back first, since a brush
  // must not be deleted while a DC has it selected.
  static void box(HDC dc, int l, int t, int r, int b, COLORREF c)
  {
    HBRUSH brush = CreateSolidBrush(c);
    HGDIOBJ old_brush = SelectObject(dc, brush), old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, l, t, r, b);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(brush);
  }

  // A negative height asks for the em: 200 pixels at 600 dots per inch is a third of an inch, 24
  // points. The escapement is in tenths of a degree, counter-clockwise, and a null dx leaves the
  // face's own advances. The face name must fit lfFaceName with its closing zero.
  static void text(HDC dc, const char* face, int escapement, int x, int y, const char* s, const int* dx = nullptr)
  {
    LOGFONT lf{};
    lf.lfHeight = -200;
    lf.lfEscapement = escapement;
    std::strcpy(lf.lfFaceName, face);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    ExtTextOut(dc, x, y, 0, nullptr, s, static_cast<UINT>(std::strlen(s)), dx);
    SelectObject(dc, old);
    DeleteObject(font);
  }

  std::string path;
  static inline bool ready = false;
};

TEST_F(PDFPAGE_TEST, ACosmeticDashedPenDrawsTheRasterisersDashes)
{
  std::string pdf = print({[](HDC dc) {
    HPEN pen = CreatePen(PS_DASH, 0, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 100, 100, nullptr);
    LineTo(dc, 400, 100);
    SelectObject(dc, old);
    DeleteObject(pen);
  }});
  ASSERT_FALSE(pdf.empty());
  CROP c = crop(pdf, 1, 90, 95, 80, 11);
  ASSERT_GT(c.width, 0);
  // 18 pixels on, 6 off, from the start; the line one pixel high.
  for (int x : {103, 110, 116, 127, 135, 140}) EXPECT_TRUE(c.ink(x, 100)) << x;
  // With a period of 24 from x = 100 the dashes cover 100 to 117 and 124 to 141, the gaps 118 to
  // 123 and 142 to 147; the points probed lie in the first two of both.
  for (int x : {120, 121, 144, 145}) EXPECT_FALSE(c.ink(x, 100)) << x;
  // Two rows above and below the line are bare, which catches a pen drawn too thick.
  EXPECT_FALSE(c.ink(110, 98));
  EXPECT_FALSE(c.ink(110, 102));
}

TEST_F(PDFPAGE_TEST, AHatchRepeatsFromThePageCornerOverItsBackgroundOrWhatIsBelow)
{
  struct CASE {
    int mode;
    bool red_between;
  } cases[] = {{OPAQUE, false}, {TRANSPARENT, true}};
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.mode);
    std::string pdf = print({[&](HDC dc) {
      // The red box reaches past the hatched rectangle on every side, so between the hatch lines
      // there is red to show through or to be covered.
      box(dc, 800, 800, 1600, 1600, RGB(255, 0, 0));
      HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
      HGDIOBJ old_brush = SelectObject(dc, hatch), old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
      // The background mode is the only difference between the cases: OPAQUE fills the gaps with
      // the background colour, TRANSPARENT leaves them alone.
      SetBkMode(dc, k.mode);
      SetBkColor(dc, RGB(255, 255, 255));
      Rectangle(dc, 1000, 1000, 1400, 1400);
      SelectObject(dc, old_pen);
      SelectObject(dc, old_brush);
      DeleteObject(hatch);
    }});
    ASSERT_FALSE(pdf.empty());
    CROP c = crop(pdf, 1, 1100, 1100, 20, 20);
    ASSERT_GT(c.width, 0);
    for (int y : {1104, 1112}) EXPECT_LT(c.at(1110, y), 40) << y;  // black rows at multiples of 8
    for (int y : {1105, 1107, 1109}) {
      if (k.red_between) {
        // Red weighs about 0.299 in the usual grey conversion, so 255 becomes about 76, clear of
        // both black and white.
        EXPECT_GT(c.at(1110, y), 50) << y;  // red's grey
        EXPECT_LT(c.at(1110, y), 110) << y;
      } else {
        EXPECT_GT(c.at(1110, y), 250) << y;  // the background, white
      }
    }
  }
}

TEST_F(PDFPAGE_TEST, BothFillModesAndAClipThatRestoreDcTakesAway)
{
  struct CASE {
    int mode;
    bool hole;
  } cases[] = {{ALTERNATE, true}, {WINDING, false}};
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.mode);
    std::string pdf = print({[&](HDC dc) {
      // Both squares run the same way round. From (1500, 1500) a ray outwards crosses two edges,
      // an even count and so a hole for ALTERNATE, but the winding number there is 2, not zero, so
      // WINDING fills it.
      const POINT pts[] = {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000},
                           {1300, 1300}, {1700, 1300}, {1700, 1700}, {1300, 1700}};
      const int counts[] = {4, 4};
      HBRUSH black = CreateSolidBrush(0);
      HGDIOBJ old_brush = SelectObject(dc, black), old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
      SetPolyFillMode(dc, k.mode);
      PolyPolygon(dc, pts, counts, 2);
      int saved = SaveDC(dc);
      IntersectClipRect(dc, 2500, 1000, 3000, 1500);
      // Larger than the clip on all sides: the points (2400, 1200) and (2700, 1600) lie in this
      // rectangle but outside the clip, and so must stay white.
      Rectangle(dc, 2300, 800, 3200, 1700);
      RestoreDC(dc, saved);
      Rectangle(dc, 3500, 3500, 3700, 3700);  // drawn, the clip gone
      SelectObject(dc, old_pen);
      SelectObject(dc, old_brush);
      DeleteObject(black);
    }});
    ASSERT_FALSE(pdf.empty());
    // A crop of one pixel, rendered afresh for each probe, since the points lie far apart on the
    // page.
    auto ink = [&](int x, int y) { return crop(pdf, 1, x, y, 1, 1).ink(x, y); };
    EXPECT_TRUE(ink(1100, 1500));
    EXPECT_EQ(ink(1500, 1500), !k.hole);
    EXPECT_TRUE(ink(2700, 1200));  // inside the clip
    EXPECT_FALSE(ink(2400, 1200));
    EXPECT_FALSE(ink(2700, 1600));
    EXPECT_TRUE(ink(3600, 3600));
  }
}

TEST_F(PDFPAGE_TEST, AShapePartlyOffThePaperKeepsItsVisiblePart)
{
  std::string pdf = print({[](HDC dc) {
    HBRUSH black = CreateSolidBrush(0);
    HGDIOBJ old = SelectObject(dc, black);
    Ellipse(dc, -400, 200, 200, 800);  // its right third on the paper
    // This one lies wholly off the paper; it must leave the printing successful.
    Ellipse(dc, -3000, -3000, -2000, -2000);
    SelectObject(dc, old);
    DeleteObject(black);
  }});
  ASSERT_FALSE(pdf.empty());
  CROP c = crop(pdf, 1, 0, 200, 300, 600);
  ASSERT_GT(c.width, 0);
  // The ellipse has its centre at (-100, 500) and a radius of 300, so on row 500 it ends at x =
  // 200: 50 and 150 are inside, 250 is outside.
  EXPECT_TRUE(c.ink(50, 500));
  EXPECT_TRUE(c.ink(150, 500));
  EXPECT_FALSE(c.ink(250, 500));
}

TEST_F(PDFPAGE_TEST, EachPageHasTheSizeAndOrientationItWasStartedWith)
{
  DEVMODE landscape{};
  std::strcpy(landscape.dmDeviceName, "Office");
  // Orientation is the one field marked as set, so the page should keep its paper and merely have
  // its sides exchanged.
  landscape.dmFields = DM_ORIENTATION;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  // A box in each page's lower right corner.
  auto corner = [](HDC dc) {
    // The size is asked while the page is drawn, so the second call sees the DC as ResetDC left
    // it.
    const int w = GetDeviceCaps(dc, PHYSICALWIDTH), h = GetDeviceCaps(dc, PHYSICALHEIGHT);
    box(dc, w - 300, h - 300, w - 100, h - 100, 0);
  };
  std::string pdf = print({corner, corner}, &landscape);
  ASSERT_FALSE(pdf.empty());
  const std::string sizes = shell_output("pdfinfo -f 1 -l 2 '" + pdf + "'");
  double w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  const std::size_t one = sizes.find("Page    1 size:"), two = sizes.find("Page    2 size:");
  ASSERT_NE(one, std::string::npos) << sizes;
  ASSERT_NE(two, std::string::npos) << sizes;
  ASSERT_EQ(std::sscanf(sizes.c_str() + one, "Page    1 size: %lf x %lf", &w1, &h1), 2) << sizes;
  ASSERT_EQ(std::sscanf(sizes.c_str() + two, "Page    2 size: %lf x %lf", &w2, &h2), 2) << sizes;
  EXPECT_LT(w1, h1);
  EXPECT_NEAR(w2, h1, 0.01);
  EXPECT_NEAR(h2, w1, 0.01);
  // PDF sizes are in points, 72 to the inch. An A4 width of 595.28 points gives 4960 pixels. The
  // probes hit the middle of a box 200 pixels wide, so a pixel lost to truncation does not matter.
  const int pw1 = static_cast<int>(w1 / 72 * 600), ph1 = static_cast<int>(h1 / 72 * 600);
  const int pw2 = static_cast<int>(w2 / 72 * 600), ph2 = static_cast<int>(h2 / 72 * 600);
  EXPECT_TRUE(crop(pdf, 1, pw1 - 400, ph1 - 400, 400, 400).ink(pw1 - 200, ph1 - 200));
  EXPECT_TRUE(crop(pdf, 2, pw2 - 400, ph2 - 400, 400, 400).ink(pw2 - 200, ph2 - 200));
}

TEST_F(PDFPAGE_TEST, AFullDiskFailsTheDocumentAsDiskFull)
{
  // A page bigger than the file's buffer fails at its EndPage; a small one when the file is closed.
  struct CASE {
    int boxes;
    bool page_fails;
  } cases[] = {{3000, true}, {1, false}};
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.boxes);
    HDC dc = CreateDC("CUPS", "Office", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // A lambda passed as a plain function pointer can capture nothing, but it can use a static.
    // That outlives the loop's turn, hence the reset for the second case.
    static int out_of_disk = 0;
    out_of_disk = 0;
    SetAbortProc(dc, [](HDC, int code) -> BOOL {
      if (code == SP_OUTOFDISK) ++out_of_disk;
      return TRUE;
    });
    // Linux's /dev/full opens normally and refuses writes with "no space left", so StartDoc
    // succeeds and the error comes when buffered data is written out.
    DOCINFO doc{sizeof(DOCINFO), "Full", "/dev/full"};
    ASSERT_GT(StartDoc(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Forty boxes to a row, 100 pixels apart, with rows 60 apart: 3000 boxes make 75 rows, the
    // last starting at y = 4540, and the changing colour adds to the page's data.
    for (int i = 0; i < k.boxes; ++i)
      box(dc, 100 + i % 40 * 100, 100 + i / 40 * 60, 180 + i % 40 * 100, 150 + i / 40 * 60, RGB(i % 256, 0, 0));
    // Cleared so that the code read afterwards was set by EndPage and is not left over from an
    // earlier call.
    SetLastError(0);
    const int page = EndPage(dc);
    EXPECT_EQ(page == SP_ERROR, k.page_fails);
    if (k.page_fails) {
      EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
      EXPECT_EQ(out_of_disk, 1);
    }
    SetLastError(0);
    // Both cases end in failure here: the large page has already failed, and the small one meets
    // the full disk now.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    if (!k.page_fails) {
      EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    }
    DeleteDC(dc);
  }
}

TEST_F(PDFPAGE_TEST, TextFollowsItsRecordedAdvancesAndAngle)
{
  const int dx[] = {150, 150, 150, 150};
  std::string pdf = print({[&](HDC dc) {
    text(dc, "Arial", 0, 1000, 1000, "IIII", dx);
    text(dc, "Arial", 0, 1000, 2000, "IIII");
    text(dc, "Arial", 900, 3000, 3000, "IIII", dx);
  }});
  ASSERT_FALSE(pdf.empty());
  // Spread by the advances given: the fourth I starts 450 pixels on.
  CROP spread = crop(pdf, 1, 900, 1000, 900, 250);
  ASSERT_GT(spread.width, 0);
  auto [first, last] = spread.ink_columns();
  EXPECT_NEAR(first, 1000, 40);
  EXPECT_NEAR(last, 1000 + 450 + 30, 40);
  // At the face's own advances they stay close.
  CROP natural = crop(pdf, 1, 900, 2000, 900, 250);
  auto [n_first, n_last] = natural.ink_columns();
  EXPECT_NEAR(n_first, 1000, 40);
  EXPECT_LT(n_last, 1000 + 300);
  // Turned a quarter counter-clockwise: the line runs up from the reference point, the cell to its right.
  EXPECT_GT(crop(pdf, 1, 3000, 2400, 250, 600).dark(), 500);
  // Had the line not been turned, its later letters would have fallen in this area.
  EXPECT_EQ(crop(pdf, 1, 3100, 3050, 700, 250).dark(), 0);
}

TEST_F(PDFPAGE_TEST, ATrueTypeFaceIsEmbeddedAndAnotherFacesGlyphsAreOutlines)
{
  // A face fontconfig finds only as a PostScript outline font.
  const std::string other = shell_output("fc-match -f '%{family[0]}|%{file}' 'Nimbus Sans'");
  // fc-match answers with a substitute when the face is not installed, so the family has to match
  // too; without the real outline face the checks on the font list are skipped.
  const bool outline_face = other.rfind("Nimbus Sans|", 0) == 0 && other.find(".ttf") == std::string::npos;
  std::string pdf = print({[&](HDC dc) { text(dc, "Arial", 0, 1000, 1000, "Arial"); },
                           [&](HDC dc) { text(dc, "Nimbus Sans", 0, 1000, 1000, "HHHH"); }});
  ASSERT_FALSE(pdf.empty());
  const std::string fonts = shell_output("pdffonts '" + pdf + "'");
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("TrueType"), std::string::npos) << fonts;
  // The ink is counted on both pages, because a font list alone does not show that glyphs were
  // drawn.
  EXPECT_GT(crop(pdf, 1, 1000, 1000, 600, 250).dark(), 1000);
  EXPECT_GT(crop(pdf, 2, 1000, 1000, 600, 250).dark(), 1000);
  if (outline_face) {  // the heading's two lines and LiberationSans's alone
    EXPECT_EQ(fonts.find("Nimbus"), std::string::npos) << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << fonts;
  }
  const std::string check = shell_output("qpdf --check '" + pdf + "'");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
}

}  // namespace
