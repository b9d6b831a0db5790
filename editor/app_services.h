// What the program's shell and loop call in the commands, the view, the
// menus and the macro player. Each slot starts as a stand-in that does the
// least the loop needs; the owners install theirs at start-up
// (install_*), and tests put in their own.
#pragma once

#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"

struct EDITCTX;
class SGDVC;

struct EDITOR_SERVICES {
  // Runs ctx.command through the command table; key_recorded: the loop
  // already wrote the key as a KEYCMD line.
  void (*dispatch)(EDITCTX& ctx, bool key_recorded);
  void (*update_enabled_commands)(EDITCTX& ctx);

  // The design file commands.
  void (*new_design)(EDITCTX& ctx);
  void (*load_design)(EDITCTX& ctx, const char* name);
  // Asks about saving and sets ctx.end from the answer.
  void (*cmd_exit)(EDITCTX& ctx);

  // The view.
  void (*sheet_changed)(EDITCTX& ctx);
  void (*redraw_all)(EDITCTX& ctx);
  void (*zoom_to_box)(EDITCTX& ctx, const IBOX& box, bool redraw);
  void (*pan_to)(EDITCTX& ctx, IPOINT centre, int32_t zoom, bool redraw);
  // Draws the objects of the current sheet inside a world box of a window.
  void (*draw_area)(EDITCTX& ctx, SGDVC& window, const IBOX& world);
  void (*apply_snap)(EDITCTX& ctx);
  void (*cycle_xcursor)(EDITCTX& ctx);

  // The menus: the command of the message just handled (0 when none), the
  // frame title (flags 4 add the name to the recent files, 1 locked), a
  // recent file by index (null past the count).
  int (*take_command)();
  void (*set_title)(const char* file_name, int flags);
  const char* (*recent_file)(int index);

  // The macro player.
  void (*macro_play_start)(const char* file, int start_mode);
  void (*macro_stop)();
};

extern EDITOR_SERVICES editor_services;

// Puts every slot back to its stand-in.
void reset_editor_services();

// The stand-in menus' pending command: the frame's WM_COMMAND leaves it.
void post_stand_in_command(int id);
