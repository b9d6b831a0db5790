// Windows and enhanced metafile recorders: the bytes they write, the limits of
// the 16-bit format, the object table, clips in saved states, an outside WMF
// reader (wmf2svg), the structure of an enhanced metafile and an outside EMF
// reader (emf2svg).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "tests/support/metafile_records.h"

namespace {

// Records drawing calls into metafile DCs and checks the bytes that come out, field by field or
// record by record. Tests draw, then close_wmf or close_emf ends the recording, copies its bits
// and frees the handle, and wmf_records or emf_records splits the copy for comparison. The 16-bit
// tests mostly expect exact function numbers and parameters; the enhanced ones check header totals
// and chosen records. Two tests pass a scene to outside converters and are skipped where those are
// not installed. The field readers take little-endian values at byte offsets without a bounds
// check, so the offset must lie within the data.
unsigned word_at(const std::vector<BYTE>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// Joins two words, low one first. The words are unsigned, so a high half of 0x8000 or more shifts
// into the top bit cleanly.
DWORD dword_at(const std::vector<BYTE>& b, std::size_t at) { return word_at(b, at) | (word_at(b, at + 2) << 16); }
// Rectangles and bounds are signed, so FF FF FF FF has to read as -1.
LONG long_at(const std::vector<BYTE>& b, std::size_t at) { return static_cast<LONG>(dword_at(b, at)); }

// Asks for the size with a null buffer first, then copies. The second call must report the same
// number of bytes, or the copy is incomplete.
std::vector<BYTE> wmf_bits(HMETAFILE mf)
{
  std::vector<BYTE> b(GetMetaFileBitsEx(mf, 0, nullptr));
  EXPECT_EQ(GetMetaFileBitsEx(mf, static_cast<UINT>(b.size()), b.data()), b.size());
  return b;
}

// The enhanced twin of wmf_bits, with the same two calls for size and copy.
std::vector<BYTE> emf_bits(HENHMETAFILE mf)
{
  std::vector<BYTE> b(GetEnhMetaFileBits(mf, 0, nullptr));
  EXPECT_EQ(GetEnhMetaFileBits(mf, static_cast<UINT>(b.size()), b.data()), b.size());
  return b;
}

// Ends the recording, so the DC must not be used afterwards. The bytes are copied out before the
// metafile handle is deleted.
std::vector<BYTE> close_wmf(HDC dc)
{
  HMETAFILE mf = CloseMetaFile(dc);
  EXPECT_NE(mf, nullptr);
  std::vector<BYTE> b = wmf_bits(mf);
  DeleteMetaFile(mf);
  return b;
}

// Like close_wmf, this uses up the DC and returns a copy that outlives the metafile.
std::vector<BYTE> close_emf(HDC dc)
{
  HENHMETAFILE mf = CloseEnhMetaFile(dc);
  EXPECT_NE(mf, nullptr);
  std::vector<BYTE> b = emf_bits(mf);
  DeleteEnhMetaFile(mf);
  return b;
}

// Keeps just the function numbers, so that a test can compare the order of records apart from
// their parameters.
std::vector<unsigned> functions_of(const std::vector<WMFRECORD>& records)
{
  std::vector<unsigned> f;
  for (const WMFRECORD& r : records) f.push_back(r.function);
  return f;
}

// A metafile of nothing: the 9-word header and the end-of-file record.
const std::vector<BYTE> EMPTY_WMF = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};

TEST(WindowsMetafile, RectangleRecordIsByteExact)
{
  HDC dc = CreateMetaFile(nullptr);
  ASSERT_NE(dc, nullptr);
  // One value needs two bytes and one is negative: 300 is stored as 2C 01 and -4 as FC FF. The
  // total of 19 words is 9 for the header, 7 for the rectangle and 3 for the end record.
  EXPECT_TRUE(Rectangle(dc, 1, 2, 300, -4));
  std::vector<BYTE> b = close_wmf(dc);
  // header: memory metafile, 9 words, version 3.0, 19 words in all, no objects,
  // largest record 7 words; then RECTANGLE(bottom, right, top, left) and EOF
  const std::vector<BYTE> expected = {1, 0, 9, 0,    0,    3,    19,   0,    0,    0, 0, 0, 7, 0, 0, 0, 0, 0, 7,
                                      0, 0, 0, 0x1B, 0x04, 0xFC, 0xFF, 0x2C, 0x01, 2, 0, 1, 0, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(b, expected);
}

// The end record counts in both header fields: 9 + 3 = 12 words in all, and a largest record of 3.
TEST(WindowsMetafile, EmptyMetafileIsHeaderAndEnd) { EXPECT_EQ(close_wmf(CreateMetaFile(nullptr)), EMPTY_WMF); }

TEST(WindowsMetafile, StateIsWrittenBeforeTheDrawingThatNeedsIt)
{
  HDC dc = CreateMetaFile(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  // An origin of 0, 0 is where a player starts anyway, so the expected list has no record for it.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 1200, 600, nullptr);
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_XORPEN);
  SetROP2(dc, R2_COPYPEN);  // back to the player's own: nothing to write
  HPEN pen = CreatePen(PS_SOLID, 7, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 10, 20, nullptr);
  LineTo(dc, 30, 40);
  LineTo(dc, 50, 60);  // continues from where the last line ended: no move
  // Selecting the old pen back writes nothing either, because no drawing follows that would need
  // it.
  SelectObject(dc, old);
  DeleteObject(pen);
  std::vector<WMFRECORD> r = wmf_records(close_wmf(dc));
  // In order: map mode, window extent, background mode, create pen, select, move, two lines, end.
  // The state records stand in front of the move, although the pen was made last.
  std::vector<unsigned> expected = {0x0103, 0x020C, 0x0102, 0x02FA, 0x012D, 0x0214, 0x0213, 0x0213, 0};
  EXPECT_EQ(functions_of(r), expected);
  EXPECT_EQ(r[0].params, (std::vector<int>{MM_ANISOTROPIC}));
  EXPECT_EQ(r[1].params, (std::vector<int>{600, 1200}));  // y, x
  EXPECT_EQ(r[2].params, (std::vector<int>{TRANSPARENT}));
  // pen: style, width x, width y, colour low, colour high
  EXPECT_EQ(r[3].params, (std::vector<int>{PS_SOLID, 7, 0, 0x0201, 0x0003}));
  // The pen took the first free slot of the object table, and a select record names the slot, not
  // the handle.
  EXPECT_EQ(r[4].params, (std::vector<int>{0}));
  EXPECT_EQ(r[5].params, (std::vector<int>{20, 10}));
  EXPECT_EQ(r[6].params, (std::vector<int>{40, 30}));
  EXPECT_EQ(r[7].params, (std::vector<int>{60, 50}));
}

TEST(WindowsMetafile, ShapeRecordsKeepTheirParameterOrder)
{
  HDC dc = CreateMetaFile(nullptr);
  POINT tri[3] = {{0, 0}, {10, 0}, {5, 8}};
  POINT two[7] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {10, 15}};
  // The seven points above are split into a square of four and a triangle of three.
  int counts[2] = {4, 3};
  EXPECT_TRUE(Ellipse(dc, 1, 2, 3, 4));
  EXPECT_TRUE(RoundRect(dc, 1, 2, 3, 4, 5, 6));
  EXPECT_TRUE(Arc(dc, 1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_TRUE(Polygon(dc, tri, 3));
  EXPECT_TRUE(Polyline(dc, tri, 3));
  EXPECT_TRUE(PolyPolygon(dc, two, counts, 2));
  EXPECT_EQ(SetPixel(dc, 9, 8, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_TRUE(TextOut(dc, 7, 9, "abc", 3));
  RECT box{1, 2, 3, 4};
  int dx[2] = {11, 12};
  EXPECT_TRUE(ExtTextOut(dc, 5, 6, ETO_CLIPPED, &box, "xy", 2, dx));
  std::vector<WMFRECORD> r = wmf_records(close_wmf(dc));
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0].function, 0x0418u);
  // The box shapes store their arguments last to first, so Ellipse(1, 2, 3, 4) reads 4, 3, 2, 1.
  EXPECT_EQ(r[0].params, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(r[1].function, 0x061Cu);
  EXPECT_EQ(r[1].params, (std::vector<int>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(r[2].function, 0x0817u);
  EXPECT_EQ(r[2].params, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(r[3].function, 0x0324u);
  // Point lists are not reversed: the count comes first, then x and y in the caller's order.
  EXPECT_EQ(r[3].params, (std::vector<int>{3, 0, 0, 10, 0, 5, 8}));
  EXPECT_EQ(r[4].function, 0x0325u);
  EXPECT_EQ(r[5].function, 0x0538u);
  // First the number of polygons (2), then their point counts (4, 3), then the seven points in one
  // run.
  EXPECT_EQ(r[5].params, (std::vector<int>{2, 4, 3, 0, 0, 20, 0, 20, 20, 0, 20, 5, 5, 15, 5, 10, 15}));
  EXPECT_EQ(r[6].function, 0x041Fu);
  // The colour goes first as low word and high word, so red is 0x00FF, 0x0000, followed by y and
  // x.
  EXPECT_EQ(r[6].params, (std::vector<int>{0x00FF, 0x0000, 8, 9}));
  EXPECT_EQ(r[7].function, 0x0521u);
  // length 3, "abc" padded to four bytes, y, x
  EXPECT_EQ(r[7].params, (std::vector<int>{3, 'a' | ('b' << 8), 'c', 9, 7}));
  EXPECT_EQ(r[8].function, 0x0A32u);
  // y, x, length, options, rectangle, "xy", dx
  EXPECT_EQ(r[8].params, (std::vector<int>{6, 5, 2, ETO_CLIPPED, 1, 2, 3, 4, 'x' | ('y' << 8), 11, 12}));
}

TEST(WindowsMetafile, ValuesBeyondSixteenBitsAreRefusedNotWrapped)
{
  // Each row makes one drawing call that cannot be stored in 16 bits and returns that call's
  // result.
  struct CASE {
    const char* name;
    bool (*call)(HDC);
  };
  const CASE cases[] = {
      {"line end", [](HDC dc) { return LineTo(dc, 40000, 0) != FALSE; }},
      {"rectangle corner", [](HDC dc) { return Rectangle(dc, 0, 0, 10, -40000) != FALSE; }},
      {"polygon vertex",
       [](HDC dc) {
         // 32768 is one above the largest signed 16-bit value, the smallest overflow there is.
         POINT p[3] = {{0, 0}, {32768, 0}, {0, 5}};
         return Polygon(dc, p, 3) != FALSE;
       }},
      {"text position", [](HDC dc) { return TextOut(dc, 0, 99999, "a", 1) != FALSE; }},
      {"window extent",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         // Setting the extent is not what gets refused. The failure shows at the rectangle, the
         // first call that would need the extent written.
         SetWindowExtEx(dc, 70000, 600, nullptr);
         return Rectangle(dc, 0, 0, 1, 1) != FALSE;
       }},
      {"pen width",
       [](HDC dc) {
         // The pen stays selected on return, and the loop below takes it back out and deletes it.
         SelectObject(dc, CreatePen(PS_SOLID, 50000, 0));
         return Rectangle(dc, 0, 0, 1, 1) != FALSE;
       }},
  };
  for (const CASE& c : cases) {
    HDC dc = CreateMetaFile(nullptr);
    // Clears the error left by the row before, which would otherwise satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(c.call(dc)) << c.name;
    EXPECT_EQ(GetLastError(), ERROR_ARITHMETIC_OVERFLOW) << c.name;
    // Selecting the stock pen returns the one the row left selected. This has to happen before
    // close_wmf, which ends the DC.
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    std::vector<BYTE> b = close_wmf(dc);
    if (pen != GetStockObject(BLACK_PEN)) DeleteObject(pen);
    // Even the map mode set in the window extent row must leave no record, so a refused drawing
    // call may not write part of its state first.
    EXPECT_EQ(b, EMPTY_WMF) << c.name << ": nothing may be recorded";
  }
  // the largest values that fit are kept exactly
  HDC dc = CreateMetaFile(nullptr);
  // Both ends of the range are valid: -32768 and 32767 must pass unchanged.
  EXPECT_TRUE(Rectangle(dc, -32768, -32768, 32767, 32767));
  std::vector<WMFRECORD> r = wmf_records(close_wmf(dc));
  EXPECT_EQ(r[0].params, (std::vector<int>{32767, 32767, -32768, -32768}));
}

// A FALSE from these calls tells the caller to send straight lines instead. The refusals must
// leave the recording intact, so closing still gives a valid empty metafile.
TEST(WindowsMetafile, PathsAndBeziersAreRefusedSoCallersFlatten)
{
  HDC dc = CreateMetaFile(nullptr);
  POINT curve[4] = {{0, 0}, {10, 20}, {20, 20}, {30, 0}};
  EXPECT_FALSE(BeginPath(dc));
  EXPECT_FALSE(EndPath(dc));
  EXPECT_FALSE(StrokeAndFillPath(dc));
  EXPECT_FALSE(FillPath(dc));
  EXPECT_FALSE(PolyBezier(dc, curve, 4));
  // This variant starts at the current position, so it takes the curve without its first point.
  EXPECT_FALSE(PolyBezierTo(dc, curve + 1, 3));
  EXPECT_EQ(close_wmf(dc), EMPTY_WMF);
}

TEST(WindowsMetafile, ObjectsAreSharedAndTheTableStaysSmall)
{
  HDC dc = CreateMetaFile(nullptr);
  // The way a device draws: a pen per line, deselected and deleted after it.
  for (int i = 0; i < 200; ++i) {
    // 200 pens are made but only 20 different colours, so the handles tell little about which pens
    // are really new.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(i % 20, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, i, 0, nullptr);
    LineTo(dc, i, 10);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  std::vector<BYTE> b = close_wmf(dc);
  std::vector<WMFRECORD> r = wmf_records(b);
  std::map<unsigned, int> count;
  for (const WMFRECORD& x : r) count[x.function]++;
  EXPECT_EQ(count[0x0213], 200);
  // The word at byte 10 is the size of the player's object table, which the recorder holds down by
  // deleting old objects and reusing their slots.
  EXPECT_LE(word_at(b, 10), 8u) << "objects alive at once";
  EXPECT_GE(word_at(b, 10), 1u);
  // 20 colours, at most 8 alive: every colour is created again after it was evicted
  EXPECT_EQ(count[0x02FA] - count[0x01F0], static_cast<int>(word_at(b, 10)));
  // an object is never deleted while the player has it selected
  int selected = -1;
  for (const WMFRECORD& x : r) {
    if (x.function == 0x012D) selected = x.params[0];
    if (x.function == 0x01F0) {
      EXPECT_NE(x.params[0], selected);
    }
  }
  // the same pen over and over is created once
  dc = CreateMetaFile(nullptr);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
  for (int i = 0; i < 50; ++i) {
    HGDIOBJ old = SelectObject(dc, pen);
    Rectangle(dc, i, i, i + 5, i + 5);
    // Taking the pen out after each rectangle must not make the recorder forget it.
    SelectObject(dc, old);
  }
  DeleteObject(pen);
  // Drops the counts of the first recording before the second is tallied.
  count.clear();
  for (const WMFRECORD& x : wmf_records(close_wmf(dc))) count[x.function]++;
  EXPECT_EQ(count[0x02FA], 1);
  EXPECT_EQ(count[0x041B], 50);
}

TEST(WindowsMetafile, HeaderSizeAndLargestRecord)
{
  HDC dc = CreateMetaFile(nullptr);
  std::vector<POINT> many;
  for (int i = 0; i < 100; ++i) many.push_back(POINT{i, i * 2});
  Polyline(dc, many.data(), 100);
  // A shorter record after the long one shows that the header keeps the maximum and not the last
  // size.
  Rectangle(dc, 0, 0, 5, 5);
  std::vector<BYTE> b = close_wmf(dc);
  EXPECT_EQ(word_at(b, 0), 1u);
  EXPECT_EQ(word_at(b, 2), 9u);
  EXPECT_EQ(word_at(b, 4), 0x0300u);
  // The size field counts 16-bit words, hence the doubling.
  EXPECT_EQ(dword_at(b, 6) * 2, b.size());
  EXPECT_EQ(dword_at(b, 12), 3u + 1 + 200);  // the polyline: header, count, 100 points
  EXPECT_EQ(word_at(b, 16), 0u);
  wmf_records(b);
}

TEST(WindowsMetafile, ClipsLiveInSavedStates)
{
  HDC dc = CreateMetaFile(nullptr);
  // A clip record can only shrink the clip area, so the recorder saves the state first and gets
  // rid of the clip later by restoring it.
  EXPECT_NE(IntersectClipRect(dc, 0, 0, 100, 50), ERROR);
  Rectangle(dc, 0, 0, 10, 10);
  EXPECT_NE(SelectClipRgn(dc, nullptr), ERROR);  // unclipped again: the saved state is restored
  Rectangle(dc, 0, 0, 20, 20);
  int saved = SaveDC(dc);
  // The recorder has already saved and restored a state for its own clip, yet the caller's first
  // level is 1: its own saves stay out of the caller's numbering.
  EXPECT_EQ(saved, 1);
  SetBkColor(dc, RGB(9, 9, 9));
  IntersectClipRect(dc, 5, 5, 6, 6);
  Rectangle(dc, 0, 0, 30, 30);
  EXPECT_TRUE(RestoreDC(dc, saved));  // the caller's level and the clip's go together
  Rectangle(dc, 0, 0, 40, 40);        // the background colour is white again in the player
  std::vector<WMFRECORD> r = wmf_records(close_wmf(dc));
  // Save, clip, rectangle, restore, rectangle for the first clip; then the caller's save, the
  // background colour, the clip's own save, clip, rectangle, one restore and the last rectangle.
  // No colour record follows the restore.
  std::vector<unsigned> expected = {0x001E, 0x0416, 0x041B, 0x0127, 0x041B, 0x001E, 0x0201,
                                    0x001E, 0x0416, 0x041B, 0x0127, 0x041B, 0};
  EXPECT_EQ(functions_of(r), expected);
  EXPECT_EQ(r[1].params, (std::vector<int>{50, 100, 0, 0}));
  // Restore levels are relative: -1 undoes the latest save, here the one made for the clip.
  EXPECT_EQ(r[3].params, (std::vector<int>{-1}));
  // Two saves are open at this point, the caller's and the clip's, so one restore of -2 removes
  // both.
  EXPECT_EQ(r[10].params, (std::vector<int>{-2}));
}

TEST(WindowsMetafile, ClipRegionBecomesAnIntersectedRectangle)
{
  HDC dc = CreateMetaFile(nullptr);
  HRGN region = CreateRectRgn(0, 0, 1201, 601);
  EXPECT_NE(SelectClipRgn(dc, region), ERROR);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 1201);
  // Selecting a region replaces the clip, while the record intersects. Without the restore in
  // between, a second and larger region would be cut down by the first.
  EXPECT_NE(SelectClipRgn(dc, region), ERROR);  // again: the first one is taken back
  // Selecting a region copies it, so the caller may delete its own at once.
  DeleteObject(region);
  EXPECT_NE(SelectClipRgn(dc, nullptr), ERROR);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // Without a clip the box reaches the largest coordinate that the format can hold.
  EXPECT_EQ(box.right, 32767);
  std::vector<WMFRECORD> r = wmf_records(close_wmf(dc));
  // Two rounds of save, clip and restore. Nothing is drawn here, so clips are written when they
  // are selected and do not wait for a drawing call.
  std::vector<unsigned> expected = {0x001E, 0x0416, 0x0127, 0x001E, 0x0416, 0x0127, 0};
  EXPECT_EQ(functions_of(r), expected);
  EXPECT_EQ(r[1].params, (std::vector<int>{601, 1201, 0, 0}));
}

TEST(WindowsMetafile, WrittenToAFileAtClose)
{
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char dir[] = "/tmp/talo-wmf-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/out.wmf";
  HDC dc = CreateMetaFile(path.c_str());
  ASSERT_NE(dc, nullptr);
  Ellipse(dc, 0, 0, 10, 10);
  HMETAFILE mf = CloseMetaFile(dc);
  ASSERT_NE(mf, nullptr);
  std::vector<BYTE> bits = wmf_bits(mf);
  // Deleting the handle frees the metafile in memory and leaves the file, which is read back next.
  DeleteMetaFile(mf);
  std::ifstream in(path, std::ios::binary);
  std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, bits);
  EXPECT_EQ(word_at(file, 0), 2u);  // a disk metafile
  std::remove(path.c_str());
  // A path that cannot be opened is reported at creation, before any drawing is lost.
  EXPECT_EQ(CreateMetaFile((std::string(dir) + "/no/such/dir.wmf").c_str()), nullptr);
  // rmdir needs an empty directory, so the file has to be removed first.
  rmdir(dir);
  EXPECT_EQ(GetMetaFileBitsEx(nullptr, 0, nullptr), 0u);
  EXPECT_FALSE(DeleteMetaFile(nullptr));
}

TEST(PlaceableHeader, FieldsAndChecksum)
{
  // The arguments are left, top, right, bottom and units per inch: a page of 1201 by 601 units at
  // 600 to the inch.
  std::array<BYTE, 22> h = placeable_metafile_header(0, 0, 1201, 601, 600);
  expect_placeable_header(std::vector<BYTE>(h.begin(), h.end()), 1201, 601, 600);
  // negative corners travel as their 16-bit patterns
  std::array<BYTE, 22> n = placeable_metafile_header(-5, -6, 7, 8, 1440);
  // The left edge is stored at byte 6, low byte first, and -5 becomes 0x10000 - 5 = 0xFFFB.
  EXPECT_EQ(n[6] | (n[7] << 8), 0xFFFB);
}

// Returns what the command prints. A non-zero status puts "FAILED(status): " in front of the text,
// and callers search for that word. The status is the raw wait status, so an exit code of 1 shows
// as 256. If no pipe can be opened, the result is empty.
std::string run(const std::string& command)
{
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose waits for the command to end, so the output has to be drained before this.
  int status = pclose(p);
  if (status != 0) out = "FAILED(" + std::to_string(status) + "): " + out;
  return out;
}

// Counts matches, moving on by one character after each, so overlapping matches count too: "aa"
// occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what)
{
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The outside readers' scenes end in blue Arial text; the font is the
// caller's to delete with the scene's other objects.
HFONT draw_blue_text(HDC dc, int height, int weight, int x, int y, const char* text)
{
  HFONT font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  // The font is still selected on return, so the caller must run release_scene before closing the
  // DC.
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 255));
  TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
  return font;
}

// Selects the stock objects back, then deletes the scene's own in order.
template <class... OBJECT>
void release_scene(HDC dc, OBJECT... own)
{
  // A selected object must not be deleted, so stock ones take its place first. This covers pen,
  // brush and font; a scene that selects another kind of object has to restore it itself.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  (DeleteObject(own), ...);
}

TEST(WindowsMetafile, OutsideReaderDrawsTheScene)
{
  if (access("/usr/bin/wmf2svg", X_OK) != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  // A page of 1200 by 600 units at 600 per inch, as the metafile device sets it up.
  HDC dc = CreateMetaFile(nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 1200, 600, nullptr);
  HPEN red = CreatePen(PS_SOLID, 6, RGB(255, 0, 0));
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  SelectObject(dc, red);
  SelectObject(dc, green);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 1190, 590);
  Rectangle(dc, 100, 100, 300, 250);
  Ellipse(dc, 400, 100, 600, 300);
  Arc(dc, 700, 100, 900, 300, 900, 200, 700, 200);
  // An outer box and a smaller one inside it. With alternate filling the inner box becomes a hole.
  POINT ring[8] = {{50, 350}, {350, 350}, {350, 550}, {50, 550}, {100, 400}, {300, 400}, {300, 500}, {100, 500}};
  int counts[2] = {4, 4};
  SetPolyFillMode(dc, ALTERNATE);
  PolyPolygon(dc, ring, counts, 2);
  HFONT font = draw_blue_text(dc, 60, FW_NORMAL, 600, 400, "TALO");
  // Has to come before close_wmf, after which there is no DC to select the stock objects into.
  release_scene(dc, red, green, font);
  std::vector<BYTE> bits = close_wmf(dc);

  char dir[] = "/tmp/talo-wmf-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string wmf = std::string(dir) + "/scene.wmf";
  {
    // The header tells the reader the page size: 1200 by 600 units at 600 per inch is 2 by 1
    // inches. The enclosing block closes the stream, so the data is on disk before the converter
    // opens it.
    std::array<BYTE, 22> h = placeable_metafile_header(0, 0, 1200, 600, 600);
    std::ofstream out(wmf, std::ios::binary);
    out.write(reinterpret_cast<const char*>(h.data()), h.size());
    out.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  }
  std::string svg = run("/usr/bin/wmf2svg '" + wmf + "' 2>&1");
  // Cleaning up before the first fatal check leaves no files behind when the conversion fails.
  std::remove(wmf.c_str());
  rmdir(dir);
  ASSERT_EQ(svg.find("FAILED"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<svg"), std::string::npos) << svg;
  // The converter may write a line as any of three elements, so their counts are added up.
  EXPECT_GE(occurrences(svg, "<line") + occurrences(svg, "<polyline") + occurrences(svg, "<path"), 2u) << svg;
  EXPECT_GE(occurrences(svg, "<rect"), 1u) << svg;
  EXPECT_GE(occurrences(svg, "<ellipse"), 1u) << svg;
  EXPECT_GE(occurrences(svg, "<polygon") + occurrences(svg, "<path"), 1u) << svg;
  EXPECT_NE(svg.find("TALO"), std::string::npos) << svg;
  // These checks expect colour names in the output, with RGB(0, 160, 0) appearing as green.
  EXPECT_NE(svg.find("stroke:red"), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill:green"), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill:blue"), std::string::npos) << svg;
}

// ---- enhanced metafiles
constexpr DWORD EMR_HEADER = 1, EMR_EOF = 14, EMR_RECTANGLE = 43, EMR_ELLIPSE = 42, EMR_BEGINPATH = 59,
                EMR_POLYBEZIERTO = 5, EMR_STROKEANDFILLPATH = 63, EMR_EXTTEXTOUTW = 84, EMR_CREATEPEN = 38,
                EMR_SELECTOBJECT = 37, EMR_EXTCREATEFONTINDIRECTW = 82;

// The metafile device's page: 600 units per inch on the display's pixels.
HDC page_emf(const RECT* frame = nullptr, const char* description = nullptr)
{
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, frame, description);
  EXPECT_NE(dc, nullptr);
  // Opened just to read the display's resolution, and closed again before the function returns.
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 600, 600, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // Maps 600 units to one inch of pixels. On a display with 96 pixels per inch, 1200 units become
  // 192 pixels.
  SetViewportExtEx(dc, GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY), nullptr);
  DeleteDC(screen);
  return dc;
}

TEST(EnhancedMetafile, StructureAddsUp)
{
  // Two names, each ended by a zero. The literal's own terminator supplies the second zero that
  // closes the list.
  HDC dc = page_emf(nullptr, "TALO\0Sheet 1\0");
  HPEN pen = CreatePen(PS_SOLID, 12, RGB(0, 0, 128));
  SelectObject(dc, pen);
  Rectangle(dc, 600, 600, 1200, 1200);  // one inch square, one inch in
  Ellipse(dc, 1800, 300, 2400, 900);
  POINT curve[3] = {{100, 2000}, {400, 2600}, {700, 2000}};
  BeginPath(dc);
  // Gives the curve its starting point, which is also its first control point.
  MoveToEx(dc, 100, 2000, nullptr);
  PolyBezierTo(dc, curve, 3);
  CloseFigure(dc);
  EndPath(dc);
  EXPECT_TRUE(StrokeAndFillPath(dc));
  HFONT font = CreateFont(120, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(dc, font);
  TextOut(dc, 1200, 1500, "R12", 3);
  // Pen and font are taken out of the DC before they are deleted.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(pen);
  DeleteObject(font);
  std::vector<BYTE> b = close_emf(dc);
  std::vector<EMFRECORD> r = emf_records(b);
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r.front().type, EMR_HEADER);
  EXPECT_EQ(r.back().type, EMR_EOF);
  EXPECT_EQ(r.back().size, 20u);
  // The last field of the file repeats the end record's size, which lets a reader find that record
  // from the back.
  EXPECT_EQ(dword_at(b, r.back().at + 16), 20u);  // the size again, last
  EXPECT_EQ(dword_at(b, 40), 0x464D4520u);        // " EMF"
  EXPECT_EQ(dword_at(b, 44), 0x00010000u);
  // The header can only be completed at the end, because it holds the total bytes and, in the next
  // field, the number of records including header and end.
  EXPECT_EQ(dword_at(b, 48), b.size());
  EXPECT_EQ(dword_at(b, 52), r.size());
  EXPECT_GE(word_at(b, 56), 3u);  // index 0 and the pen and the font
  // device and millimetres of the display
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(long_at(b, 72), GetDeviceCaps(screen, HORZRES));
  EXPECT_EQ(long_at(b, 76), GetDeviceCaps(screen, VERTRES));
  EXPECT_EQ(long_at(b, 80), GetDeviceCaps(screen, HORZSIZE));
  EXPECT_EQ(long_at(b, 84), GetDeviceCaps(screen, VERTSIZE));
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  DeleteDC(screen);
  // the description: "TALO\0Sheet 1\0" in UTF-16 after the header
  EXPECT_EQ(dword_at(b, 60), 13u);
  std::size_t desc = dword_at(b, 64);
  // 88 bytes is the basic header, so a smaller offset would place the text on top of it.
  ASSERT_GE(desc, 88u);
  EXPECT_EQ(word_at(b, desc), 'T');
  // Characters take two bytes, so the zero after "TALO" is 8 bytes in and the second name starts
  // at 10.
  EXPECT_EQ(word_at(b, desc + 8), 0u);
  EXPECT_EQ(word_at(b, desc + 10), 'S');
  // bounds cover what was drawn (device units, inclusive), frame follows in 0.01 mm
  RECT bounds{long_at(b, 8), long_at(b, 12), long_at(b, 16), long_at(b, 20)};
  // With 96 pixels per inch the limits are 100 * 96 / 600 = 16 on the left, 48 at the top and 384
  // on the right.
  EXPECT_LE(bounds.left, 100 * dpi / 600);
  EXPECT_LE(bounds.top, 300 * dpi / 600);
  EXPECT_GE(bounds.right, 2400 * dpi / 600 - 1);
  EXPECT_GE(bounds.bottom, 2600 * dpi / 600 - 20);  // the curve stays short of its control points
  // The slack leaves room for the pen, whose 12 units are about 2 pixels at 96 per inch, and still
  // catches bounds that are far too large.
  EXPECT_LT(bounds.right, 2400 * dpi / 600 + 10);
  RECT frame{long_at(b, 24), long_at(b, 28), long_at(b, 32), long_at(b, 36)};
  EXPECT_LT(frame.left, frame.right);
  // An inch is 2540 hundredths of a millimetre. The bounds include both edges, hence the + 1, and
  // three pixels of rounding are allowed.
  EXPECT_NEAR(frame.right - frame.left, (bounds.right - bounds.left + 1) * 2540.0 / dpi, 3 * 2540.0 / dpi);
  std::map<DWORD, int> count;
  for (const EMFRECORD& x : r) count[x.type]++;
  EXPECT_EQ(count[EMR_RECTANGLE], 1);
  EXPECT_EQ(count[EMR_ELLIPSE], 1);
  EXPECT_EQ(count[EMR_BEGINPATH], 1);
  // The whole curve must arrive as one Bezier record inside the path, not flattened into lines.
  EXPECT_EQ(count[EMR_POLYBEZIERTO], 1);
  EXPECT_EQ(count[EMR_STROKEANDFILLPATH], 1);
  EXPECT_EQ(count[EMR_EXTTEXTOUTW], 1);
  EXPECT_EQ(count[EMR_CREATEPEN], 1);
  EXPECT_EQ(count[EMR_EXTCREATEFONTINDIRECTW], 1);
  for (const EMFRECORD& x : r) {
    if (x.type == EMR_RECTANGLE) {
      // the box is inclusive at both ends
      EXPECT_EQ(long_at(b, x.at + 8), 600);
      // This field is the bottom edge: the caller's 1200 lies just outside the shape, so 1199 is
      // stored.
      EXPECT_EQ(long_at(b, x.at + 20), 1199);
    }
    if (x.type == EMR_EXTTEXTOUTW) {
      // The offsets in a text record count from the start of that record and not from the start of
      // the file.
      std::size_t text = x.at + dword_at(b, x.at + 48);
      EXPECT_EQ(dword_at(b, x.at + 44), 3u);
      EXPECT_EQ(word_at(b, text), 'R');
      EXPECT_EQ(word_at(b, text + 4), '2');
      std::size_t dx = x.at + dword_at(b, x.at + 72);
      EXPECT_GT(long_at(b, dx), 0) << "characters carry their advances";
      // Three characters need three 4-byte advances, and these 12 bytes must end within the
      // record.
      EXPECT_LE(dx + 12, x.at + x.size);
    }
    if (x.type == EMR_EXTCREATEFONTINDIRECTW) {
      // 12 bytes of type, size and object index come before the font data. That data begins with
      // the height, and the face name follows 28 bytes later.
      EXPECT_EQ(x.size, 12u + 320u);
      EXPECT_EQ(long_at(b, x.at + 12), 120);
      EXPECT_EQ(word_at(b, x.at + 12 + 28), 'A');
    }
  }
}

TEST(EnhancedMetafile, ClipRegionIsInLogicalUnitsAndBoundsStayInside)
{
  HDC dc = page_emf();
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_GE(box.right, 1 << 30) << "no clip: a page of any size is visible";
  // an A3 page at 600 units per inch is wider than the screen in pixels
  HRGN page = CreateRectRgn(0, 0, 9921, 7016);
  EXPECT_NE(SelectClipRgn(dc, page), ERROR);
  DeleteObject(page);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // The box comes back in the units it was given in. Had the region been taken as pixels, the page
  // mapping would have changed these numbers.
  EXPECT_EQ(box.right, 9921);
  EXPECT_EQ(box.bottom, 7016);
  // Only the part inside the page may count towards the bounds, although the rectangle goes on to
  // 12000, 9000.
  Rectangle(dc, 9000, 6000, 12000, 9000);  // runs over the page's corner
  std::vector<BYTE> b = close_emf(dc);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  DeleteDC(screen);
  EXPECT_EQ(long_at(b, 8), 9000 * dpi / 600);  // a hairline adds nothing
  // At 96 pixels per inch the page ends at 9921 * 96 / 600 = 1587 pixels, where the unclipped
  // rectangle would reach 1920.
  EXPECT_LE(long_at(b, 16), 9921 * dpi / 600);
  EXPECT_LE(long_at(b, 20), 7016 * dpi / 600);
}

TEST(EnhancedMetafile, OutsideReaderDrawsTheScene)
{
  if (access("/usr/bin/emf2svg-conv", X_OK) != 0) GTEST_SKIP() << "emf2svg-conv (emf2svg) is not installed";
  char dir[] = "/tmp/talo-emf-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string emf = std::string(dir) + "/scene.emf", svg_path = std::string(dir) + "/scene.svg";
  HDC dc = CreateEnhMetaFile(nullptr, emf.c_str(), nullptr, "TALO\0Sheet\0");
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 600, 600, nullptr);
  // A fixed 96 instead of the display's resolution makes the scene independent of the machine that
  // runs the test.
  SetViewportExtEx(dc, 96, 96, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 12, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 3000, 1500);
  Rectangle(dc, 600, 600, 1200, 1200);
  Ellipse(dc, 1800, 300, 2400, 900);
  POINT curve[3] = {{100, 2000}, {400, 2600}, {700, 2000}};
  BeginPath(dc);
  MoveToEx(dc, 100, 2000, nullptr);
  PolyBezierTo(dc, curve, 3);
  CloseFigure(dc);
  EndPath(dc);
  StrokeAndFillPath(dc);
  POINT ring[8] = {{50, 1350},  {350, 1350}, {350, 1550}, {50, 1550},
                   {100, 1400}, {300, 1400}, {300, 1500}, {100, 1500}};
  int counts[2] = {4, 4};
  PolyPolygon(dc, ring, counts, 2);
  HFONT font = draw_blue_text(dc, 120, FW_BOLD, 1200, 1500, "R12");
  release_scene(dc, pen, brush, font);
  // The metafile went to disk at close, so the handle can go before the converter reads the file.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  // The drawing goes to a file of its own, and the captured output serves to detect and explain a
  // failure.
  std::string log = run("/usr/bin/emf2svg-conv -i '" + emf + "' -o '" + svg_path + "' 2>&1");
  std::ifstream in(svg_path);
  std::stringstream text;
  text << in.rdbuf();
  std::string svg = text.str();
  // Both files are in memory or no longer needed by now, so a failed check below leaves nothing on
  // disk.
  std::remove(emf.c_str());
  std::remove(svg_path.c_str());
  rmdir(dir);
  ASSERT_EQ(log.find("FAILED"), std::string::npos) << log;
  EXPECT_NE(svg.find("<svg"), std::string::npos) << svg;
  EXPECT_GE(occurrences(svg, "<rect"), 1u) << svg;
  EXPECT_GE(occurrences(svg, "<ellipse"), 1u) << svg;
  // "C" is the cubic curve command of SVG path data, so the curve must have survived as a curve.
  EXPECT_GE(occurrences(svg, " C "), 1u) << "the Bezier path: " << svg;
  EXPECT_GE(occurrences(svg, "<path"), 3u) << "line, curve, polygon with its hole: " << svg;
  EXPECT_NE(svg.find("R12"), std::string::npos) << svg;
  // This converter writes colours as hex, so they can be compared exactly: 160 is A0.
  EXPECT_NE(svg.find("#FF0000"), std::string::npos) << svg;
  EXPECT_NE(svg.find("#00A000"), std::string::npos) << svg;
  EXPECT_NE(svg.find("#0000FF"), std::string::npos) << svg;
}

TEST(EnhancedMetafile, StockObjectsAreSelectedByIndex)
{
  HDC dc = page_emf();
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 10, 10);
  std::vector<BYTE> b = close_emf(dc);
  bool found = false;
  // A stock object needs no create record. It is selected by its number with the top bit set,
  // which keeps it apart from table indexes.
  for (const EMFRECORD& x : emf_records(b))
    if (x.type == EMR_SELECTOBJECT && dword_at(b, x.at + 8) == (0x80000000u | NULL_PEN)) found = true;
  EXPECT_TRUE(found);
  // Index 0 is reserved and counted, so a file without objects of its own says 1.
  EXPECT_EQ(word_at(b, 56), 1u) << "no objects of its own";
}

TEST(EnhancedMetafile, InitialObjectsAreSelectedBeforeTheirFirstUse)
{
  // Readers differ on what a fresh DC holds; the file must not leave it to them.
  HDC dc = page_emf();
  // Nothing has been selected, so pen and brush are the ones a new DC starts with.
  Rectangle(dc, 0, 0, 10, 10);
  std::vector<BYTE> b = close_emf(dc);
  std::vector<DWORD> selected;
  // Collects selections up to the first rectangle and stops there, since a later one would come
  // too late for the drawing.
  for (const EMFRECORD& x : emf_records(b)) {
    if (x.type == EMR_SELECTOBJECT) selected.push_back(dword_at(b, x.at + 8));
    if (x.type == EMR_RECTANGLE) break;
  }
  EXPECT_NE(std::find(selected.begin(), selected.end(), 0x80000000u | WHITE_BRUSH), selected.end());
  EXPECT_NE(std::find(selected.begin(), selected.end(), 0x80000000u | BLACK_PEN), selected.end());
}

TEST(EnhancedMetafile, GivenFrameIsKeptAndEmptyMetafileHasEmptyBounds)
{
  // In hundredths of a millimetre. A given frame must be stored as it is and not worked out from
  // the bounds, which are empty here.
  RECT frame{0, 0, 2539, 1269};
  std::vector<BYTE> b = close_emf(page_emf(&frame));
  EXPECT_EQ(long_at(b, 24), 0);
  EXPECT_EQ(long_at(b, 32), 2539);
  EXPECT_EQ(long_at(b, 36), 1269);
  // Edges are inclusive, so equal ones would still cover a pixel. An empty area therefore needs
  // its left edge beyond its right.
  EXPECT_GT(long_at(b, 8), long_at(b, 16)) << "nothing drawn: empty bounds";
  std::vector<EMFRECORD> r = emf_records(b);
  EXPECT_EQ(r.back().type, EMR_EOF);
}

TEST(EnhancedMetafile, WrittenToAFileAndDeletedDcLeavesNoRecorder)
{
  char dir[] = "/tmp/talo-emf-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/out.emf";
  HDC dc = CreateEnhMetaFile(nullptr, path.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Rectangle(dc, 0, 0, 50, 50);
  HENHMETAFILE mf = CloseEnhMetaFile(dc);
  ASSERT_NE(mf, nullptr);
  std::vector<BYTE> bits = emf_bits(mf);
  // The first close ended the recording, so a second one on the same DC has nothing to return.
  EXPECT_EQ(CloseEnhMetaFile(dc), nullptr) << "closed once";
  // Both kinds of handle can be cast to each other, so the call has to check what it was given and
  // report no bytes.
  EXPECT_EQ(GetMetaFileBitsEx(reinterpret_cast<HMETAFILE>(mf), 0, nullptr), 0u) << "not a Windows metafile";
  DeleteEnhMetaFile(mf);
  std::ifstream in(path, std::ios::binary);
  std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, bits);
  std::remove(path.c_str());
  rmdir(dir);
  // a recording DC thrown away with DeleteDC records no more
  dc = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  // A new DC must draw for itself. Were the deleted recorder still attached to it, the rectangle
  // would be recorded and not reach the bitmap.
  HDC other = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(other, 4, 4);
  SelectObject(other, bm);
  EXPECT_TRUE(Rectangle(other, 0, 0, 4, 4));
  // The pixel lies inside the one-pixel border, where the default white brush fills.
  EXPECT_EQ(GetPixel(other, 1, 1), RGB(255, 255, 255));
  // The DC goes first because the bitmap is still selected into it.
  DeleteDC(other);
  DeleteObject(bm);
}

TEST(EnhancedMetafile, TheRecordingDcAnswersLikeTheScreen)
{
  HDC dc = page_emf();
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  // The setter returns the colour before the change, and a new DC starts with white.
  EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
  POINT at{};
  MoveToEx(dc, 5, 6, nullptr);
  LineTo(dc, 7, 8);
  // The recorder has to follow the pen position itself and give it back in the caller's units, not
  // in pixels.
  GetCurrentPositionEx(dc, &at);
  EXPECT_EQ(at.x, 7);
  EXPECT_EQ(at.y, 8);
  SIZE ext{};
  // Callers lay out text while recording, so measuring has to work without a visible surface.
  EXPECT_TRUE(GetTextExtentPoint32(dc, "abc", 3, &ext));
  EXPECT_GT(ext.cx, 0);
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

}  // namespace
