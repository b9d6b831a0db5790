// Small text stays evenly spaced: neighbouring letters neither touch nor
// drift apart, while extents and given offsets are kept to the pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/gdi_canvas.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);

struct RUN {
  int left, right;  // ink columns [left, right)
};

// The runs of columns holding ink, left to right.
std::vector<RUN> ink_runs(const CANVAS& c)
{
  std::vector<RUN> runs;
  bool in = false;
  for (int x = 0; x < c.width; ++x) {
    bool ink = false;
    for (int y = 0; y < c.height && !ink; ++y) ink = c.at(x, y) == BLACK;
    if (ink && !in) runs.push_back(RUN{x, x + 1});
    if (ink) runs.back().right = x + 1;
    in = ink;
  }
  return runs;
}

struct DRAWN {
  std::vector<RUN> runs;
  std::string picture;
  SIZE extent;
};

DRAWN draw(int height, const char* text, const int* dx = nullptr)
{
  CANVAS c(220, height + 6, WHITE);
  HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(c.dc, font);
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, BLACK);
  int n = static_cast<int>(std::string(text).size());
  ExtTextOut(c.dc, 3, 3, 0, nullptr, text, static_cast<UINT>(n), dx);
  DRAWN d{ink_runs(c), c.picture(BLACK), {}};
  GetTextExtentPoint32(c.dc, text, n, &d.extent);
  SelectObject(c.dc, old);
  DeleteObject(font);
  return d;
}

// Every letter of these words is one run of ink columns, so a run fewer than
// letters means two letters touch ("click" read as "dick"). Only a 't'
// whose bar nearly meets its neighbour's outline may touch it.
TEST(GdiGlyphSpacing, NeighbouringLettersNeitherTouchNorDriftApart)
{
  const struct {
    int height;  // cell, as the status bar and the stock fonts ask
    const char* word;
    std::size_t runs;
  } cases[] = {
      {10, "click", 5},   {10, "illicit", 6}, {10, "Place", 5},   {10, "minimum", 7},
      {10, "where", 5},   {10, "Grid", 4},    {10, "Sheet", 5},   {13, "click", 5},
      {13, "illicit", 6}, {13, "Place", 5},   {13, "minimum", 7}, {13, "little", 5},
      {13, "where", 5},   {13, "starts", 4},  {13, "Grid", 4},    {13, "Sheet", 5},
  };
  for (const auto& k : cases) {
    DRAWN d = draw(k.height, k.word);
    SCOPED_TRACE(std::to_string(k.height) + " \"" + k.word + "\"\n" + d.picture);
    EXPECT_GE(d.runs.size(), k.runs);
    for (std::size_t i = 1; i < d.runs.size(); ++i) {
      int gap = d.runs[i].left - d.runs[i - 1].right;
      // "P l ace" shows a gap past two.
      EXPECT_LE(gap, 2) << "between runs " << i - 1 << " and " << i;
    }
  }
}

// The ink of a string stays inside its measured extent.
TEST(GdiGlyphSpacing, InkStaysInsideTheExtent)
{
  for (const char* text :
       {"(th)", "Place a wire: click where it starts", "Wire: click where it ends", "illicit minimum"}) {
    for (int height : {10, 13}) {
      DRAWN d = draw(height, text);
      SCOPED_TRACE(std::to_string(height) + " \"" + text + "\"\n" + d.picture);
      ASSERT_FALSE(d.runs.empty());
      EXPECT_GE(d.runs.front().left, 3);
      EXPECT_LE(d.runs.back().right, 3 + d.extent.cx);
      // Evenly spread: the ink reaches to within a letter of the extent's end.
      EXPECT_GE(d.runs.back().right, 3 + d.extent.cx - 3);
    }
  }
}

// Given offsets place every character exactly there: equal letters at
// whole-pixel steps come out as equal ink at the same steps.
TEST(GdiGlyphSpacing, GivenOffsetsAreKeptExactly)
{
  const int dx[] = {7, 7, 7, 7};
  DRAWN d = draw(10, "llll", dx);
  SCOPED_TRACE(d.picture);
  ASSERT_EQ(d.runs.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(d.runs[i].left - d.runs[i - 1].left, 7);
    EXPECT_EQ(d.runs[i].right - d.runs[i].left, d.runs[0].right - d.runs[0].left);
  }
}

}  // namespace
