/*
 * Runs the program's main window: its creation, its messages, the prompt area, the status panes
 * and the tool tips. Messages enter at window_proc and go to the installed handler or to
 * default_proc, which passes them on to the other methods. The setters store texts and colours in
 * the object, collect paint flags and repaint only the parts concerned. A timed prompt, a
 * control's prompt and the info text share one area, and a timed prompt holds back the repaints of
 * the other two. Tool tips follow from control prompts by way of a delay timer.
 */
#include "winframe/applnwin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/res/res.h"
#include "platform/user/copydata.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/messages.h"
#include "winframe/sysutil_win.h"
#include "winframe/tooltip.h"
#include "winframe/winclass.h"

// When set, it gets each message in place of default_proc and has to call that itself for what it
// does not handle.
FRAME_HANDLER frame_handler = nullptr;
namespace {
// The control library follows the system colours.
void set_up_controls_again() { init_controls(nullptr); }
}  // namespace
// Called when the system colours change; null turns the step off.
CONTROLS_SETUP_HOOK controls_setup_hook = set_up_controls_again;

namespace {

COLORREF face_colour() { return GetSysColor(COLOR_BTNFACE); }

// Cuts the text to size - 1 characters and ends it with a zero. The size must be at least 1, since
// size - 1 would wrap round at 0, and the text must not overlap the output.
void copy_bounded(char* out, std::size_t size, const char* text)
{
  std::size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

// The sort and the binary search both use this order and must go on sharing it.
bool prompt_key_less(const PROMPTENTRY& a, const PROMPTENTRY& b)
{
  if (a.id != b.id) return a.id < b.id;
  return a.sub_id < b.sub_id;
}

}  // namespace

// If the window cannot be made the constructor returns early with hwnd null and the application
// record untouched. Otherwise MSG_FRAME_CREATED is sent last, when its receiver can already find
// the frame through the record and the window.
APPLNWIN::APPLNWIN(const char* title, int options, int format, WORD tooltip_delay)
{
  if (options & FRAME_THIRD_PANE) third_width = 40;
  status_format = static_cast<WORD>(format);
  set_tooltip_delay(tooltip_delay);

  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // The program's menu when it has one; a refused menu resource is named on
  // the error stream and the frame goes without.
  HMENU menu = nullptr;
  if (FindResource(appln_data.instance, "APPMENU", RT_MENU)) menu = LoadMenu(appln_data.instance, "APPMENU");
  // On a screen of 1600 by 1200 the frame starts at 20, 20 and measures 1560 by 1050. A saved
  // position may replace this just below.
  hwnd = CreateWindowEx(0, class_name_dclk(), title ? title : "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, cx / 80,
                        cy / 60, cx - cx / 40, cy - cy / 8, nullptr, menu, appln_data.instance, nullptr);
  if (!hwnd) {
    // No window took the menu over, so it has to be destroyed here.
    if (menu) DestroyMenu(menu);
    return;
  }
  restore_window_pos(hwnd, "AppWindowPosn");
  HMENU system = GetSystemMenu(hwnd, FALSE);
  AppendMenu(system, MF_SEPARATOR, 0, nullptr);
  AppendMenu(system, MF_STRING, SC_SAVE_WINDOW_POSITION, "&Save Window Position");
  // Set after CreateWindowEx has returned, so messages sent during creation find no object in this
  // slot.
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
  appln_data.frame = this;
  appln_data.frame_window = hwnd;
  pane_count = 0;
  SendMessage(hwnd, MSG_FRAME_CREATED, 0, 0);
}

// The slot is cleared before the window goes, so that messages sent by DestroyWindow no longer
// find this object there. The record's fields are reset only where they still refer to this frame.
APPLNWIN::~APPLNWIN()
{
  if (hwnd) {
    SetWindowLongPtr(hwnd, 0, 0);
    if (appln_data.tooltip) hide_tooltip_popup();
    HMENU menu = GetMenu(hwnd);  // a window's menu outlives the window unless destroyed
    DestroyWindow(hwnd);
    if (menu) DestroyMenu(menu);
    if (appln_data.frame_window == hwnd) appln_data.frame_window = nullptr;
    hwnd = nullptr;
  }
  if (appln_data.frame == this) appln_data.frame = nullptr;
}

LRESULT APPLNWIN::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (frame_handler) return frame_handler(this, window, message, wParam, lParam);
  return default_proc(window, message, wParam, lParam);
}

void APPLNWIN::make_name()
{
  if (!macro_name) set_name("APPLNWIN");
}

void APPLNWIN::set_tooltip_delay(WORD ms)
{
  TOOLTIP_TIMES t = tooltip_times(ms);
  delay = t.delay;
  quick_delay = t.quick_delay;
  show_time = t.show_time;
}

// Replaces or, with a null text, removes the timed prompt. The time is in seconds: 0 keeps the
// prompt until the next call, a positive time removes it when it runs out, and a negative one lets
// it go at the first pointer move after that long. A kind of 0 means no prompt, so a text needs
// another kind.
void APPLNWIN::show_prompt(char kind, const char* text, WORD alignment, COLORREF text_colour, COLORREF background,
                           int time)
{
  // The old background and layout are kept to work out at the end how much must be repainted.
  COLORREF old_background = prompt_background;
  WORD old_parts = prompt_has_parts;
  int flags = 0;
  if (prompt_kind) {
    if (prompt_timer_running) {
      KillTimer(hwnd, PROMPT_TIMER);
      prompt_timer_running = 0;
    }
    prompt_text[0] = 0;
    prompt_background = face_colour();
    prompt_kind = 0;
    // The area goes back to one box: the panes' caches no longer show.
    prompt_has_parts = 0;
    // Stands only if no new text follows; otherwise the choice below replaces it.
    flags = old_parts ? PAINT_TEXT | PAINT_BACKGROUND : PAINT_TEXT;
  }
  if (text) {
    copy_bounded(prompt_text, sizeof prompt_text, text);
    prompt_align = alignment;
    prompt_kind = kind;
    prompt_colour = text_colour;
    prompt_background = background == FACE_BACKGROUND ? face_colour() : background;
    // A tab in the text divides it into parts. A change between one box and parts, in either
    // direction, repaints the panes as well.
    prompt_has_parts = std::strchr(prompt_text, '\t') != nullptr;
    if (prompt_has_parts && !old_parts)
      flags = PAINT_ALL_PANES | PAINT_TEXT;
    else if (!prompt_has_parts && old_parts)
      flags = PAINT_ALL_PANES | PAINT_TEXT | PAINT_BACKGROUND;
    else
      flags = PAINT_TEXT;
    prompt_expired = 0;
    clear_on_move = time < 0;
    // Without a window a timer would be the thread's, and nothing would stop it.
    if (time != 0 && hwnd) {
      // In 64 bits, so that no time in seconds wraps round to a short one.
      long long ms = (time < 0 ? -static_cast<long long>(time) : time) * 1000;
      // Capped at 0x7FFFFFFF: 3,000,000 seconds would be 3,000,000,000 ms and become
      // 2,147,483,647. A time of -5 gives 5000 ms.
      SetTimer(hwnd, PROMPT_TIMER, static_cast<UINT>(std::min(ms, 0x7FFFFFFFLL)), nullptr);
      prompt_timer_running = 1;
    }
  }
  if (flags) {
    if (prompt_background != old_background) flags |= PAINT_BACKGROUND;
    paint_prompt_area(nullptr, flags);
  }
}

// A prompt that clears at the next pointer move only expires here; the
// pointer's move clears it (WM_SETCURSOR).
void APPLNWIN::prompt_timer_expired()
{
  prompt_expired = 1;
  // show_prompt stops the timer itself. The other branch must do so by hand, because a window
  // timer goes on firing until it is killed.
  if (prompt_kind && !clear_on_move) {
    show_prompt(0, nullptr, 0, 0, FACE_BACKGROUND, 0);
  } else {
    KillTimer(hwnd, PROMPT_TIMER);
    prompt_timer_running = 0;
  }
}

// Paints once at the end, with the flags of the fields that were touched. A given left or right
// text is repainted even when it is unchanged, as its colour may differ.
void APPLNWIN::set_status_texts(const char* left, const char* right, const char* third, COLORREF lcolour,
                                COLORREF rcolour)
{
  int flags = 0;
  // A text given is taken with its colour; an absent one empties the place.
  auto take = [&](char(&field)[sizeof left_status], COLORREF& field_colour, const char* text, COLORREF colour,
                  int flag) {
    if (text) {
      copy_bounded(field, sizeof field, text);
      field_colour = colour;
      flags |= flag;
    } else if (field[0]) {
      field[0] = 0;
      flags |= flag;
    }
  };
  // The helper takes an array of exactly the size of left_status, so right_status must keep the
  // same length.
  take(left_status, left_colour, left, lcolour, PAINT_STATUS_LEFT);
  take(right_status, right_colour, right, rcolour, PAINT_STATUS_RIGHT);
  if (third_width) {
    if (third) {
      char cut[sizeof third_text];
      // The text is cut before it is compared, so an overlong text given twice matches its stored
      // form and causes no second paint.
      copy_bounded(cut, sizeof cut, third);
      if (std::strcmp(cut, third_text) != 0) {
        std::strcpy(third_text, cut);
        flags |= PAINT_STATUS_THIRD;
      }
    } else if (third_text[0]) {
      third_text[0] = 0;
      flags |= PAINT_STATUS_THIRD;
    }
  }
  if (flags) paint_status_panes(nullptr, flags);
}

// The text is stored in any case, but painted at once only while neither a timed prompt nor a
// control's prompt is set. A null format empties it.
void APPLNWIN::set_info_text(WORD alignment, COLORREF colour, const char* format, ...)
{
  info_align = alignment;
  info_colour = colour;
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(info_text, sizeof info_text, format, args);
    va_end(args);
  } else {
    info_text[0] = 0;
  }
  if (!prompt_kind && !control_prompt) paint_prompt_area(nullptr, PAINT_TEXT);
}

// The first letter tells whether there is a single box ('S'); each later one adds a pane and takes
// one int from the arguments. "SLRC" with 50, 30 and 20 gives three panes, aligned left, right and
// centred. Letters past MAX_PANES are ignored along with their widths, and a null or empty string
// leaves no panes. Nothing is repainted here.
void APPLNWIN::vset_pane_layout(const char* letters, va_list widths)
{
  pane_count = 0;
  if (!letters || !letters[0]) return;
  single_box = letters[0] == 'S';
  for (const char* p = letters + 1; *p && pane_count < MAX_PANES; p++) {
    int i = pane_count++;
    pane_align[i] = *p == 'R' ? ALIGN_RIGHT : *p == 'C' ? ALIGN_CENTRE : ALIGN_LEFT;
    pane_width[i] = static_cast<WORD>(va_arg(widths, int));
    pane_cache[i][0] = 0;
  }
}

void APPLNWIN::set_pane_layout(const char* letters, ...)
{
  va_list widths;
  va_start(widths, letters);
  vset_pane_layout(letters, widths);
  va_end(widths);
}

// Does nothing while there is no frame.
void set_status_layout(const char* letters, ...)
{
  if (!appln_data.frame) return;
  va_list widths;
  va_start(widths, letters);
  appln_data.frame->vset_pane_layout(letters, widths);
  va_end(widths);
}

// Sorts the caller's table in place and keeps the pointer, so the table must be writable, outlive
// its use here and stay in this order. Resetting the last ids makes the next control be looked up
// afresh.
void APPLNWIN::set_prompt_table(PROMPTENTRY* table, int count)
{
  prompt_table = table;
  prompt_count = table ? count : 0;
  if (prompt_table) std::sort(prompt_table, prompt_table + prompt_count, prompt_key_less);
  last_prompt_id = last_prompt_sub = -1;
}

// Looks for the exact pair first and then for the id with PROMPT_ANY_SUB, so a special entry goes
// before the general one. The search gives the first entry not below the key, hence the test for
// equality.
const PROMPTENTRY* APPLNWIN::find_prompt(WORD id, WORD sub_id) const
{
  if (!prompt_table) return nullptr;
  auto look = [&](WORD sub) -> const PROMPTENTRY* {
    PROMPTENTRY key{id, sub, 0, nullptr, nullptr};
    const PROMPTENTRY* end = prompt_table + prompt_count;
    const PROMPTENTRY* at = std::lower_bound(static_cast<const PROMPTENTRY*>(prompt_table), end, key, prompt_key_less);
    return at != end && at->id == id && at->sub_id == sub ? at : nullptr;
  };
  if (const PROMPTENTRY* e = look(sub_id)) return e;
  return look(PROMPT_ANY_SUB);
}

void APPLNWIN::show_control_prompt(HWND window, WORD id, WORD sub_id)
{
  if (GetActiveWindow() != hwnd) return;
  // The same control again changes nothing. Without this each repeated message would start the
  // tool-tip delay anew, and the tip would not appear while they kept coming.
  if (id == last_prompt_id && sub_id == last_prompt_sub) return;
  last_prompt_id = id;
  last_prompt_sub = sub_id;
  if (const PROMPTENTRY* e = find_prompt(id, sub_id)) {
    // The frame can supply the text by message. The returned pointer is kept, so the text must
    // stay valid as long as the prompt or its tool tip uses it.
    control_prompt = e->prompt == PROMPT_FROM_FRAME
                         ? reinterpret_cast<const char*>(SendMessage(hwnd, MSG_PROMPT_TEXT, id, sub_id))
                         : e->prompt;
    tooltip_text = e->tooltip == TOOLTIP_IS_PROMPT ? control_prompt : e->tooltip;
  } else {
    control_prompt = nullptr;
    tooltip_text = nullptr;
  }
  // During a timed prompt the new text is only stored; the area is painted when that prompt goes.
  if (!prompt_kind) paint_prompt_area(nullptr, PAINT_TEXT);
  // Stopped before the test, so that a delay begun for the previous control cannot bring up a tip
  // for one that has none.
  KillTimer(hwnd, TOOLTIP_DELAY_TIMER);
  if (tooltip_text && delay && hwnd) {
    tool_window = window;
    // While a tip is showing, the next one comes after the quick delay.
    SetTimer(hwnd, TOOLTIP_DELAY_TIMER, appln_data.tooltip ? quick_delay : delay, nullptr);
  }
}

// Runs when the delay is over, and by then the pointer may have left or another window become
// active, so the conditions are tested again. tool_rect keeps the control's place for the later
// test of pointer moves.
void APPLNWIN::show_tooltip()
{
  KillTimer(hwnd, TOOLTIP_DELAY_TIMER);
  if (!tooltip_text || !IsWindowEnabled(hwnd) || GetActiveWindow() != hwnd) return;
  if (!tool_window || !GetWindowRect(tool_window, &tool_rect)) return;
  POINT pointer{};
  GetCursorPos(&pointer);
  if (!PtInRect(&tool_rect, pointer)) return;
  // The font is needed only for measuring and is deleted before the popup is shown.
  HFONT font = CreateFontIndirect(&appln_data.font);
  SIZE size = measure_text(tooltip_text, font, nullptr, false);
  if (font) DeleteObject(font);
  show_tooltip_popup(tooltip_text, size, pointer, show_time);
}

void APPLNWIN::hide_tooltip() { hide_tooltip_popup(); }

// A click on the frame while one of the program's own popups (a modeless
// form) is active only takes the focus from it and does not activate the
// frame; a click on an inactive frame otherwise activates it.
LRESULT APPLNWIN::mouse_activate()
{
  HWND active = GetActiveWindow();
  if (active == hwnd || !active) return MA_ACTIVATE;
  if (reinterpret_cast<HWND>(GetWindowLongPtr(active, GWLP_HWNDPARENT)) == hwnd) return MA_NOACTIVATE;
  return MA_ACTIVATE;
}

LRESULT APPLNWIN::set_cursor(WPARAM wParam, LPARAM lParam)
{
  bool forgotten = false;
  // The pointer is over the frame itself and no longer over a control. The last ids are forgotten
  // too, so that going back to the same control shows its prompt again.
  if (control_prompt && reinterpret_cast<HWND>(wParam) == hwnd) {
    last_prompt_id = last_prompt_sub = -1;
    control_prompt = nullptr;
    forgotten = true;
  }
  if (prompt_kind) {
    // Clears a prompt that was waiting for a pointer move. The repaint this causes also covers a
    // control prompt forgotten just above.
    if (prompt_expired) show_prompt(0, nullptr, 0, 0, FACE_BACKGROUND, 0);
  } else if (forgotten) {
    paint_prompt_area(nullptr, PAINT_TEXT);
  }
  // The high word holds the mouse message behind this one, the low word the hit-test code.
  UINT mouse = HIWORD(static_cast<std::uintptr_t>(lParam));
  // A right click, or a left click on a frame disabled by an active form, brings that form
  // forward. If it is active already and the hit is HTERROR, there is only a beep. The cast to
  // SHORT is needed because HTERROR is -2, while the bare low word would be 65534.
  if (mouse == WM_RBUTTONDOWN || (mouse == WM_LBUTTONDOWN && appln_data.active_form && !IsWindowEnabled(hwnd))) {
    HWND popup = appln_data.active_form ? appln_data.active_form : hwnd;
    if (popup == GetActiveWindow() && static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))) == HTERROR) {
      MessageBeep(0);
    } else {
      SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      SetActiveWindow(popup);
    }
    return 0;
  }
  // The high word is 0 when a menu is being entered.
  if (mouse == 0) return 0;
  return DefWindowProc(hwnd, WM_SETCURSOR, wParam, lParam);
}

// Handles what the frame does itself and leaves other messages to DefWindowProc. An installed
// handler may call it for messages it does not want.
LRESULT APPLNWIN::default_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      if (dc) {
        FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
        paint_prompt_area(dc, PAINT_ALL_PANES | PAINT_TEXT | PAINT_BACKGROUND);
        // -1 has each flag bit set, so no pane is left out.
        paint_status_panes(dc, -1);
      }
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      // Tells the system that the background has been erased.
      return 1;
    }
    // Both painters get the same flags, so their bits must not clash.
    case MSG_PAINT_STATUS:
      paint_prompt_area(reinterpret_cast<HDC>(wParam), static_cast<int>(lParam));
      paint_status_panes(reinterpret_cast<HDC>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_SYSCOLORCHANGE:
      if (controls_setup_hook) controls_setup_hook();
      return DefWindowProc(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off, and
      // SC_SAVE_WINDOW_POSITION must have them clear.
      if ((wParam & 0xFFF0) == SC_SAVE_WINDOW_POSITION) {
        save_window_pos(window, "AppWindowPosn");
        return 0;
      }
      // Alt alone does not enter the bar; Alt with a key and Alt+Space go on.
      if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
      return DefWindowProc(window, message, wParam, lParam);
    case WM_COPYDATA: {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!data) return 0;
      // The data is passed on as an ordinary message: dwData is its number, cbData its wParam and
      // lpData its lParam. The pointer holds only during this call, which SendMessage respects by
      // returning after the message is handled.
      return SendMessage(window, static_cast<UINT>(data->dwData), data->cbData, reinterpret_cast<LPARAM>(data->lpData));
    }
    case WM_MOUSEACTIVATE:
      if (GetActiveWindow() == window) return DefWindowProc(window, message, wParam, lParam);
      return mouse_activate();
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (info) info->ptMinTrackSize = POINT{FRAME_MIN_WIDTH, FRAME_MIN_HEIGHT};
      return 1;
    }
    case WM_SETCURSOR:
      return set_cursor(wParam, lParam);
    case WM_COMMAND:
      if (menu_binder) {
        WORD high = HIWORD(wParam);
        // A high word of 0 is a menu choice and 1 an accelerator, with the command in the low
        // word. Another high word is itself passed on as the command.
        menu_binder->command(high == 0 || high == 1 ? LOWORD(wParam) : high);
      }
      return 0;
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
      if (menu_binder) menu_binder->update_popup(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_MENUSELECT: {
      WORD item = LOWORD(wParam);
      // The item number is split into an id of 12 bits and a sub id from the top four: 0x3012
      // becomes id 0x012 with sub id 3.
      SendMessage(window, MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window), MAKELPARAM(item & 0x0FFF, item >> 12));
      return 0;
    }
    case MSG_SHOW_PROMPT:
      show_control_prompt(reinterpret_cast<HWND>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                          HIWORD(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case MSG_TOOLTIP_MOUSE: {
      auto* pt = reinterpret_cast<const POINT*>(lParam);
      // The tip stays only while the pointer moves within the control's rectangle; another mouse
      // message, or a move outside it, takes it down.
      if (!(wParam == WM_MOUSEMOVE && pt && PtInRect(&tool_rect, *pt))) hide_tooltip();
      return 0;
    }
    case WM_TIMER:
      switch (wParam) {
        case PROMPT_TIMER:
          prompt_timer_expired();
          return 0;
        case TOOLTIP_DELAY_TIMER:
          show_tooltip();
          return 0;
        case TOOLTIP_SHOW_TIMER:
          hide_tooltip();
          return 0;
        default:
          return DefWindowProc(window, message, wParam, lParam);
      }
    case WM_CANCELMODE:
      hide_tooltip();
      return DefWindowProc(window, message, wParam, lParam);
    case WM_DESTROY:
      // The tool tip has no owner to go with the frame, and the timer that
      // would take it down dies with the frame.
      hide_tooltip();
      return DefWindowProc(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The click kinds are numbered 0 to 3. The prompt area sends them as they are and the status
      // box adds 4, so a right double click there arrives as MSG_STATUS_CLICK + 7.
      UINT click = message == WM_LBUTTONDOWN ? 0 : message == WM_LBUTTONDBLCLK ? 1 : message == WM_RBUTTONDOWN ? 2 : 3;
      if (PtInRect(&prompt_area, p))
        SendMessage(window, MSG_STATUS_CLICK + click, 0, 0);
      else if (PtInRect(&status_box, p))
        SendMessage(window, MSG_STATUS_CLICK + 4 + click, 0, 0);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}
