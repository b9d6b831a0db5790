/*
 * Builds and runs the panel window, keeping its list rows in step with the collection so that a
 * row number is also an item number. The window procedure only notes what happens: button notices
 * and double clicks raise counters in `pending`, and clicks set `activity`. The editor later calls
 * apply_buttons, which acts on those notes and clears them. All geometry comes from
 * caption_height, which layout and paint_caption both ask, so the buttons, the caption bar and the
 * list meet without gaps.
 */
#include "winframe/listpanel.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/sortarray.h"
#include "platform/gdi/gdi.h"
#include "winframe/appldata.h"
#include "winframe/graphicbtn.h"
#include "winframe/messages.h"
#include "winframe/selector.h"
#include "winframe/winclass.h"

TRACKER_BUTTON_STATE_HOOK tracker_button_state_hook = nullptr;

namespace {
constexpr int LIST_ID = 0xFFFF;
constexpr DWORD LIST_FLAGS = 0x208090;  // own 3D frame left to the system, double clicks, prompts, notices
constexpr DWORD BUTTON_OPTIONS = 0x16010;
}  // namespace

LISTPANEL::LISTPANEL(const IBOX& box, const char* letters, int id, const char* title, const char* text_prefix,
                     SORTARRAY* items)
    : collection(items), prefix(text_prefix)
{
  prefix_length = prefix ? static_cast<int>(std::strlen(prefix)) : 0;
  font = CreateFontIndirect(&appln_data.font);
  // The box includes both its edges, hence the + 1: x1 = 10 and x2 = 19 make a window 10 wide.
  hwnd = CreateWindowEx(0, class_name_dclk(), title ? title : "", WS_CHILD | WS_BORDER, box.x1, box.y1,
                        box.x2 - box.x1 + 1, box.y2 - box.y1 + 1, appln_data.frame_window,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  if (!hwnd) return;
  // From here the window carries its object. The list and buttons do not exist yet; the WM_SIZE
  // sent at the end of the constructor is what puts them in place.
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
  list = new SELECTOR();
  if (list->create(hwnd, LIST_ID, LIST_FLAGS, WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT))
    ShowWindow(list->hwnd, SW_SHOW);
  for (const char* l = letters ? letters : ""; *l && button_count < 3; ++l) {
    const char face[2] = {*l, 0};
    auto* b = new GRAPHICBTN(hwnd, button_count, face, BUTTON_OPTIONS, 1);
    b->flags |= CF_PROMPT;
    b->flags |= CF_L;
    buttons[button_count++] = b;
  }
  RECT r;
  GetClientRect(hwnd, &r);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
}

LISTPANEL::~LISTPANEL()
{
  // The controls go while their parent window still exists, since DestroyWindow takes child
  // windows with it.
  delete list;
  for (GRAPHICBTN*& b : buttons) {
    delete b;
    b = nullptr;
  }
  if (hwnd && IsWindow(hwnd)) {
    // The object is detached first, so the window no longer points at it while DestroyWindow sends
    // its last messages.
    SetWindowLongPtr(hwnd, 0, 0);
    DestroyWindow(hwnd);
  }
  hwnd = nullptr;
  if (font) DeleteObject(font);
}

// Null stands for any collection, so refresh(nullptr) refills every panel it is called on.
bool LISTPANEL::owns_collection(const SORTARRAY* other) { return !other || other == collection; }

bool LISTPANEL::button_action(TRACKER*, int) { return true; }

int LISTPANEL::apply_buttons(TRACKER* tracker)
{
  // With buttons 0 and 2 pending and both actions answering true, the mask is 5. Several presses
  // of one button since the last call run its action once.
  int mask = 0;
  for (int i = 0; i < button_count; ++i)
    if (pending[i] != 0 && button_action(tracker, i)) mask |= 1 << i;
  // The hook runs without activity too and then sets the state to 0.
  if (tracker_button_state_hook) tracker_button_state_hook(tracker, activity ? PANEL_ACTIVITY_STATE : 0);
  for (std::uint16_t& p : pending) p = 0;
  activity = 0;
  return mask;
}

const char* LISTPANEL::shown_text(const char* key) const
{
  if (!key) return "";
  // The match ignores case, and the result points into the key itself, so it lives no longer than
  // the key.
  if (prefix_length > 0 && strncasecmp(key, prefix, static_cast<std::size_t>(prefix_length)) == 0)
    return key + prefix_length;
  return key;
}

void LISTPANEL::set_extent()
{
  SendMessage(list->hwnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(list->max_text_width() + 10), 0);
}

void LISTPANEL::refill(int mode)
{
  std::vector<std::uintptr_t> table;
  // Rows are built in collection order, which selected_item relies on when it uses the row number
  // as an item index. Without a collection the list is given no rows.
  if (collection) {
    table.reserve(static_cast<std::size_t>(collection->count));
    for (int i = 0; i < collection->count; ++i)
      table.push_back(reinterpret_cast<std::uintptr_t>(shown_text(collection->key_of(collection->items[i]))));
  }
  list->set_items(table.data(), static_cast<int>(table.size()), nullptr, mode);
  set_extent();
}

bool LISTPANEL::add_name(const char* name, bool show)
{
  // A name already present is refused before anything changes.
  if (!collection || !name || collection->find_index(name) >= 0) return false;
  int at = collection->insert(name, const_cast<char*>(name));
  if (show) {
    // The row goes in at the index the collection chose, which keeps rows and items aligned. With
    // `show` false the list lags behind until the next refill.
    SendMessage(list->hwnd, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(shown_text(name)));
    set_extent();
    list->set_selection(at);
  }
  return true;
}

int LISTPANEL::select_name(const char* name, bool refill_first)
{
  // The list shows keys without the prefix: the name is looked for in that form.
  const char* shown = name ? shown_text(name) : nullptr;
  int at = shown ? list->find_text(shown, false) : -1;
  // A name that is not found may only be missing from an outdated list, so the list is refilled
  // and searched once more before giving up.
  if (at < 0 || refill_first) {
    refill(SEL_NONE);
    at = shown ? list->find_text(shown, false) : -1;
  }
  // A null name clears the selection; LB_SETCURSEL answers LB_ERR, which is negative, for -1.
  if (!name) return static_cast<int>(SendMessage(list->hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0));
  if (at < 0) return -1;
  list->set_selection(at);
  return at;
}

void* LISTPANEL::selected_item()
{
  if (!collection) return nullptr;
  auto at = static_cast<int>(SendMessage(list->hwnd, LB_GETCURSEL, 0, 0));
  // No selection gives a negative index. The upper bound covers a list that has more rows than the
  // collection has items.
  return at >= 0 && at < collection->count ? collection->items[at] : nullptr;
}

void LISTPANEL::refresh(const SORTARRAY* other)
{
  if (owns_collection(other)) refill(SEL_SAVED_OR_OLD);
}

int LISTPANEL::caption_height()
{
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  char title[64] = {};
  int n = GetWindowText(hwnd, title, sizeof title);
  SIZE size{};
  GetTextExtentPoint32(dc, title, n, &size);
  // An empty title can measure zero high; the font's own height then keeps the caption and its
  // buttons from collapsing.
  if (size.cy == 0) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    size.cy = tm.tmHeight;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // A quarter is added as margin: text 16 high gives a caption of 20.
  return size.cy * 5 / 4;
}

void LISTPANEL::layout(int width, int height)
{
  int c = caption_height();
  // The buttons overlap by one pixel so that neighbours share a border, and the first hides its
  // left and top edges outside the panel. For c = 20 they are 22 wide and start at -1, 20 and 41.
  for (int i = 0; i < button_count; ++i) MoveWindow(buttons[i]->hwnd, i * (c + 2) - i - 1, -1, c + 2, c + 2, FALSE);
  // The list reaches past the left, right and bottom edges to hide its border there: with c = 20
  // and height 100 it starts at 20 and is 81 high, ending at 101.
  if (list) MoveWindow(list->hwnd, -1, c, width + 3, height - (c + 2) + 3, FALSE);
}

void LISTPANEL::paint_caption(HDC dc)
{
  int c = caption_height();
  HGDIOBJ old_font = SelectObject(dc, font);
  char title[64] = {};
  int n = GetWindowText(hwnd, title, sizeof title);
  RECT client;
  GetClientRect(hwnd, &client);
  // The bar begins where the last button ends: three buttons with c = 20 end at 41 + 22 = 63,
  // which is 3 * 21.
  RECT caption{button_count * (c + 1), 0, client.right, c - 1};
  HBRUSH brush = highlight ? CreateSolidBrush(RGB(255, 0, 0)) : GetSysColorBrush(COLOR_INACTIVECAPTION);
  FillRect(dc, &caption, brush);
  // Only the red brush was created here; the other belongs to the system and must not be deleted.
  if (highlight) DeleteObject(brush);
  SIZE size{};
  GetTextExtentPoint32(dc, title, n, &size);
  int old_mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old_colour = SetTextColor(dc, highlight ? RGB(0, 0, 0) : GetSysColor(COLOR_INACTIVECAPTIONTEXT));
  TextOut(dc, (caption.left + caption.right - size.cx) / 2, (c - size.cy) / 2, title, n);
  SetTextColor(dc, old_colour);
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);
}

LRESULT LISTPANEL::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SIZE:
      layout(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      paint_caption(dc);
      EndPaint(window, &ps);
      if (list) {
        InvalidateRect(list->hwnd, nullptr, TRUE);
        UpdateWindow(list->hwnd);
      }
      return 0;
    }
    case MSG_PANEL_PAINT: {
      HDC dc = GetDC(window);
      paint_caption(dc);
      ReleaseDC(window, dc);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erasing as done: the caption fills its own background and the list covers the
      // rest.
      return 1;
    case WM_SETCURSOR:
      // Only the panel's own surface is reported here; the message still goes on to default_proc
      // afterwards.
      if (reinterpret_cast<HWND>(wParam) == window)
        SendMessage(GetParent(window), MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window), get_id());
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case MSG_LIST_SELCHANGE:
    case MSG_LIST_CLICK:
      activity = 1;
      return 0;
    case WM_LBUTTONDBLCLK:
    case MSG_CTRL_DBLCLK:
      // A double click on the panel or in the list counts as a press of the first button.
      if (button_count > 0) ++pending[0];
      return 0;
    case MSG_SHOW_PROMPT: {
      auto child = reinterpret_cast<HWND>(wParam);
      if (list && child == list->hwnd) {
        SendMessage(GetParent(window), MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window), -1);
        return 0;
      }
      for (int i = 0; i < button_count; ++i)
        if (child == buttons[i]->hwnd) {
          SendMessage(GetParent(window), MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window),
                      static_cast<LPARAM>(static_cast<DWORD>(get_id()) | static_cast<DWORD>(i + 1) << 16));
          return 0;
        }
      break;
    }
    case MSG_BUTTON_NOTE:
      // The bound keeps a stray index from writing past `pending`.
      if (wParam < static_cast<WPARAM>(button_count)) ++pending[wParam];
      return 0;
    default:
      break;
  }
  return default_proc(window, message, wParam, lParam);
}
