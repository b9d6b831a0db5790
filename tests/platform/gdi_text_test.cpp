// Fonts and text: extents against FreeType's own advances for a pinned face,
// cell and character heights, rotation, alignment, DrawText and font lists.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "tests/platform/gdi_canvas.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF RED = RGB(255, 0, 0);

// A positive height asks for the cell height and a negative one for the character height. The
// escapement, in tenths of a degree, is passed as the orientation too, so glyphs turn with their
// baseline. The caller owns the returned font.
HFONT make_font(const char* face, int height, int weight = FW_NORMAL, int escapement = 0, bool italic = false,
                bool underline = false)
{
  return CreateFont(height, 0, escapement, escapement, weight, italic, underline, 0, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Selects a font for the length of a block and owns it from then on, so a font from make_font can
// be passed straight in.
struct FONTSCOPE {
  HDC dc;
  HFONT font;
  HGDIOBJ old;
  FONTSCOPE(HDC d, HFONT f) : dc(d), font(f), old(SelectObject(d, f)) {}
  ~FONTSCOPE()
  {
    // The old font goes back first, so that the font is no longer selected when it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
};

// Asks fontconfig for the file that serves a family; the inner quotes keep a name with spaces in
// one argument. The result is empty if the command can't be started. fc-match answers with its
// closest match, so a path alone does not prove that the family is installed.
std::string font_file(const char* family)
{
  std::string cmd = std::string("fc-match -f '%{file}' '") + family + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  char buf[1024] = {};
  // One byte less than the buffer is read, and the string is built from the count read, so a
  // longer answer would be cut at 1023 bytes.
  std::size_t n = fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  return std::string(buf, n);
}

// The Windows faces TALO asks for are measured exactly as the metric-compatible
// face that stands in for them; each extent is what FreeType gives that face.
TEST(GdiText, ExtentOfAPinnedFaceIsTheSumOfFreeTypeAdvances)
{
  // The face asked of GDI, the family whose file FreeType opens for comparison, and the character
  // height in pixels for both.
  const struct {
    const char* asked;
    const char* pinned;
    int em;
  } faces[] = {
      {"Liberation Sans", "Liberation Sans", 20},  {"Arial", "Liberation Sans", 20},
      {"MS Sans Serif", "Liberation Sans", 13},    {"Courier New", "Liberation Mono", 17},
      {"Times New Roman", "Liberation Serif", 31},
  };
  // The empty string is a case of its own: its width must be 0 while its height is still a whole
  // cell.
  const char* texts[] = {"Hello, World", "iiiWWW", "A", "Resistor R12 = 4k7", ""};
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);  // measures with no window at all
  for (const auto& f : faces) {
    SCOPED_TRACE(f.asked);
    std::string file = font_file(f.pinned);
    ASSERT_FALSE(file.empty());
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
    // A width of 0 tells FreeType to use the height for both. This is the size that the negative
    // height below asks of GDI, so both sides measure the same scale.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(f.em)), 0);
    FONTSCOPE font(ic, make_font(f.asked, -f.em));
    for (const char* t : texts) {
      SCOPED_TRACE(t);
      long want = 0;
      for (const char* c = t; *c; ++c) {
        ASSERT_EQ(FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_NO_HINTING), 0);
        // Advances are in 1/64 pixel and each one is rounded before it is added: 715 becomes (715
        // + 32) >> 6 = 11. Rounding the sum instead would differ: two advances of 10.4 pixels make
        // 20 here, but 21 if added first.
        want += (face->glyph->advance.x + 32) >> 6;
      }
      SIZE s;
      ASSERT_TRUE(GetTextExtentPoint32(ic, t, static_cast<int>(std::strlen(t)), &s));
      EXPECT_EQ(s.cx, want);
      TEXTMETRIC tm;
      GetTextMetrics(ic, &tm);
      // The height comes from the font and not from the text, so it is the same for each string.
      EXPECT_EQ(s.cy, tm.tmHeight);
    }
    FT_Done_Face(face);
  }
  DeleteDC(ic);
  FT_Done_FreeType(lib);
}

TEST(GdiText, PositiveHeightIsTheCellAndNegativeTheCharacter)
{
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  for (const char* face : {"Arial", "Courier New", "MS Sans Serif", "Times New Roman"}) {
    SCOPED_TRACE(face);
    TEXTMETRIC tm;
    {
      FONTSCOPE f(ic, make_font(face, 30));
      GetTextMetrics(ic, &tm);
      // With a positive height the 30 pixels include the internal leading, so the characters
      // themselves are smaller than 30.
      EXPECT_EQ(tm.tmHeight, 30);
      EXPECT_EQ(tm.tmAscent + tm.tmDescent, 30);
      EXPECT_GT(tm.tmInternalLeading, 0);
    }
    {
      FONTSCOPE f(ic, make_font(face, -30));
      GetTextMetrics(ic, &tm);
      // With a negative height the internal leading comes on top of the 30, so it is taken off the
      // cell before comparing.
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 30);
      EXPECT_GT(tm.tmAveCharWidth, 5);
    }
  }
  // per-character widths add up to the extent
  {
    FONTSCOPE f(ic, make_font("Arial", -17));
    int widths[3];
    // The range includes both ends, so 'a' to 'c' fills three widths.
    ASSERT_TRUE(GetCharWidth32(ic, 'a', 'c', widths));
    SIZE s;
    GetTextExtentPoint32(ic, "abc", 3, &s);
    EXPECT_EQ(widths[0] + widths[1] + widths[2], s.cx);
  }
  // the Courier stand-in is fixed pitch (the bit is clear), Arial's is not
  TEXTMETRIC tm;
  {
    FONTSCOPE f(ic, make_font("Courier New", -20));
    GetTextMetrics(ic, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    SIZE a, b;
    GetTextExtentPoint32(ic, "iiii", 4, &a);
    GetTextExtentPoint32(ic, "WWWW", 4, &b);
    // The narrowest and widest letters give equal extents only if all advances are the same, which
    // checks the pitch bit against real measurements.
    EXPECT_EQ(a.cx, b.cx);
  }
  {
    FONTSCOPE f(ic, make_font("Arial", -20));
    GetTextMetrics(ic, &tm);
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
  }
  DeleteDC(ic);
}

TEST(GdiText, TextOutDrawsInsideItsCellFromTheTopLeft)
{
  CANVAS cv(200, 60);
  FONTSCOPE f(cv.dc, make_font("Arial", -24));
  SetBkMode(cv.dc, TRANSPARENT);
  SetTextColor(cv.dc, RED);
  ASSERT_TRUE(TextOut(cv.dc, 10, 12, "Wiring", 6));
  SIZE s;
  GetTextExtentPoint32(cv.dc, "Wiring", 6, &s);
  RECT ink = ink_bounds(cv);
  // Glyphs may begin a little inside their cell, so up to two pixels of blank space are allowed
  // here and up to four at the right end.
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.left, 12);
  EXPECT_GE(ink.top, 12);
  EXPECT_LE(ink.right, 10 + s.cx + 1);
  EXPECT_GE(ink.right, 10 + s.cx - 4);
  EXPECT_LE(ink.bottom, 12 + s.cy);
  // The two counts must make up all 12000 pixels, so one blended edge pixel would fail this:
  // glyphs are drawn without smoothing.
  EXPECT_EQ(cv.count(RED) + cv.count(WHITE), 200 * 60);  // glyphs in the text colour only

  // opaque mode fills the whole cell with the background colour
  CANVAS op(200, 60);
  FONTSCOPE g(op.dc, make_font("Arial", -24));
  SetBkColor(op.dc, RGB(0, 0, 255));
  SetBkMode(op.dc, OPAQUE);
  TextOut(op.dc, 10, 12, "Wiring", 6);
  // The filled background makes the cell itself visible, so these edges can be compared exactly,
  // with none of the slack needed for glyph ink.
  RECT cell = ink_bounds(op);
  EXPECT_EQ(cell.left, 10);
  EXPECT_EQ(cell.top, 12);
  EXPECT_EQ(cell.right, 10 + s.cx);
  EXPECT_EQ(cell.bottom, 12 + s.cy);

  // baseline alignment puts the reference point on the baseline
  CANVAS base(200, 60);
  FONTSCOPE h(base.dc, make_font("Arial", -24));
  SetBkMode(base.dc, TRANSPARENT);
  SetTextAlign(base.dc, TA_BASELINE | TA_LEFT);
  // The letter x has no descender, so its lowest row is 39, just above the baseline at 40, and the
  // exclusive bottom is 40.
  TextOut(base.dc, 10, 40, "xxxx", 4);
  EXPECT_EQ(ink_bounds(base).bottom, 40);
}

TEST(GdiText, RotatedTextTurnsCounterClockwiseAboutTheReferencePoint)
{
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  SIZE flat, turned;
  {
    FONTSCOPE f(ic, make_font("Arial", -20));
    GetTextExtentPoint32(ic, "Vertical", 8, &flat);
  }
  {
    // 900 tenths of a degree is a quarter turn.
    FONTSCOPE f(ic, make_font("Arial", -20, FW_NORMAL, 900));
    GetTextExtentPoint32(ic, "Vertical", 8, &turned);
  }
  EXPECT_EQ(turned.cx, flat.cx);  // extents stay unrotated
  EXPECT_EQ(turned.cy, flat.cy);
  DeleteDC(ic);

  CANVAS cv(60, 140);
  FONTSCOPE f(cv.dc, make_font("Arial", -20, FW_NORMAL, 900));
  SetBkMode(cv.dc, TRANSPARENT);
  TextOut(cv.dc, 10, 120, "Vertical", 8);
  RECT ink = ink_bounds(cv);
  // reads upwards from (10, 120); the cell's top edge is its left side now
  EXPECT_GE(ink.left, 10);
  // After the turn the cell height lies along x and the text width along y. The ink therefore
  // spans about flat.cy to the right of 10 and flat.cx upwards from 120.
  EXPECT_LE(ink.right, 10 + flat.cy + 1);
  EXPECT_LE(ink.bottom, 121);
  EXPECT_GE(ink.top, 120 - flat.cx - 1);
  EXPECT_LE(ink.top, 120 - flat.cx + 4);
}

TEST(GdiText, BoldItalicAndUnderlineChangeTheInk)
{
  // Returns the number of black pixels the word leaves on a canvas of its own, so counts from
  // different styles can be compared. Transparent mode keeps the background out of the count, and
  // black is the DC's default text colour.
  auto ink_of = [](const char* face, int weight, bool italic, bool underline, bool strike = false) {
    CANVAS cv(220, 50);
    HFONT font = CreateFont(-24, 0, 0, 0, weight, italic, underline, strike, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    FONTSCOPE f(cv.dc, font);
    SetBkMode(cv.dc, TRANSPARENT);
    TextOut(cv.dc, 4, 4, "Impedance", 9);
    return cv.count(BLACK);
  };
  for (const char* face : {"Arial", "Z003"}) {  // Z003 has no bold: it is synthesised
    SCOPED_TRACE(face);
    int plain = ink_of(face, FW_NORMAL, false, false);
    EXPECT_GT(plain, 100);
    // The margins ask for clearly more ink than the plain word, so a few stray pixels can't pass
    // for bold, an underline or a strikeout.
    EXPECT_GT(ink_of(face, FW_BOLD, false, false), plain + 20);
    EXPECT_GT(ink_of(face, FW_NORMAL, false, true), plain + 50);
    EXPECT_GT(ink_of(face, FW_NORMAL, false, false, true), plain + 50);
  }
  int upright = ink_of("Arial", FW_NORMAL, false, false);
  // Slanting can add or remove pixels, so only a difference is required, not an increase.
  EXPECT_NE(ink_of("Arial", FW_NORMAL, true, false), upright);
}

TEST(GdiText, MappedDcScalesFontsAndExtents)
{
  SIZE device, logical;
  TEXTMETRIC dtm, ltm;
  {
    // The reference is measured in plain pixels on a canvas of its own, before any mapping is
    // involved.
    CANVAS cv(10, 10);
    FONTSCOPE f(cv.dc, make_font("Arial", -20));
    GetTextExtentPoint32(cv.dc, "Scale", 5, &device);
    GetTextMetrics(cv.dc, &dtm);
  }
  CANVAS cv(200, 60);
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  SetWindowExtEx(cv.dc, 600, 600, nullptr);
  SetViewportExtEx(cv.dc, 100, 100, nullptr);  // six logical units to a pixel
  // 120 logical units at six to the pixel is the same 20 pixel font as the reference.
  FONTSCOPE f(cv.dc, make_font("Arial", -120));
  GetTextExtentPoint32(cv.dc, "Scale", 5, &logical);
  GetTextMetrics(cv.dc, &ltm);
  // The multiples are exact because the extent is that of the pixel font scaled back to logical
  // units. A font measured at 120 pixels would round its advances differently.
  EXPECT_EQ(logical.cx, device.cx * 6);
  EXPECT_EQ(logical.cy, device.cy * 6);
  EXPECT_EQ(ltm.tmAscent, dtm.tmAscent * 6);
  SetBkMode(cv.dc, TRANSPARENT);
  TextOut(cv.dc, 60, 60, "Scale", 5);  // pixel (10, 10)
  RECT ink = ink_bounds(cv);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + device.cx + 1);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + device.cy);
}

TEST(GdiText, UnknownFaceStillGivesAFont)
{
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  FONTSCOPE f(ic, make_font("No Such Face Anywhere", 16));
  SIZE s;
  GetTextExtentPoint32(ic, "abc", 3, &s);
  EXPECT_GT(s.cx, 10);
  // The height asked for holds even for a substitute face: a positive 16 is a cell of 16.
  EXPECT_EQ(s.cy, 16);
  char face[LF_FACESIZE];
  GetTextFace(ic, sizeof face, face);
  // The name handed back is the one asked for, not that of the face that stands in.
  EXPECT_STREQ(face, "No Such Face Anywhere");
  DeleteDC(ic);
}

TEST(GdiText, ExtTextOutOpaqueFillsTheRectangle)
{
  CANVAS cv(100, 40);
  FONTSCOPE f(cv.dc, make_font("Arial", -14));
  SetBkColor(cv.dc, RED);
  SetBkMode(cv.dc, TRANSPARENT);
  RECT r{5, 5, 90, 30};
  // ETO_OPAQUE fills the rectangle with the background colour although the mode is TRANSPARENT.
  // The 40 characters are too long for it, so ETO_CLIPPED is what keeps the ink box equal to the
  // rectangle.
  ExtTextOut(cv.dc, 8, 8, ETO_OPAQUE | ETO_CLIPPED, &r, "Clipped text that runs far past the edge", 40, nullptr);
  RECT ink = ink_bounds(cv);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 90);
  EXPECT_EQ(ink.bottom, 30);
  EXPECT_GT(cv.count(BLACK), 30);
}

TEST(GdiText, DrawTextAlignsMeasuresAndTakesPrefixes)
{
  CANVAS cv(200, 40);
  FONTSCOPE f(cv.dc, make_font("MS Sans Serif", -11));
  SetBkMode(cv.dc, TRANSPARENT);
  SIZE s;
  GetTextExtentPoint32(cv.dc, "Ready", 5, &s);
  // An empty rectangle is enough for measuring: its left and top stay at 10 and the call fills in
  // right and bottom.
  RECT calc{10, 10, 10, 10};
  EXPECT_EQ(DrawText(cv.dc, "Ready", -1, &calc, DT_CALCRECT | DT_SINGLELINE), s.cy);
  EXPECT_EQ(calc.right, 10 + s.cx);
  EXPECT_EQ(calc.bottom, 10 + s.cy);
  EXPECT_EQ(cv.count(BLACK), 0);  // measuring draws nothing

  struct ALIGNCASE {
    const char* name;
    UINT format;
  } cases[] = {
      {"left", DT_LEFT},
      {"centre", DT_CENTER},
      {"right", DT_RIGHT},
  };
  for (const ALIGNCASE& c : cases) {
    SCOPED_TRACE(c.name);
    CANVAS one(200, 40);
    FONTSCOPE g(one.dc, make_font("MS Sans Serif", -11));
    SetBkMode(one.dc, OPAQUE);
    SetBkColor(one.dc, RED);
    RECT r{20, 0, 180, 40};
    // DT_VCENTER works only together with DT_SINGLELINE, so the two are passed together in each
    // case.
    DrawText(one.dc, "Ready", 5, &r, c.format | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RECT cell = ink_bounds(one);  // the opaque cell shows exactly where the text went
    EXPECT_EQ(cell.right - cell.left, s.cx);
    EXPECT_EQ(cell.top, (40 - s.cy) / 2);
    // The rectangle is 160 wide, from 20 to 180. Text 30 wide would start at 20, at 150, or in the
    // centre at 20 + 130 / 2 = 85.
    LONG want_left = c.format == DT_LEFT ? 20 : c.format == DT_RIGHT ? 180 - s.cx : 20 + (160 - s.cx) / 2;
    EXPECT_EQ(cell.left, want_left);
  }
  // '&' marks the next character; with DT_NOPREFIX it is text
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  FONTSCOPE h(ic, make_font("MS Sans Serif", -11));
  SIZE plain, amp;
  GetTextExtentPoint32(ic, "File", 4, &plain);
  GetTextExtentPoint32(ic, "&File", 5, &amp);
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  DrawText(ic, "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawText(ic, "&File", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // Taken as a prefix, the '&' adds no width, so the result equals that of the bare word.
  EXPECT_EQ(a.right, plain.cx);
  EXPECT_EQ(b.right, amp.cx);
  // lines and word breaks
  RECT m{0, 0, 0, 0};
  // Both "\n" and "\r\n" count as one break, giving three lines. The zero width limits nothing,
  // since DT_WORDBREAK is not set.
  EXPECT_EQ(DrawText(ic, "one\ntwo\r\nthree", -1, &m, DT_CALCRECT), 3 * plain.cy);
  // With DT_WORDBREAK the width passed in is the limit for each line, and the height grows as
  // lines are added.
  RECT w{0, 0, 60, 0};
  DrawText(ic, "alpha beta gamma delta epsilon", -1, &w, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_LE(w.right, 60);
  EXPECT_GE(w.bottom, 3 * plain.cy);
  DeleteDC(ic);
  // the prefix underline is drawn under the marked character
  CANVAS u(60, 20), n(60, 20);
  // Both canvases show the same word in the same font, so the extra black pixels on the first can
  // come only from the underline.
  for (CANVAS* cvp : {&u, &n}) {
    FONTSCOPE k(cvp->dc, make_font("MS Sans Serif", -11));
    SetBkMode(cvp->dc, TRANSPARENT);
    RECT r{0, 0, 60, 20};
    DrawText(cvp->dc, cvp == &u ? "&File" : "File", -1, &r, DT_SINGLELINE);
  }
  EXPECT_GT(u.count(BLACK), n.count(BLACK));
}

TEST(GdiText, ScalableFamiliesAreListed)
{
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  std::set<std::string> names;
  int calls = 0;
  // The callback can't capture, so what it fills in travels through the LPARAM as a pointer to
  // this struct. The struct must live until the enumeration has returned.
  struct STATE {
    std::set<std::string>* names;
    int* calls;
  } st{&names, &calls};
  auto proc = [](const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM data) -> int {
    auto* s = reinterpret_cast<STATE*>(data);
    s->names->insert(lf->lfFaceName);
    ++*s->calls;
    EXPECT_EQ(type, TRUETYPE_FONTTYPE);
    EXPECT_GT(tm->tmHeight, 0);
    // A nonzero result asks for the next family.
    return 1;
  };
  EnumFontFamilies(ic, nullptr, proc, reinterpret_cast<LPARAM>(&st));
  EXPECT_TRUE(names.count("Arial"));
  EXPECT_TRUE(names.count("Courier New"));
  EXPECT_TRUE(names.count("Liberation Sans"));
  // The set drops duplicates and the counter does not, so equal numbers mean that no family was
  // reported twice.
  EXPECT_EQ(static_cast<std::size_t>(calls), names.size());
  // one family by name, and a callback that stops the listing
  calls = 0;
  names.clear();
  // The name is in lower case on purpose: a family is found whatever the case of its letters.
  // Counter and set are cleared first because the callback adds to them.
  EnumFontFamilies(ic, "arial", proc, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(calls, 1);
  int seen = 0;
  // A callback that returns 0 ends the listing after its first call, and that 0 is also what the
  // enumeration returns.
  EXPECT_EQ(EnumFontFamilies(
                ic, nullptr,
                [](const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM d) -> int {
                  ++*reinterpret_cast<int*>(d);
                  return 0;
                },
                reinterpret_cast<LPARAM>(&seen)),
            0);
  EXPECT_EQ(seen, 1);
  DeleteDC(ic);
}

}  // namespace
