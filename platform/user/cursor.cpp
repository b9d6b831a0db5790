// Cursors: the system shapes, resource cursors through the resource layer's
// loader, cursors made from planes, and which one the display shows.
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/user/wm.h"

namespace {
// These names are references into wm_state, so a write here changes the window manager's own
// state. The two maps own their cursors through unique_ptr, while made holds plain pointers that
// DestroyCursor deletes.
auto& system_cursors = wm_state.lasting.system_cursors;
auto& loader = wm_state.lasting.cursor_loader;
auto& resource_cursors = wm_state.resource_cursors;
auto& made = wm_state.made_cursors;
auto& current = wm_state.current_cursor;
auto& show_count = wm_state.cursor_show_count;
auto& shown_top = wm_state.shown_top;
auto& shown_obj = wm_state.shown_cursor;
auto& shown_once = wm_state.cursor_shown_once;

// A handle is the address of its CURSOR_OBJ. The address is only compared with the known ones and
// not followed, so a handle to a destroyed cursor gives nullptr.
CURSOR_OBJ* object_of(HCURSOR c)
{
  auto* o = reinterpret_cast<CURSOR_OBJ*>(c);
  if (!o) return nullptr;
  if (made.count(o)) return o;
  for (auto& s : system_cursors)
    if (s.second.get() == o) return o;
  for (auto& r : resource_cursors)
    if (r.second.get() == o) return o;
  return nullptr;
}

bool known_system(int id) { return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651); }
}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
  if (!name) return nullptr;
  if (!instance && IS_INTRESOURCE(name)) {
    int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    if (!known_system(id)) return nullptr;
    auto& slot = system_cursors[id];
    if (!slot) {
      slot = std::make_unique<CURSOR_OBJ>();
      slot->shape.system_id = id;
      slot->shape.width = slot->shape.height = 32;
    }
    return reinterpret_cast<HCURSOR>(slot.get());
  }
  std::string key;
  if (IS_INTRESOURCE(name)) {
    // Numbers and strings share one map: resource 5 becomes "#5", the same key as the string "#5".
    // Names are upper-cased below so that lookups ignore case.
    key = std::to_string(reinterpret_cast<std::uintptr_t>(name));
    key.insert(key.begin(), '#');
  } else {
    key = name;
  }
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = resource_cursors.find(key);
  if (it != resource_cursors.end()) return reinterpret_cast<HCURSOR>(it->second.get());
  if (!loader) return nullptr;
  auto obj = std::make_unique<CURSOR_OBJ>();
  // A failed load leaves nothing in the map, so the next call asks the loader again.
  if (!loader(instance, name, &obj->shape)) return nullptr;
  HCURSOR h = reinterpret_cast<HCURSOR>(obj.get());
  resource_cursors[key] = std::move(obj);
  return h;
}

HCURSOR CreateCursor(HINSTANCE, int hot_x, int hot_y, int width, int height, const void* and_plane,
                     const void* xor_plane)
{
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !and_plane || !xor_plane) return nullptr;
  auto* o = new CURSOR_OBJ;
  o->shared = false;
  o->shape.width = width;
  o->shape.height = height;
  o->shape.hot = POINT{hot_x, hot_y};
  // Rows are padded to 16 bits: a width of 17 takes (17 + 15) / 16 * 2 = 4 bytes a row. Both
  // planes must hold this many bytes for the full height.
  std::size_t bytes = static_cast<std::size_t>((width + 15) / 16 * 2) * static_cast<std::size_t>(height);
  o->shape.and_plane.assign(static_cast<const BYTE*>(and_plane), static_cast<const BYTE*>(and_plane) + bytes);
  o->shape.xor_plane.assign(static_cast<const BYTE*>(xor_plane), static_cast<const BYTE*>(xor_plane) + bytes);
  made.insert(o);
  return reinterpret_cast<HCURSOR>(o);
}

BOOL DestroyCursor(HCURSOR cursor)
{
  CURSOR_OBJ* o = object_of(cursor);
  if (!o) return FALSE;
  // System and resource cursors stay in their maps for later callers, so destroying one does
  // nothing and still succeeds.
  if (o->shared) return TRUE;
  if (current == cursor) SetCursor(nullptr);
  // Forgetting the shown object matters because a new cursor could be allocated at the same
  // address and be taken for the one already on display.
  if (shown_obj == o) shown_obj = nullptr, shown_once = false;
  made.erase(o);
  delete o;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
  HCURSOR old = current;
  current = object_of(cursor) ? cursor : nullptr;
  apply_cursor();
  return old;
}

HCURSOR GetCursor() { return current; }

int ShowCursor(BOOL show)
{
  show_count += show ? 1 : -1;
  apply_cursor();
  return show_count;
}

// Passes the cursor to the display only when the object or the window under it has changed since
// the last call. A negative show count hides it: after two hides from 0 the count is -2, and two
// shows are needed.
void apply_cursor()
{
  DISPLAY_BACKEND* b = backend_if_started();
  if (!b) return;
  const CURSOR_OBJ* o = show_count >= 0 ? object_of(current) : nullptr;
  HWND top = cursor_top_window();
  if (shown_once && o == shown_obj && top == shown_top) return;
  shown_once = true;
  shown_obj = o;
  shown_top = top;
  b->set_cursor(top, o ? &o->shape : nullptr);
}

void set_cursor_resource_loader(CURSOR_RESOURCE_LOADER l) { loader = l; }
