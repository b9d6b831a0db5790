#include "editor/macro_commands.h"

#include <string>

#include "editor/app.h"
#include "editor/app_services.h"
#include "editor/cmdtable.h"
#include "editor/mainloop.h"
#include "foundation/config.h"
#include "foundation/pathname.h"
#include "winframe/macro_play.h"
#include "winframe/form.h"
#include "winframe/macro_record.h"

namespace {
constexpr int SAVE_BUTTON = 130;

// The quick macro lives beside the program.
std::string quick_macro()
{
  char path[PATH_SIZE];
  return path_join(path, app.program_dir.c_str(), "QUICK.MAC") ? path : "";
}

// The trace levels, one check box each; Save keeps them for later runs too.
void debug_flags_form()
{
  std::int32_t flags = macro_debug_flags;
  const FORMARG bound = FORMARG::pointer(&flags);
  const FORMARGS args{bound, bound, bound, bound, bound, bound, bound, bound, bound, bound};
  const FORM_OPENED opened = open_form("MACRO_DEBUG", args);
  if (!opened.result || !opened.result->accepted) return;
  macro_debug_flags = flags;
  if (opened.result->end_code == SAVE_BUTTON) config_put_int("", "MacroFlags", flags);
}
}  // namespace

void macro_command(EDITCTX& ctx)
{
  if (macro_debug_flags == -1) macro_debug_flags = config_read_int("", "MacroFlags", 0);
  // A played menu command reaches here without the menu's enabling: the
  // macro state has the last word (no playback started inside a playback).
  // The trace levels, which the menus never offer, are the exception.
  int command = cmd_number(ctx.command);
  if (command != 4086) macro_filter_commands(&command, 1);
  switch (command) {
    case 4080:
      editor_services.macro_play_start(nullptr, MACRO_START_NORMAL);
      break;
    case 4081:
      editor_services.macro_play_start(nullptr, MACRO_START_FAST);
      break;
    case 4082:
      macro_record_start(nullptr);
      break;
    case 4083:
      editor_services.macro_stop();
      break;
    case 4084:
      editor_services.macro_play_start(quick_macro().c_str(), MACRO_START_NORMAL);
      break;
    case 4085:
      macro_record_start(quick_macro().c_str());
      break;
    case 4086:
      debug_flags_form();
      break;
    case 4087:
      // As at start: a new empty design in the first mode, laid out afresh.
      editor_services.new_design(ctx);
      select_mode(ctx, 0);
      ctx.relayout = 1;
      break;
    case 4088:
      macro_mark_position();
      break;
    case 4089:
      macro_window_size();
      break;
    default:
      break;
  }
}
