/*
 * Decides which commands of the current table may run, runs one, and makes the menus agree with
 * that decision. One test, row_runs, serves dispatch_command, command_enabled and the collected
 * list, so a command left out of the menus for its row is also refused when a key gives it.
 * update_enabled_commands passes the collected list through the macro engine before it reaches the
 * menu binder or the frame's plain menu.
 */
#include "editor/dispatch.h"

#include <vector>

#include "editor/cmdtable.h"
#include "editor/cmdtable_menus.h"
#include "editor/preferences.h"
#include "editor/undo.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/macro_record.h"
#include "winframe/menubinder.h"
#include "winframe/pump.h"

namespace {

bool row_runs(const EDITCTX& ctx, const CMDENTRY& row)
{
  if (row.flags & CMD_LATER) return false;
  return !(ctx.locked && (row.flags & CMD_MODIFIES));
}

bool listed(const int* list, int count, UINT id)
{
  for (int i = 0; i < count; ++i)
    if (UINT(list[i]) == id) return true;
  return false;
}

// Every plain item of the menu tree greyed, then those whose command is
// listed enabled again.
void enable_menu_commands(HMENU menu, const int* list, int count, int depth)
{
  // The depth limit ends the recursion on a menu nested deeper than 16 levels.
  if (!menu || depth > 16) return;
  const int n = GetMenuItemCount(menu);
  for (int pos = 0; pos < n; ++pos) {
    if (HMENU sub = GetSubMenu(menu, pos)) {
      enable_menu_commands(sub, list, count, depth + 1);
      continue;
    }
    const UINT id = GetMenuItemID(menu, pos);
    // GetMenuItemID gives 0 for a separator and 0xFFFFFFFF when the item has no identifier.
    if (id == 0 || id == 0xFFFFFFFF) continue;
    // The index bits are masked off, so items that differ only in their index follow the same
    // command number.
    const bool on = listed(list, count, id & CMD_NUMBER_MASK);
    EnableMenuItem(menu, static_cast<UINT>(pos), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  }
}

// The Bill of Materials sub-menu lists the BOM scripts by name.
void refill_bom_menu(MENUBINDER& menus)
{
  std::vector<const char*> names;
  for (int i = 0; i < bom_scripts.count; ++i) names.push_back(bom_scripts.name_at(i));
  menus.set_list("Bill Of Materials", 0, CMD_BOM, names.data(), int(names.size()));
}

}  // namespace

bool command_enabled(const EDITCTX& ctx, int32_t command)
{
  const CMDENTRY* row = find_command_row(current_command_table(ctx), command);
  return row && row_runs(ctx, *row);
}

void dispatch_command(EDITCTX& ctx, int32_t command, DISPATCH_FLAGS flags)
{
  const int32_t k = cmd_number(command);
  if (k == 0) return;
  wait_buttons_released();
  const CMDENTRY* row = find_command_row(current_command_table(ctx), k);
  if (row && !row_runs(ctx, *row)) return;
  // Written before the handler runs, so that one that fails stays recorded.
  if (macro_state == MACRO_RECORDING && !(flags & DISPATCH_KEY_RECORDED)) {
    // These two are recorded even when the current table has no row for them.
    const bool lists = k == CMD_SHEET_LIST || k == CMD_GRAPH_LIST;
    if (row ? !(row->flags & CMD_NOT_RECORDED) : lists)
      macro_record_command(command, command_key ? command_key : last_key);
  }
  // Cleared once recorded, so that this key is not taken for the key of a later menu choice.
  command_key = 0;
  if (!row) return;
  // Taken ahead of the handler, so that the snapshot holds the design as it was before the
  // command.
  take_undo_snapshot(ctx, row->flags);
  if (row->handler) row->handler(ctx);
  if (row->flags & CMD_MODIFIES) ctx.modified = 1;
}

int collect_enabled_commands(const EDITCTX& ctx, uint16_t* list)
{
  int n = 0;
  for (const CMDENTRY* row = current_command_table(ctx); row->id && n < MAX_ENABLED_COMMANDS; ++row)
    if (row_runs(ctx, *row)) list[n++] = static_cast<uint16_t>(row->id);
  // The loop stops at 255 entries, which leaves the last place of the list for this 0.
  list[n] = 0;
  return n;
}

void update_enabled_commands(EDITCTX& ctx)
{
  uint16_t list[MAX_ENABLED_COMMANDS + 1];
  int n = collect_enabled_commands(ctx, list);
  // The macro engine takes out the macro commands its state does not allow.
  int ids[MAX_ENABLED_COMMANDS + 1];
  for (int i = 0; i < n; ++i) ids[i] = list[i];
  macro_filter_commands(ids, n);
  // Filtered commands are left as 0, which would end the list early, so the rest close up: 5, 0, 9
  // becomes 5, 9.
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (ids[i]) ids[kept++] = ids[i];
  ids[kept] = 0;
  n = kept;
  // Without a binder the frame's own menu is walked; without a frame window nothing is done.
  if (MENUBINDER* menus = program_menus()) {
    refill_bom_menu(*menus);
    menus->enable_only(nullptr, 0);
    menus->enable_only(ids, n);
  } else if (appln_data.frame_window) {
    enable_menu_commands(GetMenu(appln_data.frame_window), ids, n, 0);
  }
}
