// A small scene plotted on a pen plotter of a private print service: the
// HP-GL/2 it gets is the expected text, and hp2xx renders it in true size
// with ink at the circle, the disc and the track.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "graphics/gstyle.h"
#include "graphics/pltdvc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer.h"
#include "tests/support/print_service.h"
#include "tests/winframe/winframe_fixture.h"

namespace {

constexpr int32_t INCH = 2540000;

class PLOT_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    if (!service.start()) GTEST_SKIP() << "no private print service: " << service.why();
    ASSERT_EQ(service.add_queue("Plotter", "HP-GL/2 pen plotter"), "");
  }
  void TearDown() override
  {
    service.stop();
    WINFRAME_TEST::TearDown();
  }
  PRINT_SERVICE service;
};

// Two inches square: a circle of a quarter inch radius, a pad of a tenth of
// an inch, a track of a twentieth; a pen of a hundredth, no circle steps.
void plot_scene(HDC dc)
{
  PLTDVC d(dc, INCH / 100, 0, INCH);
  d.set_scale(1, 1, 1, 0, 0);
  d.begin_page(IBOX::raw(0, 0, 2 * INCH, 2 * INCH), {0, 0});
  GSTYLE thin;
  thin.init(0x0000FF, 0);  // red
  d.draw_circle(INCH / 2, INCH / 2, INCH / 4, thin, 0);
  IPOINT pad, from, to;
  d.point_to_device(pad, 3 * INCH / 2, INCH / 2);
  d.blob_ellipse(pad, 102, 102, 0, 0, 0);  // a tenth of an inch, black
  d.point_to_device(from, INCH / 2, 3 * INCH / 2);
  d.point_to_device(to, 3 * INCH / 2, 3 * INCH / 2);
  d.track(SEGMENT{from, to}, 51, 51, 0xFF0000);  // a twentieth of an inch, blue
  d.end_page();
}

TEST_F(PLOT_TEST, TheSceneIsTheExpectedHpglAndHp2xxRendersItInTrueSize)
{
  // A4 upright, whatever the system's paper: y runs up from its lower edge at 11880.
  DEVMODE a4 = default_devmode(print_destinations().front(), nullptr);
  a4.dmPaperSize = DMPAPER_A4;
  a4.dmPaperWidth = 2100;
  a4.dmPaperLength = 2970;
  HDC dc = CreateDC("CUPS", "Plotter", nullptr, &a4);
  ASSERT_NE(dc, nullptr);
  DOCINFO doc{sizeof(DOCINFO), "Scene", nullptr};
  int job = StartDoc(dc, &doc);
  ASSERT_GT(job, 0);
  plot_scene(dc);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_EQ(service.final_job_state("Plotter", job), PRINT_SERVICE::JOB_COMPLETED) << service.log();
  const std::string file = service.out_file("Plotter", job);
  const std::string hpgl = file_text(file);
  EXPECT_EQ(hpgl, file_text(std::string(TALO_SOURCE_DIR) + "/tests/fixtures/print/plot_scene.hpgl"));
  // hp2xx at 100 dots per inch, numbering the page's picture.
  const std::string stem = "/tmp/talo-plot-" + std::to_string(getpid());
  std::string said = shell_output("hp2xx -q -m png -d 100 -t -f '" + stem + ".png' '" + file + "'");
  EXPECT_EQ(said, "");
  std::string png = stem + ".1.png";
  if (!std::ifstream(png)) png = stem + ".png";
  // The darkest grey near each place, from the drawing's top left corner
  // (plotter units 254, 11392) at 100 dots per inch: the track's middle, the
  // pad's centre, the circle's top, and inside the circle nothing.
  std::string looked = shell_output(
      "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('L'); "
      "w, h = im.size; print(w, h, *[min(im.getpixel((min(w - 1, max(0, x + i)), min(h - 1, max(0, y + j)))) "
      "for i in range(-3, 4) for j in range(-3, 4)) for x, y in ((75, 2), (125, 102), (25, 77), (25, 102))])\" '" +
      png + "'");
  std::remove(png.c_str());
  int width = 0, height = 0, track = 0, disc = 0, circle = 0, inside = 0;
  ASSERT_EQ(std::sscanf(looked.c_str(), "%d %d %d %d %d %d", &width, &height, &track, &disc, &circle, &inside), 6)
      << looked;
  // True size: the drawing is 1.29 by 1.27 inches.
  EXPECT_NEAR(width, 129, 5);
  EXPECT_NEAR(height, 127, 5);
  EXPECT_LT(track, 128);
  EXPECT_LT(disc, 128);
  EXPECT_LT(circle, 128);
  EXPECT_EQ(inside, 255);
}

}  // namespace
