#include "editor/cmdtable_menus.h"

#include <deque>

#include "editor/app.h"
#include "editor/app_services.h"
#include "editor/app_standins.h"
#include "editor/cmdtable.h"
#include "editor/preferences.h"
#include "editor/talo_res.h"
#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "winframe/appldata.h"
#include "winframe/macro_player.h"
#include "winframe/menubinder.h"
#include "winframe/pump.h"

WORD command_key = 0;

namespace {

MENUBINDER* binder = nullptr;

// Choices wait in order: drawing polls the queue, so two can arrive within
// one pass. The binder turns each into its command as it comes (a group
// item sets its variable then).
std::deque<int> chosen;

class PROGRAM_MENUS : public FRAME_COMMANDS {
 public:
  void command(int id) override
  {
    if (!binder) return;
    const int c = binder->command(id);
    binder->pending = 0;
    if (c) chosen.push_back(c);
  }
  void update_popup(HMENU menu) override
  {
    if (binder) binder->update_popup(menu);
  }
} program_menus_commands;

}  // namespace

MENUBINDER* program_menus() { return binder; }

FRAME_COMMANDS* make_menu_binder(EDITCTX& ctx)
{
  register_editor_resources();
  if (!GetMenu(app.frame_hwnd))
    if (HMENU bar = LoadMenu(appln_data.instance, "APPMENU")) SetMenu(app.frame_hwnd, bar);
  // In the order of the prefixed items: Grid, X Cursor, the snap and zoom
  // groups, Real Time Snap, Wire Auto Router.
  const BINDVAR vars[] = {
      {BINDKIND::flag, &ctx.grid_shown},    {BINDKIND::flag, &ctx.xcursor},       {BINDKIND::group, &ctx.snap_index},
      {BINDKIND::group, &ctx.zoom_setting}, {BINDKIND::flag, &ctx.realtime_snap}, {BINDKIND::flag, &ctx.auto_router},
  };
  delete binder;
  binder = new MENUBINDER(app.frame_hwnd, nullptr, nullptr, prefs.recent_files, CMD_RECENT_FILE, vars,
                          int(sizeof vars / sizeof vars[0]));
  binder->load_keys("APPLNKEYS");
  macro_set_menu_binder(binder);
  command_key = 0;
  chosen.clear();
  return &program_menus_commands;
}

void delete_menu_binder(FRAME_COMMANDS* commands)
{
  if (!binder || commands != &program_menus_commands) return;
  macro_set_menu_binder(nullptr);
  delete binder;
  binder = nullptr;
  chosen.clear();
}

void post_stand_in_command(int id) { chosen.push_back(id); }

void drop_pending_commands()
{
  chosen.clear();
  if (binder) binder->pending = 0;
}

int menu_take_command()
{
  if (!chosen.empty()) {
    const int c = chosen.front();
    chosen.pop_front();
    command_key = 0;
    return c;
  }
  if (!binder) return 0;
  const WORD key = last_key;
  const int c = binder->translate_key();
  if (c) {
    command_key = key;
    // A key gives its command once, however often the loop asks.
    last_key = 0;
  }
  return c;
}

void menu_set_title(const char* file_name, int flags)
{
  if (binder) binder->set_title(file_name, flags);
}

const char* menu_recent_file(int index)
{
  if (!binder || index < 0 || index >= binder->mru_shown || index >= MRU_SLOTS) return nullptr;
  const std::string& path = binder->mru(index);
  return path.empty() ? nullptr : path.c_str();
}
