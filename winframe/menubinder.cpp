// The menu binder: building the item binders from the prefixes of the menu
// texts, commands from menu choices and keys, and searching the menu tree.
#include "winframe/menubinder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "winframe/appldata.h"
#include "winframe/pump.h"

const char* const PROGRAM_TITLE = "TALO for Windows";

namespace {
// Limits the breadth-first searches of find_command and menu_path; the bar counts as one of the
// menus.
constexpr int max_queued_submenus = 512;
constexpr int text_size = 64;

bool plain(HMENU menu, int pos)
{
  UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
  // A position that does not exist gives 0xFFFFFFFF. True is left for items that exist, open no
  // submenu and are no separator.
  return state != 0xFFFFFFFF && !(state & (MF_POPUP | MF_SEPARATOR));
}

std::string item_text(HMENU menu, int pos)
{
  char text[text_size] = {};
  GetMenuString(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
  return text;
}

// Sets an item's text, keeping its id and state.
void retext(HMENU menu, int pos, const std::string& text)
{
  UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
  // ModifyMenu replaces the whole item, so state bits not passed on here would be lost.
  UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
  ModifyMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING | keep, GetMenuItemID(menu, pos), text.c_str());
}

BYTE mnemonic(const std::string& text) { return static_cast<BYTE>(std::toupper(menu_mnemonic(text))); }

void for_each_item(HMENU menu, int depth, void (*visit)(HMENU, int, void*), void* context)
{
  // Submenus nested deeper than the limit are not visited.
  if (depth > MAX_MENU_LEVELS) return;
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i))
      for_each_item(sub, depth + 1, visit, context);
    else
      visit(menu, i, context);
  }
}

// The value a "G" member stands for: its number, else its table entry, else its place.
std::int32_t member_value(const std::string& prefix, const std::int32_t* table, int place)
{
  // "G12" gives 12 even if there is a table; "G*" or a plain "G" gives the table's entry at the
  // member's place, or the place itself without a table.
  if (prefix.size() > 1 && std::isdigit(static_cast<unsigned char>(prefix[1])))
    return static_cast<std::int32_t>(std::strtol(prefix.c_str() + 1, nullptr, 10));
  if (table) return table[place];
  return place;
}
}  // namespace

bool walk_menus(HMENU bar, int limit, const std::function<bool(HMENU, int)>& visit,
                const std::function<void()>& overflow)
{
  // Breadth first: items of upper menus are seen before those of lower ones. The visitor also gets
  // items that open a submenu, and returning true ends the walk. Once limit menus have been
  // queued, further submenus are skipped with a call to overflow for each.
  std::deque<HMENU> queue{bar};
  int queued = 1;
  while (!queue.empty()) {
    HMENU m = queue.front();
    queue.pop_front();
    int n = GetMenuItemCount(m);
    for (int i = 0; i < n; ++i) {
      if (visit(m, i)) return true;
      HMENU sub = GetSubMenu(m, i);
      if (!sub) continue;
      if (queued < limit) {
        queue.push_back(sub);
        ++queued;
      } else if (overflow) {
        overflow();
      }
    }
  }
  return false;
}

// ---- item binders

void MENUITEMBINDER::shift(int at, int delta)
{
  // A binder at 5 moves to 6 when an item goes in at 3, but stays at 5 when one goes in at 6.
  if (first >= at) first += delta;
}

MENUTOGGLE::MENUTOGGLE(HMENU m, int pos, bool show, std::int16_t* f) : MENUITEMBINDER(m, pos), show_only(show), flag(f)
{
}

void MENUTOGGLE::update_check()
{
  CheckMenuItem(menu, static_cast<UINT>(first), MF_BYPOSITION | (*flag ? MF_CHECKED : MF_UNCHECKED));
}

int MENUTOGGLE::select(int position)
{
  // 0 tells MENUBINDER::command that this binder did not take the choice. A show-only toggle
  // displays its flag without changing it, and the item's own id stays the command.
  if (position != first || show_only) return 0;
  *flag = *flag ? 0 : 1;
  return item_id();
}

void MENUTOGGLE::enable(bool on)
{
  EnableMenuItem(menu, static_cast<UINT>(first), MF_BYPOSITION | (on ? 0 : MF_GRAYED));
}

int MENUTOGGLE::item_id() const { return static_cast<int>(GetMenuItemID(menu, first)); }

MENUGROUP::MENUGROUP(HMENU m, int first_pos, int last_pos, std::int32_t* var, const std::int32_t* vals)
    : MENUITEMBINDER(m, first_pos), last(std::min(last_pos, first_pos + MAX_GROUP_MEMBERS - 1)), variable(var)
{
  // vals must hold a value for each position from first to the already limited last.
  std::copy(vals, vals + (last - first + 1), values);
}

void MENUGROUP::update_check()
{
  // The marks follow the variable's value and not the last choice: if no member has that value,
  // none is checked, and members with equal values are checked together.
  for (int p = first; p <= last; ++p)
    CheckMenuItem(menu, static_cast<UINT>(p),
                  MF_BYPOSITION | (values[p - first] == *variable ? MF_CHECKED : MF_UNCHECKED));
}

int MENUGROUP::select(int position)
{
  if (position < first || position > last) return 0;
  *variable = values[position - first];
  // Whichever member is chosen, the command returned is that of the first. The choice itself is
  // read from the variable, so it must be set before the command runs.
  return item_id();
}

void MENUGROUP::enable(bool on)
{
  for (int p = first; p <= last; ++p) EnableMenuItem(menu, static_cast<UINT>(p), MF_BYPOSITION | (on ? 0 : MF_GRAYED));
}

// Only the low 12 bits count as the command: an item id of 0x2345 gives 0x345.
int MENUGROUP::item_id() const { return static_cast<int>(GetMenuItemID(menu, first) & 0xFFF); }

void MENUGROUP::shift(int at, int delta)
{
  if (first >= at) first += delta;
  if (last >= at) last += delta;
}

// ---- building

MENUBINDER::MENUBINDER(HWND frame_window, void* user, MENU_ENABLE_CALLBACK enable, int mru_count, int first_mru_command,
                       const BINDVAR* vars, int var_count)
    : enable_callback(enable), frame(frame_window), user_data(user), first_mru(first_mru_command)
{
  adapter.owner = this;
  // The prefixes are read before the recent files go in: a path's comma is no prefix.
  bind_tree(vars, var_count);
  // Keeps the number of recent files shown between 0 and MRU_SLOTS, whatever the caller asks.
  mru_shown = std::clamp(mru_count, 0, MRU_SLOTS);
  load_mru();
  rebuild_mru();
}

// The recent files are saved here, so the binder must be destroyed properly for them to last.
MENUBINDER::~MENUBINDER() { save_mru(); }

// Walks the menus depth first in display order and hands out vars one by one in that same order.
// The variable table must therefore follow the menu: one entry for a toggle, one for a whole
// group. Items added or moved in the menu need the same change in the table.
void MENUBINDER::bind_tree(const BINDVAR* vars, int var_count)
{
  HMENU bar = GetMenu(frame);
  if (!bar) return;
  int next_var = 0;
  // Takes the next variable for an item that needs one of `kind`; null (logged) on a mismatch.
  auto take = [&](BINDKIND kind, const std::string& text) -> const BINDVAR* {
    if (next_var >= var_count) {
      log_internal_error("Menu item \"%s\" has no variable to bind.", text.c_str());
      return nullptr;
    }
    // The entry is used up even on a mismatch, so later items still get the ones meant for them.
    const BINDVAR* v = &vars[next_var++];
    if (v->kind != kind || !v->variable || (kind == BINDKIND::group_table && !v->table)) {
      log_internal_error("Menu item \"%s\" is given a variable of another kind.", text.c_str());
      return nullptr;
    }
    return v;
  };
  struct LEVEL {
    HMENU menu;
    int count;
    int pos;
  };
  struct GROUP {
    bool open = false;
    bool bound = false;
    int first = 0, last = 0;
    std::int32_t* variable = nullptr;
    const std::int32_t* table = nullptr;
    std::int32_t values[MAX_GROUP_MEMBERS] = {};
  };
  // stack and groups grow and shrink together: the last group always belongs to the last menu.
  // Each level has a group state of its own.
  std::vector<LEVEL> stack{{bar, GetMenuItemCount(bar), 0}};
  std::vector<GROUP> groups(1);
  auto close_group = [&](HMENU menu, GROUP& g) {
    // A group that got no variable is dropped here without a binder; the state is reset either
    // way, ready for the next run.
    if (g.open && g.bound) binders.push_back(std::make_unique<MENUGROUP>(menu, g.first, g.last, g.variable, g.values));
    g = GROUP{};
  };
  while (!stack.empty()) {
    LEVEL& level = stack.back();
    GROUP& group = groups.back();
    if (level.pos >= level.count) {
      // A group running up to the menu's last item is closed here, as no later item does it.
      close_group(level.menu, group);
      stack.pop_back();
      groups.pop_back();
      continue;
    }
    // Copied out because the push_back below can move the vector and leave level and group
    // dangling; the loop starts again right after it. The position is advanced first, so the walk
    // resumes behind the submenu.
    HMENU menu = level.menu;
    int pos = level.pos++;
    if (HMENU sub = GetSubMenu(menu, pos)) {
      if (group.open) {
        log_internal_error("New sub-menu before close of open menu group.");
        close_group(menu, group);
      }
      if (stack.size() >= MAX_MENU_LEVELS) {
        // The items of such a submenu keep their prefixes and take no variables.
        log_internal_error("Too many nested submenus!");
      } else {
        stack.push_back(LEVEL{sub, GetMenuItemCount(sub), 0});
        groups.emplace_back();
      }
      continue;
    }
    bool joined = false;
    if (std::string text = item_text(menu, pos); text.find(',') != std::string::npos) {
      // The text splits at the first comma: "G2,Small" has the prefix "G2" and the label "Small".
      // An empty prefix matches no kind and only loses its comma.
      std::string prefix = text.substr(0, text.find(','));
      if (prefix[0] == 'G') {
        if (!group.open) {
          group.open = true;
          group.first = pos;
          // The first member alone decides the kind for the whole run; later members take no
          // further variable.
          bool table = prefix.size() > 1 && prefix[1] == '*';
          if (const BINDVAR* v = take(table ? BINDKIND::group_table : BINDKIND::group, text)) {
            group.bound = true;
            group.variable = static_cast<std::int32_t*>(v->variable);
            group.table = v->table;
          }
        }
        // Members past the sixteenth still belong to the run but are not bound.
        int place = pos - group.first;
        if (place < MAX_GROUP_MEMBERS) {
          group.values[place] = member_value(prefix, group.table, place);
          group.last = pos;
        }
        joined = true;
      } else if (prefix[0] == 'T' || prefix[0] == 't') {
        // Both letters take a flag variable; the small one makes a toggle that only shows it.
        if (const BINDVAR* v = take(BINDKIND::flag, text))
          binders.push_back(
              std::make_unique<MENUTOGGLE>(menu, pos, prefix[0] == 't', static_cast<std::int16_t*>(v->variable)));
      }
      // Done for any prefix, bound or not, so that none shows in the menu.
      retext(menu, pos, text.substr(text.find(',') + 1));
    }
    // The first item without a G prefix, a separator included, ends the run, so members must stand
    // next to each other.
    if (group.open && !joined) close_group(menu, group);
  }
}

// ---- commands and keys

int MENUBINDER::load_keys(const char* name)
{
  HRSRC found = FindResource(appln_data.instance, name, MAKEINTRESOURCE(10));
  // A missing resource leaves the keys loaded before in force.
  if (!found) return static_cast<int>(keys.size());
  DWORD size = SizeofResource(appln_data.instance, found);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(appln_data.instance, found)));
  if (!bytes) return static_cast<int>(keys.size());
  keys.clear();
  // Each record is four bytes, low byte first, key then command: 41 00 23 01 maps key 0x0041 to
  // command 0x0123. An incomplete record at the end is ignored.
  for (DWORD i = 0; i + 4 <= size; i += 4)
    keys.emplace_back(static_cast<WORD>(bytes[i] | bytes[i + 1] << 8),
                      static_cast<WORD>(bytes[i + 2] | bytes[i + 3] << 8));
  // translate_key searches by halving, which needs this order. The stable sort keeps equal keys in
  // resource order, so the first of them wins.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return static_cast<int>(keys.size());
}

int MENUBINDER::translate_key()
{
  // A command already waiting goes before the key. It is cleared below, so each one is delivered
  // once.
  int result = pending;
  if (!result && last_key && !keys.empty()) {
    WORD key = last_key;
    // For the capital letters the top bit is dropped before the search: 0x8041 is looked up as
    // 0x0041.
    if ((key & 0xFF) >= 'A' && (key & 0xFF) <= 'Z') key &= static_cast<WORD>(~0x8000);
    auto it = std::lower_bound(keys.begin(), keys.end(), key, [](const auto& e, WORD k) { return e.first < k; });
    // is_enabled gives 0 only for a grayed item. A command that is in no menu gives -1 and may
    // still be run by its key.
    if (it != keys.end() && it->first == key && is_enabled(it->second) != 0) result = command(it->second);
  }
  pending = 0;
  return result;
}

int MENUBINDER::command(int id)
{
  // The id stands unless a binder takes the choice and returns its own. It also stays in pending,
  // so a command started outside translate_key is returned by the next call of that.
  pending = id;
  HMENU menu = nullptr;
  int pos = -1;
  if (find_command(id, &menu, &pos))
    for (auto& b : binders)
      if (b->menu == menu)
        if (int r = b->select(pos)) {
          pending = r;
          break;
        }
  return pending;
}

int MENUBINDER::is_enabled(int id)
{
  HMENU menu = nullptr;
  int pos = -1;
  if (!find_command(id, &menu, &pos)) return -1;
  return (GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) ? 0 : 1;
}

bool MENUBINDER::find_command(int id, HMENU* menu, int* position)
{
  HMENU bar = GetMenu(frame);
  if (!bar) return false;
  return walk_menus(bar, max_queued_submenus, [&](HMENU m, int i) {
    // Items that open a submenu are passed over, so only real commands can match.
    if (GetSubMenu(m, i) || static_cast<int>(GetMenuItemID(m, i)) != id) return false;
    *menu = m;
    *position = i;
    return true;
  });
}

int MENUBINDER::menu_path(int id, BYTE* buffer, int size)
{
  HMENU bar = GetMenu(frame);
  if (!bar) return 0;
  struct QUEUED {
    HMENU menu;
    int parent;    // queue index, -1 for the bar
    int position;  // in the parent
    int counted;   // in the parent, without separators
  };
  // Entries stay in the queue after their turn, because parent holds an index into it and the path
  // is climbed through them.
  std::vector<QUEUED> queue{{bar, -1, -1, -1}};
  for (std::size_t q = 0; q < queue.size(); ++q) {
    HMENU m = queue[q].menu;
    int n = GetMenuItemCount(m), counted = 0;
    for (int i = 0; i < n; ++i) {
      HMENU sub = GetSubMenu(m, i);
      UINT item = GetMenuItemID(m, i);
      if (!sub && static_cast<int>(item) == id) {
        // From the item up to the bar, then reversed: the bar's pair first.
        std::vector<BYTE> bytes{static_cast<BYTE>(counted), mnemonic(item_text(m, i))};
        for (int at = static_cast<int>(q); queue[at].parent >= 0; at = queue[at].parent) {
          const QUEUED& level = queue[at];
          bytes.push_back(static_cast<BYTE>(level.counted));
          bytes.push_back(mnemonic(item_text(queue[level.parent].menu, level.position)));
        }
        // Each level was added as count then mnemonic, so reversing puts the mnemonic first. The
        // second item, O, in the bar's first menu, F, gives F, 0, O, 1.
        std::reverse(bytes.begin(), bytes.end());
        // A buffer that is too small loses the deepest levels; the return value is the number of
        // bytes written, 0 if the command is in no menu.
        int length = std::min(static_cast<int>(bytes.size()), size);
        std::copy(bytes.begin(), bytes.begin() + length, buffer);
        return length;
      }
      if (sub && queue.size() < max_queued_submenus) queue.push_back(QUEUED{sub, static_cast<int>(q), i, counted});
      // An item with a submenu has the id 0xFFFFFFFF and so is counted.
      if (item != 0) ++counted;  // separators (id 0) are not counted
    }
  }
  return 0;
}

void MENUBINDER::update_popup(HMENU menu)
{
  if (enable_callback) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
      UINT id = GetMenuItemID(menu, i);
      // The callback is asked only about commands directly in this menu, not about submenus or
      // separators.
      if (GetSubMenu(menu, i) || id == 0 || id == 0xFFFFFFFF) continue;
      bool on = enable_callback(user_data, menu, i, id) != 0;
      EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (on ? 0 : MF_GRAYED));
    }
  }
  // The check marks are taken afresh from the variables, so changes made elsewhere in the program
  // show up too.
  for (auto& b : binders)
    if (b->menu == menu) b->update_check();
}

void MENUBINDER::enable_only(const int* ids, int count)
{
  HMENU bar = GetMenu(frame);
  if (!bar) return;
  struct WANT {
    const int* ids;
    int count;
  } want{ids, count};
  // A count of 0 means that the list ends with a 0, which is not part of it.
  if (ids && count == 0)
    while (ids[want.count]) ++want.count;
  for_each_item(
      bar, 0,
      [](HMENU m, int pos, void* context) {
        auto* w = static_cast<WANT*>(context);
        if (!plain(m, pos)) return;
        // A null list grays every ordinary item. With a list, the items named are enabled and the
        // others keep the state they had.
        if (!w->ids) {
          EnableMenuItem(m, static_cast<UINT>(pos), MF_BYPOSITION | MF_GRAYED);
          return;
        }
        // Compared on the low 12 bits, as MENUGROUP::item_id does, so one entry 0x345 enables both
        // 0x1345 and 0x2345.
        int low = static_cast<int>(GetMenuItemID(m, pos) & 0xFFF);
        if (std::find(w->ids, w->ids + w->count, low) != w->ids + w->count)
          EnableMenuItem(m, static_cast<UINT>(pos), MF_BYPOSITION | MF_ENABLED);
      },
      &want);
}

void MENUBINDER::items_moved(HMENU menu, int at, int delta, bool removed_binder_at)
{
  // Erased before the shift, while the positions are still those from before the change.
  if (removed_binder_at)
    binders.erase(std::remove_if(binders.begin(), binders.end(),
                                 [&](const auto& b) { return b->menu == menu && b->position() == at; }),
                  binders.end());
  // An insertion at 3 moves the binder at 3 to 4. A removal at 3 moves only those behind it: 5
  // becomes 4, and a binder still at 3 stays.
  for (auto& b : binders)
    if (b->menu == menu) b->shift(delta < 0 ? at + 1 : at, delta);
}
