// The text viewer's window: construction, layout, the modal loop, and the
// messages of its system menu, keys and buttons.
#include "winframe/textview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/config.h"
#include "foundation/pathname.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/graphicbtn.h"
#include "winframe/logfont_bytes.h"
#include "winframe/sysutil_win.h"
#include "winframe/textpane.h"
#include "winframe/winclass.h"

// Defined above `start`, so its own initialisation runs before the defaults are written into it.
TEXTVIEWER_SHARED text_viewers;

namespace {
// A function-local static is built at the first call, so the list is ready however early a viewer
// is made. The constructor adds a viewer as nearly its last act and the destructor takes it out.
std::vector<TEXTVIEWER*>& viewers()
{
  static std::vector<TEXTVIEWER*> all;
  return all;
}

constexpr const char* program_title = "TALO for Windows";
constexpr const char* position_name = "TextViewerPosition";

// A negative height asks for the character height rather than the cell height. The face name must
// stay under 32 bytes with its terminator, as strcpy checks nothing.
LOGFONT default_viewer_font()
{
  LOGFONT f{};
  f.lfHeight = -14;
  f.lfWeight = 400;
  f.lfCharSet = 1;
  f.lfPitchAndFamily = 1;
  std::strcpy(f.lfFaceName, "COURIER NEW");
  return f;
}

// A stored font is taken only whole: 60 bytes, a terminated face and a height a screen can show.
void read_viewer_settings()
{
  std::uint8_t bytes[LOGFONT_BYTES + 1];
  if (config_get_binary(nullptr, "TextViewerFont", bytes, sizeof bytes) == LOGFONT_BYTES) {
    // Parsing into a copy keeps the font in use when the bytes are refused. Zero is refused too:
    // -14 passes, 1000 and -1000 do not.
    LOGFONT f = text_viewers.font;
    if (logfont_from_bytes(bytes, &f) && f.lfHeight != 0 && f.lfHeight > -1000 && f.lfHeight < 1000)
      text_viewers.font = f;
  }
  // Left unset on purpose: it is read only after config_get_int reports success, so a missing
  // setting keeps the colour already there.
  std::int32_t c;
  if (config_get_int(nullptr, "TextViewerFgColour", &c)) text_viewers.text_colour = static_cast<COLORREF>(c);
  if (config_get_int(nullptr, "TextViewerBkColour", &c)) text_viewers.back_colour = static_cast<COLORREF>(c);
}
}  // namespace

// An empty last box makes the next viewer work out its place from the window it opens over. `live`
// is left alone, because viewers may exist when this is called.
void reset_text_viewers()
{
  text_viewers.font = default_viewer_font();
  text_viewers.text_colour = GetSysColor(COLOR_WINDOWTEXT);
  text_viewers.back_colour = GetSysColor(COLOR_WINDOW);
  text_viewers.last_box = IBOX_EMPTY;
  for (COLORREF& c : text_viewers.custom) c = 0xFFFFFFFF;
}

namespace {
// Runs during static initialisation, so the shared font and colours are filled before main; stored
// settings replace them when a viewer is constructed.
struct START {
  START() { reset_text_viewers(); }
} start;
}  // namespace

// Needs the viewer's window to exist, as the button is its child. The position given here is
// provisional: lay_out moves the button at the next WM_SIZE.
GRAPHICBTN* TEXTVIEWER::make_button(const char* text, int id)
{
  HWND w = CreateWindowEx(0, "BUTTON", text, WS_CHILD | BS_PUSHBUTTON, 0, 0, 80, 24, hwnd,
                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  auto* b = new GRAPHICBTN(w);
  b->options = 0x12010;
  b->states = 1;
  // A click reaches the viewer as MSG_BUTTON_NOTE with the id.
  b->flags = CF_L;
  return b;
}

HWND TEXTVIEWER::owner_window() const { return GetWindow(hwnd, GW_OWNER); }

// The order matters: window first, then the object pointer in its slot, then buttons, pane,
// position, font and text. Messages sent while the window is being created find an empty slot and
// go to DefWindowProc, so window_proc first runs on an object that has its handle.
TEXTVIEWER::TEXTVIEWER(const char* title, const char* text, FILESELECTOR* file_chooser, std::uint16_t flag_word)
{
  char caption[64];
  // A provisional caption that numbers from the viewers already listed, so the first is "TEXT
  // VIEWER 0". It stays when the title passed in is null.
  std::snprintf(caption, sizeof caption, "TEXT VIEWER %zu", viewers().size());
  DWORD style;
  HWND owner = nullptr;
  if (flag_word & TV_TOP_LEVEL) {
    style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  } else {
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    // An owned viewer floats above the active form, or above the frame when no form is active. A
    // top-level one has no owner, so show() then has no window to disable.
    owner = appln_data.active_form ? appln_data.active_form : appln_data.frame_window;
  }
  // Set before the pane gets its text, because the line-count message that follows reads these
  // flags to enable the buttons.
  flags = flag_word;
  hwnd = CreateWindowEx(0, class_name_nodc(), caption, style, 0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
  if (hwnd) SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
  save_button = make_button("&Save As", TV_ID_SAVE);
  clipboard_button = make_button("&Clipboard", TV_ID_CLIPBOARD);
  close_button = make_button("C&lose", TV_ID_CLOSE);
  pane = new TEXTPANE(hwnd, "", WS_CHILD | WS_BORDER, 0);
  for (HWND c : {save_button->hwnd, clipboard_button->hwnd, close_button->hwnd, pane->hwnd}) ShowWindow(c, SW_SHOW);
  read_viewer_settings();

  HMENU menu = GetSystemMenu(hwnd, FALSE);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, TV_CMD_SAVE_POSITION, "Sa&ve Window Position");
  AppendMenu(menu, MF_STRING, TV_CMD_FONT, "Change &Font");
  AppendMenu(menu, MF_STRING, TV_CMD_BACKGROUND, "Set Bac&kground Colour");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, TV_CMD_TOPMOST, "&Always on top\tALT+A");
  if (!(flags & TV_CLOSE)) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

  // Three sources in turn: the stored position, the place the last viewer had, and a box worked
  // out from the window below.
  if (!restore_window_pos(hwnd, position_name)) {
    IBOX& last = text_viewers.last_box;
    // A viewer without an owner opens over the frame as an owned one would.
    HWND over = owner ? owner : appln_data.frame_window;
    if (last.is_empty() && over) {
      RECT r;
      GetWindowRect(over, &r);
      int w = r.right - r.left, h = r.bottom - r.top;
      // The box is inclusive, hence the -1 here and the +1 in MoveWindow. Over a window at 0,0 of
      // 1000 by 600 it runs from 100,100 to 899,499, which gives a viewer of 800 by 400.
      last = IBOX::raw(r.left + w / 10, r.top + h / 6, r.right - w / 10 - 1, r.bottom - h / 6 - 1);
    }
    if (!last.is_empty()) MoveWindow(hwnd, last.x1, last.y1, last.x2 - last.x1 + 1, last.y2 - last.y1 + 1, FALSE);
  }
  if (flags & TV_TOPMOST) SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The viewer owns this font: the pane keeps the handle and detach_children deletes it.
  HFONT font = CreateFontIndirect(&text_viewers.font);
  SendMessage(pane->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  set_text(title, text, file_chooser);
  viewers().push_back(this);
  ++text_viewers.live;
}

// Reached from both WM_DESTROY and the destructor; nulling the pointers makes the second call do
// nothing. The font handle is read before the pane is deleted and released after it, so the pane
// does not outlive its font.
void TEXTVIEWER::detach_children()
{
  for (GRAPHICBTN** b : {&close_button, &save_button, &clipboard_button}) {
    delete *b;
    *b = nullptr;
  }
  if (pane) {
    HFONT font = pane->pane_font;
    // The pane's window goes with the viewer's: the object only lets go of it.
    if (pane->hwnd && IsWindow(pane->hwnd)) SetWindowLongPtr(pane->hwnd, 0, 0);
    pane->hwnd = nullptr;
    delete pane;
    pane = nullptr;
    if (font) DeleteObject(font);
  }
}

TEXTVIEWER::~TEXTVIEWER()
{
  // Tells a modal loop in show() that the object is gone, since that loop still runs on the stack
  // below.
  if (alive) *alive = false;
  // The slot is cleared only while it still names this viewer, so one since given to another keeps
  // its value.
  if (holder && *holder == this) *holder = nullptr;
  std::vector<TEXTVIEWER*>& all = viewers();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  --text_viewers.live;
  HWND h = hwnd;
  hwnd = nullptr;
  if (h && IsWindow(h)) {
    // With the slot emptied first, the messages DestroyWindow sends go to DefWindowProc and not to
    // an object half torn down. After a WM_DESTROY from outside hwnd is already null, and the
    // other branch runs.
    SetWindowLongPtr(h, 0, 0);
    detach_children();
    DestroyWindow(h);
  } else {
    detach_children();
  }
}

// The formatted title is cut at 199 characters, and set_title then takes it as plain text, so a
// percent sign in the result is not formatted again.
void TEXTVIEWER::set_text(const char* format, ...)
{
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  set_title(text);
}

// The prefix "TALO for Windows - " takes 19 of the 199 characters that fit, so a title is cut
// after 180.
void TEXTVIEWER::set_title(const char* title)
{
  char caption[200];
  std::snprintf(caption, sizeof caption, "%s - %s", program_title, title ? title : "");
  if (hwnd) SetWindowText(hwnd, caption);
}

// The pane answers its new text with MSG_PANE_LINES, which is how the buttons follow an empty or
// filled viewer. A null chooser makes Save As use one of its own.
void TEXTVIEWER::set_text(const char* title, const char* text, FILESELECTOR* file_chooser)
{
  if (title) set_title(title);
  if (pane) pane->set_text(text);
  chooser = file_chooser;
}

void TEXTVIEWER::set_file_names(const char* folder, const char* path)
{
  save_folder.clear();
  save_name.clear();
  if (folder) {
    save_folder = folder;
  } else if (path) {
    const char* name = path_find_name(path);
    // The name pointer lies inside `path`, so the difference is the length of what precedes the
    // name, separator included.
    save_folder.assign(path, static_cast<std::size_t>(name - path));
  }
  if (path) save_name = path_find_name(path);
}

void TEXTVIEWER::show()
{
  if (!hwnd) return;
  if (!(flags & TV_MODAL)) {
    ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd);
    return;
  }
  // The handle and owner are kept in locals because the viewer may be deleted by a message
  // dispatched in the loop, after which no member may be read.
  HWND h = hwnd;
  HWND owner = owner_window();
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(h, SW_SHOWNORMAL);
  // The destructor clears this flag through `alive`. The loop also ends when hide() makes the
  // window invisible, which is how a modal viewer kept after closing returns to its caller.
  bool still = true;
  alive = &still;
  MSG m;
  while (still && IsWindow(h) && IsWindowVisible(h)) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // This loop has swallowed the WM_QUIT, so it is posted again for the loop outside, with the
      // same exit code.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // `still` is about to go out of scope, so a surviving viewer must drop its pointer to it. A
  // deleted one must not be touched.
  if (still) alive = nullptr;
  // A viewer that went with its owner leaves nothing to re-enable.
  if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
}

// For a modal viewer the owner is enabled before the window is hidden; a disabled owner could not
// be activated, and Windows would bring some other window forward.
void TEXTVIEWER::hide()
{
  if (hwnd) {
    HWND owner = owner_window();
    if ((flags & TV_MODAL) && owner) EnableWindow(owner, TRUE);
    ShowWindow(hwnd, SW_HIDE);
    if ((flags & TV_MODAL) && owner) SetFocus(owner);
  }
  if (flags & TV_DELETE_ON_CLOSE) {
    // Inside window_proc the deletion waits for the outermost call to finish. Called from
    // elsewhere, the viewer is gone on return and the caller must not use it again.
    if (depth > 0)
      doomed = true;
    else
      delete this;
  }
}

// A client area of 600 by 400 gives a pane of 590 by 361 at 5,5. Each third is 200 wide, so x0 is
// 60 and the buttons stand at 60, 260 and 460, with their tops at 371, five below the pane.
void TEXTVIEWER::lay_out(int width, int height)
{
  auto w = static_cast<std::int16_t>(width), h = static_cast<std::int16_t>(height);
  if (pane) MoveWindow(pane->hwnd, 5, 5, static_cast<std::int16_t>(w - 10), static_cast<std::int16_t>(h - 39), TRUE);
  std::int16_t t = static_cast<std::int16_t>(w / 3), x0 = static_cast<std::int16_t>((t - 80) / 2);
  std::int16_t y = static_cast<std::int16_t>(h - 29);
  if (clipboard_button) MoveWindow(clipboard_button->hwnd, x0, y, 80, 24, TRUE);
  if (save_button) MoveWindow(save_button->hwnd, t + x0, y, 80, 24, TRUE);
  if (close_button) MoveWindow(close_button->hwnd, 2 * t + x0, y, 80, 24, TRUE);
}

LRESULT TEXTVIEWER::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Counts nested calls, since handling one message often sends another. Cases leave by break and
  // not by return: a skipped decrement would keep a doomed viewer from being deleted.
  ++depth;
  LRESULT result = 0;
  switch (message) {
    case WM_SIZE:
      lay_out(LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{265, 100};
      break;
    }
    case WM_WINDOWPOSCHANGED: {
      RECT r;
      GetWindowRect(window, &r);
      // Remembered for the next viewer without a stored position. The default handling that
      // follows is what produces WM_SIZE, and so the layout.
      text_viewers.last_box = rect_to_ibox(r);
      result = default_proc(window, message, wParam, lParam);
      break;
    }
    // The system colours replace the chosen ones in memory for the viewers together; the stored
    // settings are not rewritten.
    case WM_SYSCOLORCHANGE:
      text_viewers.text_colour = GetSysColor(COLOR_WINDOWTEXT);
      text_viewers.back_colour = GetSysColor(COLOR_WINDOW);
      if (pane) pane->refresh(-1, -1);
      break;
    case WM_SYSCOMMAND:
      // The viewer's own commands are not multiples of 16: compared whole.
      switch (wParam) {
        case TV_CMD_FONT:
          choose_font();
          break;
        case TV_CMD_BACKGROUND:
          choose_background();
          break;
        case TV_CMD_TOPMOST:
          // The flag is the record of the state: the menu's check mark is set from it when the
          // menu opens.
          flags ^= TV_TOPMOST;
          SetWindowPos(window, (flags & TV_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
          break;
        case TV_CMD_SAVE_POSITION:
          save_window_pos(window, position_name);
          break;
        default:
          result = default_proc(window, message, wParam, lParam);
      }
      break;
    case WM_INITMENU:
    case WM_INITMENUPOPUP: {
      HMENU menu = GetSystemMenu(window, FALSE);
      CheckMenuItem(menu, TV_CMD_TOPMOST, MF_BYCOMMAND | ((flags & TV_TOPMOST) ? MF_CHECKED : MF_UNCHECKED));
      EnableMenuItem(menu, TV_CMD_SAVE_POSITION, MF_BYCOMMAND | (IsIconic(window) ? MF_GRAYED : MF_ENABLED));
      result = default_proc(window, message, wParam, lParam);
      break;
    }
    // The keys post the same messages as the menu and buttons, so a dialog opens after this call
    // has returned and not inside it.
    case WM_SYSCHAR:
      switch (std::toupper(static_cast<int>(wParam & 0xFF))) {
        case 'A':
          PostMessage(window, WM_SYSCOMMAND, TV_CMD_TOPMOST, 0);
          break;
        case 'C':
          PostMessage(window, MSG_BUTTON_NOTE, TV_ID_CLIPBOARD, 0);
          break;
        case 'F':
          PostMessage(window, WM_SYSCOMMAND, TV_CMD_FONT, 0);
          break;
        case 'K':
          PostMessage(window, WM_SYSCOMMAND, TV_CMD_BACKGROUND, 0);
          break;
        case 'L':
          PostMessage(window, MSG_BUTTON_NOTE, TV_ID_CLOSE, 0);
          break;
        case 'S':
          PostMessage(window, MSG_BUTTON_NOTE, TV_ID_SAVE, 0);
          break;
        case 'V':
          PostMessage(window, WM_PASTE, 0, 0);
          break;
        default:
          result = default_proc(window, message, wParam, lParam);
      }
      break;
    case WM_KEYDOWN:
      // The pane has first claim on the key; Escape closes when the pane did not take it, or when
      // there is no pane.
      if (!(pane && pane->key_to_scroll(static_cast<UINT>(wParam))) && wParam == VK_ESCAPE)
        PostMessage(window, MSG_BUTTON_NOTE, TV_ID_CLOSE, 0);
      break;
    case MSG_BUTTON_NOTE:
      if (wParam == TV_ID_SAVE)
        save_as();
      else if (wParam == TV_ID_CLIPBOARD)
        copy_to_clipboard();
      else if (wParam == TV_ID_CLOSE)
        PostMessage(window, WM_CLOSE, 0, 0);
      break;
    case MSG_PANE_COLOURS: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, text_viewers.text_colour);
      SetBkColor(dc, text_viewers.back_colour);
      SetBkMode(dc, TRANSPARENT);
      result = static_cast<LRESULT>(text_viewers.back_colour);
      break;
    }
    // Save and Clipboard need both their flag and at least one line; Close depends on its flag
    // alone. The null tests cover a pane that reports while the buttons are being taken down.
    case MSG_PANE_LINES: {
      if (save_button) EnableWindow(save_button->hwnd, wParam && (flags & TV_SAVE));
      if (clipboard_button) EnableWindow(clipboard_button->hwnd, wParam && (flags & TV_CLIPBOARD));
      if (close_button) EnableWindow(close_button->hwnd, (flags & TV_CLOSE) != 0);
      break;
    }
    case WM_ERASEBKGND:
      fill_face(window, reinterpret_cast<HDC>(wParam));
      result = 1;
      break;
    case WM_PASTE:
      paste();
      break;
    case WM_CLOSE:
      hide();
      break;
    case WM_DESTROY:
      // Destroyed from outside (with its owner, say): the object goes once this call returns.
      SetWindowLongPtr(window, 0, 0);
      detach_children();
      // Keeps the destructor from destroying the window a second time.
      hwnd = nullptr;
      doomed = true;
      result = DefWindowProc(window, message, wParam, lParam);
      break;
    default:
      result = default_proc(window, message, wParam, lParam);
  }
  // The outermost call deletes the object, so nothing after this may read a member; `result` is a
  // local.
  if (--depth == 0 && doomed) delete this;
  return result;
}
