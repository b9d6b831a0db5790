// The caret: one per program, owned by a window, drawn by XOR so that a
// second draw takes it away; it blinks on the program clock and is taken
// away while its window paints or scrolls.
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/wm.h"

namespace {
constexpr UINT_PTR caret_timer = 0xCA7E;

using CARET = CARET_STATE;

CARET& caret() { return wm_state.caret; }

// Inverts the caret's rectangle and flips `drawn` with it. Position and size must not change while
// `drawn` is set, or the next inversion would miss the old pixels.
void xor_draw()
{
  CARET& c = caret();
  HDC dc = GetDC(c.owner);
  if (!dc) return;
  PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.owner, dc);
  c.drawn = !c.drawn;
}

void take_away()
{
  if (caret().drawn) xor_draw();
}

void blink_tick(HWND, UINT, UINT_PTR, DWORD)
{
  CARET& c = caret();
  // The timer keeps running while the caret is hidden or suspended; the ticks just do nothing.
  if (!c.owner || c.hidden > 0 || c.suspended) return;
  xor_draw();
}

void restart_blink()
{
  CARET& c = caret();
  if (c.owner) SetTimer(c.owner, caret_timer, c.blink, blink_tick);
}
}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height)
{
  if (!IsWindow(hwnd)) return FALSE;
  // The old caret must go first, while its owner, position and size are still known.
  DestroyCaret();
  CARET& c = caret();
  c.owner = hwnd;
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.pos = POINT{0, 0};
  // A new caret starts hidden, so one ShowCaret makes it visible.
  c.hidden = 1;
  c.drawn = false;
  c.suspended = 0;
  return TRUE;
}

BOOL DestroyCaret()
{
  CARET& c = caret();
  if (!c.owner) return FALSE;
  take_away();
  if (IsWindow(c.owner)) KillTimer(c.owner, caret_timer);
  c.owner = nullptr;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
  CARET& c = caret();
  if (!c.owner || (hwnd && hwnd != c.owner) || c.hidden == 0) return FALSE;
  if (--c.hidden == 0) {
    if (!c.suspended) xor_draw();
    restart_blink();
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
  CARET& c = caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  // Hides nest: after two calls, two ShowCaret calls are needed.
  if (c.hidden++ == 0) take_away();
  return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
  CARET& c = caret();
  if (!c.owner) return FALSE;
  if (c.pos.x == x && c.pos.y == y) return TRUE;
  bool was = c.drawn;
  take_away();
  c.pos = POINT{x, y};
  // Draws at once even if the blink was in its dark phase, and restarts the timer, so a moving
  // caret stays visible.
  if (was || (c.hidden == 0 && !c.suspended)) {
    xor_draw();
    restart_blink();
  }
  return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
  if (!point) return FALSE;
  *point = caret().pos;
  return caret().owner != nullptr;
}

UINT GetCaretBlinkTime() { return caret().blink; }

BOOL SetCaretBlinkTime(UINT ms)
{
  caret().blink = ms ? ms : 530;
  restart_blink();
  return TRUE;
}

bool caret_drawn() { return caret().owner && caret().drawn; }

void caret_suspend(HWND hwnd)
{
  CARET& c = caret();
  if (!c.owner || hwnd != c.owner) return;
  // Suspensions are counted apart from hides, so painting leaves the ShowCaret balance untouched;
  // caret_resume redraws only when both counts are zero.
  if (c.suspended++ == 0) take_away();
}

void caret_resume(HWND hwnd)
{
  CARET& c = caret();
  if (!c.owner || hwnd != c.owner || c.suspended == 0) return;
  if (--c.suspended == 0 && c.hidden == 0) xor_draw();
}

void caret_forget(HWND hwnd)
{
  // Resets the state without drawing, unlike DestroyCaret.
  if (caret().owner == hwnd) caret() = CARET{};
}
