// The menu binder's run-time lists in named sub-menus, the recent-file list
// (the FILE menu and the setting "MRU Files") and the frame's title.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/config.h"
#include "foundation/pathname.h"
#include "platform/user/menu.h"
#include "winframe/alert.h"
#include "winframe/menubinder.h"
#include "winframe/sysutil_win.h"

namespace {
constexpr const char* mru_key = "MRU Files";
constexpr int mru_value_size = 516;

// Compares without regard to case, byte by byte. The cast to unsigned char is needed because
// tolower is undefined for negative values, which a plain char above 127 may be. Neither side may
// be null.
bool same_name(const std::string& a, const char* b)
{
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// An item's text without '&', ':' and '.'.
std::string bare(HMENU menu, int pos)
{
  // The buffer holds 63 characters and the terminator, so a longer item text is compared by its
  // cut start.
  char text[64] = {};
  GetMenuString(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
  std::string out;
  for (const char* c = text; *c; ++c)
    if (*c != '&' && *c != ':' && *c != '.') out += *c;
  return out;
}
}  // namespace

std::string numbered_entry(int i, const char* text)
{
  char c = i < 9 ? static_cast<char>('1' + i) : i == 9 ? '0' : static_cast<char>('A' + (i - 10));
  return std::string("&") + c + " " + text;
}

// ---- sub-menus

void SUBMENU::insert(const char* text, int command, int position, const std::int16_t* check)
{
  if (!IsMenu(menu)) return;
  if (text && std::strcmp(text, "DIVIDER") == 0)
    InsertMenu(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  else
    InsertMenu(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | (check && *check ? MF_CHECKED : 0),
               static_cast<UINT_PTR>(command), text ? text : "");
  // The binders remember their items by position, so they must hear of the insertion or they would
  // check and select the wrong items.
  if (binder) binder->items_moved(menu, position, 1, false);
}

void SUBMENU::remove_range(int first, int last)
{
  // Deletes from the bottom up, because each deletion moves the items below it up by one; going
  // downwards would skip every second item. Both ends of the range are included.
  for (int p = last; p >= first; --p)
    if (DeleteMenu(menu, static_cast<UINT>(p), MF_BYPOSITION) && binder) binder->items_moved(menu, p, -1, true);
}

bool SUBMENU::is_separator(int position) const
{
  UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  // A missing position gives 0xFFFFFFFF, which has the separator bit set too, so it must be ruled
  // out before the bit is tested.
  return state != 0xFFFFFFFF && (state & MF_SEPARATOR);
}

// The first match in breadth-first order wins, so a sub-menu on the bar is preferred to one nested
// deeper. The name is compared ignoring case with the item's text after bare has dropped '&', ':'
// and '.', so a name holding one of these never matches. Null comes back when the frame has no
// menu or nothing matches.
std::unique_ptr<SUBMENU> MENUBINDER::find_submenu(const char* name)
{
  HMENU bar = GetMenu(frame);
  if (!bar || !name) return nullptr;
  std::unique_ptr<SUBMENU> found;
  // The bar and 31 sub-menus are looked into; each one more is an internal error.
  walk_menus(
      bar, MAX_FOUND_SUBMENUS + 1,
      [&](HMENU m, int i) {
        HMENU sub = GetSubMenu(m, i);
        if (!sub || !same_name(bare(m, i), name)) return false;
        found = std::make_unique<SUBMENU>(this, sub, i);
        return true;
      },
      [] { alert_error("Internal error: %s %d\n", "menu", 671); });
  return found;
}

// ---- lists

void MENUBINDER::fill_list(const char* name, int position, int base, const std::vector<std::string>& texts,
                           bool numbered)
{
  std::unique_ptr<SUBMENU> sub = find_submenu(name);
  if (!sub) return;
  // The old list goes; the new one stands where its last entry stood.
  int at = -1;
  for (int p = GetMenuItemCount(sub->menu) - 1; p >= 0; --p) {
    UINT id = GetMenuItemID(sub->menu, p);
    // Entry ids are base + 4096 x index, so the low 12 bits tell the list: with base 300 the third
    // entry is 8492, and 8492 & 0xFFF is 300 again. The base must therefore lie below 4096, and an
    // unrelated item sharing those bits would be removed as well.
    if (GetSubMenu(sub->menu, p) || id == 0 || static_cast<int>(id & 0xFFF) != base) continue;
    if (at < 0) at = p;
    sub->remove_range(p, p);
    --at;
  }
  if (at >= 0) {
    // Each removal lowered the place by one, so one is added back: old entries at 5, 6 and 7 leave
    // 4 here, and the new list starts at 5.
    ++at;
  } else {
    int n = GetMenuItemCount(sub->menu);
    // A negative position counts back from the end: -1 in a menu of 12 items inserts at 11, before
    // the last one. A position past the end appends.
    at = position < 0 ? std::max(0, n + position) : std::min(position, n);
  }
  int count = static_cast<int>(texts.size());
  if (count > MAX_LIST_ENTRIES) {
    if (cut_lists.insert(base).second)
      log_internal_error("Menu list %d cut at %d of its %d entries.", base, MAX_LIST_ENTRIES, count);
    count = MAX_LIST_ENTRIES;
  }
  int inserted = 0;
  // An empty text is left out but uses up its index, so later entries keep their ids: with the
  // second text empty, the third still gets base + 8192 while standing second in the menu.
  for (int i = 0; i < count; ++i)
    if (!texts[i].empty()) sub->insert(texts[i].c_str(), base + 4096 * i, at + inserted++, nullptr);
  if (!numbered) return;
  if (inserted) {
    // The upper divider pushes the entries down, so the start must advance before the lower place
    // is worked out: three entries at 5 to 7 move to 6 to 8, and the lower divider goes to 9.
    if (at > 0 && !sub->is_separator(at - 1)) sub->insert("DIVIDER", 0, at++, nullptr);
    int after = at + inserted;
    if (after < GetMenuItemCount(sub->menu) && !sub->is_separator(after)) sub->insert("DIVIDER", 0, after, nullptr);
  } else if (at > 0 && sub->is_separator(at - 1) && sub->is_separator(at)) {
    sub->remove_range(at, at);  // an emptied list leaves one separator, not two
  }
}

void MENUBINDER::set_list(const char* submenu, int position, int base, const char* const* texts, int count)
{
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.push_back(texts[i] ? texts[i] : "");
  fill_list(submenu, position, base, list, false);
}

void MENUBINDER::set_numbered_list(const char* submenu, int position, int base, const char* const* paths, int count)
{
  std::vector<std::string> list;
  int width = GetSystemMetrics(SM_CXSCREEN) / 4;
  for (int i = 0; i < count; ++i) {
    // A missing path keeps its slot as an empty text, so the numbers follow the array: the third
    // path is shown as 3 even when the second is empty.
    if (!paths[i] || !*paths[i]) {
      list.emplace_back();
      continue;
    }
    char stripped[PATH_SIZE], fitted[PATH_SIZE];
    if (!path_strip_ext(stripped, sizeof stripped, paths[i])) std::snprintf(stripped, sizeof stripped, "%s", paths[i]);
    fit_path_text(frame, fitted, sizeof fitted, stripped, width);
    // A '&' of the path shows as itself, not as a mnemonic.
    std::string shown;
    for (const char* c = fitted; *c; ++c) shown += *c == '&' ? std::string("&&") : std::string(1, *c);
    list.push_back(numbered_entry(i, shown.c_str()));
  }
  fill_list(submenu, position, base, list, true);
}

// ---- recent files

void MENUBINDER::rebuild_mru()
{
  const char* paths[MRU_SLOTS];
  for (int i = 0; i < MRU_SLOTS; ++i) paths[i] = mru_paths[i].c_str();
  // Place -1 matters while the menu holds no recent files yet; later rebuilds find the old entries
  // by their ids. A count of 0 clears the list.
  set_numbered_list("FILE", -1, first_mru, paths, mru_shown);
}

void MENUBINDER::set_mru_size(int n)
{
  // Paths beyond the new size stay in mru_paths, so a later larger size can show them again.
  mru_shown = std::clamp(n, 0, MRU_SLOTS);
  rebuild_mru();
}

void MENUBINDER::add_mru(const char* path)
{
  if (mru_shown == 0 || !path || !*path) return;
  // With four shown as a, b, c, d, adding c moves it up to give c, a, b, d, while adding e gives
  // e, a, b, c and drops d. Paths are compared exactly, case included.
  int from = mru_shown - 1;  // a new path pushes the last shown one out
  for (int i = 0; i < mru_shown; ++i)
    if (mru_paths[i] == path) {
      from = i;
      break;
    }
  for (int i = from; i > 0; --i) mru_paths[i] = mru_paths[i - 1];
  mru_paths[0] = path;
  rebuild_mru();
}

void MENUBINDER::load_mru()
{
  for (std::string& p : mru_paths) p.clear();
  int filled = 0;
  // Reads as many values as are shown, so the size must be set before loading. The menu is not
  // rebuilt here.
  for (int i = 0; i < mru_shown; ++i) {
    char value[mru_value_size];
    int n = config_get_string(mru_key, std::to_string(i).c_str(), value, sizeof value);
    if (n < 0) continue;  // absent or unreadable: skipped
    // The returned length may reach past the buffer, so the terminator is held to its last byte.
    value[std::min(n, mru_value_size - 1)] = 0;
    // Gaps close up: values 0, 1 and 3 land in slots 0, 1 and 2.
    if (*value) mru_paths[filled++] = value;
  }
}

void MENUBINDER::save_mru()
{
  // The whole key goes first, or values from a longer earlier list would survive and be loaded
  // again.
  config_delete_key(mru_key);
  for (int i = 0; i < mru_shown; ++i)
    if (!mru_paths[i].empty()) config_put_string(mru_key, std::to_string(i).c_str(), mru_paths[i].c_str());
}

// ---- the title

void MENUBINDER::set_title(const char* path, int flags)
{
  char name[PATH_SIZE] = {};
  if (path) path_base(name, sizeof name, path);
  std::string title = std::string(PROGRAM_TITLE) + " - " + name;
  if (flags & 1) title += " (Locked)";
  if (flags & 2) title += " (Read Only)";
  if (frame) SetWindowText(frame, title.c_str());
  // The full path is remembered, not the base name shown in the title, and this happens even
  // without a frame window.
  if ((flags & 4) && path && !same_name(name, "UNTITLED")) add_mru(path);
}
