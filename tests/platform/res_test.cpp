// Resources: the .res reader's refusals, lookups by name and number, strings,
// bitmaps, icons and cursors from a windres-built set embedded in the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/res/dlgtemplate.h"
#include "platform/res/res.h"
#include "platform/user/user.h"

// The array is declared without a bound, so sizeof cannot give its length; the second symbol
// carries it.
extern const unsigned char talo_res_test_platform_res[];
extern const std::size_t talo_res_test_platform_res_size;

namespace {
// A made-up handle with no module behind it. It serves as the key under which a set is registered
// and looked up.
HINSTANCE const test_instance = reinterpret_cast<HINSTANCE>(0x7E57);

// Registers the embedded set before each test and drops it afterwards, so no test depends on what
// another left registered. When the assertion in SetUp fails, the test body is skipped but
// TearDown still runs. Tests written with plain TEST get no set from here.
class Res : public ::testing::Test {
 protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(register_resources(test_instance, talo_res_test_platform_res, talo_res_test_platform_res_size, &error))
        << error;
  }
  void TearDown() override { unregister_resources(test_instance); }
};

// One entry of a .res image: header (sizes, ordinal type and name, fixed fields), data, padding.
void put_entry(std::vector<BYTE>& out, WORD type, WORD name, const std::vector<BYTE>& data)
{
  // Both writers store the low byte first whatever the host's byte order: 0x0409 goes out as 09
  // 04.
  auto u16 = [&](unsigned v) { out.push_back(v & 0xFF), out.push_back(v >> 8 & 0xFF); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  // The stored size counts the data alone. The zeros added at the end are left out of it, so a
  // reader has to round up to four bytes to reach the next entry.
  u32(static_cast<unsigned>(data.size()));
  // The header size covers itself and the data size (8 bytes), the type and name (8) and the fixed
  // fields (16). It stays 32 because both ids are numbers; a text name would lengthen it.
  u32(32);
  // 0xFFFF says that a number follows; any other first word would begin a UTF-16 name.
  u16(0xFFFF), u16(type), u16(0xFFFF), u16(name);
  u32(0), u16(0x30), u16(0x409), u32(0), u32(0);
  out.insert(out.end(), data.begin(), data.end());
  while (out.size() % 4) out.push_back(0);
}

// Builds a 68-byte image that the refusal tests damage by fixed offset. The empty marker entry
// fills bytes 0 to 31. The second entry has its data size at 32, header size at 36, type at 40,
// name at 44 and four data bytes from 64. Changing either entry's layout shifts those offsets.
std::vector<BYTE> good_image()
{
  std::vector<BYTE> img;
  put_entry(img, 0, 0, {});
  put_entry(img, 6, 1, {1, 0, 'x', 0});
  return img;
}
}  // namespace

TEST(ResReader, ReadsEntriesAfterTheMarker)
{
  std::vector<BYTE> img = good_image();
  std::vector<RES_ENTRY> entries;
  std::string error;
  ASSERT_TRUE(read_res(img.data(), img.size(), entries, error)) << error;
  // The image holds two entries, but the leading marker is not handed to the caller.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type_id, 6);
  EXPECT_EQ(entries[0].name_id, 1);
  EXPECT_EQ(entries[0].size, 4u);
}

TEST(ResReader, RefusesCorruptSetsNamingTheOffset)
{
  struct CASE {
    const char* name;
    std::size_t at;     // byte to change in the second entry (offset 32 on)
    int value;          // -1: cut the image there instead
    const char* error;  // expected part of the message
  };
  // Each row breaks one bound of the 68-byte image. Writing 0x10 at 37 changes the header size
  // from 0x20 to 0x1020, or 4128 bytes. A data size of 200 would end at 64 + 200 = 264. A cut at
  // 66 leaves two of the four data bytes.
  const CASE cases[] = {
      {"cut inside the header", 40, -1, "corrupt resource header at offset 32"},
      {"header size below its fields", 36, 16, "corrupt resource header at offset 32"},
      {"header size past the end", 37, 0x10, "corrupt resource header at offset 32"},
      {"data size past the end", 32, 200, "resource data runs past the end at offset 32"},
      {"cut inside the data", 66, -1, "resource data runs past the end at offset 32"},
  };
  for (const CASE& c : cases) {
    std::vector<BYTE> img = good_image();
    if (c.value < 0)
      img.resize(c.at);
    else
      img[c.at] = static_cast<BYTE>(c.value);
    std::vector<RES_ENTRY> entries;
    std::string error;
    EXPECT_FALSE(read_res(img.data(), img.size(), entries, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // The list must be empty on failure, even though the marker before the damage was well formed.
    EXPECT_TRUE(entries.empty()) << c.name;
    EXPECT_FALSE(register_resources(test_instance, img.data(), img.size())) << c.name;
  }
}

// Overwriting bytes 44 to 63 replaces the 0xFFFF mark with 0x4141, so the name is taken as text:
// ten UTF-16 units with no zero before the data starts at 64.
TEST(ResReader, AnUnterminatedNameIsRefused)
{
  std::vector<BYTE> img = good_image();
  // The second entry's name becomes text that runs to the header's end.
  for (std::size_t i = 44; i < 64; ++i) img[i] = 'A';
  std::vector<RES_ENTRY> entries;
  std::string error;
  EXPECT_FALSE(read_res(img.data(), img.size(), entries, error));
  EXPECT_NE(error.find("offset 32"), std::string::npos) << error;
}

TEST_F(Res, FindsByNameWithoutCaseAndByNumber)
{
  EXPECT_NE(FindResource(test_instance, "mixedname", RT_BITMAP), nullptr);
  EXPECT_NE(FindResource(test_instance, "MIXEDNAME", RT_BITMAP), nullptr);
  // MAKEINTRESOURCE carries the number in the pointer value itself, while "#7" spells it as text;
  // both must reach the same kind of numbered entry.
  EXPECT_NE(FindResource(test_instance, MAKEINTRESOURCE(7), RT_BITMAP), nullptr);
  EXPECT_NE(FindResource(test_instance, "#7", RT_BITMAP), nullptr);
  HRSRC d = FindResource(test_instance, "TestDlg", RT_DIALOG);
  ASSERT_NE(d, nullptr);
  EXPECT_GT(SizeofResource(test_instance, d), 0u);
  EXPECT_NE(LockResource(LoadResource(test_instance, d)), nullptr);

  // Clearing the code first proves that the failed lookup sets 1814, the Win32 error for a
  // resource name that is not found.
  SetLastError(0);
  EXPECT_EQ(FindResource(test_instance, "NOSUCH", RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), 1814u);
  EXPECT_EQ(FindResource(test_instance, "TESTDLG", RT_BITMAP), nullptr);  // a name under another type
  EXPECT_EQ(FindResource(nullptr, "TESTDLG", RT_DIALOG), nullptr);        // another instance
}

// A test forgets its own set; the program's sets (the platform's among them) stay for the
// tests after it in the same process.
TEST(ResSets, ForgettingATestsSetLeavesTheProgramsOwn)
{
  HINSTANCE const instance = reinterpret_cast<HINSTANCE>(0x7E58);
  // The program's set stays registered when this test ends, so its bytes are static and outlive
  // the function. The test's own set is dropped before its local vector goes.
  static const std::vector<BYTE> program = good_image();
  std::vector<BYTE> test_set;
  put_entry(test_set, 0, 0, {});
  put_entry(test_set, 6, 2, {1, 0, 'y', 0});
  ASSERT_TRUE(register_program_resources(instance, program.data(), program.size()));
  ASSERT_TRUE(register_resources(instance, test_set.data(), test_set.size()));
  ASSERT_NE(FindResource(instance, MAKEINTRESOURCE(2), RT_STRING), nullptr);
  unregister_resources(instance);
  // A null instance is tried as well, since the platform's own set is found under it and must
  // survive the same call.
  unregister_resources(nullptr);
  EXPECT_EQ(FindResource(instance, MAKEINTRESOURCE(2), RT_STRING), nullptr);
  EXPECT_NE(FindResource(instance, MAKEINTRESOURCE(1), RT_STRING), nullptr);
  EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(32760), RT_BITMAP), nullptr) << "the platform's check mark";
}

// The result counts characters without the closing zero: a 6-byte buffer takes "seven" and the
// zero, and returns 5. A missing string returns 0 and still leaves an empty string in the buffer.
TEST_F(Res, LoadStringCutsToTheBuffer)
{
  char buf[64];
  EXPECT_EQ(LoadString(test_instance, 1, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "first");
  EXPECT_EQ(LoadString(test_instance, 17, buf, sizeof buf), 20);
  EXPECT_STREQ(buf, "seventeen characters");
  EXPECT_EQ(LoadString(test_instance, 17, buf, 6), 5);
  EXPECT_STREQ(buf, "seven");
  EXPECT_EQ(LoadString(test_instance, 2, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
}

TEST_F(Res, ABlackAndWhiteBitmapIsMonochromeAndTakesTheDcColours)
{
  HBITMAP check = LoadBitmap(test_instance, "MIXEDNAME");
  ASSERT_NE(check, nullptr);
  BITMAP bm{};
  GetObject(check, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidth, 7);
  EXPECT_EQ(bm.bmHeight, 7);

  HDC screen = GetDC(nullptr);
  HDC dst = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 7, 7);
  HGDIOBJ old_dst = SelectObject(dst, canvas);
  HDC src = CreateCompatibleDC(screen);
  HGDIOBJ old_src = SelectObject(src, check);
  // Copying from a monochrome bitmap to a colour one turns 0 bits into the destination's text
  // colour and 1 bits into its background colour. Red and blue differ from the usual black and
  // white, so the pixels show that these settings were used.
  SetTextColor(dst, RGB(255, 0, 0));
  SetBkColor(dst, RGB(0, 0, 255));
  BitBlt(dst, 0, 0, 7, 7, src, 0, 0, SRCCOPY);
  // The mark's corner stroke (bottom left at row 3, column 0) takes the text colour.
  EXPECT_EQ(GetPixel(dst, 0, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst, 0, 0), RGB(0, 0, 255));
  // The old bitmaps go back first, because a bitmap cannot be deleted properly while it is
  // selected into a DC.
  SelectObject(src, old_src);
  SelectObject(dst, old_dst);
  DeleteDC(src);
  DeleteDC(dst);
  DeleteObject(canvas);
  ReleaseDC(nullptr, screen);

  HBITMAP colour = LoadBitmap(test_instance, MAKEINTRESOURCE(7));
  ASSERT_NE(colour, nullptr);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  DeleteObject(colour);
  DeleteObject(check);
}

namespace {

// A 24-bit DIB of one column: its header (height as stored) and rows.
std::vector<BYTE> one_column_dib(int32_t height, int rows)
{
  // One 24-bit pixel takes 3 bytes and each DIB row is padded to four, hence 4 bytes a row after
  // the 40-byte header.
  std::vector<BYTE> dib(40 + 4 * rows, 0x80);
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + i] = BYTE(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, 1);
  // The sign is kept in the stored bits: -2 becomes FE FF FF FF. A negative height means the rows
  // run from the top down.
  put32(8, uint32_t(height));
  dib[12] = 1, dib[13] = 0;   // planes
  dib[14] = 24, dib[15] = 0;  // bits
  for (std::size_t at = 16; at < 40; at += 4) put32(at, 0);
  return dib;
}

}  // namespace

TEST(ResImages, DibHeightsOutsideTheLimitsAreRefused)
{
  // The limit is 1024 rows in either direction. INT32_MIN is a case of its own because it has no
  // positive counterpart, so simply negating it would overflow.
  struct ROW {
    int32_t height;
    bool made;
  } rows[] = {{2, true},     {-2, true},     {1024, true},       {-1024, true},     {0, false},
              {1025, false}, {-1025, false}, {INT32_MAX, false}, {INT32_MIN, false}};
  for (const ROW& row : rows) {
    // Every image carries 1024 rows, enough for each height that must be accepted, so none of
    // those can fail for lack of data.
    const std::vector<BYTE> dib = one_column_dib(row.height, 1024);
    HBITMAP b = bitmap_from_dib(dib.data(), dib.size());
    EXPECT_EQ(b != nullptr, row.made) << row.height;
    if (b) DeleteObject(b);
  }
}

TEST_F(Res, IconsDrawThroughTheirMask)
{
  HICON icon = LoadIcon(test_instance, "TESTICON");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIcon(test_instance, "testicon"), icon);  // shared
  EXPECT_NE(LoadIcon(nullptr, IDI_HAND), nullptr);
  EXPECT_NE(LoadIcon(nullptr, IDI_QUESTION), nullptr);
  EXPECT_NE(LoadIcon(nullptr, IDI_EXCLAMATION), nullptr);
  EXPECT_NE(LoadIcon(nullptr, IDI_ASTERISK), nullptr);
  EXPECT_EQ(LoadIcon(test_instance, "NOSUCH"), nullptr);

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all{0, 0, 32, 32};
  // Green appears in neither expected icon colour, so a green pixel after drawing can only be the
  // ground showing through.
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &all, green);
  EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));   // outside the disc: the mask keeps the ground
  EXPECT_EQ(GetPixel(dc, 8, 16), RGB(255, 0, 0));  // the red disc
  // Destroying a shared icon reports success but does not end its life: icon_pixels reads the same
  // handle further down.
  EXPECT_TRUE(DestroyIcon(icon));
  SelectObject(dc, old);
  DeleteObject(green);
  DeleteObject(canvas);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);

  int w = 0, h = 0;
  std::vector<DWORD> argb;
  ASSERT_TRUE(icon_pixels(icon, &w, &h, &argb));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(argb[0], 0u);
  // Index 16 * 32 + 8 is row 16, column 8, the disc pixel checked above. Here red sits below the
  // alpha byte, whereas a COLORREF keeps it in the lowest byte.
  EXPECT_EQ(argb[16 * 32 + 8], 0xFFFF0000u);
}

TEST_F(Res, ResourceCursorsComeThroughTheLoader)
{
  HCURSOR c = LoadCursor(test_instance, "NULLCURSOR");
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(LoadCursor(test_instance, "NOCURSOR"), nullptr);
}

TEST_F(Res, DialogTemplatesReadFieldByField)
{
  HRSRC r = FindResource(test_instance, "TESTDLG", RT_DIALOG);
  ASSERT_NE(r, nullptr);
  const RES_ENTRY* e = resource_entry(r);
  DLGTEMPLATE_INFO d;
  std::string error;
  ASSERT_TRUE(read_dialog_template(e->data, e->size, d, error)) << error;
  EXPECT_EQ(d.caption, "A,Test");
  EXPECT_EQ(d.points, 8);
  EXPECT_EQ(d.face, "MS Sans Serif");
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.cy, 50);
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[0].id, 300);
  EXPECT_EQ(item_class_name(d.items[0]), "BUTTON");
  // Plain char may be signed, which would make 0x92 negative, so the byte is converted before it
  // is compared.
  EXPECT_EQ(static_cast<unsigned char>(d.items[0].title[0]), 0x92u);
  EXPECT_EQ(d.items[0].title.substr(1), "=CHK,U,-,&Check");
  EXPECT_EQ(d.items[1].title, "\x90&OK");
  EXPECT_EQ(d.items[1].cx, 40);

  // Every cut of the template is refused; none reads past the cut.
  for (std::size_t n = 0; n < e->size; ++n) {
    // Each prefix is copied into a vector of exactly n bytes, so a read past the cut would leave
    // the vector instead of quietly finding the rest of the template.
    std::vector<BYTE> cut(e->data, e->data + n);
    DLGTEMPLATE_INFO t;
    bool ok = read_dialog_template(cut.data(), cut.size(), t, error);
    // Only the last item's padding may go.
    EXPECT_TRUE(!ok || n + 2 >= e->size) << n;
  }
  // A first word of 1 followed by 0xFFFF marks the extended format; a plain template would have
  // its style there. Eight bytes are too few for either header, so the expected message also shows
  // that the mark is recognised before the length is refused.
  std::vector<BYTE> ex{1, 0, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_FALSE(read_dialog_template(ex.data(), ex.size(), d, error));
  EXPECT_EQ(error, "extended dialog template");
}
