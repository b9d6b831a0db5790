// The DIALOG box of a playing macro: a modeless form with the macro's text and
// a help line, placed on the frame by two letters, shown until its time has
// passed or the user ends it. It polls the real keyboard: the played input
// cannot reach it, and nothing is dispatched meanwhile.
#include <algorithm>
#include <cstdio>
#include <string>

#include "winframe/appldata.h"
#include "winframe/basectrl.h"
#include "winframe/form.h"
#include "winframe/macro_play.h"

namespace {
constexpr const char* HELP_TEXT = "[SPACE]: Continue. [ESC]: Abort Playback. [P]: Toggle Pause.";
// The same with the keys in white and the rest in blue, in the coloured static's switches.
constexpr const char* HELP_COLOURED =
    "{FFFFFF}[SPACE]:{800000} Continue. {FFFFFF}[ESC]:{800000} Abort Playback. {FFFFFF}[P]:{800000} Toggle Pause.";
constexpr const char* PAUSED_TEXT = "Paused - press 'P' to release and continue with macro.";

// GetAsyncKeyState sets its top bit while the key is down and its lowest bit for a press since the
// last call. Testing for nonzero takes both, so a short tap between two polls is still seen.
bool pressed(int vk) { return GetAsyncKeyState(vk) != 0; }

HFONT arial(int height)
{
  LOGFONT lf{};
  // A negative height asks for the height of the characters, a positive one for that of the whole
  // cell.
  lf.lfHeight = height;
  lf.lfWeight = 400;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
  return CreateFontIndirect(&lf);
}

// The help line's width and the font's height with its leading.
SIZE help_extent(HWND window, HFONT font, const char* text)
{
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawText(dc, text, -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return SIZE{r.right - r.left, tm.tmHeight + tm.tmExternalLeading};
}

// Places a span of `size` between `low` and `high`. The offset counts inward from the near and far
// edges but towards `high` from the centre: for 0 to 1000, size 200 and offset 10, the three
// letters give 10, 410 and 790.
int place(char letter, int offset, int low, int high, int size, char near, char centre, char far_letter)
{
  if (letter == near) return low + offset;
  if (letter == centre) return low + (high - low - size) / 2 + offset;
  if (letter == far_letter) return high - size - offset;
  macro_error("Unknown dialog justification: '%c'.\n", letter);
}
}  // namespace

WORD macro_message_box(MACROCMD& cmd, const char* title, const char* text, DWORD display_ms)
{
  HWND owner = appln_data.active_form ? appln_data.active_form : appln_data.frame_window;
  FORM form(owner, "MACRO_FORM", false, nullptr, nullptr);
  // Without a form there is nothing to show, and 0 lets the macro go on as if the time had passed.
  if (!form.hwnd) return 0;
  BASECTRL* text_ctl = form.control_by_name("TEXT");
  BASECTRL* help_ctl = form.control_by_name("HELP");
  HFONT help_font = arial(-12), text_font = arial(-15);
  // Deletes both fonts on every way out, also when place() raises an error for a bad letter. Being
  // declared after the form, it is destroyed before it.
  struct FONTS {
    HFONT a, b;
    ~FONTS()
    {
      DeleteObject(a);
      DeleteObject(b);
    }
  } fonts{help_font, text_font};
  // The plain text is measured because the coloured one holds switches in braces that would make
  // it too wide.
  SIZE help = help_extent(form.hwnd, help_font, HELP_TEXT);
  RECT tr{0, 0, 0, 0};
  {
    HDC dc = GetDC(form.hwnd);
    HGDIOBJ old = SelectObject(dc, text_font);
    DrawText(dc, text, -1, &tr, DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(dc, old);
    ReleaseDC(form.hwnd, dc);
  }
  int text_w = tr.right - tr.left + 12, text_h = tr.bottom - tr.top + 14;
  int width = std::max(text_w, help.cx + 8);
  RECT client{0, 0, width + 8, help.cy + text_h + 16};
  DWORD style = static_cast<DWORD>(GetWindowLong(form.hwnd, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLong(form.hwnd, GWL_EXSTYLE));
  AdjustWindowRectEx(&client, style, FALSE, ex);
  // AdjustWindowRectEx moves the left and top edges outward too, so the outer size has to be taken
  // as differences.
  int box_w = client.right - client.left, box_h = client.bottom - client.top;
  RECT frame{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (appln_data.frame_window) GetWindowRect(appln_data.frame_window, &frame);
  const char* letters = cmd.strings[0];
  // A missing letter means centred: "R" alone puts the box at the right, halfway down.
  char first = letters[0] ? letters[0] : 'H';
  char second = letters[0] && letters[1] ? letters[1] : 'V';
  int x = place(first, cmd.args[0], frame.left, frame.right, box_w, 'L', 'H', 'R');
  int y = place(second, cmd.args[1], frame.top, frame.bottom, box_h, 'T', 'V', 'B');
  SetWindowPos(form.hwnd, nullptr, x, y, box_w, box_h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (text_ctl) {
    SendMessage(text_ctl->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(text_font), FALSE);
    SetWindowText(text_ctl->hwnd, text);
    SetWindowPos(text_ctl->hwnd, nullptr, 4, 8, text_w, text_h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Leaves 4 below the help line: in the example above it starts at 71, 4 under the text control,
  // which ends at 67, and stops at 86 of 90.
  int help_y = help.cy + text_h + 16 - 4 - help.cy;
  if (help_ctl) {
    SendMessage(help_ctl->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(help_font), FALSE);
    SetWindowText(help_ctl->hwnd, HELP_COLOURED);
    SetWindowPos(help_ctl->hwnd, nullptr, 4, help_y, width, help.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowText(form.hwnd, title);
  bool hide_pointer = cmd.args[2] == 0;
  // ShowCursor keeps a counter, so this call has to be matched by exactly one ShowCursor(TRUE) at
  // the end.
  if (hide_pointer) ShowCursor(FALSE);
  form.start(0);
  form.update();
  WORD aborted = 0;
  DWORD shown_at = GetTickCount();
  bool paused = false;
  DWORD blink_at = shown_at;
  // Keys pressed before the box showed do not count.
  for (int vk : {static_cast<int>(VK_ESCAPE), static_cast<int>(VK_SPACE), static_cast<int>('P')}) GetAsyncKeyState(vk);
  for (;;) {
    if (pressed(VK_ESCAPE)) {
      aborted = 1;
      break;
    }
    // Space is not polled during a pause; only Escape or a second P ends one.
    if (!paused && pressed(VK_SPACE)) break;
    if (pressed('P')) {
      // Releasing the pause ends the box at once; the rest of the display time is not waited for.
      if (paused) break;
      paused = true;
      blink_at = GetTickCount();
      if (help_ctl) SetWindowText(help_ctl->hwnd, PAUSED_TEXT);
      present_windows();
    }
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: shown at 0xFFFFFF00 and now
    // 0x100 gives 512 ms.
    if (!paused && now - shown_at >= display_ms) break;
    if (paused && now - blink_at >= 500 && help_ctl) {
      // The paused line blinks: shown, then empty, every half second.
      blink_at = now;
      // Only whether the text is empty matters, so a cut-off copy will do.
      char current[8] = {};
      GetWindowText(help_ctl->hwnd, current, sizeof current);
      SetWindowText(help_ctl->hwnd, current[0] ? "" : PAUSED_TEXT);
      // The loop dispatches no messages, so the change must be painted directly to be seen.
      UpdateWindow(help_ctl->hwnd);
    }
    macro_delay(10);
  }
  form.end_code = aborted ? 2 : 1;
  form.end();
  if (hide_pointer) ShowCursor(TRUE);
  // The controls drop the fonts before `fonts` deletes them, while the form and its controls still
  // exist.
  if (text_ctl) SendMessage(text_ctl->hwnd, WM_SETFONT, 0, FALSE);
  if (help_ctl) SendMessage(help_ctl->hwnd, WM_SETFONT, 0, FALSE);
  return aborted;
}
