/*
 * Turns presses on push buttons into state changes, parent notifications and repaints, for one
 * window or for a run of windows served by one object. The constructors settle options and fields
 * first; a press then moves the state, writes it to the bound variable if there is one, and sends
 * the messages the flags ask for. In a run, hwnd is a cursor: the window procedure points it at
 * the window being served, and press, paint and set_colours find their button from it. Code that
 * paints another button of the run therefore has to move hwnd and put it back.
 */
#include "winframe/graphicbtn.h"

#include <cctype>
#include <algorithm>
#include <cstdlib>

#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/messages.h"
#include "winframe/winclass.h"

namespace {
DWORD button_type(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }
}  // namespace

// The unused int only sets this constructor apart from the public one. It does not subclass the
// window; the public constructors that delegate here do so as their last step, once options and
// fields are in place.
GRAPHICBTN::GRAPHICBTN(HWND window, int) : BUTTON(window)
{
  flags = CF_CLICKED;
  face_font =
      ctrl_lib.button_font ? ctrl_lib.button_font : reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
}

GRAPHICBTN::GRAPHICBTN(HWND window) : GRAPHICBTN(window, 0)
{
  options = GB_FORM_DEFAULTS;
  subclass();
}

GRAPHICBTN::GRAPHICBTN(FORM* form, HWND window, const char* text) : GRAPHICBTN(window, 0)
{
  options = GB_FORM_DEFAULTS;
  parse_fields(form, parse_control_text(text), false);
  inflate(1);
  subclass();
}

GRAPHICBTN::GRAPHICBTN(HWND parent, int id, const char* text, DWORD opts, int count) : BUTTON(nullptr)
{
  hwnd = CreateWindowEx(0, class_name_nodc(), "", WS_CHILD | WS_VISIBLE, 0, 0, 25, 25, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  // The object pointer goes into the window's extra bytes only after creation returns, so messages
  // sent during CreateWindowEx arrive before it is there.
  if (hwnd) SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
  flags = CF_OWNS_WINDOW;
  options = opts;
  face = text ? text : "";
  states = static_cast<BYTE>(count);
  // A latch is off or on whatever count was passed. This has to come before size_colours, which
  // reads both values: a latch gets one shared colour, or four entries with GB_TWO_COLOURS.
  if (options & GB_LATCH) {
    states = 2;
    options &= ~GB_COLOUR_PER_STATE;
  }
  face_font = reinterpret_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  size_colours();
}

GRAPHICBTN::~GRAPHICBTN()
{
  if (flags & CF_OWNS_WINDOW) {
    if (hwnd && IsWindow(hwnd)) {
      // DestroyWindow sends messages before it returns, so the pointer is cleared first to keep
      // them from finding an object that is being destroyed. IsWindow covers a window that already
      // went down with its parent.
      SetWindowLongPtr(hwnd, 0, 0);
      DestroyWindow(hwnd);
    }
    hwnd = nullptr;
    return;
  }
  unsubclass();
}

void GRAPHICBTN::size_colours()
{
  // Two colours win when both options are set, and a count of 0 is sized as one state. With three
  // states the array gets 6 entries for two colours, 3 for one per state, and otherwise 1. Earlier
  // colours are lost.
  int per_state = (options & GB_TWO_COLOURS) ? 2 : (options & GB_COLOUR_PER_STATE) ? 1 : 0;
  colours.assign(per_state ? static_cast<std::size_t>(per_state * std::max<int>(states, 1)) : 1,
                 GetSysColor(COLOR_BTNTEXT));
}

void GRAPHICBTN::set_colours(std::initializer_list<COLORREF> list)
{
  // Buttons wrapped or made from a control text have no array yet, so it is sized on first use
  // from the options and states of that moment.
  if (colours.empty()) size_colours();
  std::size_t i = 0;
  for (COLORREF c : list) {
    // The value 0xFFFFFFFF ends the list early; the remaining entries keep their colours.
    if (c == 0xFFFFFFFF || i >= colours.size()) break;
    colours[i++] = c;
  }
}

// Reads the fields from left to right; each '*' takes the next value from the form, so the reading
// order must match the order in which the values were supplied. After take_field, p[-1] tells
// whether a comma ended the field. On a lone button without a variable, "2,TF,Off|On|Auto,3" gives
// state 2, adds text and frame, sets three faces and 3 states, and so starts on "Auto".
void GRAPHICBTN::parse_fields(FORM* form, const char* p, bool run)
{
  if (!p) return;
  std::string f = take_field(p);
  // With a bound variable the field's own text is ignored. The pointer is kept and written on
  // later presses, so the WORD must live as long as the button.
  if (flags & (CF_D | CF_U)) {
    var = form->next_pointer<WORD>();
    btn_state = var ? static_cast<BYTE>(*var & 0xFF) : 0;
  } else if (f == "*") {
    btn_state = static_cast<BYTE>(form->next_value() & 0xFF);
  } else {
    btn_state = static_cast<BYTE>(std::strtol(f.c_str(), nullptr, 10));
  }
  bool had_options_comma = p[-1] == ',';
  if (!had_options_comma) return;
  for (char c : take_field(p)) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'T':
        options |= GB_TEXT;
        break;
      case 'I':
        options |= GB_NUMBERED;
        break;
      case 'B':
        options |= run ? GB_NUMBERED : GB_NAMED_BITMAPS;
        break;
      case 'U':
        options |= 0x1;
        break;
      case 'L':
        options |= GB_LATCH;
        break;
      case 'N':
        options |= GB_NO_FOCUS;
        break;
      case 'X':
        options |= GB_NEVER_DEFAULT;
        break;
      case 'F':
        options |= GB_FRAME;
        break;
      // Drops the defaults and the letters before it, so it belongs in front: on a lone button
      // "0B" leaves only named bitmaps, while "B0" leaves nothing.
      case '0':
        options = 0;
        break;
      case 'P':
        break;
      default:
        alert_error("Unknown button flag [%c]!\n", c);
        break;
    }
  }
  if (p[-1] != ',' && !*p) return;
  if (options & (GB_TEXT | GB_NAMED_BITMAPS)) {
    // The face ends at its comma; the number of states may follow.
    std::string text = take_field(p);
    if (text == "*") {
      const char* given = form->next_pointer<const char>();
      text = given ? given : "";
    }
    face = text;
    if (!run && !face.empty()) SetWindowText(hwnd, (options & GB_TEXT) ? face.c_str() : "");
    if (!run && p[-1] == ',') {
      std::string n = take_field(p);
      states = static_cast<BYTE>(n == "*" ? form->next_value() & 0xFF : std::strtol(n.c_str(), nullptr, 10));
    }
  } else {
    std::string n = take_field(p);
    face = n == "*" ? std::to_string(form->next_value() & 0xFFFF) : n;
  }
  if (options & GB_LATCH) states = 2;
}

LRESULT GRAPHICBTN::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_SETCURSOR:
      if (flags & CF_PROMPT)
        SendMessage(GetParent(window), MSG_SHOW_PROMPT, reinterpret_cast<WPARAM>(window),
                    static_cast<LPARAM>(get_id()));
      return BUTTON::window_proc(window, message, wParam, lParam);
    case WM_SETFONT: {
      HFONT old = face_font;
      face_font = reinterpret_cast<HFONT>(wParam);
      if (lParam) paint();
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(face_font);
    case WM_GETDLGCODE:
      // The dialog manager uses this answer to tell the default push button from an ordinary one
      // when it moves the default frame.
      return button_type(window) == BS_DEFPUSHBUTTON ? 0x2010 : 0x2020;
    case BM_SETSTYLE: {
      // The dialog moves the default frame: the style changes, the face repaints.
      LRESULT r = default_proc(window, message, wParam, lParam);
      paint();
      return r;
    }
    default:
      return BUTTON::window_proc(window, message, wParam, lParam);
  }
}

void GRAPHICBTN::exchange(int direction)
{
  // Direction 1 loads the variable, any other value stores into it. Only the low byte is read but
  // the whole WORD is written: 0x0102 loads as 2 and goes back as 0x0002.
  if (!(flags & (CF_D | CF_U)) || !var) return;
  if (direction == 1) {
    btn_state = static_cast<BYTE>(*var & 0xFF);
    paint();
  } else {
    *var = btn_state;
  }
}

bool GRAPHICBTN::press(int buttons)
{
  BYTE old = btn_state;
  // With a single state the byte counts presses, wrapping from 255 to 0. It thus differs from the
  // old value on each press, which lets the CF_L note go out, while paint still shows face 0.
  if (states == 1) {
    btn_state = static_cast<BYTE>(btn_state + 1);
  } else if (states > 1) {
    // Left, middle, space, click and command step forward, right steps back, and other codes leave
    // the state alone. With three states, forward from 2 gives 0, and back from 0 gives (0 + 3 -
    // 1) % 3 = 2; adding states first avoids a negative remainder.
    if (buttons == PRESS_LEFT || buttons == PRESS_MIDDLE || buttons == PRESS_SPACE || buttons == PRESS_CLICK ||
        buttons == PRESS_COMMAND)
      btn_state = static_cast<BYTE>((btn_state + 1) % states);
    else if (buttons == PRESS_RIGHT)
      btn_state = static_cast<BYTE>((btn_state + states - 1) % states);
  }
  // Stored before the messages below, so a parent that reads its variable while handling them sees
  // the new state.
  if (var) *var = btn_state;
  HWND parent = GetParent(hwnd);
  int id = get_id();
  if (flags & CF_CLICKED) SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
  // A button with no states sends the note on every press. The low word holds the old state above
  // the new one, so going from 1 to 2 gives 0x0102; the press code is in the high word.
  if (states == 0 || (btn_state != old && (flags & CF_L)))
    SendMessage(parent, MSG_BUTTON_NOTE, static_cast<WPARAM>(id),
                static_cast<LPARAM>((static_cast<DWORD>(buttons) & 0xFFFF) << 16 | old << 8 | btn_state));
  if (flags & CF_E) SendMessage(parent, MSG_FORM_COMMAND, static_cast<WPARAM>(id), id == IDCANCEL ? 0 : 1);
  return true;
}

void GRAPHICBTN::set_state(int n)
{
  // Changes the look only: neither the variable nor the parent learns of the new state.
  if (btn_state == n) return;
  btn_state = static_cast<BYTE>(n);
  paint();
}

void GRAPHICBTN::set_face(const char* text, bool repaint)
{
  face = text ? text : "";
  if (repaint) paint();
}

void GRAPHICBTN::paint()
{
  // A latch keeps face 0 and shows its on state by staying pressed. Other buttons change face and
  // look pressed only while held; the test of states avoids a division by zero.
  if (options & GB_LATCH)
    paint_face(hwnd, 0, held_inside() || btn_state != 0);
  else
    paint_face(hwnd, states ? btn_state % states : 0, held_inside());
}

// ---- BTNARRAY

BTNARRAY::BTNARRAY(FORM* form, HWND first_window, const char* text, int count) : GRAPHICBTN(first_window, 0)
{
  first = first_window;
  options = 0;
  // The low byte of an id is the button's index, so a run starting at 0x1200 uses 0x1200, 0x1201
  // and so on.
  id_base = GetDlgCtrlID(first) & ~0xFF;
  const char* p = parse_control_text(text);
  if (p) {
    // State and options as a graphic button; the face is the whole rest.
    std::string f = take_field(p);
    if (flags & (CF_D | CF_U)) {
      var = form->next_pointer<WORD>();
      btn_state = var ? static_cast<BYTE>(*var & 0xFF) : 0;
    } else {
      btn_state = static_cast<BYTE>(f == "*" ? form->next_value() & 0xFF : std::strtol(f.c_str(), nullptr, 10));
    }
    if (p[-1] == ',') {
      std::string opts = take_field(p);
      // The state was already read, so "-" fills its place and only the options are wanted from
      // this call. CF_D and CF_U are cleared meanwhile, or parse_fields would take a second
      // pointer from the form.
      std::string fields = "-," + opts + "," + std::string(p);
      BYTE kept = btn_state;
      WORD* kept_var = var;
      DWORD kept_flags = flags;
      flags &= ~(CF_D | CF_U);
      parse_fields(form, fields.c_str(), true);
      flags = kept_flags;
      var = kept_var;
      btn_state = kept;
      // Taken from the unparsed rest, so commas inside the face survive.
      face = p;
    }
  }
  states = static_cast<BYTE>(count);
  HWND w = first;
  // The run is simply the next siblings in window order, so its buttons must follow one another
  // without other items between them.
  for (int i = 0; i < count && w; ++i, w = GetWindow(w, GW_HWNDNEXT)) join_run(windows, w, id_base);
  hwnd = first;
}

BTNARRAY::~BTNARRAY()
{
  if (flags & CF_OWNS_WINDOW) {
    for (HWND w : windows)
      if (IsWindow(w)) {
        SetWindowLongPtr(w, 0, 0);
        DestroyWindow(w);
      }
    // The base destructor runs next with the same flag; null tells it that nothing is left to
    // destroy.
    hwnd = nullptr;
    return;
  }
  // Starts at 1 because the base destructor unsubclasses the first window, through the hwnd set
  // below.
  for (std::size_t i = 1; i < windows.size(); ++i) unshare_window(windows[i]);
  hwnd = first;
}

int BTNARRAY::index_of(HWND window) const { return run_index(windows, window); }

int BTNARRAY::get_id() { return id_base; }
int BTNARRAY::macro_code() { return index_of(hwnd); }
HWND BTNARRAY::button_window(int n)
{
  return n >= 0 && n < static_cast<int>(windows.size()) ? windows[static_cast<std::size_t>(n)] : nullptr;
}

LRESULT BTNARRAY::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Handlers can send messages that come back here for another button of the run. Restoring hwnd
  // lets the outer handler go on with its own button.
  HWND saved = hwnd;
  hwnd = window;
  LRESULT r;
  switch (message) {
    case WM_SETCURSOR:
      prompt_run_button(window, id_base, index_of(window));
      r = BUTTON::window_proc(window, message, wParam, lParam);
      break;
    case BM_GETCHECK:
    case WM_USER:
      r = (index_of(window) == btn_state || held_inside()) ? 1 : 0;
      break;
    default:
      r = GRAPHICBTN::window_proc(window, message, wParam, lParam);
      break;
  }
  hwnd = saved;
  return r;
}

bool BTNARRAY::press(int buttons)
{
  int i = index_of(hwnd);
  if (i < 0) return false;
  BYTE old = btn_state;
  btn_state = static_cast<BYTE>(i);
  HWND parent = GetParent(hwnd);
  // The selection has already moved here, but the variable is written further down, so during this
  // message it still holds the old value.
  if (flags & CF_CLICKED)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id_base | i, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
  if (btn_state != old) {
    HWND saved = hwnd;
    // Null when the old state matched no button, in which case there is no selection to clear on
    // screen.
    if (HWND w = button_window(old)) {
      hwnd = w;
      paint();
    }
    hwnd = saved;
    if (var) *var = btn_state;
    if (flags & CF_L)
      SendMessage(parent, MSG_BUTTON_NOTE, static_cast<WPARAM>(id_base),
                  static_cast<LPARAM>((static_cast<DWORD>(buttons) & 0xFFFF) << 16 | old << 8 | btn_state));
  }
  if (flags & CF_E) SendMessage(parent, MSG_FORM_COMMAND, static_cast<WPARAM>(id_base | i), 1);
  return true;
}

void BTNARRAY::paint()
{
  int i = index_of(hwnd);
  if (i >= 0) paint_face(hwnd, i, held_inside() || i == btn_state);
}

bool BTNARRAY::select(int n, bool repaint)
{
  if (n < 0 || n >= static_cast<int>(windows.size()) || n == btn_state) return false;
  int old = btn_state;
  // Set before painting, because paint compares each index with it. Going from 1 to 3 redraws 1 as
  // released and 3 as selected. Unlike press, this sends the parent nothing.
  btn_state = static_cast<BYTE>(n);
  if (repaint) {
    HWND saved = hwnd;
    for (int k : {old, n}) {
      hwnd = windows[static_cast<std::size_t>(k)];
      paint();
    }
    hwnd = saved;
  }
  if (var) *var = btn_state;
  return true;
}

BTNARRAY::BTNARRAY(HWND parent, int base, DWORD opts, int count) : GRAPHICBTN(nullptr, 0)
{
  flags = CF_OWNS_WINDOW;
  options = opts;
  id_base = base & ~0xFF;
  states = static_cast<BYTE>(count);
  face_font = ctrl_lib.button_font ? ctrl_lib.button_font : reinterpret_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  for (int i = 0; i < count; ++i) {
    HWND w = CreateWindowEx(0, class_name_nodc(), "", WS_CHILD | WS_VISIBLE, 0, 0, 25, 25, parent,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id_base | i)), nullptr, nullptr);
    // A failed creation ends the run early; index checks go by the windows made, not by count.
    if (!w) break;
    SetWindowLongPtr(w, 0, reinterpret_cast<LONG_PTR>(this));
    windows.push_back(w);
  }
  first = windows.empty() ? nullptr : windows[0];
  hwnd = first;
  size_colours();
}

void BTNARRAY::set_buttons(const char* text, int enabled, int value)
{
  face = text ? text : "";
  for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
    HWND w = windows[static_cast<std::size_t>(i)];
    bool drawable = true;
    if (options & GB_NUMBERED) {
      // The bitmap is loaded only to learn whether it exists and is deleted at once. Without a
      // number table, face "200" makes button 3 look for resource 203.
      long number = face_numbers ? face_numbers[i] : std::strtol(face.c_str(), nullptr, 10) + i;
      HBITMAP b = LoadBitmap(appln_data.instance, MAKEINTRESOURCE(static_cast<std::uintptr_t>(number)));
      drawable = b != nullptr;
      if (b) DeleteObject(b);
    } else if (options & GB_BITMAPS) {
      drawable = i < static_cast<int>(face_bitmaps.size()) && face_bitmaps[static_cast<std::size_t>(i)];
    }
    EnableWindow(w, i < enabled && drawable);
  }
  btn_state = static_cast<BYTE>(value);
  if (var) *var = btn_state;
}

void BTNARRAY::set_colours(std::initializer_list<COLORREF> list)
{
  int i = std::max(index_of(hwnd), 0);
  if (colours.empty()) size_colours();
  // Button 3 owns entries 6 and 7 with two colours, entry 3 with one per state, and otherwise the
  // shared entry 0. The limit in most keeps a long list out of the next button's entries.
  std::size_t at = (options & GB_TWO_COLOURS)        ? static_cast<std::size_t>(2 * i)
                   : (options & GB_COLOUR_PER_STATE) ? static_cast<std::size_t>(i)
                                                     : 0;
  std::size_t most = (options & GB_TWO_COLOURS) ? 2 : 1;
  for (COLORREF c : list) {
    if (c == 0xFFFFFFFF || most == 0 || at >= colours.size()) break;
    colours[at++] = c;
    --most;
  }
}

// ---- OWNERDRAWBTN

OWNERDRAWBTN::OWNERDRAWBTN(FORM* form, HWND window, const char* text) : GRAPHICBTN(form, window, text) {}

OWNERDRAWBTN::OWNERDRAWBTN(HWND window) : GRAPHICBTN(window) {}

LRESULT OWNERDRAWBTN::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_ERASEBKGND:
      SendMessage(GetParent(window), MSG_OWNERBTN_ERASE, wParam, reinterpret_cast<LPARAM>(window));
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint validate the window even if the parent draws nothing; otherwise
      // WM_PAINT would keep coming.
      HDC dc = BeginPaint(window, &ps);
      SendMessage(GetParent(window), MSG_OWNERBTN_PAINT, reinterpret_cast<WPARAM>(dc),
                  reinterpret_cast<LPARAM>(window));
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return GRAPHICBTN::window_proc(window, message, wParam, lParam);
  }
}

void OWNERDRAWBTN::paint()
{
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = GetDC(hwnd);
  // Sent rather than posted, since the device context is valid only until the release below.
  SendMessage(GetParent(hwnd), held_inside() ? MSG_OWNERBTN_PRESSED : MSG_OWNERBTN_PAINT, reinterpret_cast<WPARAM>(dc),
              reinterpret_cast<LPARAM>(hwnd));
  ReleaseDC(hwnd, dc);
}
