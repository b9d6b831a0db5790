// Window handles are slot numbers with a generation, so a handle of a
// destroyed window never reaches a later window in the same slot.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/user/stock.h"
#include "platform/user/wm.h"

namespace {
// A local handle holds the slot in bits 0-15 and the generation in bits 16-30, so it stays below
// 2^31. This bit therefore marks a window of another process beyond confusion, and wnd_from
// refuses such values.
constexpr unsigned long long foreign_bit = 1ull << 62;

using SLOT = WNDSLOT;
auto& slots = wm_state.lasting.slots;
auto& free_slots = wm_state.lasting.free_slots;
auto& next_class_atom = wm_state.lasting.next_class_atom;
auto& tops = wm_state.tops;
auto& classes = wm_state.classes;

unsigned long long value_of(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }
}  // namespace

// Returns null for a foreign, stale, malformed or dying handle. For example, 0x00030005 means slot
// 5, generation 3; once that window is freed the slot moves on to generation 4 and the old value
// no longer matches. Slot 0 is refused, so a null HWND never finds a window.
WND* wnd_from(HWND hwnd)
{
  unsigned long long v = value_of(hwnd);
  if (v & foreign_bit) return nullptr;
  unsigned slot = static_cast<unsigned>(v & 0xFFFF);
  unsigned gen = static_cast<unsigned>((v >> 16) & 0x7FFF);
  if (v >> 31 || slot == 0 || slot >= slots.size()) return nullptr;
  SLOT& s = slots[slot];
  if (!s.wnd || s.generation != gen || s.wnd->dead) return nullptr;
  return s.wnd.get();
}

// The shared pointer keeps the record in memory even if wnd_free runs meanwhile; a holder has to
// look at dead to learn that the window is gone.
std::shared_ptr<WND> wnd_hold(HWND hwnd)
{
  WND* w = wnd_from(hwnd);
  if (!w) return nullptr;
  return slots[value_of(hwnd) & 0xFFFF].wnd;
}

// Reuses the most recently freed slot before growing the table. Returns null when a new slot
// number would no longer fit in 16 bits.
HWND wnd_new(std::shared_ptr<WND> w)
{
  unsigned slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
  } else {
    slot = static_cast<unsigned>(slots.size());
    if (slot > 0xFFFF) return nullptr;
    slots.push_back(SLOT{});
  }
  SLOT& s = slots[slot];
  s.wnd = std::move(w);
  HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>((s.generation << 16) | slot));
  s.wnd->hwnd = h;
  return h;
}

void wnd_free(HWND hwnd)
{
  unsigned long long v = value_of(hwnd);
  unsigned slot = static_cast<unsigned>(v & 0xFFFF);
  if (slot == 0 || slot >= slots.size() || !slots[slot].wnd) return;
  // Marked before the table lets go, because holders from wnd_hold may still be looking at the
  // record.
  slots[slot].wnd->dead = true;
  slots[slot].wnd.reset();
  // Runs through 1 to 0x7FFF and wraps to 1, so it fits the 15 bits that wnd_from unpacks: 0x7FFE
  // becomes 0x7FFF, and 0x7FFF becomes 1.
  slots[slot].generation = slots[slot].generation % 0x7FFF + 1;
  free_slots.push_back(slot);
  tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
}

// This is the live list, not a copy. wnd_free erases from it, so a loop that may destroy windows
// must not keep iterators into it.
std::vector<HWND>& top_windows() { return tops; }

bool is_foreign(HWND hwnd) { return (value_of(hwnd) & foreign_bit) != 0; }
// Packs the owner's pid above the low 32 bits of its own handle value: pid 0x4D2 with local
// 0x00030005 gives 0x400004D200030005. foreign_pid and foreign_local take it apart again.
HWND foreign_handle(long pid, unsigned long long local)
{
  return reinterpret_cast<HWND>(
      static_cast<std::uintptr_t>(foreign_bit | (static_cast<unsigned long long>(pid) << 32) | (local & 0xFFFFFFFF)));
}
long foreign_pid(HWND hwnd) { return static_cast<long>((value_of(hwnd) & ~foreign_bit) >> 32); }
unsigned long long foreign_local(HWND hwnd) { return value_of(hwnd) & 0xFFFFFFFF; }
unsigned long long local_handle_value(HWND hwnd) { return value_of(hwnd); }

// Marks every remaining window dead and empties the table but keeps the slots themselves. The
// table must already contain slot 0, since size() - 1 would wrap on an empty one.
void wnd_reset_table()
{
  // Generations go on counting, so a handle kept from before stays invalid.
  free_slots.clear();
  // Going downwards leaves slot 1 at the back of free_slots, so new windows get 1, 2, 3 in order.
  // Slot 0 is never offered. Slots already free keep their generation, as wnd_free has advanced
  // it.
  for (unsigned i = static_cast<unsigned>(slots.size()) - 1; i >= 1; --i) {
    SLOT& s = slots[i];
    if (s.wnd) {
      s.wnd->dead = true;
      s.wnd.reset();
      s.generation = s.generation % 0x7FFF + 1;
    }
    free_slots.push_back(i);
  }
  tops.clear();
}

// ---- classes

namespace {
// A name may be a string, compared without regard to case, or a class atom carried in the pointer
// value, which must not be dereferenced.
std::shared_ptr<WNDCLASS_REC> registered_class(LPCSTR name)
{
  if (!name) return nullptr;
  for (auto& c : classes) {
    if (IS_INTRESOURCE(name)) {
      if (c->atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))) return c;
    } else if (strcasecmp(c->name.c_str(), name) == 0) {
      return c;
    }
  }
  return nullptr;
}
}  // namespace

// Stock classes are registered on first lookup, so even a query can add to classes. The new record
// is the last one, because RegisterClass appends.
std::shared_ptr<WNDCLASS_REC> find_class(LPCSTR name)
{
  if (auto c = registered_class(name)) return c;
  const STOCK_CLASS* stock = stock_class(name);
  if (!stock) return nullptr;
  WNDCLASS wc{};
  wc.style = stock->style;
  wc.lpfnWndProc = stock->proc;
  wc.cbWndExtra = stock->extra;
  wc.hCursor = LoadCursor(nullptr, stock->text_cursor ? IDC_IBEAM : IDC_ARROW);
  wc.lpszClassName = stock->name;
  if (!RegisterClass(&wc)) return nullptr;
  return classes.back();
}

ATOM RegisterClass(const WNDCLASS* wc)
{
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName || !wc->lpfnWndProc ||
      wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Asks registered_class rather than find_class, which would call back into here for a stock
  // name. A program can thus take a stock name as long as nothing has looked it up yet.
  if (registered_class(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WNDCLASS_REC>();
  c->atom = next_class_atom++;
  c->name = wc->lpszClassName;
  c->wc = *wc;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menu_name = wc->lpszMenuName;
    // The copied structure still points at the caller's strings, so both names are redirected to
    // the record's own copies. The record is on the heap and does not move when classes grows.
    c->wc.lpszMenuName = c->menu_name.c_str();
  }
  c->wc.lpszClassName = c->name.c_str();
  // The spare LONG_PTR covers whole-pointer copies at the last accepted index: with cbClsExtra 8
  // and index 4, eight bytes end at 12 of the 16 allocated.
  c->extra.assign(static_cast<std::size_t>(wc->cbClsExtra) + sizeof(LONG_PTR), 0);
  classes.push_back(c);
  return c->atom;
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE)
{
  auto c = find_class(class_name);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // A stock class removed here is registered afresh by the next find_class.
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  return TRUE;
}

// The string pointers in the result belong to the class record and last no longer than it does.
BOOL GetClassInfo(HINSTANCE, LPCSTR class_name, WNDCLASS* out)
{
  auto c = find_class(class_name);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = c->wc;
  return TRUE;
}

std::uintptr_t GetClassLongPtr(HWND hwnd, int index)
{
  WND* w = wnd_from(hwnd);
  if (!w) return 0;
  const WNDCLASS& wc = w->cls->wc;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<std::uintptr_t>(wc.hbrBackground);
    case GCLP_HCURSOR:
      return reinterpret_cast<std::uintptr_t>(wc.hCursor);
    case GCLP_HICON:
      return reinterpret_cast<std::uintptr_t>(wc.hIcon);
    case GCLP_HMODULE:
      return reinterpret_cast<std::uintptr_t>(wc.hInstance);
    case GCL_CBWNDEXTRA:
      return static_cast<std::uintptr_t>(wc.cbWndExtra);
    case GCL_CBCLSEXTRA:
      return static_cast<std::uintptr_t>(wc.cbClsExtra);
    case GCLP_WNDPROC:
      return reinterpret_cast<std::uintptr_t>(wc.lpfnWndProc);
    case GCL_STYLE:
      return wc.style;
    case GCW_ATOM:
      return w->cls->atom;
    default:
      // Named fields have negative indexes; from zero up, the index is a byte offset into the
      // class's extra bytes.
      if (index >= 0 && index + 4 <= wc.cbClsExtra) {
        std::uintptr_t v = 0;
        std::memcpy(&v, w->cls->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// Changes the record that all windows of the class share. Zero can mean failure or an old value of
// zero. Size, module and atom indexes are readable but end in the default branch here.
std::uintptr_t SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
  WND* w = wnd_from(hwnd);
  if (!w) return 0;
  std::uintptr_t old = GetClassLongPtr(hwnd, index);
  WNDCLASS& wc = w->cls->wc;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      wc.hbrBackground = reinterpret_cast<HBRUSH>(value);
      break;
    case GCLP_HCURSOR:
      wc.hCursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCLP_HICON:
      wc.hIcon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_WNDPROC:
      wc.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
      break;
    case GCL_STYLE:
      wc.style = static_cast<UINT>(value);
      break;
    default:
      if (index >= 0 && index + 4 <= wc.cbClsExtra) {
        std::memcpy(w->cls->extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}
