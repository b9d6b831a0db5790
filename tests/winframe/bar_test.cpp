// BAR: the done part and the rest by pixels, the percentage text, the progress
// messages of a hooked bar only, and the formats it takes.
#include <cstring>

#include "platform/gdi/gdi.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/applnwin.h"
#include "winframe/bar.h"
#include "winframe/ctrllib.h"
#include "winframe/winclass.h"

namespace {
// Builds a real child window, wraps it in a BAR for the length of one test, and judges the result
// by reading pixels back and by the bar's own fields. The tests drive the bar through window
// messages: MSG_PROGRESS_START brings the maximum and the format, MSG_PROGRESS the value. The BAR
// is a local of the test body, so it is gone before TearDown destroys the window and then shuts
// the control library down.
class BAR_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_frame_with_controls();
    item = CreateWindowEx(0, class_name_nodc(), "", WS_CHILD | WS_VISIBLE, 10, 10, 104, 20, frame.hwnd, nullptr,
                          nullptr, nullptr);
    ASSERT_NE(item, nullptr);
  }
  void TearDown() override
  {
    DestroyWindow(item);
    done_controls();
    WINFRAME_TEST::TearDown();
  }
  COLORREF pixel(int x, int y)
  {
    HDC dc = GetDC(item);
    COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(item, dc);
    return c;
  }
  HWND item = nullptr;
};

TEST_F(BAR_TEST, AQuarterFillsTheDonePartAndShowsTheTextInTheMiddle)
{
  BAR bar(nullptr, item, "=,,H,-");
  SendMessage(item, MSG_PROGRESS_START, 200, reinterpret_cast<LPARAM>("%d%%"));
  SendMessage(item, MSG_PROGRESS, 50, 0);
  EXPECT_EQ(pixel(2, 10), 0x800000u);
  EXPECT_EQ(pixel(24, 4), 0x800000u) << "the edge is 50 * 102 / 200 = 25";
  // The division drops the half: 50 * 102 is 5100, and over 200 that is 25.5, taken as 25. Column
  // 24 is therefore the last done one and column 25 the first of the rest.
  EXPECT_EQ(pixel(25, 4), ctrl_lib.face & 0xFFFFFF);
  EXPECT_EQ(pixel(101, 4), ctrl_lib.face & 0xFFFFFF);
  int white = 0;
  for (int x = 30; x < 80; ++x)
    for (int y = 2; y < 18; ++y) white += pixel(x, y) == 0xFFFFFF;
  EXPECT_GT(white, 5) << "25% drawn in white across the middle";
  int left_white = 0;
  for (int x = 2; x < 25; ++x) left_white += pixel(x, 10) == 0xFFFFFF;
  EXPECT_EQ(left_white, 0) << "the text is centred, not at the left";
}

TEST_F(BAR_TEST, AnUnhookedBarIgnoresProgressMessagesAndEmptyBoundsShowNoText)
{
  BAR bar(nullptr, item, "=,,-,-");
  SendMessage(item, MSG_PROGRESS_START, 200, reinterpret_cast<LPARAM>("%d%%"));
  SendMessage(item, MSG_PROGRESS, 50, 0);
  EXPECT_EQ(bar.maximum, 0);
  EXPECT_EQ(bar.value, 0);
  InvalidateRect(item, nullptr, FALSE);
  UpdateWindow(item);
  for (int x = 2; x < 102; x += 7) EXPECT_EQ(pixel(x, 10), ctrl_lib.face & 0xFFFFFF) << x;
}

TEST_F(BAR_TEST, FormatsAreTakenOnlyWithOneIntegerConversion)
{
  BAR bar(nullptr, item, "=,,H,-");
  struct CASE {
    const char* given;
    const char* kept;
  } cases[] = {
      {"%5d done", "%5d done"}, {"%d%% of it", "%d%% of it"}, {"%s", "%d%%"},
      {"%d %d", "%d%%"},        {"no number", "%d%%"},        {"%n", "%d%%"},
      {"%ld", "%d%%"},
  };
  // One bar takes the formats in turn, so a refused one must put "%d%%" back and not keep the
  // format before it: "%s" comes right after "%d%% of it".
  for (const CASE& c : cases) {
    SendMessage(item, MSG_PROGRESS_START, 10, reinterpret_cast<LPARAM>(c.given));
    EXPECT_STREQ(bar.format, c.kept) << c.given;
  }
  char long_text[200];
  std::memset(long_text, 'x', sizeof long_text);
  long_text[0] = '%';
  long_text[1] = 'd';
  long_text[199] = 0;
  SendMessage(item, MSG_PROGRESS_START, 10, reinterpret_cast<LPARAM>(long_text));
  EXPECT_STREQ(bar.format, "%d%%") << "longer than 79 characters";
  // Large bounds do not overflow the pixel and percent arithmetic.
  SendMessage(item, MSG_PROGRESS_START, 0x7FFFFFFF, reinterpret_cast<LPARAM>("%d%%"));
  // 102 * 0x7FFFFFF0 needs more than 32 bits. Worked out in full, the division gives 101, so
  // column 100 still lies in the done part.
  SendMessage(item, MSG_PROGRESS, 0x7FFFFFF0, 0);
  EXPECT_EQ(pixel(100, 4), 0x800000u);
}
}  // namespace
