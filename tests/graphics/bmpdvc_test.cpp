// Bitmap export: the scene through BMPDVC at every depth, read back by
// outside tools; the DIB writer's headers, limits and failures; the
// clipboard; and the printer page device on an in-memory printer.
#include <unistd.h>

#include <string>

#include "graphics/gdidvc.h"
#include "tests/graphics/device_scene.h"
#include "tests/graphics/gdi_fixture.h"

namespace {

class BMP_TEST : public GDI_TEST {
 protected:
  // Exports the scene at 100 dots per inch on white.
  void export_scene(const std::string& file, int32_t bits)
  {
    // The page of 2 by 1.5 inches becomes 200 by 150 pixels here. The device is gone when this
    // returns, so callers may read the file at once.
    BMPDVC d(file.c_str(), bits, 0xFFFFFF, SCENE_INCH, 100);
    d.set_scale(1, 1, 1, 0, 0);
    d.begin_page(SCENE_PAGE, {0, 0});
    draw_scene(d);
    d.end_page();
  }

  static bool have(const char* tool) { return access(tool, X_OK) == 0; }

  // A pixel of a BMP read by PIL, as "r g b" (palette images converted).
  static std::string pil_pixel(const std::string& file, int x, int y)
  {
    // The file name is pasted between single quotes in the Python code, so it must not contain one
    // itself. The newline that print adds stays in the result, which is why the expected strings
    // end in "\n".
    std::string code = "from PIL import Image; im = Image.open('" + file +
                       "').convert('RGB'); print('%d %d %d' % im.getpixel((" + std::to_string(x) + "," +
                       std::to_string(y) + ")))";
    return run_x_tool({"/usr/bin/python3", "-c", code}, "").out;
  }
};

struct DEPTH_CASE {
  const char* name;
  int32_t bits;
  // A colour table entry takes four bytes: 54 + 2 * 4 = 62 for mono, 54 + 16 * 4 = 118 for four
  // bits, 54 + 256 * 4 = 1078 for eight. True colour has no table and stays at 54.
  uint32_t bits_offset;  // 14 + 40 + colour table
  const char* pil_mode;
};

const DEPTH_CASE DEPTHS[] = {
    {"mono", 1, 62, "1"},
    {"four", 4, 118, "P"},
    {"eight", 8, 1078, "P"},
    {"true", 24, 54, "RGB"},
};

TEST_F(BMP_TEST, SceneExportsAtEveryDepthWithHeadersOutsideToolsRead)
{
  for (const DEPTH_CASE& c : DEPTHS) {
    SCOPED_TRACE(c.name);
    std::string file = path((std::string(c.name) + ".bmp").c_str());
    export_scene(file, c.bits);
    EXPECT_TRUE(device_errors.empty());
    std::vector<uint8_t> b = read_all(file);
    // Stops the test before the header reads below could run past a short or missing file.
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(le16(b, 0), 0x4D42u);
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 10), c.bits_offset);
    // The info header starts at byte 14, behind the file header, so its width, height, bit count
    // and image size lie at 18, 22, 28 and 34.
    EXPECT_EQ(le32(b, 14), 40u);
    // 2 by 1.5 inches at 100 dots per inch.
    EXPECT_EQ(le32(b, 18), 200u);
    EXPECT_EQ(le32(b, 22), 150u);
    EXPECT_EQ(le16(b, 28), uint32_t(c.bits));
    // Rows are padded to whole 32-bit words. At 1 bit, (200 + 31) >> 5 is 7 words or 28 bytes; at
    // 24 bits it is 150 words or 600 bytes, which makes a file of 54 + 600 * 150 = 90054 bytes.
    const uint32_t row = ((uint32_t(c.bits) * 200 + 31) >> 5) << 2;
    EXPECT_EQ(le32(b, 34), row * 150);
    EXPECT_EQ(b.size(), c.bits_offset + row * 150);

    // The outside tools are optional: where one is not installed its checks are passed over and
    // the byte checks above still count.
    if (have("/usr/bin/identify")) {
      TOOL_RESULT r = run_x_tool({"/usr/bin/identify", "-format", "%w %h", file}, "");
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "200 150");
    }
    if (have("/usr/bin/python3")) {
      std::string code =
          "from PIL import Image; im = Image.open('" + file + "'); print(im.size[0], im.size[1], im.mode)";
      TOOL_RESULT r = run_x_tool({"/usr/bin/python3", "-c", code}, "");
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(r.out, "200 150 " + std::string(c.pil_mode) + "\n");
      // Paper in a corner, ink on the long thin line at y = 0.1 inch
      // (device row 140: the y axis points down on the page).
      EXPECT_EQ(pil_pixel(file, 199, 0), "255 255 255\n");
      EXPECT_EQ(pil_pixel(file, 50, 140), "0 0 0\n");
    }
  }
}

TEST_F(BMP_TEST, TrueColourKeepsTheFillColoursOfTheScene)
{
  if (!have("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  std::string file = path("colour.bmp");
  export_scene(file, 24);
  // Inside the filled box (0.85, 0.35 inch): 0x00C0C0 is red and green.
  EXPECT_EQ(pil_pixel(file, 85, 115), "192 192 0\n");
  // The polygon's ring is green, its hole shows the paper.
  EXPECT_EQ(pil_pixel(file, 120, 70), "0 128 0\n");
  // The hole spans 1.4 to 1.6 inches across and 0.75 to 0.85 up. Row 70 of 150 is 0.8 inch up, so
  // x = 150 falls in the hole and x = 120 on the ring.
  EXPECT_EQ(pil_pixel(file, 150, 70), "255 255 255\n");
  // The closed Bezier path is filled.
  EXPECT_EQ(pil_pixel(file, 130, 110), "192 192 0\n");
}

TEST_F(BMP_TEST, UnwritableFileIsReportedWithItsName)
{
  // The folders in this path are not created, so opening the file fails after the scene has been
  // drawn.
  std::string file = path("missing/folder/out.bmp");
  export_scene(file, 24);
  ASSERT_EQ(device_errors.size(), 1u);
  EXPECT_EQ(device_errors[0], "Failed to write DIB to file:\n" + file + "\n");
}

TEST_F(BMP_TEST, AbsurdPageIsRefusedBeforeAnyBitmapIsMade)
{
  // At 300000 dots per inch the page would be 600000 by 450000 pixels, about 810 thousand million
  // bytes at 24 bits.
  BMPDVC d(path("huge.bmp").c_str(), 24, 0xFFFFFF, SCENE_INCH, 300000);
  d.set_scale(1, 1, 1, 0, 0);
  d.begin_page(SCENE_PAGE, {0, 0});
  draw_scene(d);  // no DC: draws nothing, and must not crash
  d.end_page();
  ASSERT_EQ(device_errors.size(), 1u);
  EXPECT_NE(device_errors[0].find("too large"), std::string::npos);
  EXPECT_NE(access(path("huge.bmp").c_str(), F_OK), 0);
}

TEST_F(BMP_TEST, DestructorFinishesAnUnfinishedPage)
{
  std::string file = path("unfinished.bmp");
  {
    // end_page is left out on purpose. The inner block ends the device's life, so the file must be
    // read after it; 50 dots per inch gives 100 by 75 pixels.
    BMPDVC d(file.c_str(), 8, 0xFFFFFF, SCENE_INCH, 50);
    d.set_scale(1, 1, 1, 0, 0);
    d.begin_page(SCENE_PAGE, {0, 0});
    draw_scene(d);
  }
  std::vector<uint8_t> b = read_all(file);
  ASSERT_GT(b.size(), 54u);
  EXPECT_EQ(le32(b, 18), 100u);
  EXPECT_EQ(le32(b, 22), 75u);
}

TEST_F(BMP_TEST, WithoutAFileTheBitmapGoesToTheClipboard)
{
  {
    BMPDVC d(nullptr, 24, 0xFFFFFF, SCENE_INCH, 50);
    d.set_scale(1, 1, 1, 0, 0);
    d.begin_page(SCENE_PAGE, {0, 0});
    draw_scene(d);
  }
  EXPECT_TRUE(device_errors.empty());
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The clipboard keeps ownership of this handle, so the test does not delete the bitmap.
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  CloseClipboard();
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  ASSERT_NE(GetObject(bitmap, int(sizeof bm), &bm), 0);
  EXPECT_EQ(bm.bmWidth, 100);
  EXPECT_EQ(bm.bmHeight, 75);
}

TEST_F(BMP_TEST, ClipboardThatCannotOpenReportsAndLeaksNothing)
{
  ASSERT_TRUE(OpenClipboard(nullptr));  // someone else holds it
  {
    BMPDVC d(nullptr, 24, 0xFFFFFF, SCENE_INCH, 50);
    d.set_scale(1, 1, 1, 0, 0);
    d.begin_page(SCENE_PAGE, {0, 0});
  }
  // Released only after the block, so the clipboard is still held when the device's destructor
  // tries to hand over its bitmap.
  CloseClipboard();
  ASSERT_EQ(device_errors.size(), 1u);
  EXPECT_EQ(device_errors[0], "Unable to place bitmap on to clipboard!\n");
}

TEST_F(BMP_TEST, PackedDibInMemoryMatchesTheFile)
{
  // Nine pixels at one bit need (9 + 31) >> 5 = 1 word, so a row takes four bytes. No bits are
  // passed in, so the pixel values are undefined and only sizes and header fields are checked.
  HBITMAP bm = CreateBitmap(9, 3, 1, 1, nullptr);
  HGLOBAL block = write_dib(bm, nullptr, 1);
  ASSERT_NE(block, nullptr);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
  std::vector<uint8_t> b(p, p + GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  // Header, two colours, three rows of four bytes.
  ASSERT_EQ(b.size(), 40u + 8u + 12u);
  // A packed DIB has no file header, so each field lies 14 bytes earlier than in the exported
  // files.
  EXPECT_EQ(le32(b, 0), 40u);
  EXPECT_EQ(le32(b, 4), 9u);
  EXPECT_EQ(le16(b, 14), 1u);
  EXPECT_EQ(le32(b, 20), 12u);
  EXPECT_EQ(write_dib(nullptr, bm, nullptr, 1), 0);
  EXPECT_EQ(write_dib(nullptr, nullptr, 24), nullptr);
  DeleteObject(bm);
}

TEST(DibColours, CountsAndTableSizesByDepth)
{
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  const struct {
    WORD depth;
    int32_t colours;
  } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 0}, {32, 0}};
  for (const auto& c : cases) {
    h.biBitCount = c.depth;
    EXPECT_EQ(dib_colour_count(h), c.colours) << c.depth;
    EXPECT_EQ(dib_palette_size(h), c.colours * 4) << c.depth;
  }
  h.biBitCount = 8;
  // A count given in the header wins over the 256 that eight bits would allow.
  h.biClrUsed = 5;
  EXPECT_EQ(dib_colour_count(h), 5);
  // Size 12 marks the old core header, whose table entries have three bytes instead of four: 5 * 3
  // = 15.
  h.biSize = 12;
  EXPECT_EQ(dib_palette_size(h), 15);
}

// Pages rendered into memory bitmaps, one per page.
class MEMORY_PRINTER : public PRINTER_PAGES {
 public:
  MEMORY_PRINTER()
  {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
  }
  ~MEMORY_PRINTER() override
  {
    // A page still open must leave the DC before the DC is deleted.
    if (page) SelectObject(dc, previous);
    for (HBITMAP b : pages) DeleteObject(b);
    DeleteDC(dc);
  }
  HDC printer_dc() override { return dc; }
  int start_page() override
  {
    HDC screen = GetDC(nullptr);
    // Made from the screen and not from `dc`: a new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with it would lose the colours.
    page = CreateCompatibleBitmap(screen, 200, 150);
    ReleaseDC(nullptr, screen);
    previous = SelectObject(dc, page);
    // A new bitmap has undefined contents, so the paper is painted first.
    PatBlt(dc, 0, 0, 200, 150, WHITENESS);
    return 1;
  }
  int end_page() override
  {
    // A bitmap can be selected into one DC at a time, so the page is taken out here to let the
    // test select it into another.
    SelectObject(dc, previous);
    pages.push_back(page);
    page = nullptr;
    return 1;
  }
  HDC dc;
  HBITMAP page = nullptr;
  HGDIOBJ previous = nullptr;
  std::vector<HBITMAP> pages;
};

TEST_F(BMP_TEST, PrinterDeviceDrawsEachPageOnTheItsOwnPage)
{
  // Declared before the device that uses it, so it is destroyed after it.
  MEMORY_PRINTER printer;
  PRNDVC d(printer, SCENE_INCH);
  // The memory DC reports the screen's resolution.
  EXPECT_EQ(d.resolution_x, GetDeviceCaps(printer.dc, LOGPIXELSX));
  EXPECT_EQ(d.is_plotter(), 0);
  for (int page = 0; page < 2; ++page) {
    d.set_scale(1, 1, 1, 0, 0);
    d.set_device_size(200, 150);
    d.begin_page(SCENE_PAGE, {0, 0});
    GSTYLE ink;
    ink.init_fill(0, page == 0 ? 0x0000FF : 0xFF0000, -1);
    // The line runs at half the page height, which is row 75 of 150; the pixel checks below look
    // at its middle, x = 100.
    d.draw_line(0, SCENE_PAGE.y2 / 2, SCENE_PAGE.x2, SCENE_PAGE.y2 / 2, ink, 0);
    d.end_page();
  }
  ASSERT_EQ(printer.pages.size(), 2u);
  HDC check = CreateCompatibleDC(printer.dc);
  HGDIOBJ old = SelectObject(check, printer.pages[0]);
  EXPECT_EQ(GetPixel(check, 100, 75), 0x0000FFu);
  SelectObject(check, printer.pages[1]);
  EXPECT_EQ(GetPixel(check, 100, 75), 0xFF0000u);
  // Takes the last page out of this DC, so the printer's destructor can delete it.
  SelectObject(check, old);
  DeleteDC(check);
}

}  // namespace
