// The parts of the shell whose own code comes later: autosave, the DDE link,
// the object selectors, the mode tool bar, graph mode, the menu binder and
// the prompt table. Each does the least the shell and loop need.
#pragma once

#include "foundation/ibox.h"
#include "platform/base/types.h"

struct EDITCTX;
class APPLNWIN;
class FRAME_COMMANDS;
class MODE_TOOLBAR;
class SGDVC;
class LISTPANEL;

// Autosave: 1 when a design was restored (never, yet).
int autosave_init(EDITCTX& ctx, const char* program_dir, const char* application);
void autosave_close(bool keep);
void autosave_tick(EDITCTX& ctx);

void dde_init();
void dde_exit();

void create_object_selectors(EDITCTX& ctx);
void destroy_object_selectors();

// Graph mode: entering raises 106, as there is no graph to show.
void enter_graph_mode(EDITCTX& ctx, const IBOX& box);
void leave_graph_mode(EDITCTX& ctx);
void refresh_graph_mode(EDITCTX& ctx);

// The frame; the program's frame plays its own macro events.
APPLNWIN* make_frame(const char* title, int options, int status_format, WORD tooltip_delay);

// The frame's commands: menu choices and keys leave a pending command.
FRAME_COMMANDS* make_menu_binder(EDITCTX& ctx);
void delete_menu_binder(FRAME_COMMANDS* binder);
void install_prompt_table(APPLNWIN& frame);
// Forgets the choices not yet taken (after an error).
void drop_pending_commands();

// The mode tool bar: its area in the face colour, mode 0, no buttons yet.
MODE_TOOLBAR* make_mode_toolbar(HWND frame, const IBOX& box);
void delete_mode_toolbar(MODE_TOOLBAR* toolbar);
HWND mode_toolbar_window();
// Presses the button of a mode (group mode / 8, button mode % 8).
void select_mode_button(int mode);
// The mode of the pressed button of the shown group.
int mode_toolbar_mode();
// The editing mode a pick in a selector panel switches to, or -1: the
// object selectors are not built yet.
int selector_panel_mode(const LISTPANEL* panel);
// The command a press left (0 when none), cleared as it is taken.
int take_toolbar_command();
// mode group x 8 + pressed button, for the frame's prompt.
int mode_toolbar_status();

// The paint and cursor hooks of the drawing windows.
void install_view_hooks(SGDVC& window);
