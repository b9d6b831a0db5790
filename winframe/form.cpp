// FORM: construction, start, modal loop, end, the window procedure and the
// handler protocol, control lookup and the saved positions of forms.
#include "winframe/form.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/tabform.h"
#include "winframe/ctrllib.h"
#include "winframe/hooks.h"
#include "winframe/macro_record.h"
#include "winframe/pump.h"
#include "winframe/sysutil_win.h"
#include "winframe/winclass.h"

namespace {
// Takes a dialog from construction to deletion. The constructor builds window and controls, start
// sends MSG_FORM_INIT and shows the window, message_loop pumps until loop_state leaves the running
// range, and end asks MSG_FORM_QUERYEND, applies the values if the answer allows it and hides the
// window. Requests to finish come in through window_proc, which turns button clicks and the close
// box into MSG_FORM_COMMAND and, once that is accepted, sets loop_state and end_code for the loop
// to see. Owner-modal forms chain through appln_data.active_form, so they must end in the reverse
// order of their start.
FORMHANDLER no_handler(const char*) { return nullptr; }
BASECTRL* no_app_control(FORM*, int, HWND, const char*) { return nullptr; }
int busy_count = 0;

HWND owner_of(HWND window) { return reinterpret_cast<HWND>(GetWindowLongPtr(window, GWLP_HWNDPARENT)); }
}  // namespace

// Both hooks start on functions that return null, so callers need no null check: until the program
// sets its own, no handler is found and a kind without a table row gets no control.
FIND_DIALOG_HANDLER find_dialog_handler = no_handler;
CREATE_APP_CONTROL create_app_control = no_app_control;

// ---- the control list

CONTROLLIST::CONTROLLIST() : SORTARRAY(32, DUP_OVERWRITE, std::strcmp) {}

const char* CONTROLLIST::key_of(const void* item) const
{
  const char* n = static_cast<const BASECTRL*>(item)->name;
  return n ? n : "";
}

void CONTROLLIST::delete_item(void* item) { delete static_cast<BASECTRL*>(item); }

void CONTROLLIST::add(BASECTRL* control, const char* dialog)
{
  const char* key = key_of(control);
  if (void* earlier = find(key)) {
    // Names are unique in the templates; a repeated one loses the earlier control.
    log_internal_error("Dialog %s: control name %s given twice; the earlier control is deleted", dialog, key);
    remove(earlier);
    delete static_cast<BASECTRL*>(earlier);
  }
  insert(key, control);
}

// ---- construction

FORM::FORM(HWND window) : BASEWIN(window), navigation(window) {}

// The arguments must be copied before build, because a '*' in the caption takes its text through
// next_arg during the build. A failed build shows a box and leaves hwnd null, so callers have to
// test hwnd.
FORM::FORM(HWND owner, const char* name, bool page, FORMHANDLER given, const FORMARGS* list) : BASEWIN(nullptr)
{
  handler = given ? given : find_dialog_handler(name);
  if (macro_state == MACRO_PLAYING) form_flags |= FF_PAINT_AT_ONCE;
  std::snprintf(resource, sizeof resource, "%s", name ? name : "");
  if (list) args = *list;
  if (!build(owner, name, page)) {
    char text[160];
    std::snprintf(text, sizeof text, "Failed to load dialogue resource (error %d):\n%s",
                  static_cast<int>(GetLastError()), resource);
    MessageBox(appln_data.frame_window, text, "System Failure", MB_ICONHAND | MB_OK);
  }
  if (hwnd) {
    SetProp(hwnd, thisptr_name(), static_cast<BASEWIN*>(this));
    navigation = hwnd;
  }
  if (form_flags & FF_AUTOSTART) start(0);
}

FORM::~FORM()
{
  if (hwnd) {
    // A form deleted while shown writes nothing: no query, no apply.
    if (form_flags & FF_SHOWN) {
      handler_suspended = 1;
      // The owner is enabled while the form still shows; a disabled window cannot be activated, so
      // hiding first would hand the activation to some other window.
      if ((form_flags & FF_OWNER_MODAL) && owner_of(hwnd)) EnableWindow(owner_of(hwnd), TRUE);
      ShowWindow(hwnd, SW_HIDE);
      if (form_flags & FF_OWNER_MODAL) appln_data.active_form = previous_form;
      form_flags &= ~FF_SHOWN;
    }
    RemoveProp(hwnd, thisptr_name());
    controls.clear();
    DestroyWindow(hwnd);
    hwnd = nullptr;
  }
  controls.clear();
}

FORMARG FORM::next_arg()
{
  // One cursor serves the whole form, so the slots must stand in the order of reading: a '*' in
  // the caption first, then the items. With 2 slots given, the third call logs and gets zeros.
  if (arg_next < args.slots.size()) return args.slots[arg_next++];
  log_internal_error("Dialog %s: a field asks for an argument past the %zu given", resource, args.slots.size());
  return FORMARG{};
}

int FORM::call_handler(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (!handler) return 0;
  // These three get through while the handler is suspended, as before start and after end.
  // MSG_FORM_APPLY and MSG_FORM_END do not, so end sends them before it suspends the handler.
  bool always = message == MSG_FORM_INIT || message == MSG_FORM_COMMAND || message == MSG_FORM_QUERYEND;
  if (handler_suspended && !always) return 0;
  return handler(this, message, wParam, lParam);
}

// ---- start, loop, end

bool FORM::start(int options, const FORMARGS* list)
{
  if (list) {
    args = *list;
    arg_next = 0;
  }
  if (options & 1) form_flags &= ~FF_ACTIVATE;
  if (options & 2) form_flags &= ~FF_OWNER_MODAL;
  if ((form_flags & FF_SHOWN) || !hwnd) return (form_flags & FF_SHOWN) != 0;
  loop_state = LOOP_STARTING;
  handler_suspended = 1;
  if (form_flags & FF_OWNER_MODAL) {
    previous_form = appln_data.active_form;
    appln_data.active_form = hwnd;
    previous_focus = GetFocus();
  } else {
    previous_form = nullptr;
    previous_focus = nullptr;
  }
  SendMessage(hwnd, MSG_FORM_INIT, 0, 0);
  // Handling MSG_FORM_INIT can cost the form its window. The owner is disabled only after this
  // test, so it stays usable in that case.
  if (!hwnd) return false;
  HWND owner = owner_of(hwnd);
  if ((form_flags & FF_OWNER_MODAL) && owner) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, (form_flags & FF_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  if (ctrl_lib.flags & LIB_NEW_LOOK)
    SendMessage(hwnd, WM_SETICON, 0, reinterpret_cast<LPARAM>(LoadIcon(appln_data.instance, "APPICON")));
  if (form_flags & FF_PAINT_AT_ONCE) {
    update();
    for (int i = 0; i < controls.count; ++i) controls.at(i)->update();
  }
  form_flags |= FF_SHOWN;
  return true;
}

int FORM::message_loop(DWORD timeout_ms)
{
  // A form that is not owner-modal has no loop of its own and gets its end_code back at once,
  // which is -1 until something sets it.
  if (!(form_flags & FF_OWNER_MODAL) || !hwnd) return end_code;
  DWORD started = GetTickCount();
  // The states are ordered numbers: up to LOOP_RUNNING (-4) the loop goes on, from
  // LOOP_END_REQUESTED (-3) upwards it stops. A finished state left by an earlier run goes back to
  // running here.
  loop_state = loop_state <= LOOP_STARTING ? LOOP_STARTING : LOOP_RUNNING;
  while (loop_state <= LOOP_RUNNING) {
    MSG m{};
    bool got = false;
    if (timeout_ms) {
      for (;;) {
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
          got = m.message != WM_QUIT;
          break;
        }
        // The limit covers the whole loop, not one wait: with 500 ms given and 200 spent, the next
        // wait is at most 300. The unsigned difference stays right when the tick count wraps.
        DWORD spent = GetTickCount() - started;
        if (spent >= timeout_ms) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout_ms - spent, QS_ALLINPUT);
      }
    } else {
      got = GetMessage(&m, nullptr, 0, 0) > 0;
    }
    if (!got) {
      end_code = -1;
      loop_state = LOOP_BROKEN;
      // The loop above this one must see the quit too.
      if (m.message == WM_QUIT) PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (macro_state == MACRO_RECORDING && record_input_hook) record_input_hook(m);
    // Ctrl+Tab is offered to the form before IsDialogMessage, which treats Tab as a move between
    // controls. A nonzero answer means the key is used up.
    if (m.message == WM_KEYDOWN && m.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 &&
        window_proc(hwnd, MSG_FORM_CTRLTAB, GetKeyState(VK_SHIFT) < 0 ? 0x8000 : 0, 0))
      continue;
    // IsDialogMessage translates and dispatches what it takes, so such a message must not be
    // dispatched a second time.
    if (!navigation || !IsDialogMessage(navigation, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (!hwnd) break;
  }
  return end_code;
}

void FORM::end()
{
  if (!(form_flags & FF_SHOWN) || !hwnd) return;
  LRESULT q = SendMessage(hwnd, MSG_FORM_QUERYEND, static_cast<WPARAM>(end_code), 0);
  if (LOWORD(static_cast<std::uintptr_t>(q))) SendMessage(hwnd, MSG_FORM_APPLY, 0, 0);
  SendMessage(hwnd, MSG_FORM_END, 0, 0);
  handler_suspended = 1;
  HWND owner = owner_of(hwnd);
  if ((form_flags & FF_OWNER_MODAL) && owner) EnableWindow(owner, TRUE);
  ShowWindow(hwnd, SW_HIDE);
  if (form_flags & FF_OWNER_MODAL) {
    appln_data.active_form = previous_form;
    if (previous_form && IsWindow(previous_form))
      SetActiveWindow(previous_form);
    else if (owner && IsWindow(owner))
      SetActiveWindow(owner);
    if (previous_focus && IsWindow(previous_focus)) SetFocus(previous_focus);
  }
  loop_state = LOOP_ENDED;
  form_flags &= ~FF_SHOWN;
}

int FORM::run_modal(const FORMARGS* list)
{
  if (list) {
    args = *list;
    arg_next = 0;
  }
  start(0);
  int code = message_loop(0);
  end();
  return code;
}

// ---- focus, names, lookup

void FORM::set_focus()
{
  // The first control marked CF_DEFAULT in list order wins; without one the focus goes to the
  // first child with a tab stop.
  for (int i = 0; i < controls.count; ++i)
    if (controls.at(i)->flags & CF_DEFAULT) {
      controls.at(i)->set_focus();
      return;
    }
  HWND child = first_tab_stop_child(hwnd);
  if (!child) return;
  if (BASEWIN* o = window_object(child))
    o->set_focus();
  else
    SetFocus(child);
}

void FORM::make_name() { BASEWIN::set_name(resource); }

// Keeps the letters and digits of the title, or of the resource name when the title is empty:
// "Find & Replace" gives FindReplace. The buffer is static, so the next call overwrites the text.
const char* FORM::position_key()
{
  static char key[100];
  char text[100] = "";
  GetWindowText(hwnd, text, sizeof text);
  const char* from = text[0] ? text : resource;
  std::size_t n = 0;
  for (const char* c = from; *c && n + 1 < sizeof key; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) key[n++] = *c;
  key[n] = 0;
  return key;
}

BASECTRL* FORM::control_by_id(int id)
{
  for (int i = 0; i < controls.count; ++i)
    if (controls.at(i)->get_id() == id) return controls.at(i);
  return nullptr;
}

BASECTRL* FORM::control_by_name(const char* control_name)
{
  return static_cast<BASECTRL*>(controls.find(control_name ? control_name : ""));
}

BASECTRL* FORM::next_control(BASECTRL* control)
{
  if (!control) return nullptr;
  // Follows the order of the windows, not of the control list; the result is null after the last
  // window or when the neighbour is not a framework control.
  HWND next = GetWindow(control->hwnd, GW_HWNDNEXT);
  return next ? dynamic_cast<BASECTRL*>(window_object(next)) : nullptr;
}

int FORM::enable_control(int id, BOOL on)
{
  BASECTRL* c = control_by_id(id);
  if (!c) return 0;
  EnableWindow(c->hwnd, on);
  return 1;
}

void FORM::exchange_all(int direction)
{
  for (int i = 0; i < controls.count; ++i) controls.at(i)->exchange(direction);
}

bool FORM::validate_all(bool quiet)
{
  for (int i = 0; i < controls.count; ++i)
    if (!controls.at(i)->validate(quiet)) return false;
  return true;
}

// ---- the window procedure

LRESULT FORM::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // A dialog procedure returns whether it handled the message; the value that SendMessage gives
  // back has to be stored in DWLP_MSGRESULT.
  auto result = [&](LRESULT value) {
    SetWindowLongPtr(window, DWLP_MSGRESULT, value);
    return static_cast<LRESULT>(TRUE);
  };
  switch (message) {
    case MSG_FORM_INIT: {
      loop_state = LOOP_STARTING;
      handler_suspended = 0;
      int r = call_handler(message, wParam, lParam);
      // An answer of 5 keeps the focus where the handler left it.
      if ((form_flags & FF_ACTIVATE) && r != 5) set_focus();
      if ((form_flags & FF_SIZEABLE) && (GetWindowLong(window, GWL_STYLE) & WS_SYSMENU)) {
        HMENU system = GetSystemMenu(window, FALSE);
        AppendMenu(system, MF_SEPARATOR, 0, nullptr);
        AppendMenu(system, MF_STRING, 0xF800,
                   (form_flags & FF_CENTRED) ? "&Save Window Size" : "&Save Window Position");
        // Restored after the handler ran, so a title it set already counts in the key. For a
        // centred form the SetWindowPos below replaces the position but keeps the size, hence the
        // two menu texts.
        restore_window_pos(window, position_key());
      }
      loop_state = LOOP_RUNNING;
      if (form_flags & FF_CENTRED) {
        HWND owner = owner_of(window);
        int x = 0, y = 0;
        centre_window_pos(window, owner && !IsIconic(owner) ? owner : nullptr, &x, &y);
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return result(1);
    }
    case MSG_FORM_COMMAND: {
      if (form_flags & FF_PAGE) return result(SendMessage(GetParent(window), message, wParam, lParam));
      int r = call_handler(message, wParam, lParam);
      // An answer of 1 accepts without validation, and so does a low word of 0, which Cancel and
      // the close box send. Acceptance just marks the state and the code; the values are applied
      // later, in end.
      bool accepted = r == 1 || LOWORD(static_cast<std::uintptr_t>(lParam)) == 0 ||
                      validate_all(HIWORD(static_cast<std::uintptr_t>(lParam)) != 0);
      if (accepted) {
        loop_state = LOOP_END_REQUESTED;
        end_code = static_cast<int>(wParam);
      }
      return result(accepted ? 1 : 0);
    }
    case MSG_FORM_QUERYEND: {
      if (loop_state == LOOP_ENDED) return result(0);
      int r = call_handler(message, wParam, lParam);
      loop_state = LOOP_ENDED;
      end_code = static_cast<int>(wParam);
      // The handler decides with 1 (apply) or 2 (do not apply). Otherwise the end code does: IDOK
      // (1) applies, IDCANCEL (2) does not.
      return result(r == 1 ? 1 : r == 2 ? 0 : (end_code != IDCANCEL ? 1 : 0));
    }
    case MSG_FORM_APPLY:
      if (call_handler(message, wParam, lParam) != 2) exchange_all(0);
      return result(0);
    case WM_COMMAND: {
      if (call_handler(message, wParam, lParam)) return TRUE;
      int id = LOWORD(wParam), code = HIWORD(wParam);
      BASECTRL* c = control_by_id(id);
      bool ask_end = false;
      // An id below 0x100 with notification code 0 asks to end the form, and the id becomes the
      // end code: id 1 sends MSG_FORM_COMMAND with 1 and validation on. A CF_FROM_TEXT control
      // decides through on_command instead. When no control has the id, the first half is already
      // true, so c is not used while null.
      if (id < 0x100 && code == 0) {
        ask_end = !(c && (c->flags & CF_FROM_TEXT)) || c->on_command(wParam, lParam) != 0;
      } else if (c) {
        ask_end = c->on_command(wParam, lParam) != 0;
      }
      if (ask_end && IsWindow(window))
        SendMessage(window, MSG_FORM_COMMAND, static_cast<WPARAM>(id), id == IDCANCEL ? 0 : 1);
      return TRUE;
    }
    case WM_CLOSE:
      SendMessage(window, MSG_FORM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_SYSCOMMAND: {
      if (macro_state == MACRO_RECORDING && lParam) macro_record(this, MACRO_MENUCLOSE, "System Menu Closure", nullptr);
      // Windows uses the low four bits of a system command itself, so they are masked off: 0xF802
      // counts as 0xF800.
      if ((wParam & 0xFFF0) == 0xF800) {
        save_window_pos(window, position_key());
        return result(1);
      }
      return call_handler(message, wParam, lParam) == 1;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      if (call_handler(message, wParam, lParam)) return TRUE;
      if (BASECTRL* c = control_by_id(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)))) c->on_scroll(wParam, lParam);
      return TRUE;
    }
    case WM_DRAWITEM: {
      int r = call_handler(message, wParam, lParam);
      if (r == 1) return result(1);
      if (r == 2) return result(0);
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      auto* c = item ? dynamic_cast<BASECTRL*>(window_object(item->hwndItem)) : nullptr;
      return result(c ? c->draw_item(item, 0) : 0);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      auto marks = reinterpret_cast<std::uintptr_t>(GetProp(reinterpret_cast<HWND>(lParam), "QX3DCTL"));
      // Colour messages are an exception to the result rule: the brush is the return value itself
      // and does not go through DWLP_MSGRESULT.
      if ((marks & 1) && ctrl_lib.face_brush) return reinterpret_cast<LRESULT>(ctrl_lib.face_brush);
      return call_handler(message, wParam, lParam) == 1;
    }
    case WM_NCACTIVATE:
      if (paint_dialog_frame(window, false, wParam != 0)) return result(1);
      return call_handler(message, wParam, lParam) == 1;
    case WM_NCPAINT:
      return paint_dialog_frame(window, true, GetActiveWindow() == window);
    case WM_ERASEBKGND:
      fill_face(window, reinterpret_cast<HDC>(wParam));
      return result(1);
    case WM_INITDIALOG:
      // FALSE keeps Windows from setting the focus; set_focus does that at MSG_FORM_INIT.
      return FALSE;
    default:
      return call_handler(message, wParam, lParam) == 1;
  }
}

// ---- opening

bool dialog_exists(const char* name)
{
  register_winframe_resources();
  return name && FindResource(appln_data.instance, name, RT_DIALOG) != nullptr;
}

FORM_OPENED open_form(const char* name, const FORMARGS& list)
{
  HWND owner = appln_data.active_form ? appln_data.active_form : appln_data.frame_window;
  return open_form_owned(owner, name, list);
}

FORM_OPENED open_form_owned(HWND owner, const char* name, const FORMARGS& list)
{
  static FORMRESULT record;
  FORM* form =
      is_tabbed_form_name(name) ? new TABBEDFORM(owner, name, &list) : new FORM(owner, name, false, nullptr, &list);
  // A form that could not be built is no form: the caller gets the record.
  if (!(form->form_flags & FF_MODAL) && form->hwnd) return FORM_OPENED{nullptr, form};
  // A form without a window passes through these three calls without effect and comes out with -1,
  // which counts as cancelled.
  form->start(0);
  int code = form->message_loop(0);
  form->end();
  record.accepted = code != IDCANCEL && code != -1;
  record.cancelled = !record.accepted;
  record.end_code = code;
  delete form;
  return FORM_OPENED{&record, nullptr};
}

void busy_cursor(bool on)
{
  if (on) {
    // Calls nest: on, on, off leaves the count at 1 and the wait cursor up. An off too many is
    // ignored.
    if (++busy_count == 1) SetCursor(LoadCursor(nullptr, IDC_WAIT));
  } else if (busy_count > 0 && --busy_count == 0) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
  }
}
