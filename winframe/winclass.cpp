/*
 * Registers the program's window classes and routes their messages to the objects behind the
 * windows. Windows of the own classes keep the object pointer in their extra bytes, where
 * wincallback finds it; subclassed controls carry it as a property under a global atom, and
 * hookcallback looks there. A table beside it remembers the procedure such a control had before.
 * Registration must come first, since it makes the names, the atom and the window list that the
 * rest relies on.
 */
#include "winframe/winclass.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/basewin.h"
#include "winframe/cursors.h"
#include "winframe/winlist.h"

namespace {

constexpr std::size_t CLASS_NAME_SIZE = 64;
// The buffers are empty until registration succeeds in naming the classes, and an empty name is
// the sign that there is none.
char nodc_name[CLASS_NAME_SIZE];
char dclk_name[CLASS_NAME_SIZE];
char owndc_name[CLASS_NAME_SIZE];
char tooltip_name[CLASS_NAME_SIZE];

ATOM property_atom = 0;

std::unordered_map<HWND, WNDPROC>& subclassed()
{
  static std::unordered_map<HWND, WNDPROC> table;
  return table;
}

// snprintf returns the length it wanted, so 64 or more means the name was cut; 63 characters is
// the longest accepted.
bool make_class_name(char* into, const char* format, const char* application)
{
  int n = std::snprintf(into, CLASS_NAME_SIZE, format, application);
  return n > 0 && static_cast<std::size_t>(n) < CLASS_NAME_SIZE;
}

ATOM register_one(const char* name, UINT style, WNDPROC proc, int extra, bool arrow)
{
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hInstance = appln_data.instance;
  wc.hCursor = arrow ? LoadCursor(nullptr, IDC_ARROW) : nullptr;
  wc.lpszClassName = name;
  return RegisterClass(&wc);
}

}  // namespace

WNDPROC subclass_proc = nullptr;

const char* class_name_nodc() { return nodc_name; }
const char* class_name_dclk() { return dclk_name; }
const char* class_name_owndc() { return owndc_name; }
const char* class_name_tooltip() { return tooltip_name; }

ATOM thisptr_atom() { return property_atom; }
// The atom in the form the property functions accept in place of a string.
LPCSTR thisptr_name() { return MAKEINTATOM(property_atom); }

int register_window_classes(const char* application)
{
  if (!application) application = "";
  property_atom = GlobalAddAtom("QX_THISPTR");
  subclass_proc = hookcallback;
  allocate_window_list(WINDOW_LIST_CAPACITY);
  load_cursors();
  // A name too long for its buffer is refused rather than cut, so that no
  // class is registered under a name other programs would not look for.
  bool named = make_class_name(nodc_name, "QX_%s_NoDC", application) &&
               make_class_name(dclk_name, "QX_%s_DClkNoDC", application) &&
               make_class_name(owndc_name, "QX_%s_OwnDC", application) &&
               make_class_name(tooltip_name, "QX_%s_TOOLTIP", application);
  if (!named) {
    // One name too long empties the four together, so later calls do not meet a partly named set.
    // The atom, window list and cursors made above stay until unregister_window_classes.
    nodc_name[0] = dclk_name[0] = owndc_name[0] = tooltip_name[0] = 0;
    return 0;
  }
  // A failed class does not stop the others from being tried; the result is 1 only when the four
  // succeeded.
  int ok = 1;
  if (!register_one(nodc_name, CS_HREDRAW | CS_VREDRAW, wincallback, 4, true)) ok = 0;
  if (!register_one(dclk_name, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, wincallback, 4, true)) ok = 0;
  if (!register_one(owndc_name, CS_HREDRAW | CS_VREDRAW | CS_OWNDC, wincallback, 4, true)) ok = 0;
  // Tool tips have no object behind them, so they get no extra bytes and a procedure of their own.
  if (!register_one(tooltip_name, CS_SAVEBITS, ttcallback, 0, false)) ok = 0;
  return ok;
}

void unregister_window_classes()
{
  // Skips names that were emptied or not yet made, so this can follow a failed registration.
  for (const char* name : {nodc_name, dclk_name, owndc_name, tooltip_name})
    if (name[0]) UnregisterClass(name, appln_data.instance);
  if (property_atom) GlobalDeleteAtom(property_atom);
  property_atom = 0;
  free_window_list();
  subclassed().clear();
}

// True for the three classes whose windows can carry an object; the tool-tip class is left out.
// Before registration the answer is false.
bool is_own_class_window(HWND window)
{
  if (!window || !nodc_name[0]) return false;
  char name[CLASS_NAME_SIZE];
  if (GetClassName(window, name, sizeof name) <= 0) return false;
  return std::strcmp(name, nodc_name) == 0 || std::strcmp(name, dclk_name) == 0 || std::strcmp(name, owndc_name) == 0;
}

WNDPROC subclassed_proc(HWND window)
{
  auto found = subclassed().find(window);
  return found == subclassed().end() ? nullptr : found->second;
}

// A second call for the same window replaces the stored procedure.
void remember_subclassed_proc(HWND window, WNDPROC proc) { subclassed()[window] = proc; }

void forget_subclassed_proc(HWND window) { subclassed().erase(window); }

// The slot is zero while a window is being created and again once its object has let go of it; the
// default procedure serves both times.
LRESULT wincallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto* object = reinterpret_cast<BASEWIN*>(GetWindowLongPtr(window, 0));
  if (object) return object->window_proc(window, message, wParam, lParam);
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT hookcallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  LRESULT result;
  auto* object = static_cast<BASEWIN*>(GetProp(window, thisptr_name()));
  if (object) {
    result = object->window_proc(window, message, wParam, lParam);
  } else if (WNDPROC own = subclassed_proc(window)) {
    // The property is gone (removed early, or never set on this window): the
    // window's own procedure still gets its messages.
    result = CallWindowProc(own, window, message, wParam, lParam);
  } else {
    result = DefWindowProc(window, message, wParam, lParam);
  }
  // WM_NCDESTROY is a window's last message. The entry goes after it has been handled, since the
  // lookup above may need it, and before the handle can be reused for another window. The object
  // may be gone by now, so only the handle is used.
  if (message == WM_NCDESTROY) forget_subclassed_proc(window);
  return result;
}
