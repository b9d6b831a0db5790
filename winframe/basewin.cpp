/*
 * Ties window handles to objects and gives each object its common window operations. Taking over a
 * window binds an object to it by property, records the procedure it had and installs the shared
 * one; messages an object leaves alone travel back through default_proc to that recorded
 * procedure. Macro names are built from the outside in, each parent being named before its child.
 * Boxes are inclusive and system rectangles exclusive, so geometry passes through the two
 * converters.
 */
#include "winframe/basewin.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "winframe/messages.h"
#include "winframe/sysutil_win.h"
#include "winframe/winclass.h"
#include "winframe/winlist.h"

namespace {

constexpr std::size_t NAME_BUFFER = 1024;

// Appends text to a bounded name buffer; what does not fit is cut.
void append_bounded(char* buffer, std::size_t& length, const char* text, bool dash_spaces)
{
  // The test on length + 1 keeps one byte for the terminator, so a name ends at 1023 characters.
  for (; *text && length + 1 < NAME_BUFFER; text++) buffer[length++] = (dash_spaces && *text == ' ') ? '-' : *text;
  buffer[length] = 0;
}

// Parents name themselves first; a chain that loops back is cut here.
int naming_depth = 0;
// The counter is shared by the whole recursion from set_name to the parent's make_name and back;
// past 64 levels the parent's part is left out.
constexpr int MAX_NAMING_DEPTH = 64;

}  // namespace

// A RECT from 0 to 10 becomes a box from 0 to 9. An empty RECT gives a right edge one less than
// its left, and converting back restores it exactly.
IBOX rect_to_ibox(const RECT& r) { return IBOX::raw(r.left, r.top, r.right - 1, r.bottom - 1); }

RECT ibox_to_rect(const IBOX& b) { return RECT{b.x1, b.y1, b.x2 + 1, b.y2 + 1}; }

BASEWIN* window_object(HWND window)
{
  if (!window || !IsWindow(window)) return nullptr;
  if (thisptr_atom()) {
    // The property is asked first, so a binding made by subclassing wins over window long 0 even
    // for a window of the program's own classes.
    if (auto* bound = static_cast<BASEWIN*>(GetProp(window, thisptr_name()))) return bound;
  }
  // Long 0 is read only for the program's own classes; in another class it may be absent or hold
  // something else.
  if (is_own_class_window(window)) return reinterpret_cast<BASEWIN*>(GetWindowLongPtr(window, 0));
  return nullptr;
}

BASEWIN::BASEWIN(HWND window) : hwnd(window) { list_window(this); }

BASEWIN::~BASEWIN()
{
  // The object leaves the window list before its members are released, so the list does not keep a
  // pointer to a destroyed object.
  unlist_window(this);
  std::free(macro_name);
  macro_name = nullptr;
}

LRESULT BASEWIN::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  return default_proc(window, message, wParam, lParam);
}

void BASEWIN::invalidate(const RECT* rect, BOOL erase) { InvalidateRect(hwnd, rect, erase); }

void BASEWIN::update() { UpdateWindow(hwnd); }

void BASEWIN::set_focus() { SetFocus(hwnd); }

void BASEWIN::move(int x, int y, int width, int height, UINT flags)
{
  SetWindowPos(hwnd, nullptr, x, y, width, height, flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BASEWIN::vset_text(const char* format, va_list args)
{
  char text[64];
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  SetWindowText(hwnd, text);
}

void BASEWIN::set_text(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  vset_text(format, args);
  va_end(args);
}

int BASEWIN::get_id() { return GetWindowLong(hwnd, GWL_ID); }

int BASEWIN::macro_code() { return 0; }

void BASEWIN::make_name()
{
  // An existing name is kept, so the parent is asked once; set_name is the way to replace it.
  if (macro_name) return;
  HWND parent = hwnd ? reinterpret_cast<HWND>(GetWindowLongPtr(hwnd, GWLP_HWNDPARENT)) : nullptr;
  CHILDNAMEREQ request{};
  request.asker = this;
  const char* answer = nullptr;
  if (parent) {
    answer = reinterpret_cast<const char*>(SendMessage(parent, MSG_CHILD_NAME, 0, reinterpret_cast<LPARAM>(&request)));
    // An answer written into the record ends inside it, however long it ran.
    request.text[sizeof request.text - 1] = 0;
  }
  // The call stays inside the lifetime of the request record, because the answer may point into
  // its text. A null answer makes the id the name.
  set_name(answer);
}

void BASEWIN::set_name(const char* text)
{
  char name[NAME_BUFFER];
  std::size_t length = 0;
  name[0] = 0;
  HWND parent = hwnd ? reinterpret_cast<HWND>(GetWindowLongPtr(hwnd, GWLP_HWNDPARENT)) : nullptr;
  // The parent's name is the prefix: under MAIN, the text "Save as" gives MAIN_SAVE-AS, and no
  // text with id 18 gives MAIN_0012. A parent without an object adds no prefix.
  BASEWIN* parent_object = window_object(parent);
  if (parent_object && parent_object != this && naming_depth < MAX_NAMING_DEPTH) {
    naming_depth++;
    parent_object->make_name();
    naming_depth--;
    if (parent_object->macro_name) {
      append_bounded(name, length, parent_object->macro_name, false);
      append_bounded(name, length, "_", false);
    }
  }
  if (text) {
    append_bounded(name, length, text, true);
  } else {
    char id[16];
    std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(hwnd ? GetWindowLong(hwnd, GWL_ID) : 0));
    append_bounded(name, length, id, false);
  }
  for (std::size_t i = 0; i < length; i++)
    name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  // The copy is made before the old name is freed, so when memory runs out the old name stays in
  // place.
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return;
  std::memcpy(copy, name, length + 1);
  std::free(macro_name);
  macro_name = copy;
}

void BASEWIN::set_position(int x, int y, UINT flags)
{
  // The zero size is ignored because of SWP_NOSIZE. Going through the virtual move lets a derived
  // class see this change as well.
  move(x, y, 0, 0, flags | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BASEWIN::resize(int width, int height, UINT flags)
{
  move(0, 0, width, height, flags | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BASEWIN::centre_over(BASEWIN* other)
{
  int x = 0, y = 0;
  centre_window_pos(hwnd, other ? other->hwnd : nullptr, &x, &y);
  set_position(x, y, 0);
}

void BASEWIN::client_box(IBOX& box)
{
  RECT r{};
  GetClientRect(hwnd, &r);
  box = rect_to_ibox(r);
}

void BASEWIN::window_box(IBOX& box)
{
  RECT r{};
  GetWindowRect(hwnd, &r);
  box = rect_to_ibox(r);
}

void BASEWIN::window_size(int& width, int& height)
{
  RECT r{};
  GetWindowRect(hwnd, &r);
  // The rectangle is exclusive on the right and bottom, so plain differences are the full size;
  // with the inclusive box one would have to be added.
  width = r.right - r.left;
  height = r.bottom - r.top;
}

void BASEWIN::fill_box(HDC dc, const IBOX& box, HBRUSH brush)
{
  RECT r = ibox_to_rect(box);
  FillRect(dc, &r, brush);
}

BOOL BASEWIN::subclass(BASEWIN* owner)
{
  // A second takeover by the same object is refused, since it would overwrite the saved procedure.
  if (saved_proc || !hwnd || !IsWindow(hwnd) || !thisptr_atom()) return 0;
  auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
  // Taken over twice, the window would forward to itself for ever.
  if (current == subclass_proc) return 0;
  // Binding and both records come before the new procedure is installed, so the first message
  // through it already finds its object and a procedure to forward to. With an owner the property
  // names the owner, while saved_proc stays in this object.
  BOOL ok = SetProp(hwnd, thisptr_name(), owner ? owner : this);
  if (!ok) return 0;
  saved_proc = current;
  remember_subclassed_proc(hwnd, current);
  SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc));
  return ok;
}

BOOL BASEWIN::unsubclass()
{
  if (!saved_proc || !hwnd || !IsWindow(hwnd)) return 0;
  SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved_proc));
  RemoveProp(hwnd, thisptr_name());
  forget_subclassed_proc(hwnd);
  // Clearing this makes a second call return 0 and lets the object subclass again.
  saved_proc = nullptr;
  return 1;
}

LRESULT BASEWIN::default_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // A control taken over on behalf of its owner: its messages reach the
  // owner's procedure, and what the owner leaves goes to the control's own,
  // never to the procedure the owner saved for its own window.
  if (saved_proc && (window == hwnd || !window)) return CallWindowProc(saved_proc, window, message, wParam, lParam);
  // For a window served on behalf of another object, the per-window record supplies its own
  // procedure. With no record the saved procedure is used, and an object that took nothing over
  // ends in DefWindowProc.
  if (WNDPROC own = subclassed_proc(window)) return CallWindowProc(own, window, message, wParam, lParam);
  if (saved_proc) return CallWindowProc(saved_proc, window, message, wParam, lParam);
  return DefWindowProc(window, message, wParam, lParam);
}
