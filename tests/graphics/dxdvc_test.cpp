// DXF export: the entities written for joined and broken lines, circles,
// texts and pads, the prologue shipped beside the program, and the file read
// back and audited by ezdxf.
#include "graphics/dxdvc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics/gstyle.h"
#include "graphics/outfile.h"
#include "graphics/tstyle.h"
#include "tests/graphics/device_scene.h"
#include "tests/graphics/export_fixture.h"

namespace {

// Exports small scenes through a DXDVC and compares the text written, group by group.
// export_page() takes one page from opening the output file to closing it; only then do
// entities(), which gives back what follows the prologue with plain line ends, and ezdxf(), which
// has an outside reader check the file, look at the result. U is a tenth of an inch, so 10 * U is
// 1.0 in the file before the shift to the page centre.
constexpr int32_t U = SCENE_INCH / 10;

class DXDVC_TEST : public EXPORT_TEST {
 protected:
  void SetUp() override
  {
    EXPORT_TEST::SetUp();
    file = in_runtime("out.dxf");
  }

  // Runs one page of SCENE_PAGE at 1:1 through a DXDVC into `file`.
  void export_page(const std::string& folder, const std::function<void(DXDVC&)>& draw, uint32_t mask = 0xFFFFFF)
  {
    ASSERT_EQ(open_output_file(file.c_str()), 1);
    DXDVC d(folder.c_str(), SCENE_INCH);
    d.begin_document();
    d.set_scale(1, 1, 1, 0, 0);
    d.readable_text = 1;
    d.colour_mask = mask;
    d.begin_page(SCENE_PAGE, {0, 0});
    draw(d);
    d.end_page();
    d.end_document();
    close_output_file();
    // Asked after the close, so that a failure while closing counts too.
    EXPECT_EQ(outfile_error(), 0);
  }

  // The text after the prologue, with CR LF back to "\n".
  std::string entities() const
  {
    // The search uses CR LF, as the file does. Without the section the answer is a message holding
    // the whole file, so a failed comparison shows what was written.
    std::string all = slurp(file);
    size_t at = all.find("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
    if (at == std::string::npos) return "no ENTITIES section in:\n" + all;
    return lf(all.substr(at));
  }

  // A missing Python and a missing module both give a non-zero status, and so false.
  static bool have_ezdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

  // Runs a Python check on the file with ezdxf; answers its output.
  std::string ezdxf(const std::string& code) const
  {
    std::string script = runtime + "/check.py";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python opens it.
    std::ofstream(script) << "import sys, ezdxf\ndoc = ezdxf.readfile(sys.argv[1])\n" << code;
    return run("/usr/bin/python3 '" + script + "' '" + file + "'");
  }

  std::string file;
};

// The page centre is the device origin: world (U, U) is (-0.9, -0.65) inches.
TEST_F(DXDVC_TEST, SmallDrawingGivesTheExpectedEntities)
{
  export_page(program_folder(), [](DXDVC& d) {
    GSTYLE thin, red;
    thin.init_fill(0, 0x000000, -1);
    d.draw_line(U, U, 5 * U, U, thin, 0);
    d.draw_line(5 * U, U, 5 * U, 4 * U, thin, 0);  // joins the first
    d.draw_line(6 * U, U, 8 * U, U, thin, 0);      // starts apart
    d.draw_circle(10 * U, 7 * U, SCENE_INCH, thin, 0);
    TSTYLE text;
    text.init(VECTOR_FONT, 2 * U, 2 * U, 0x0000FF, TS_VISIBLE | TS_STROKE_FONT);
    d.draw_text({{U, 12 * U}, 0, 0}, 0, "R1\tA", text, 0, 0);
    d.blob_ellipse({100, 200}, 60, 40, 0, 0, 0x00FF00);
    // The pad's size is in world units, its hole in device units.
    d.blob_rotated({{15 * U, 5 * U}, 450, 0}, 2 * U, U, 0, 50, 50, 0xFF0000);
  });
  EXPECT_TRUE(reports().empty());
  // Layers are the colours as decimal numbers: 0x00FF00 is 65280. The text's height of 0.2 is
  // written as 0.16 with a width factor of 0.2 / 0.16 = 1.25, its y raised from 0.45 to 0.47, and
  // its tab becomes a space. Device units are thousandths of an inch, so the hole of 50 gives a
  // circle of radius 0.025, and the angle 450 is 45 degrees.
  const char* expected =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n40\n0.000000\n41\n0.000000\n"
      "0\nVERTEX\n8\n0\n10\n-0.900000\n20\n-0.650000\n"
      "0\nVERTEX\n8\n0\n10\n-0.500000\n20\n-0.650000\n"
      "0\nVERTEX\n8\n0\n10\n-0.500000\n20\n-0.350000\n"
      "0\nSEQEND\n8\n0\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n40\n0.000000\n41\n0.000000\n"
      "0\nVERTEX\n8\n0\n10\n-0.400000\n20\n-0.650000\n"
      "0\nVERTEX\n8\n0\n10\n-0.200000\n20\n-0.650000\n"
      "0\nSEQEND\n8\n0\n"
      "0\nCIRCLE\n8\n0\n10\n0.000000\n20\n-0.050000\n40\n1.000000\n"
      "0\nTEXT\n8\n255\n10\n-0.900000\n20\n0.470000\n40\n0.160000\n41\n1.250000\n1\nR1 A\n"
      "0\nINSERT\n8\n65280\n2\nEPAD\n10\n0.100000\n20\n0.200000\n41\n0.060000\n42\n0.040000\n"
      "0\nINSERT\n8\n16711680\n2\nRPAD\n10\n0.500000\n20\n-0.250000\n41\n0.200000\n42\n0.100000\n50\n45.000000\n"
      "0\nCIRCLE\n8\n0\n10\n0.500000\n20\n-0.250000\n40\n0.025000\n"
      "0\nENDSEC\n0\nEOF\n\n";
  EXPECT_EQ(entities(), expected);
  // The prologue is copied whole, each line ended by CR LF.
  std::string prologue = slurp(program_folder() + "/" + DXF_PROLOGUE), crlf;
  // Builds the expected copy from a prologue shipped with plain "\n" line ends.
  for (char c : prologue) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(slurp(file).substr(0, crlf.size()), crlf);

  // The exact comparisons have run by now, so without ezdxf only the second reading is skipped.
  if (!have_ezdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  std::string out = ezdxf(
      "auditor = doc.audit()\n"
      "print('errors', len(auditor.errors))\n"
      "for e in auditor.errors: print(e)\n"
      "msp = doc.modelspace()\n"
      "lines = msp.query('POLYLINE')\n"
      "print('polylines', [len(list(p.vertices)) for p in lines])\n"
      "print('circles', sorted((c.dxf.layer, round(c.dxf.radius, 6)) for c in msp.query('CIRCLE')))\n"
      "print('texts', [(t.dxf.layer, t.dxf.text) for t in msp.query('TEXT')])\n"
      "print('inserts', [(i.dxf.name, i.dxf.layer, round(i.dxf.xscale, 3), round(i.dxf.yscale, 3),"
      " float(round(i.dxf.rotation, 3))) for i in msp.query('INSERT')])\n"
      "print('blocks', sorted(b.name for b in doc.blocks if b.name in ('EPAD', 'RPAD')))\n");
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("polylines [3, 2]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("circles [('0', 0.025), ('0', 1.0)]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("texts [('255', 'R1 A')]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("inserts [('EPAD', '65280', 0.06, 0.04, 0.0), ('RPAD', '16711680', 0.2, 0.1, 45.0)]\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("blocks ['EPAD', 'RPAD']\n"), std::string::npos) << out;
}

// Both pairs meet end to start, so position alone would join them; only the layer in the first
// pair and the width in the second force a break. That makes four polylines, with track widths of
// 20 and 30 written as 0.020 and 0.030.
TEST_F(DXDVC_TEST, WidthOrLayerChangeStartsANewPolyline)
{
  export_page(program_folder(), [](DXDVC& d) {
    GSTYLE thin, wide, blue;
    thin.init_fill(0, 0x000000, -1);
    blue.init_fill(0, 0xFF0000, -1);
    d.draw_line(U, U, 2 * U, U, thin, 0);
    d.draw_line(2 * U, U, 3 * U, U, blue, 0);  // same point, other layer
    d.track({{3000, 0}, {3100, 0}}, 20, 20, 0xFF0000);
    d.track({{3100, 0}, {3200, 0}}, 30, 30, 0xFF0000);  // other width
  });
  std::string e = entities();
  size_t polylines = 0;
  for (size_t at = e.find("0\nPOLYLINE\n"); at != std::string::npos; at = e.find("0\nPOLYLINE\n", at + 1)) ++polylines;
  EXPECT_EQ(polylines, 4u) << e;
  EXPECT_NE(e.find("0\nPOLYLINE\n8\n16711680\n66\n1\n40\n0.020000\n41\n0.020000\n"), std::string::npos) << e;
  EXPECT_NE(e.find("0\nPOLYLINE\n8\n16711680\n66\n1\n40\n0.030000\n41\n0.030000\n"), std::string::npos) << e;
}

// The colour mask is 0 here, yet the text must still land on layer 255, the number of its own
// colour 0x0000FF.
TEST_F(DXDVC_TEST, MonochromeRunKeepsTheDesignColoursAsLayers)
{
  export_page(
      program_folder(),
      [](DXDVC& d) {
        TSTYLE text;
        text.init(VECTOR_FONT, 0, 0, 0x0000FF, TS_VISIBLE | TS_STROKE_FONT);
        // The 900 comes out as 90 degrees in group 50, and the 1 after it as group 71 with value
        // 2, which DXF reads as text mirrored in X.
        d.text({100, 200}, 900, 1, "Q", nullptr, text, 0, 0);
      },
      0);
  // A zero height gives a width factor of 1, never a division by zero.
  EXPECT_NE(entities().find("0\nTEXT\n8\n255\n"), std::string::npos) << entities();
  EXPECT_NE(entities().find("40\n0.000000\n41\n1.000000\n50\n90.000000\n71\n2\n1\nQ\n"), std::string::npos)
      << entities();
}

TEST_F(DXDVC_TEST, MissingPrologueIsReportedAndTheExportGoesOn)
{
  ASSERT_EQ(chdir(runtime.c_str()), 0);  // no prologue in the current folder either
  export_page(runtime, [](DXDVC& d) {
    GSTYLE thin;
    thin.init_fill(0, 0x000000, -1);
    d.draw_circle(0, 0, U, thin, 0);
  });
  // Leaves the runtime folder again, so that later code does not run with it as the current
  // folder.
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0], "Prologue file DXDVC.DXF not found!");
  // rfind with position 0 can match only at the start, so this checks that the file opens directly
  // with the entities section.
  EXPECT_EQ(slurp(file).rfind("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nCIRCLE\r\n", 0), 0u);
}

// The prologue mixes CR LF and bare LF, has an empty line and lacks a final line end. In the file
// each line must end in exactly one CR LF, with the empty line kept and the last line closed
// before the entities section follows.
TEST_F(DXDVC_TEST, PrologueWithCrLfLinesIsCopiedOnce)
{
  std::ofstream(runtime + "/" + DXF_PROLOGUE, std::ios::binary) << "0\r\nSECTION\r\n\r\n2\nHEADER\n0\nENDSEC";
  export_page(runtime, [](DXDVC&) {});
  EXPECT_EQ(slurp(file).rfind("0\r\nSECTION\r\n\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n", 0),
            0u)
      << slurp(file);
  std::remove((runtime + "/" + DXF_PROLOGUE).c_str());
}

}  // namespace
