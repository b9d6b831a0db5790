// The dialog procedure of forms, and the wrapping of a system dialog's
// children into framework controls so that it looks and behaves like the
// program's own.
#include <strings.h>

#include <cstdio>

#include "platform/user/dialog.h"
#include "winframe/applnwin.h"
#include "winframe/combobox.h"
#include "winframe/ctrllib.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"
#include "winframe/scrollbar.h"
#include "winframe/selector.h"
#include "winframe/staticwin.h"
#include "winframe/sysutil_win.h"
#include "winframe/winclass.h"

namespace {
// Window property that ties the wrapper list to its dialog, from wrap_dialog_controls to
// unwrap_dialog_controls.
constexpr const char* wrapper_property = "QXCTRLS";

// The wrapper list compares names without regard to case.
class WRAPPERLIST : public CONTROLLIST {
 public:
  WRAPPERLIST()
  {
    compare_fn = strcasecmp;
    grow_step = 24;
  }
};

// Chooses the wrapper by window class and, for buttons, by the type bits of the style. Button
// types not named here, such as check boxes and radio buttons, become CHECKBTN. Null means the
// child keeps its stock behaviour.
BASECTRL* wrap_child(HWND child, bool owner_draw)
{
  char cls[32] = "";
  GetClassName(child, cls, sizeof cls);
  if (strcasecmp(cls, "BUTTON") == 0) {
    DWORD type = static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return new GRAPHICBTN(child);
    if (type == BS_GROUPBOX) return new GROUPBOX(child);
    if (type == BS_OWNERDRAW) return owner_draw ? new OWNERDRAWBTN(child) : nullptr;
    return new CHECKBTN(child);
  }
  if (strcasecmp(cls, "STATIC") == 0) return new STATICWIN(child);
  if (strcasecmp(cls, "LISTBOX") == 0) return new SELECTOR(child);
  if (strcasecmp(cls, "COMBOBOX") == 0) return new COMBOBOX(child);
  if (strcasecmp(cls, "EDIT") == 0) return new EDITBOX(child);
  return nullptr;
}
}  // namespace

INT_PTR dlgcallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Messages of a dialog still being made, before its form is bound, get 0.
  if (!thisptr_atom()) return 0;
  auto* object = static_cast<BASEWIN*>(GetProp(window, thisptr_name()));
  return object ? object->window_proc(window, message, wParam, lParam) : 0;
}

// Looks at direct children only, in Z order, and returns null when none qualifies.
HWND first_tab_stop_child(HWND window)
{
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c) && IsWindowEnabled(c) && (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP)) return c;
  return nullptr;
}

int wrap_dialog_controls(HWND dialog, bool owner_draw, bool centre, int focus)
{
  auto* list = new WRAPPERLIST;
  // The list must hang on the dialog before any child is wrapped, since unwrap_dialog_controls
  // finds it only there.
  if (!SetProp(dialog, wrapper_property, list)) {
    MessageBeep(0);
    delete list;
    return 0;
  }
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    BASECTRL* made = wrap_child(c, owner_draw);
    if (!made) continue;
    name_by_id(made);
    // Keeps the top four flag bits and clears the rest before adding CF_CLICKED.
    made->flags = (made->flags & 0xF0000000u) | CF_CLICKED;
    list->add(made, "wrapped dialog");
    // A `focus` of 1 asks for the first usable tab stop; setting it to 2 stops later children from
    // taking the focus again.
    if (focus == 1 && IsWindowVisible(c) && IsWindowEnabled(c) && (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP)) {
      made->set_focus();
      focus = 2;
    }
  }
  if (centre) {
    int x = 0, y = 0;
    centre_window_pos(dialog, GetParent(dialog), &x, &y);
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 1;
}

void unwrap_dialog_controls(HWND dialog)
{
  if (auto* list = static_cast<WRAPPERLIST*>(GetProp(dialog, wrapper_property))) {
    // The property still points to the list until RemoveProp below, so nothing may look it up in
    // between.
    list->clear();
    delete list;
  }
  RemoveProp(dialog, wrapper_property);
}

// Hook for the common dialogs. Returning 0 lets the dialog's own procedure handle the message as
// well, and nonzero ends the handling here.
INT_PTR commdlghookfn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message) {
    case WM_INITDIALOG:
      wrap_dialog_controls(window, false, false, 0);
      return 0;
    case WM_DESTROY:
      // WM_DESTROY reaches the dialog before its children are destroyed, so the wrappers go while
      // their windows still exist.
      unwrap_dialog_controls(window);
      return 0;
    case WM_NCACTIVATE:
      if (paint_dialog_frame(window, false, wParam != 0)) {
        SetWindowLongPtr(window, DWLP_MSGRESULT, 1);
        return 1;
      }
      return 0;
    case WM_NCPAINT:
      return paint_dialog_frame(window, true, GetActiveWindow() == window);
    case WM_ERASEBKGND:
      fill_face(window, reinterpret_cast<HDC>(wParam));
      // A dialog procedure's return value only says whether it handled the message; the actual
      // result, here that the background is erased, travels through DWLP_MSGRESULT.
      SetWindowLongPtr(window, DWLP_MSGRESULT, 1);
      return 1;
    default:
      (void)lParam;
      return 0;
  }
}
