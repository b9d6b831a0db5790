// StretchBlt's scaling and mirroring with the monochrome-to-colour rule, and
// text justification over spaces, whole or in TA_UPDATECP pieces.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi_canvas.h"

namespace {
constexpr COLORREF RED = RGB(255, 0, 0), BLUE = RGB(0, 0, 255), WHITE = RGB(255, 255, 255);

TEST(GdiStretch, ScalesByNearestPixelsAndMirrorsWithANegativeWidth)
{
  CANVAS src(3, 1);
  SetPixel(src.dc, 0, 0, RED);
  SetPixel(src.dc, 2, 0, BLUE);
  CANVAS dst(6, 2);
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 6, 2, src.dc, 0, 0, 3, 1, SRCCOPY));
  // '#' the colour asked for, '.' white, '?' the other colour.
  EXPECT_EQ(dst.picture(RED), "##..??\n##..??\n");
  dst.clear(WHITE);
  StretchBlt(dst.dc, 6, 0, -6, 1, src.dc, 0, 0, 3, 1, SRCCOPY);
  EXPECT_EQ(dst.picture(BLUE, WHITE, 0, 0, 6, 1), "##..??\n");
  // Shrinking takes every other pixel's centre.
  CANVAS wide(6, 1);
  for (int x : {1, 3, 5}) SetPixel(wide.dc, x, 0, RED);
  CANVAS narrow(3, 1);
  StretchBlt(narrow.dc, 0, 0, 3, 1, wide.dc, 0, 0, 6, 1, SRCCOPY);
  EXPECT_EQ(narrow.picture(RED), "###\n");
}

TEST(GdiStretch, AMonochromeSourceTakesTheTextAndBackgroundColours)
{
  const BYTE bits[] = {0x80, 0x00};  // 1 then seven 0 bits
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  CANVAS dst(4, 1);
  SetTextColor(dst.dc, RED);
  SetBkColor(dst.dc, BLUE);
  StretchBlt(dst.dc, 0, 0, 4, 1, mdc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), BLUE);
  EXPECT_EQ(dst.at(1, 0), BLUE);
  EXPECT_EQ(dst.at(2, 0), RED);
  EXPECT_EQ(dst.at(3, 0), RED);
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

TEST(GdiJustification, ExtraSpreadsOverSpacesWholeOrInPieces)
{
  CANVAS c(300, 30);
  SIZE plain{}, spread{};
  GetTextExtentPoint32(c.dc, "a b c d", 7, &plain);
  SetTextJustification(c.dc, 10, 3);
  GetTextExtentPoint32(c.dc, "a b c d", 7, &spread);
  EXPECT_EQ(spread.cx, plain.cx + 10);
  // Drawn in pieces under TA_UPDATECP the line ends where the whole one does.
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveToEx(c.dc, 5, 0, nullptr);
  TextOut(c.dc, 0, 0, "a b", 3);
  TextOut(c.dc, 0, 0, " c", 2);
  TextOut(c.dc, 0, 0, " d", 2);
  POINT end{};
  GetCurrentPositionEx(c.dc, &end);
  EXPECT_EQ(end.x, 5 + plain.cx + 10);
  SetTextJustification(c.dc, 0, 0);
  MoveToEx(c.dc, 5, 0, nullptr);
  TextOut(c.dc, 0, 0, "a b c d", 7);
  GetCurrentPositionEx(c.dc, &end);
  EXPECT_EQ(end.x, 5 + plain.cx);
}
}  // namespace
