#include "editor/macro_commands.h"

#include <string>

#include "editor/app.h"
#include "editor/app_services.h"
#include "editor/cmdtable.h"
#include "foundation/config.h"
#include "foundation/pathname.h"
#include "winframe/macro_play.h"
#include "winframe/macro_record.h"

namespace {
// The quick macro lives beside the program.
std::string quick_macro()
{
  char path[PATH_SIZE];
  return path_join(path, app.program_dir.c_str(), "QUICK.MAC") ? path : "";
}
}  // namespace

void macro_command(EDITCTX& ctx)
{
  if (macro_debug_flags == -1) macro_debug_flags = config_read_int("", "MacroFlags", 0);
  // A played menu command reaches here without the menu's enabling: the
  // macro state has the last word (no playback started inside a playback).
  int command = cmd_number(ctx.command);
  macro_filter_commands(&command, 1);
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
