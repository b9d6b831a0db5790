// EPS export: the calls written for lines, arcs, curves and pads, the pages'
// translate and clip, the bounding box of the largest page, the title, and
// the file run by Ghostscript.
#include "graphics/psdvc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/gstyle.h"
#include "graphics/outfile.h"
#include "tests/graphics/export_fixture.h"

namespace {

// One inch is 2540000 world units, so a unit is 10 nm. The exported file counts in thousandths of
// an inch, 2540 units each.
constexpr int32_t INCH = 2540000;
const IBOX PAGE_10_BY_8 = IBOX::raw(0, 0, 10 * INCH, 8 * INCH);

std::time_t epoch() { return 0; }

// The creation date in the header depends on the time zone, so the fixture pins TZ to UTC and
// restores the caller's setting afterwards. Together with a clock fixed at zero this gives the
// same header wherever the test runs.
class PSDVC_TEST : public EXPORT_TEST {
 protected:
  void SetUp() override
  {
    EXPORT_TEST::SetUp();
    file = in_runtime("out.eps");
    const char* tz = getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv, and had_tz keeps
    // an unset TZ apart from an empty one.
    saved_tz = tz ? tz : "";
    had_tz = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override
  {
    if (had_tz)
      setenv("TZ", saved_tz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    EXPORT_TEST::TearDown();
  }

  // Runs the pages at 1:1 through a PSDVC into `file`.
  void export_pages(const std::string& folder, const char* title, const std::vector<IBOX>& pages,
                    const std::function<void(PSDVC&)>& draw)
  {
    // A failed ASSERT here leaves only this helper; the calling test carries on with its own
    // checks.
    ASSERT_EQ(open_output_file(file.c_str()), 1);
    PSDVC d(folder.c_str(), title, INCH);
    d.clock = epoch;
    d.begin_document();
    d.set_scale(1, 1, 1, 0, 0);
    d.readable_text = 1;
    for (const IBOX& page : pages) {
      d.begin_page(page, {0, 0});
      draw(d);
      d.end_page();
    }
    d.end_document();
    close_output_file();
    EXPECT_EQ(outfile_error(), 0);
  }

  std::string file;
  std::string saved_tz;
  bool had_tz = false;
};

// The drawing of the Ghostscript checks: a wide line along y = 1 inch, a pad
// of 1 inch at (5, 5) inches and a circle.
void draw_test_page(PSDVC& d, uint32_t colour)
{
  GSTYLE wide, thin;
  wide.init_fill(INCH / 20, int32_t(colour), -1);
  thin.init_fill(0, int32_t(colour), -1);
  d.draw_line(INCH, INCH, 9 * INCH, INCH, wide, 0);
  d.blob_rotated({{5 * INCH, 5 * INCH}, 0, 0}, INCH, INCH, 0, 0, 0, int32_t(colour));
  d.draw_circle(8 * INCH, 6 * INCH, INCH / 2, thin, 0);
}

TEST_F(PSDVC_TEST, SmallDrawingGivesTheExpectedFile)
{
  // u is 0.1 inch and comes out as 100, so the line from (u, u) to (5u, u) becomes 100 100 500
  // 100. Lines, arcs and curves are given in world units; the blobs, the track and the end cap
  // below take device units and are written unchanged.
  const int32_t u = INCH / 10;
  export_pages(program_folder(), "demo.sch", {IBOX::raw(0, 0, 20 * u, 10 * u)}, [&](PSDVC& d) {
    GSTYLE thin, wide;
    thin.init_fill(0, 0x000000, -1);
    wide.init_fill(u / 2, 0x0000FF, -1);
    d.draw_line(u, u, 5 * u, u, thin, 0);
    // The arc's ends are written relative to its centre: (12u, 5u) less (10u, 5u) gives 200 0. The
    // pen of u / 2 is written as 50, and DRAW_HAIRLINE turns it into 1.
    d.draw_arc(10 * u, 5 * u, 12 * u, 5 * u, 10 * u, 7 * u, 2 * u, 2 * u, wide, 0);
    d.draw_arc(10 * u, 5 * u, 12 * u, 5 * u, 10 * u, 7 * u, 2 * u, 2 * u, wide, DRAW_HAIRLINE);
    // The start point is written last, after the two control points and the end.
    d.draw_bezier(u, 2 * u, 2 * u, 4 * u, 4 * u, 4 * u, 5 * u, 2 * u, thin, 0);
    d.blob_ellipse({100, 200}, 60, 40, 0, 20, 0);   // no hole without a width
    d.blob_ellipse({300, 200}, 60, 40, 20, 10, 0);  // with a hole
    d.track({{10, 20}, {30, 40}}, 15, 15, 0);
    d.end_cap({50, 60}, 15, 15, 0);
  });
  EXPECT_TRUE(reports().empty());
  std::string prologue = slurp(program_folder() + "/" + PS_PROLOGUE);
  // The bounding box is in points and includes the 300 margin on both sides: (2000 + 600) * 72 /
  // 1000 = 187.2 and (1000 + 600) * 72 / 1000 = 115.2, cut to 187 and 115.
  std::string expected = std::string(
                             "%!PS-Adobe-2.0 EPSF-1.2\n"
                             "%%Title: demo.sch\n"
                             "%%Creator: QX_PSDVC\n"
                             "%%CreationDate: Thu Jan  1 00:00:00 1970\n"
                             "%%BoundingBox: (atend)\n"
                             "%%EndComments\n"
                             "\n/docstate save def\n") +
                         prologue +
                         "%%EndProlog\n\n"
                         "gsave\n"
                         "300 dup translate\n"
                         "0 0 moveto 2000 0 lineto 2000 1000 lineto 0 1000 lineto clip newpath\n"
                         "100 100 500 100 0 line\n"
                         "1000 500 200 0 0 200 200 200 0 50 quadrant\n"
                         "1000 500 200 0 0 200 200 200 0 1 quadrant\n"
                         "200 400 400 400 500 200 100 200 0 bezier\n"
                         "100 200 60 40 1 eblob\n"
                         "300 200 60 40 1 eblob\n"
                         "300 200 20 10 0 eblob\n"
                         "10 20 30 40 15 track\n"
                         "50 60 15 15 1 eblob\n"
                         "grestore\n"
                         "docstate restore\n\n"
                         "%%Trailer\n"
                         "%%BoundingBox: 0 0 187 115\n";
  std::string all = slurp(file);
  EXPECT_EQ(all.find('\n'), all.find("\r\n") + 1);  // lines end in CR LF
  EXPECT_EQ(lf(all), expected);
}

TEST_F(PSDVC_TEST, EachPageIsTranslatedAndClippedAndTheLargestBoundsTheFile)
{
  export_pages(program_folder(), "two pages", {PAGE_10_BY_8, IBOX::raw(0, 0, 4 * INCH, 9 * INCH)}, [](PSDVC&) {});
  std::string e = lf(slurp(file));
  size_t translates = 0, saves = 0;
  // The search also runs over the copied prologue, so both counts hold only while the prologue has
  // no matching text of its own.
  for (size_t at = e.find("300 dup translate\n"); at != std::string::npos; at = e.find("300 dup translate\n", at + 1))
    ++translates;
  for (size_t at = e.find("gsave\n"); at != std::string::npos; at = e.find("gsave\n", at + 1)) ++saves;
  EXPECT_EQ(translates, 2u);
  EXPECT_EQ(saves, 2u);
  EXPECT_NE(e.find("0 0 moveto 10000 0 lineto 10000 8000 lineto 0 8000 lineto clip newpath\n"), std::string::npos);
  EXPECT_NE(e.find("0 0 moveto 4000 0 lineto 4000 9000 lineto 0 9000 lineto clip newpath\n"), std::string::npos);
  // Width and height are each the larger of the two pages: 763 comes from the first page's 10 inch
  // width, (10000 + 600) * 0.072, and 691 from the second page's 9 inch height.
  EXPECT_NE(e.find("%%Trailer\n%%BoundingBox: 0 0 763 691\n"), std::string::npos) << e;
}

TEST_F(PSDVC_TEST, TitleLosesControlCharactersAndIsCut)
{
  // The tab and the newline become spaces and the result is cut at 200 characters: five for "a b
  // c" and 195 of the x.
  std::string title = "a\tb\nc" + std::string(300, 'x');
  export_pages(program_folder(), title.c_str(), {PAGE_10_BY_8}, [](PSDVC&) {});
  std::string e = lf(slurp(file));
  EXPECT_NE(e.find("%%Title: a b c" + std::string(195, 'x') + "\n%%Creator"), std::string::npos) << e.substr(0, 300);
}

TEST_F(PSDVC_TEST, ColoursHaveNoEffect)
{
  // Both exports go to the same file, so the first is read before the second replaces it.
  export_pages(program_folder(), "t", {PAGE_10_BY_8}, [](PSDVC& d) { draw_test_page(d, 0x000000); });
  std::string black = slurp(file);
  export_pages(program_folder(), "t", {PAGE_10_BY_8}, [](PSDVC& d) { draw_test_page(d, 0x00FF80); });
  EXPECT_EQ(slurp(file), black);
}

TEST_F(PSDVC_TEST, MissingPrologueIsReportedAndTheExportGoesOn)
{
  // Neither the folder passed in nor the current one holds the prologue. The test moves to /
  // afterwards so that it is not standing in the runtime folder during TearDown.
  ASSERT_EQ(chdir(runtime.c_str()), 0);
  export_pages(runtime, "t", {PAGE_10_BY_8}, [](PSDVC&) {});
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0], "Prologue file PSDVC.PS not found!");
  EXPECT_NE(lf(slurp(file)).find("/docstate save def\n%%EndProlog\n"), std::string::npos);
}

TEST_F(PSDVC_TEST, GhostscriptRunsTheFileInsideItsBox)
{
  if (access("/usr/bin/gs", X_OK) != 0) GTEST_SKIP() << "ghostscript is not installed";
  export_pages(program_folder(), "t", {PAGE_10_BY_8}, [](PSDVC& d) { draw_test_page(d, 0); });
  std::string gs = "/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE ";
  // This runs after the file. It prints STACK LEFT if the drawing left operands behind, then shows
  // the page, which the bbox device needs before it reports.
  std::string check = "-c 'count 0 ne {(STACK LEFT) print flush} if showpage'";
  std::string out = run(gs + "-sDEVICE=bbox '" + file + "' " + check);
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  EXPECT_EQ(out.find("STACK LEFT"), std::string::npos) << out;
  int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  size_t at = out.find("%%BoundingBox:");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x1, &y1, &x2, &y2), 4) << out;
  EXPECT_GE(x1, 0);
  EXPECT_GE(y1, 0);
  EXPECT_LE(x2, 763);
  EXPECT_LE(y2, 619);
  // An empty page could give a box without width that still passes the limits above.
  EXPECT_GT(x2, x1);

  // At 100 dpi a point (x, y) thousandths of an inch is pixel (x + 300) / 10
  // from the left, (y + 300) / 10 from the bottom of the 763 by 619 point page.
  std::string png = runtime + "/out.png";
  out = run(gs + "-sDEVICE=pnggray -r100 -g1060x860 -o '" + png + "' '" + file + "' -c showpage");
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  // The image counts rows from the top, hence 860 less the height: the point (5000, 1000) is read
  // at pixel (530, 730). The printed value ends in a newline, which the comparisons include.
  auto grey = [&](int x, int y) {
    std::string code = "from PIL import Image; im = Image.open('" + png + "'); print(im.getpixel((" +
                       std::to_string((x + 300) / 10) + ", " + std::to_string(860 - (y + 300) / 10) + ")))";
    return run("/usr/bin/python3 -c \"" + code + "\"");
  };
  EXPECT_EQ(grey(5000, 1000), "0\n");  // the line
  EXPECT_EQ(grey(5200, 5200), "0\n");  // the pad
  EXPECT_EQ(grey(5000, 3000), "255\n");
  EXPECT_EQ(grey(8500, 6000), "0\n");  // the circle's right side
  EXPECT_EQ(grey(8000, 6000), "255\n");
}

}  // namespace
