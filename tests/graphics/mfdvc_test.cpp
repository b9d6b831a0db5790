// Metafile export: the scene as a placeable Windows metafile (header and
// checksum, converted by wmf2svg and drawn by ImageMagick), as a plain one, as an enhanced metafile
// (its record stream walked, and drawn by emf2svg), to the clipboard, and
// the refusals.
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "graphics/mfdvc.h"
#include "platform/gdi/metafile.h"
#include "tests/graphics/device_scene.h"
#include "tests/graphics/gdi_fixture.h"
#include "tests/support/metafile_records.h"

namespace {

class MF_TEST : public GDI_TEST {
 protected:
  void export_scene(const char* file, int16_t placeable, int16_t enhanced, IBOX page = SCENE_PAGE)
  {
    MFDVC d(file, placeable, enhanced, 1, 0xFFFFFF, SCENE_INCH);
    d.set_scale(1, 1, 1, 0, 0);
    d.begin_page(page, {0, 0});
    draw_scene(d);
    d.end_page();
  }

  static size_t count(const std::string& text, const std::string& what)
  {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(MF_TEST, PlaceableHeaderHasTheAreaTheInchAndAChecksum)
{
  std::string file = path("scene.wmf");
  export_scene(file.c_str(), 1, 0);
  ASSERT_TRUE(device_errors.empty()) << device_errors[0];
  std::vector<uint8_t> b = read_all(file);
  ASSERT_GT(b.size(), 22u + 18u);
  // 2 by 1.5 inches at 600 units per inch: the device area is 1200 by 900.
  expect_placeable_header(b, 1201, 901, 600);
  // The metafile itself follows: a disk metafile header of 9 words.
  EXPECT_EQ(le16(b, 22), 1u);
  EXPECT_EQ(le16(b, 24), 9u);
  EXPECT_EQ(le32(b, 28) * 2, b.size() - 22);
  // Every record's size field chains up to the end-of-file record, the last bytes.
  const std::vector<WMFRECORD> records = wmf_records(std::vector<uint8_t>(b.begin() + 22, b.end()));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().function, 0u);
}

TEST_F(MF_TEST, Wmf2svgConvertsTheSceneAndKeepsItsShapes)
{
  if (access("/usr/bin/wmf2svg", X_OK) != 0) GTEST_SKIP() << "wmf2svg is not installed";
  std::string file = path("scene.wmf"), svg = path("scene.svg");
  export_scene(file.c_str(), 1, 0);
  TOOL_RESULT r = run_x_tool({"/usr/bin/wmf2svg", "-o", svg, file}, "");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<uint8_t> bytes = read_all(svg);
  std::string text(bytes.begin(), bytes.end());
  ASSERT_NE(text.find("<svg"), std::string::npos);
  // Two circles; the box; lines; the flattened Bezier path, the polygon and
  // its hole as scan lines or polygons; the TrueType text.
  EXPECT_GE(count(text, "<ellipse"), 2u) << text.substr(0, 2000);
  EXPECT_GE(count(text, "<polygon") + count(text, "<rect"), 2u);
  EXPECT_GE(count(text, "<polyline") + count(text, "<line"), 3u);
  EXPECT_NE(text.find(">Text<"), std::string::npos);
  // The closed path is kept as a polygon of its flattened outline.
  EXPECT_GE(count(text, "<polygon"), 1u);
  // The arc becomes an elliptical arc (placed by the test below: wmf2svg
  // writes it about the wrong centre).
  EXPECT_NE(text.find("<path d=\"M"), std::string::npos);
  EXPECT_NE(text.find(" A"), std::string::npos);
}

// wmf2svg's SVG misplaces arcs and leaves polylines filled, so the shapes'
// places are checked on the metafile as ImageMagick draws it.
struct PROBE {
  const char* name;
  const char* kind;    // paper: all of the box; a colour: somewhere in it
  int x1, y1, x2, y2;  // pixels at 100 dots per inch, y down
};

const PROBE SCENE_PROBES[] = {
    {"corner", "paper", 195, 0, 200, 3},
    {"long line", "ink", 50, 139, 50, 141},
    {"filled box", "fill", 84, 114, 86, 116},
    {"polygon ring", "green", 119, 69, 121, 71},
    {"polygon hole", "paper", 148, 68, 152, 72},
    {"closed Bezier path", "fill", 129, 109, 131, 111},
    {"arc", "navy", 163, 35, 165, 37},
    {"beyond the arc's end", "paper", 134, 34, 138, 38},
    {"stroke-font text", "ink", 14, 3, 16, 11},
    {"TrueType text", "purple", 100, 3, 150, 20},
    {"between the texts", "paper", 70, 3, 90, 20},
};

const char PROBE_SCRIPT[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
kinds = {
    'paper': lambda p: min(p) >= 245,
    'ink': lambda p: max(p) <= 96,
    'navy': lambda p: p[2] >= p[0] + 64 and p[2] >= p[1] + 64,
    'green': lambda p: p[1] >= p[0] + 64 and p[1] >= p[2] + 64,
    'purple': lambda p: p[0] >= p[1] + 48 and p[2] >= p[1] + 48,
    'fill': lambda p: p[0] >= 160 and p[1] >= 160 and p[2] <= 64,
}
for probe in sys.argv[2:]:
    kind, x1, y1, x2, y2 = probe.split(':')
    box = [(x, y) for x in range(int(x1), int(x2) + 1) for y in range(int(y1), int(y2) + 1)]
    hits = [kinds[kind](im.getpixel(q)) for q in box]
    print(1 if (all(hits) if kind == 'paper' else any(hits)) else 0, end='')
)";

TEST_F(MF_TEST, OutsideReaderDrawsEachShapeOfThePlaceableMetafileInPlace)
{
  if (access("/usr/bin/convert", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
    GTEST_SKIP() << "ImageMagick or python3-pil is not installed";
  std::string file = path("scene.wmf"), png = path("scene_wmf.png");
  export_scene(file.c_str(), 1, 0);
  TOOL_RESULT r = run_x_tool({"/usr/bin/convert", "-density", "100", file, png}, "");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", PROBE_SCRIPT, png};
  for (const PROBE& p : SCENE_PROBES)
    argv.push_back(std::string(p.kind) + ":" + std::to_string(p.x1) + ":" + std::to_string(p.y1) + ":" +
                   std::to_string(p.x2) + ":" + std::to_string(p.y2));
  r = run_x_tool(argv, "");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(r.out.size(), std::size(SCENE_PROBES)) << r.out;
  for (size_t i = 0; i < std::size(SCENE_PROBES); ++i) EXPECT_EQ(r.out[i], '1') << SCENE_PROBES[i].name;
}

// ImageMagick scales a metafile to everything it draws, off the page too, so
// the cut shapes are checked on the records themselves.
TEST_F(MF_TEST, ShapesReachingBeyondSixteenBitsKeepWhatFallsOnThePage)
{
  const int32_t u = SCENE_INCH / 10;
  std::string file = path("far.wmf");
  {
    MFDVC d(file.c_str(), 1, 0, 1, 0xFFFFFF, SCENE_INCH);
    d.set_scale(1, 1, 1, 0, 0);
    d.begin_page(SCENE_PAGE, {0, 0});
    GSTYLE thin, filled;
    thin.init_fill(0, 0x000000, -1);
    filled.init_fill(0, 0x000080, 0x00C0C0);
    // Device units: 600 an inch, y down from the page's top at 1.5 inches.
    d.draw_line(u, 3 * u, 8000 * u, 3 * u, thin, 0);  // (60, 720) to 800 inches right
    IPOINT wedge[3] = {{12 * u, 9 * u}, {18 * u, 9 * u}, {15 * u, -8000 * u}};
    d.draw_polygon(wedge, 3, filled, 0);                        // its tip 800 inches below
    d.draw_box(-5000 * u, 12 * u, 8 * u, 5000 * u, filled, 0);  // up and left beyond the range
    // A closed curved path with a corner 800 inches above: flattened, then cut.
    PATHDATA spire;
    spire.append_point({2 * u, 6 * u});
    BEZIERPTS curve;
    curve.init(2 * u, 6 * u, 3 * u, 5 * u, 4 * u, 5 * u, 5 * u, 6 * u);
    spire.append_bezier(curve);
    spire.append_point({3 * u, 8000 * u});
    spire.close();
    d.draw_path(spire, filled, 0);
  }
  ASSERT_TRUE(device_errors.empty()) << device_errors[0];
  const std::vector<uint8_t> bytes = read_all(file);
  ASSERT_GT(bytes.size(), 22u);
  const std::vector<WMFRECORD> records = wmf_records(std::vector<uint8_t>(bytes.begin() + 22, bytes.end()));
  auto find = [&](uint32_t function) {
    auto it = std::find_if(records.begin(), records.end(), [&](const WMFRECORD& r) { return r.function == function; });
    return it == records.end() ? nullptr : &*it;
  };
  const WMFRECORD* line = find(0x0325);  // META_POLYLINE: count, then x, y pairs
  ASSERT_NE(line, nullptr) << "the line was refused";
  ASSERT_GE(line->params.size(), 5u);
  EXPECT_EQ(line->params[1], 60);
  EXPECT_EQ(line->params[2], 720);
  EXPECT_GE(line->params[3], 32766) << "runs to the end of the range";
  EXPECT_EQ(line->params[4], 720) << "in its own direction";

  const WMFRECORD* wedge = find(0x0324);  // META_POLYGON
  ASSERT_NE(wedge, nullptr) << "the polygon was refused";
  std::vector<std::pair<int, int>> corners;
  for (size_t i = 1; i + 1 < wedge->params.size(); i += 2) corners.push_back({wedge->params[i], wedge->params[i + 1]});
  EXPECT_EQ(corners.size(), 4u) << "its tip cut off";
  EXPECT_NE(std::find(corners.begin(), corners.end(), std::pair(720, 360)), corners.end());
  EXPECT_NE(std::find(corners.begin(), corners.end(), std::pair(1080, 360)), corners.end());

  bool cut_spire = false;
  for (const WMFRECORD& r : records) {
    if (r.function != 0x0324) continue;
    for (size_t i = 2; i < r.params.size(); i += 2)
      if (r.params[i] == -32768) cut_spire = true;  // a vertex on the top of the range
  }
  EXPECT_TRUE(cut_spire) << "the path was refused";

  const WMFRECORD* box = find(0x041B);  // META_RECTANGLE: bottom, right, top, left
  bool clamped_box = false;
  for (const WMFRECORD& r : records)
    if (r.function == 0x041B && r.params == std::vector<int>{181, 481, -32768, -32768}) clamped_box = true;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(clamped_box) << "the box was refused or not clamped";
}

TEST_F(MF_TEST, PlainWindowsMetafileIsWrittenByTheRecorder)
{
  std::string file = path("plain.wmf");
  export_scene(file.c_str(), 0, 0);
  ASSERT_TRUE(device_errors.empty());
  std::vector<uint8_t> b = read_all(file);
  ASSERT_GT(b.size(), 18u);
  EXPECT_EQ(le16(b, 0), 2u);  // a disk metafile, no placeable key
  EXPECT_EQ(le32(b, 6) * 2, b.size());
}

TEST_F(MF_TEST, AreaBeyondSixteenBitsIsRefusedClearly)
{
  std::string file = path("big.wmf");
  // 60 inches at 600 units per inch is 36,000 units.
  export_scene(file.c_str(), 1, 0, IBOX::raw(0, 0, 60 * SCENE_INCH, SCENE_INCH));
  ASSERT_EQ(device_errors.size(), 1u);
  EXPECT_NE(device_errors[0].find("too large for a Windows metafile"), std::string::npos);
  EXPECT_NE(access(file.c_str(), F_OK), 0);
  // The enhanced metafile takes it.
  device_errors.clear();
  export_scene(path("big.emf").c_str(), 0, 1, IBOX::raw(0, 0, 60 * SCENE_INCH, SCENE_INCH));
  EXPECT_TRUE(device_errors.empty());
}

TEST_F(MF_TEST, UnopenablePlaceableFileIsReported)
{
  std::string file = path("no/such/folder/x.wmf");
  export_scene(file.c_str(), 1, 0);
  ASSERT_EQ(device_errors.size(), 1u);
  EXPECT_EQ(device_errors[0], "Unable to open file:\n" + file);
}

TEST_F(MF_TEST, EnhancedMetafileIsAWellFormedRecordStream)
{
  std::string file = path("scene.emf");
  export_scene(file.c_str(), 0, 1);
  ASSERT_TRUE(device_errors.empty());
  std::vector<uint8_t> b = read_all(file);
  ASSERT_GT(b.size(), 88u);
  const std::vector<EMFRECORD> records = emf_records(b);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().type, 1u);  // EMR_HEADER
  EXPECT_EQ(records.back().type, 14u);  // EMR_EOF
  EXPECT_EQ(le32(b, 40), 0x464D4520u);  // " EMF"
  EXPECT_EQ(le32(b, 48), b.size());     // nBytes
  EXPECT_EQ(le32(b, 52), records.size());
  // The bounds hold what was drawn.
  const int32_t left = int32_t(le32(b, 8)), right = int32_t(le32(b, 16));
  EXPECT_LT(left, right);
  std::map<uint32_t, int> seen;
  for (const EMFRECORD& r : records) seen[r.type]++;
  EXPECT_GE(seen[42], 2);                                 // EMR_ELLIPSE
  EXPECT_GE(seen[43], 1);                                 // EMR_RECTANGLE
  EXPECT_GE(seen[59], 1);                                 // EMR_BEGINPATH: the Bezier path stays a path
  EXPECT_GE(seen[83] + seen[84], 1);                      // EMR_EXTTEXTOUTA/W
  EXPECT_GE(seen[45], 1);                                 // EMR_ARC
  EXPECT_GE(seen[3] + seen[86] + seen[4] + seen[87], 1);  // polygons or polylines
}

TEST_F(MF_TEST, Emf2svgDrawsTheEnhancedScene)
{
  if (access("/usr/bin/emf2svg-conv", X_OK) != 0) GTEST_SKIP() << "emf2svg-conv is not installed";
  std::string file = path("scene.emf"), svg = path("scene_emf.svg");
  export_scene(file.c_str(), 0, 1);
  TOOL_RESULT r = run_x_tool({"/usr/bin/emf2svg-conv", "-i", file, "-o", svg}, "");
  EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out << r.err;
  std::vector<uint8_t> bytes = read_all(svg);
  std::string text(bytes.begin(), bytes.end());
  ASSERT_NE(text.find("<svg"), std::string::npos) << r.out << r.err;
  EXPECT_GE(count(text, "<ellipse"), 2u) << text.substr(0, 2000);
  EXPECT_GE(count(text, "<rect"), 1u);
  EXPECT_GE(count(text, " C "), 1u) << "the Bezier path";
  EXPECT_NE(text.find("[Text]"), std::string::npos);
  EXPECT_NE(text.find("#008000"), std::string::npos) << "the polygon with its hole";
  // The erased page comes first and is paper white, whatever the reader
  // takes a fresh DC's brush to be.
  const size_t first_rect = text.find("<rect");
  ASSERT_NE(first_rect, std::string::npos);
  EXPECT_NE(text.substr(first_rect, text.find('>', first_rect) - first_rect).find("fill=\"#FFFFFF\""),
            std::string::npos)
      << text.substr(first_rect, 200);
}

TEST_F(MF_TEST, WithoutAFileTheMetafilesGoToTheClipboard)
{
  export_scene(nullptr, 0, 0);
  export_scene(nullptr, 0, 1);
  ASSERT_TRUE(device_errors.empty());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_NE(GetClipboardData(CF_ENHMETAFILE), nullptr);
  CloseClipboard();
  export_scene(nullptr, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_METAFILEPICT));
  ASSERT_NE(block, nullptr);
  const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(block));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
  EXPECT_EQ(picture->xExt, LONG(1201 * 2540.0 / 600));
  EXPECT_EQ(picture->yExt, LONG(901 * 2540.0 / 600));
  EXPECT_NE(GetMetaFileBitsEx(picture->hMF, 0, nullptr), 0u);
  GlobalUnlock(block);
  CloseClipboard();
}

TEST_F(MF_TEST, ClipboardFailureIsReported)
{
  ASSERT_TRUE(OpenClipboard(nullptr));
  export_scene(nullptr, 0, 0);
  export_scene(nullptr, 0, 1);
  CloseClipboard();
  ASSERT_EQ(device_errors.size(), 2u);
  EXPECT_EQ(device_errors[0], "Unable to place metafile on to clipboard!");
  EXPECT_EQ(device_errors[1], "Unable to place enhanced metafile on clipboard!");
}

}  // namespace
