// Bitmaps, BitBlt and GetDIBits, and a BMP file written from GetDIBits that
// an outside image reader must read back pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/platform/gdi_canvas.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);

TEST(GdiBitmaps, CreateBitmapAndGetObject)
{
  // Each row takes two bytes, the high bit being the leftmost pixel: 0xA0 is 10100000 and 0x50 is
  // 01010000, so only the top three bits of each row count.
  const BYTE bits[] = {0xA0, 0x00, 0x50, 0x00};  // rows of a 3-pixel mono bitmap, word-aligned: 101, 010
  HBITMAP mono = CreateBitmap(3, 2, 1, 1, bits);
  BITMAP bm;
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmPlanes, 1);
  // Three bits need one byte, but CreateBitmap rows are padded to 16 bits, hence 2.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  // The DC still has its default colours, so a 1 bit reads as white and a 0 bit as black.
  EXPECT_EQ(GetPixel(dc, 0, 0), WHITE);
  EXPECT_EQ(GetPixel(dc, 1, 0), BLACK);
  EXPECT_EQ(GetPixel(dc, 1, 1), WHITE);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
  // a bitmap compatible with a monochrome DC is monochrome; with the screen, 32-bit
  HBITMAP like_mono = CreateCompatibleBitmap(dc, 10, 10);
  GetObject(like_mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 33, 7);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // 33 pixels of 4 bytes are 132 bytes, already a whole number of words, so there is no padding.
  EXPECT_EQ(bm.bmWidthBytes, 132);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
  // Millimetres at 96 pixels per inch: pixels * 25.4 / 96, scaled by ten to stay in integers. A
  // width of 1920 gives 508.
  EXPECT_EQ(GetDeviceCaps(screen, HORZSIZE), GetDeviceCaps(screen, HORZRES) * 254 / 960);
  // a bitmap goes into one DC at a time
  HDC other = CreateCompatibleDC(nullptr);
  // mono is still selected in dc, so the second selection must fail with null. It succeeds once dc
  // has taken its old bitmap back.
  EXPECT_EQ(SelectObject(other, mono), nullptr);
  SelectObject(dc, old);
  EXPECT_NE(SelectObject(other, mono), nullptr);
  DeleteDC(other);  // leaves the bitmap alive
  EXPECT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  for (HBITMAP b : {mono, like_mono, colour}) DeleteObject(b);
  DeleteDC(dc);
  DeleteDC(screen);
}

TEST(GdiBitmaps, DrawingOnAMonochromeBitmapGivesBlackOrWhite)
{
  CANVAS cv(8, 8, WHITE, 1);
  SetPixel(cv.dc, 1, 1, RGB(200, 190, 230));
  SetPixel(cv.dc, 2, 1, RGB(90, 20, 40));
  EXPECT_EQ(cv.at(1, 1), WHITE);
  EXPECT_EQ(cv.at(2, 1), BLACK);
  // XOR works on the stored bit, not on the colour: the pixel holds 1 and white is 1, so 1 ^ 1
  // leaves 0, black.
  SetROP2(cv.dc, R2_XORPEN);
  SetPixel(cv.dc, 1, 1, RGB(255, 255, 255));
  EXPECT_EQ(cv.at(1, 1), BLACK);
}

TEST(GdiBitmaps, BitBltRasterOperations)
{
  // The low four bits, 1100 for the source and 1010 for the destination, hold every pairing of a
  // source bit with a destination bit, so each result spells out the operation's truth table: AND
  // gives 1000 (8), OR 1110 (E), XOR 0110 (6). The high four bits are zero in both, so the
  // inverting operations turn them into F.
  constexpr COLORREF S = RGB(0x0C, 0x0C, 0x0C), D = RGB(0x0A, 0x0A, 0x0A);
  struct ROPCASE {
    const char* name;
    DWORD rop;
    COLORREF want;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCAND", SRCAND, RGB(0x08, 0x08, 0x08)},
      {"SRCPAINT", SRCPAINT, RGB(0x0E, 0x0E, 0x0E)},
      {"SRCINVERT", SRCINVERT, RGB(0x06, 0x06, 0x06)},
      {"NOTSRCCOPY", NOTSRCCOPY, RGB(0xF3, 0xF3, 0xF3)},
      {"DSTINVERT", DSTINVERT, RGB(0xF5, 0xF5, 0xF5)},
      {"BLACKNESS", BLACKNESS, BLACK},
      {"WHITENESS", WHITENESS, WHITE},
  };
  CANVAS src(4, 4, S);
  for (const ROPCASE& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh destination for each case, because the previous operation would have replaced D.
    CANVAS dst(8, 8, D);
    EXPECT_TRUE(BitBlt(dst.dc, 2, 2, 4, 4, src.dc, 0, 0, c.rop));
    EXPECT_EQ(dst.at(3, 3), c.want);
    // The copied block covers 2 to 5 both ways, so (1, 1) and (6, 6) are its diagonal neighbours
    // and must stay untouched.
    EXPECT_EQ(dst.at(1, 1), D);
    EXPECT_EQ(dst.at(6, 6), D);
  }
}

TEST(GdiBitmaps, MonochromeToColourTakesTextAndBackgroundColours)
{
  const BYTE bits[] = {0xF0, 0x00, 0x0F, 0x00};  // row 0: 11110000, row 1: 00001111
  HBITMAP mono = CreateBitmap(8, 2, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  CANVAS dst(8, 2);
  // The colours are taken from the destination DC when the source is monochrome: 0 bits become its
  // text colour and 1 bits its background colour.
  SetTextColor(dst.dc, RED);
  SetBkColor(dst.dc, BLUE);
  BitBlt(dst.dc, 0, 0, 8, 2, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), BLUE);  // 1 bits
  EXPECT_EQ(dst.at(7, 0), RED);   // 0 bits
  EXPECT_EQ(dst.at(0, 1), RED);
  EXPECT_EQ(dst.at(7, 1), BLUE);

  // colour to monochrome: the source's background colour becomes 1 (white), the rest 0
  CANVAS colour(4, 1, RGB(10, 20, 30));
  SetPixel(colour.dc, 2, 0, RGB(200, 200, 200));
  // In this direction it is the source DC's background colour that counts, and it is matched
  // against the pixels: the fill equals it and gives 1, while the pixel at 2 differs and gives 0.
  SetBkColor(colour.dc, RGB(10, 20, 30));
  BitBlt(mdc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), WHITE);
  EXPECT_EQ(GetPixel(mdc, 2, 0), BLACK);
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

// A monochrome stencil (shape black on white) stamped in a colour: clear the
// shape with SRCAND, then paint it with the colour through SRCPAINT, or SRCINVERT
// alone when drawing in XOR.
void stamp(HDC dest, HDC stencil, int x, int y, int w, int h, COLORREF colour, bool xor_mode)
{
  if (!xor_mode) {
    // With these colours the stencil's 0 bits turn black and its 1 bits white, so SRCAND zeroes
    // the shape and keeps everything around it. Without this pass the SRCPAINT below would mix the
    // colour with what was there.
    SetTextColor(dest, BLACK);
    SetBkColor(dest, WHITE);
    BitBlt(dest, x, y, w, h, stencil, 0, 0, SRCAND);
  }
  SetTextColor(dest, colour);
  // The surroundings become black, which is zero, and both OR and XOR with zero leave the
  // destination alone. The text and background colours set here stay on dest after the call.
  SetBkColor(dest, BLACK);
  BitBlt(dest, x, y, w, h, stencil, 0, 0, xor_mode ? SRCINVERT : SRCPAINT);
}

TEST(GdiBitmaps, MonochromeStencilStampsAShapeInAColour)
{
  HBITMAP bits = CreateBitmap(16, 9, 1, 1, nullptr);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, bits);
  // CreateBitmap was given no bits, so the contents are undefined until this makes every pixel 1,
  // the stencil's "outside".
  PatBlt(mdc, 0, 0, 16, 9, WHITENESS);
  HGDIOBJ old_pen = SelectObject(mdc, GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = SelectObject(mdc, GetStockObject(BLACK_BRUSH));
  Ellipse(mdc, 0, 0, 9, 9);
  // The return value is dropped on purpose: old_pen already holds the pen the DC came with, and
  // that is the one to restore at the end.
  SelectObject(mdc, GetStockObject(WHITE_PEN));
  // LineTo leaves out its end point, so this whitens pixels 3, 4 and 5 of row 4. The check at
  // stencil position (4, 4) falls in the middle of them.
  MoveToEx(mdc, 3, 4, nullptr);
  LineTo(mdc, 6, 4);  // a hole across the middle
  CANVAS cv(20, 12, RGB(10, 200, 90));
  stamp(cv.dc, mdc, 2, 1, 9, 9, RGB(200, 0, 100), false);
  EXPECT_EQ(cv.at(2 + 4, 1 + 1), RGB(200, 0, 100));  // inside the shape
  EXPECT_EQ(cv.at(2 + 4, 1 + 4), RGB(10, 200, 90));  // the hole keeps what was there
  EXPECT_EQ(cv.at(2, 1), RGB(10, 200, 90));          // the corner is outside the disc
  // Every pixel is either the stamp's colour or the old one, so no third colour appears along the
  // edges or in the hole.
  EXPECT_EQ(cv.count(RGB(200, 0, 100)) + cv.count(RGB(10, 200, 90)), 20 * 12);
  // in XOR the same stamp twice leaves the picture as it was
  CANVAS x(20, 12, RGB(10, 200, 90));
  stamp(x.dc, mdc, 2, 1, 9, 9, RGB(255, 255, 255), true);
  // Each channel is XORed with 255: 10 gives 245, 200 gives 55 and 90 gives 165.
  EXPECT_EQ(x.at(2 + 4, 1 + 1), RGB(245, 55, 165));
  stamp(x.dc, mdc, 2, 1, 9, 9, RGB(255, 255, 255), true);
  EXPECT_EQ(x.count(RGB(10, 200, 90)), 20 * 12);
  SelectObject(mdc, old_pen);
  SelectObject(mdc, old_brush);
  SelectObject(mdc, old);
  DeleteObject(bits);
  DeleteDC(mdc);
}

TEST(GdiBitmaps, BitBltIsClippedByTheDestinationAndTheSource)
{
  CANVAS src(10, 10, RED);
  CANVAS dst(20, 20);
  HRGN r = CreateRectRgn(5, 5, 12, 12);
  SelectClipRgn(dst.dc, r);
  // SelectClipRgn works from a copy of the region, so the handle can go before the blit.
  DeleteObject(r);
  BitBlt(dst.dc, 0, 0, 20, 20, src.dc, 0, 0, SRCCOPY);
  // The clip allows 5 to 11 and the source has only 0 to 9, so just 5 to 9 turn red in each
  // direction.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(dst.at(x, y), (x >= 5 && x < 10 && y >= 5 && y < 10) ? RED : WHITE) << x << "," << y;
  // a source origin past the bitmap's edge copies only what exists
  CANVAS dst2(10, 10);
  // Destination (x, y) reads source (x + 7, y - 3), which exists only for x from 0 to 2 and y from
  // 3 to 9. The checks take two corners of that area and a pixel just outside it on each side.
  BitBlt(dst2.dc, 0, 0, 10, 10, src.dc, 7, -3, SRCCOPY);
  EXPECT_EQ(dst2.at(0, 3), RED);
  EXPECT_EQ(dst2.at(2, 9), RED);
  EXPECT_EQ(dst2.at(3, 3), WHITE);
  EXPECT_EQ(dst2.at(0, 2), WHITE);
}

TEST(GdiBitmaps, BitBltWithinOneBitmapScrollsWithoutSmearing)
{
  CANVAS cv(10, 1);
  // Every pixel gets its own red value, so a pixel copied twice shows up.
  for (int x = 0; x < 10; ++x) SetPixel(cv.dc, x, 0, RGB(x, 0, 0));
  // Source and destination overlap by eight pixels. A plain left-to-right copy would read pixels
  // it had just written and spread pixel 0 along the whole row.
  BitBlt(cv.dc, 1, 0, 9, 1, cv.dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 10; ++x) EXPECT_EQ(cv.at(x, 0), RGB(x - 1, 0, 0));
}

TEST(GdiBitmaps, PatBltUsesTheSelectedBrush)
{
  CANVAS cv(10, 10, RGB(0x0A, 0x0A, 0x0A));
  HBRUSH b = CreateSolidBrush(RGB(0x0C, 0x0C, 0x0C));
  HGDIOBJ old = SelectObject(cv.dc, b);
  // PATINVERT XORs the brush with the destination: 0x0A ^ 0x0C is 0x06, on columns 0 to 4.
  PatBlt(cv.dc, 0, 0, 5, 10, PATINVERT);
  // The starting corner is left out: from (9, 9) this fills columns 5 to 8 and rows 0 to 8, so
  // column 9 and row 9 keep the old colour.
  PatBlt(cv.dc, 9, 9, -4, -9, PATCOPY);  // negative sizes run left and up
  EXPECT_EQ(cv.at(2, 2), RGB(0x06, 0x06, 0x06));
  EXPECT_EQ(cv.at(9, 0), RGB(0x0A, 0x0A, 0x0A));
  EXPECT_EQ(cv.at(5, 0), RGB(0x0C, 0x0C, 0x0C));
  EXPECT_EQ(cv.at(8, 8), RGB(0x0C, 0x0C, 0x0C));
  EXPECT_EQ(cv.at(9, 9), RGB(0x0A, 0x0A, 0x0A));
  // SRCCOPY needs a source, and PatBlt has none to give it, so the call must fail.
  EXPECT_FALSE(PatBlt(cv.dc, 0, 0, 1, 1, SRCCOPY));
  SelectObject(cv.dc, old);
  DeleteObject(b);
}

// A BITMAPINFO with room for 256 colours.
struct DIBINFO {
  BITMAPINFOHEADER header{};
  RGBQUAD colours[256]{};
  // The cast relies on the header being the first member with the colours right behind it, the
  // layout of BITMAPINFO, whose own table is declared with a single entry.
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

struct DIBCASE {
  int depth;
  COLORREF pixel;
  unsigned index_or_value;  // colour index, or the packed BGR for 24 bits
};

TEST(GdiBitmaps, GetDIBitsAtEachDepth)
{
  // 3 x 2 pixels: row 0 = the test colour, black, white; row 1 = white, white, the test colour
  const DIBCASE cases[] = {
      {1, RGB(200, 200, 200), 1}, {1, RGB(60, 60, 60), 0},    {4, RGB(250, 10, 10), 9},   {4, RGB(200, 200, 200), 7},
      {4, RGB(120, 130, 128), 8}, {8, RGB(52, 101, 150), 67}, {8, RGB(128, 128, 128), 8}, {24, RGB(1, 2, 3), 0x010203},
  };
  for (const DIBCASE& c : cases) {
    SCOPED_TRACE(c.depth);
    CANVAS cv(3, 2);
    SetPixel(cv.dc, 0, 0, c.pixel);
    SetPixel(cv.dc, 1, 0, BLACK);
    SetPixel(cv.dc, 2, 1, c.pixel);
    DIBINFO di;
    di.header.biSize = sizeof(BITMAPINFOHEADER);
    di.header.biWidth = 3;
    di.header.biHeight = 2;
    di.header.biPlanes = 1;
    di.header.biBitCount = static_cast<WORD>(c.depth);
    // The non-zero filler makes a byte that was never written differ from index 0, which is what
    // black must give. The largest case, 24 bits, needs 24 of the 64 bytes.
    std::vector<BYTE> bits(64, 0xEE);
    SelectObject(cv.dc, cv.old);  // a bitmap is read while no DC draws on it
    ASSERT_EQ(GetDIBits(cv.dc, cv.bitmap, 0, 2, bits.data(), di.info(), DIB_RGB_COLORS), 2);
    cv.old = SelectObject(cv.dc, cv.bitmap);
    // Rows are padded to 32 bits: three pixels take 4 bytes at 1, 4 and 8 bits, and at 24 bits 72
    // bits round up to 12 bytes.
    std::size_t stride = static_cast<std::size_t>(((c.depth * 3 + 31) / 32) * 4);
    EXPECT_EQ(di.header.biSizeImage, stride * 2);
    // bottom-up: the first stored row is the bitmap's row 1
    const BYTE* row1 = bits.data();
    const BYTE* row0 = bits.data() + stride;
    // Reads one pixel from a packed row. The leftmost pixel sits in the high bit or high nibble,
    // so at 4 bits x = 1 is the low half of byte 0. At 24 bits the bytes are stored blue, green,
    // red and are put together as 0xRRGGBB.
    auto value = [&](const BYTE* row, int x) -> unsigned {
      switch (c.depth) {
        case 1:
          return (row[0] >> (7 - x)) & 1;
        case 4:
          return (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
        case 8:
          return row[x];
        default:
          return (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
      }
    };
    EXPECT_EQ(value(row0, 0), c.index_or_value);
    EXPECT_EQ(value(row1, 2), c.index_or_value);
    // White is index 15 at 8 bits as well as at 4, not the last entry of the table.
    unsigned white = c.depth == 1 ? 1 : c.depth == 4 ? 15 : c.depth == 8 ? 15 : 0xFFFFFF;
    EXPECT_EQ(value(row0, 1), 0u);
    EXPECT_EQ(value(row0, 2), white);
    EXPECT_EQ(value(row1, 0), white);
    if (c.depth <= 8) {
      // the table entry is the colour the index stands for
      RGBQUAD q = di.colours[c.index_or_value];
      // The drawn colour 52, 101, 150 is not in the table, so the pixel takes an entry close to
      // it.
      if (c.depth == 8 && c.index_or_value == 67) {
        EXPECT_EQ(q.rgbRed, 51);
        EXPECT_EQ(q.rgbGreen, 102);
        EXPECT_EQ(q.rgbBlue, 153);
      }
      if (c.depth == 4 && c.index_or_value == 7) {
        EXPECT_EQ(q.rgbRed, 192);
      }
    }
  }
}

TEST(GdiBitmaps, GetDIBitsDescribesAndReadsTopDown)
{
  CANVAS cv(5, 3);
  SetPixel(cv.dc, 4, 0, RED);
  SelectObject(cv.dc, cv.old);
  DIBINFO di;
  di.header.biSize = sizeof(BITMAPINFOHEADER);
  // With no buffer and a bit count of 0, GetDIBits only fills in the header with the bitmap's own
  // size and depth.
  ASSERT_NE(GetDIBits(cv.dc, cv.bitmap, 0, 0, nullptr, di.info(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(di.header.biWidth, 5);
  EXPECT_EQ(di.header.biHeight, 3);
  EXPECT_EQ(di.header.biBitCount, 32);
  di.header.biBitCount = 24;
  // A negative height asks for the top row first.
  di.header.biHeight = -3;
  std::vector<BYTE> bits(16 * 3);
  ASSERT_EQ(GetDIBits(cv.dc, cv.bitmap, 0, 3, bits.data(), di.info(), DIB_RGB_COLORS), 3);
  // Five pixels take 15 bytes, padded to 16. Pixel 4 starts at byte 12, so 12 is its blue and 14
  // its red.
  EXPECT_EQ(bits[12], 0);    // blue
  EXPECT_EQ(bits[14], 255);  // red, first row
  // a later start reads fewer lines
  EXPECT_EQ(GetDIBits(cv.dc, cv.bitmap, 2, 5, bits.data(), di.info(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(GetDIBits(cv.dc, cv.bitmap, 3, 1, bits.data(), di.info(), DIB_RGB_COLORS), 0);
  di.header.biBitCount = 16;
  EXPECT_EQ(GetDIBits(cv.dc, cv.bitmap, 0, 3, bits.data(), di.info(), DIB_RGB_COLORS), 0);
  // Back into the DC, since CANVAS reads its pixels through it and its destructor selects `old`
  // before deleting the bitmap.
  cv.old = SelectObject(cv.dc, cv.bitmap);
}

void put16(std::vector<BYTE>& b, unsigned v)
{
  // Low byte first, as BMP files need whatever the host's byte order: 0x4D42 is written as 0x42,
  // 0x4D, the letters "BM".
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
void put32(std::vector<BYTE>& b, unsigned v)
{
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A BMP file from GetDIBits, written field by field.
std::vector<BYTE> bmp_of(HDC dc, HBITMAP bitmap, int depth)
{
  DIBINFO di;
  di.header.biSize = sizeof(BITMAPINFOHEADER);
  // The first call supplies width and height. Only then is the depth replaced, so that the second
  // call converts to the wanted format and fills the colour table.
  GetDIBits(dc, bitmap, 0, 0, nullptr, di.info(), DIB_RGB_COLORS);
  di.header.biBitCount = static_cast<WORD>(depth);
  int height = di.header.biHeight;
  // The height is positive here, so the rows come out bottom-up, the order the file's positive
  // height promises.
  std::vector<BYTE> image(static_cast<std::size_t>(((depth * di.header.biWidth + 31) / 32) * 4 * height));
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), image.data(), di.info(), DIB_RGB_COLORS);
  unsigned colours = depth <= 8 ? 1u << depth : 0;
  // The pixels start after the 14-byte file header, the 40-byte info header and the table: byte
  // 1078 at 8 bits, byte 54 at 24 bits, which has no table.
  unsigned offset = 14 + 40 + colours * 4;
  std::vector<BYTE> f;
  put16(f, 0x4D42);
  put32(f, offset + static_cast<unsigned>(image.size()));
  put32(f, 0);
  put32(f, offset);
  const BITMAPINFOHEADER& h = di.header;
  put32(f, 40);
  put32(f, static_cast<unsigned>(h.biWidth));
  put32(f, static_cast<unsigned>(h.biHeight));
  put16(f, 1);
  put16(f, h.biBitCount);
  put32(f, 0);
  put32(f, h.biSizeImage);
  put32(f, 0);
  put32(f, 0);
  // Zero colours used means a full table of 2^depth entries, which is what the loop below writes.
  put32(f, 0);
  put32(f, 0);
  for (unsigned i = 0; i < colours; ++i) {
    f.push_back(di.colours[i].rgbBlue);
    f.push_back(di.colours[i].rgbGreen);
    f.push_back(di.colours[i].rgbRed);
    f.push_back(0);
  }
  f.insert(f.end(), image.begin(), image.end());
  return f;
}

TEST(GdiBitmaps, BmpFromGetDIBitsReadsBackInAnOutsideReader)
{
  if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-pil is not installed, so no outside reader can check the BMP";
  // 13 pixels leave padding in the row at every depth tested: 13, 52, 104 and 312 bits become 4,
  // 8, 16 and 40 bytes. A wrong stride would therefore shift the picture.
  CANVAS cv(13, 7, RGB(0, 128, 128));
  {
    // TOOLS lives only in this block, so the pen and brush are deselected and deleted before the
    // bitmap is read.
    TOOLS t(cv.dc, CreatePen(PS_SOLID, 0, RGB(255, 255, 0)), CreateSolidBrush(RGB(128, 0, 0)));
    Rectangle(cv.dc, 1, 1, 9, 6);
    MoveToEx(cv.dc, 0, 6, nullptr);
    LineTo(cv.dc, 13, 0);
  }
  for (int depth : {1, 4, 8, 24}) {
    SCOPED_TRACE(depth);
    // The depth and the process id in the name keep test processes running side by side from
    // overwriting each other's files.
    std::string path =
        testing::TempDir() + "gdi_dib_" + std::to_string(depth) + "_" + std::to_string(getpid()) + ".bmp";
    std::vector<BYTE> file = bmp_of(cv.dc, cv.bitmap, depth);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the reader opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // The script prints the size on one line, then every pixel as "r,g,b" separated by spaces, row
    // by row from the top. The loops below read them in the same order.
    std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                      "').convert('RGB'); print(im.size[0], im.size[1]); "
                      "print(' '.join('%d,%d,%d' % im.getpixel((x, y)) for y in range(im.size[1]) for x in "
                      "range(im.size[0])))\"";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << out;
    std::remove(path.c_str());
    std::istringstream in(out);
    int w = 0, h = 0;
    in >> w >> h;
    ASSERT_EQ(w, 13);
    ASSERT_EQ(h, 7);
    // What the reader sees is what GetDIBits gave: compare with the same file's own decoding.
    DIBINFO di;
    di.header.biSize = sizeof(BITMAPINFOHEADER);
    di.header.biWidth = 13;
    // Top-down, so that row y of the buffer is row y of the reader's output.
    di.header.biHeight = -7;
    di.header.biPlanes = 1;
    di.header.biBitCount = 24;
    std::vector<BYTE> truth(static_cast<std::size_t>(((24 * 13 + 31) / 32) * 4 * 7));
    GetDIBits(cv.dc, cv.bitmap, 0, 7, truth.data(), di.info(), DIB_RGB_COLORS);
    DIBINFO dq;
    dq.header = di.header;
    dq.header.biBitCount = static_cast<WORD>(depth);
    std::vector<BYTE> quant(static_cast<std::size_t>(((depth * 13 + 31) / 32) * 4 * 7));
    GetDIBits(cv.dc, cv.bitmap, 0, 7, quant.data(), dq.info(), DIB_RGB_COLORS);
    // Both buffers hold exactly seven rows, so the division gives back the padded row size.
    std::size_t qstride = quant.size() / 7, tstride = truth.size() / 7;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        std::string px;
        in >> px;
        int r, g, b;
        ASSERT_EQ(std::sscanf(px.c_str(), "%d,%d,%d", &r, &g, &b), 3);
        COLORREF want;
        // At 24 bits nothing is reduced to a table, so the pixel must also equal what the canvas
        // itself holds.
        if (depth == 24) {
          const BYTE* t = truth.data() + tstride * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x);
          want = RGB(t[2], t[1], t[0]);
          EXPECT_EQ(want, cv.at(x, y));
        } else {
          const BYTE* row = quant.data() + qstride * static_cast<std::size_t>(y);
          // The index is unpacked by hand: at 4 bits x = 5 is the low nibble of byte 2, and at 1
          // bit x = 9 is bit 6 of byte 1.
          unsigned idx = depth == 8   ? row[x]
                         : depth == 4 ? (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF
                                      : (row[x / 8] >> (7 - x % 8)) & 1;
          // The reader shows the table's colour, not the one drawn, so the expected value goes
          // through the table too.
          want = RGB(dq.colours[idx].rgbRed, dq.colours[idx].rgbGreen, dq.colours[idx].rgbBlue);
        }
        ASSERT_EQ(RGB(r, g, b), want) << x << "," << y;
      }
  }
}

}  // namespace
