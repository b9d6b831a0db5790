// Pictures on the clipboard: ownership of bitmaps and metafiles, the DIB made
// from a bitmap, and the files other programs receive (BMP, placeable WMF, EMF).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/display/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/memory.h"
#include "platform/user/user.h"

namespace {

// Low byte first, as the clipboard formats store numbers; the bytes 0x28, 0x00 read as 40. The
// caller must leave enough bytes after the offset.
unsigned word_at(const std::vector<BYTE>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
DWORD dword_at(const std::vector<BYTE>& b, std::size_t at) { return word_at(b, at) | (word_at(b, at + 2) << 16); }

// Copies the whole block while it is locked, so the result stays usable after the handle is
// released.
std::vector<BYTE> global_bytes(HANDLE h)
{
  auto* p = static_cast<const BYTE*>(GlobalLock(h));
  std::vector<BYTE> v(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return v;
}

class CLIPBOARD_IMAGE : public ::testing::Test {
 protected:
  void SetUp() override { reset_window_manager(); }
  void TearDown() override { reset_window_manager(); }

  static bool put(UINT format, HANDLE data)
  {
    if (!OpenClipboard(nullptr)) return false;
    // The clipboard must be open and emptied before data is set. Once SetClipboardData returns the
    // handle, the clipboard owns it and the test must not free it.
    bool ok = EmptyClipboard() && SetClipboardData(format, data) == data;
    CloseClipboard();
    return ok;
  }
  // A 5 by 3 bitmap, white with a red pixel at (1, 0) and a blue one at (4, 2).
  static HBITMAP small_bitmap(bool mono)
  {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // The colour bitmap is made to match the screen DC, because a new memory DC holds a monochrome
    // bitmap and would give a monochrome match.
    HBITMAP bm = mono ? CreateBitmap(5, 3, 1, 1, nullptr) : CreateCompatibleBitmap(screen, 5, 3);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, 5, 3, WHITENESS);
    SetPixel(dc, 1, 0, mono ? RGB(0, 0, 0) : RGB(255, 0, 0));
    SetPixel(dc, 4, 2, mono ? RGB(0, 0, 0) : RGB(0, 0, 255));
    // The bitmap has to be out of the DC before it is handed on, since a bitmap can be selected
    // into one DC at a time and cannot be deleted while selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteDC(screen);
    return bm;
  }
};

TEST_F(CLIPBOARD_IMAGE, BitmapIsOwnedAndGivesADib)
{
  HBITMAP bm = small_bitmap(false);
  ASSERT_TRUE(put(CF_BITMAP, bm));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_BITMAP), bm);
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  std::vector<BYTE> d = global_bytes(dib);
  // The offsets follow BITMAPINFOHEADER: header size at 0, width at 4, height at 8, planes at 12,
  // bits per pixel at 14 and image size at 20.
  EXPECT_EQ(dword_at(d, 0), 40u);
  EXPECT_EQ(dword_at(d, 4), 5u);
  EXPECT_EQ(dword_at(d, 8), 3u);  // bottom-up
  EXPECT_EQ(word_at(d, 12), 1u);
  EXPECT_EQ(word_at(d, 14), 24u);
  EXPECT_EQ(dword_at(d, 20), 3u * 16);  // rows of 15 bytes padded to 16
  // 40 bytes of header and three rows of 16; at 24 bits no colour table comes between them.
  ASSERT_EQ(d.size(), 40u + 48);
  // top row (the last in the file): red at x = 1, as blue, green, red bytes
  EXPECT_EQ(d[40 + 32 + 3], 0);
  // Past the header, 32 bytes skip the two lower rows, 3 skip pixel 0, and 2 more reach the red
  // byte of pixel 1.
  EXPECT_EQ(d[40 + 32 + 5], 255);
  // bottom row (the first): blue at x = 4
  EXPECT_EQ(d[40 + 12], 255);
  EXPECT_EQ(d[40 + 14], 0);
  EXPECT_EQ(GetClipboardData(CF_DIB), dib) << "made once";
  // emptying releases the bitmap and the DIB made from it
  EXPECT_TRUE(EmptyClipboard());
  CloseClipboard();
  BITMAP info;
  // GetObject returns 0 for a handle that no longer exists, which shows the bitmap was deleted
  // with the clipboard's contents.
  EXPECT_EQ(GetObject(bm, sizeof info, &info), 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(CLIPBOARD_IMAGE, MonochromeBitmapGivesAOneBitDib)
{
  ASSERT_TRUE(put(CF_BITMAP, small_bitmap(true)));
  std::vector<BYTE> bmp;
  ASSERT_TRUE(display_clipboard_bytes("image/bmp", bmp));
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(dword_at(bmp, 2), bmp.size());
  EXPECT_EQ(dword_at(bmp, 10), 62u) << "14 + 40 + two colours";
  // The bit count is 14 bytes into the info header, which itself follows the 14 bytes of the file
  // header.
  EXPECT_EQ(word_at(bmp, 14 + 14), 1u);
  EXPECT_EQ(dword_at(bmp, 54), 0x000000u);  // black, then white
  EXPECT_EQ(dword_at(bmp, 58), 0xFFFFFFu);
}

TEST_F(CLIPBOARD_IMAGE, BmpFileIsReadByAnImageReader)
{
  ASSERT_TRUE(put(CF_BITMAP, small_bitmap(false)));
  std::vector<std::string> types = display_clipboard_types();
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types[0], "image/bmp");
  std::vector<BYTE> bmp;
  ASSERT_TRUE(display_clipboard_bytes("image/bmp", bmp));
  // The pixels start right after the headers, 14 + 40, since a 24-bit picture has no colour table.
  EXPECT_EQ(dword_at(bmp, 10), 54u);
  EXPECT_FALSE(display_clipboard_bytes("image/x-emf", bmp)) << "not on the clipboard";
  // Fetched again so that the reader below does not depend on what the failed request left in the
  // buffer.
  ASSERT_TRUE(display_clipboard_bytes("image/bmp", bmp));
  // The header checks above have already run, so a machine without the Python library skips just
  // the decoding.
  if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-pil is not installed";
  char path[] = "/tmp/talo-clip-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bmp.data(), bmp.size()), static_cast<ssize_t>(bmp.size()));
  close(fd);
  std::string cmd = std::string("/usr/bin/python3 -c \"from PIL import Image; i=Image.open('") + path +
                    "').convert('RGB'); print(i.size, i.getpixel((1,0)), i.getpixel((4,2)), i.getpixel((0,0)))\"";
  FILE* p = popen(cmd.c_str(), "r");
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  pclose(p);
  std::remove(path);
  // The size, the red, the blue and one white pixel. Rows in the wrong order would put the red at
  // (1, 2), and swapped bytes would exchange red and blue.
  EXPECT_STREQ(line, "(5, 3) (255, 0, 0) (0, 0, 255) (255, 255, 255)\n");
}

TEST_F(CLIPBOARD_IMAGE, MetafilePictureBecomesAPlaceableFile)
{
  HDC dc = CreateMetaFile(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 1200, 600, nullptr);
  Rectangle(dc, 10, 10, 1190, 590);
  HMETAFILE mf = CloseMetaFile(dc);
  // The first call, with no buffer, returns the size; the second fills the vector.
  std::vector<BYTE> bits(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
  HGLOBAL block = GlobalAlloc(GHND, sizeof(METAFILEPICT));
  auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
  *pict = METAFILEPICT{MM_ANISOTROPIC, 1200 * 2540 / 600, 600 * 2540 / 600, mf};
  GlobalUnlock(block);
  ASSERT_TRUE(put(CF_METAFILEPICT, block));
  std::vector<std::string> types = display_clipboard_types();
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0], "image/x-wmf");
  std::vector<BYTE> file;
  ASSERT_TRUE(display_clipboard_bytes("image/x-wmf", file));
  // A header of 22 bytes goes in front of the metafile's bits, which follow unchanged.
  ASSERT_EQ(file.size(), 22 + bits.size());
  EXPECT_EQ(dword_at(file, 0), 0x9AC6CDD7u);
  EXPECT_EQ(word_at(file, 10), 1200u);
  EXPECT_EQ(word_at(file, 12), 600u);
  // The picture's extents are in hundredths of a millimetre: 1200 * 2540 / 600 = 5080, or two
  // inches. The 1200 window units over two inches give 600 to the inch.
  EXPECT_EQ(word_at(file, 14), 600u) << "units per inch";
  EXPECT_TRUE(std::equal(bits.begin(), bits.end(), file.begin() + 22));
  // the clipboard owns the metafile: emptying it deletes the metafile too
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE back = GetClipboardData(CF_METAFILEPICT);
  EXPECT_EQ(back, block);
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(GetMetaFileBitsEx(mf, 0, nullptr), 0u);
}

TEST_F(CLIPBOARD_IMAGE, EnhancedMetafileIsOfferedAsItsBits)
{
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  Ellipse(dc, 0, 0, 100, 50);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  std::vector<BYTE> bits(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), bits.data());
  ASSERT_TRUE(put(CF_ENHMETAFILE, emf));
  std::vector<BYTE> file;
  ASSERT_TRUE(display_clipboard_bytes("image/x-emf", file));
  // Unlike the placeable file, the enhanced metafile gets no extra header, so the bytes match
  // exactly.
  EXPECT_EQ(file, bits);
  // a new picture replaces the old one, which is released
  HDC again = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  HENHMETAFILE second = CloseEnhMetaFile(again);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // EmptyClipboard is not called here, so setting the same format again must by itself release the
  // earlier picture.
  SetClipboardData(CF_ENHMETAFILE, second);
  CloseClipboard();
  EXPECT_EQ(GetEnhMetaFileBits(emf, 0, nullptr), 0u);
  EXPECT_NE(GetEnhMetaFileBits(second, 0, nullptr), 0u);
}

}  // namespace
