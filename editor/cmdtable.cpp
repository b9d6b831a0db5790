/*
 * Maps each command number to the function that runs it and to the flags that say how to treat it.
 * A caller picks the table in force with current_command_table, then looks the number up with
 * find_command_row; neither changes any state. The zero row ends the search, so a table without
 * one would be read past its end. The main table fills its declared size exactly, so a new row
 * needs a larger MAIN_COMMAND_COUNT as well.
 */
#include "editor/cmdtable.h"

#include "editor/cfg_commands.h"
#include "editor/filecmds.h"
#include "editor/macro_commands.h"
#include "editor/mainloop.h"
#include "editor/output_loop.h"
#include "editor/prefs_commands.h"
#include "editor/template.h"
#include "editor/undo.h"
#include "editor/view.h"

namespace {

constexpr uint32_t M = CMD_MODIFIES;
// The undo kinds are values of one field under CMD_UNDO_MASK, not separate bits, so a row may
// carry just one. NOTHING | SHEET would be 0x10 | 0x20 = 0x30, which reads as DESIGN. M | DESIGN
// is 0x31, and masking it with 0x70 gives 0x30 back.
constexpr uint32_t NOTHING = UNDO_NOTHING;
constexpr uint32_t SHEET = UNDO_SHEET;
constexpr uint32_t DESIGN = UNDO_DESIGN;
constexpr uint32_t NR = CMD_NOT_RECORDED;
// This bit lies outside the undo field, so a row can state its final undo kind now and later lose
// only this mark when it gets a handler.
constexpr uint32_t LATER = CMD_LATER;

// Gives the table a function of the handler's type. Rows 166 and 167 both arrive here with nothing
// but the context.
void apply_template_command(EDITCTX& ctx) { apply_template(ctx); }

}  // namespace

// Row 61 uses this instead of null, because a null handler marks a row whose variable the menu
// binder toggles.
void no_command(EDITCTX&) {}

// In menu order within each group, as the menus and macros expect.
const CMDENTRY main_commands[MAIN_COMMAND_COUNT + 1] = {
    {256, activate_mode, NR},
    {257, activate_mode, NR},
    {260, nullptr, M | NR | LATER},
    {261, nullptr, M | SHEET | NR | LATER},
    {262, nullptr, M | SHEET | NR | LATER},
    {263, nullptr, M | SHEET | NR | LATER},
    {1, new_command, NOTHING},
    {2, load_command, NOTHING},
    {146, recent_file_command, NOTHING},
    {3, save_command, NOTHING},
    {4, save_as_command, NOTHING},
    {5, import_section_command, M | SHEET},
    {6, export_section_command, 0},
    {15, cmd_exit, 0},
    {12, print_entry, 0},
    {13, printer_setup_entry, 0},
    {8, export_bitmap_entry, 0},
    {9, export_metafile_entry, 0},
    {10, export_dxf_entry, 0},
    {11, export_eps_entry, 0},
    {14, nullptr, LATER},
    {32, redraw_all, 0},
    {36, redraw_all, 0},
    {34, cycle_xcursor, 0},
    {35, apply_snap, 0},
    {33, zoom_command, NR},
    {16, nullptr, M | DESIGN | LATER},
    {17, nullptr, M | DESIGN | LATER},
    {18, undo_command, M},
    {19, nullptr, M | DESIGN | LATER},
    {20, nullptr, M | DESIGN | LATER},
    {21, nullptr, M | DESIGN | LATER},
    {25, nullptr, M | DESIGN | LATER},
    {26, nullptr, M | SHEET | LATER},
    {29, nullptr, NOTHING | LATER},
    {30, nullptr, M | DESIGN | LATER},
    {27, nullptr, M | SHEET | LATER},
    {28, nullptr, M | SHEET | LATER},
    {48, nullptr, 0},
    {49, nullptr, 0},
    {50, nullptr, M | DESIGN | LATER},
    {51, nullptr, NOTHING | LATER},
    {52, nullptr, NOTHING | LATER},
    {53, nullptr, NOTHING | LATER},
    {55, nullptr, M | DESIGN | LATER},
    {56, nullptr, M | DESIGN | LATER},
    {58, nullptr, NOTHING | LATER},
    {57, nullptr, NOTHING | LATER},
    {59, nullptr, NOTHING | LATER},
    {60, nullptr, NOTHING | LATER},
    {62, nullptr, NOTHING | LATER},
    // Posted at every activation of the program: a snapshot or a recorded
    // line here would throw away the undo and fill recordings each switch back.
    {241, nullptr, NR | LATER},
    {63, nullptr, NOTHING | LATER},
    {64, nullptr, M | DESIGN | LATER},
    {65, nullptr, M | DESIGN | LATER},
    {66, nullptr, M | DESIGN | LATER},
    {67, nullptr, M | DESIGN | LATER},
    {68, nullptr, NOTHING | LATER},
    {69, nullptr, NOTHING | LATER},
    {70, nullptr, NOTHING | LATER},
    {80, nullptr, M | SHEET | LATER},
    {81, nullptr, M | SHEET | LATER},
    {82, nullptr, M | SHEET | LATER},
    {83, nullptr, LATER},
    {160, design_defaults_command, M | DESIGN},
    {161, graph_colours_command, M | DESIGN},
    {162, nullptr, M | DESIGN | LATER},
    {163, nullptr, M | DESIGN | LATER},
    {164, graphics_text_command, 0},
    {165, junction_dots_command, M | DESIGN},
    {166, apply_template_command, M | DESIGN},
    {167, apply_template_command, M | DESIGN},
    {168, save_default_template_command, 0},
    {96, nullptr, LATER},
    {97, nullptr, LATER},
    {61, no_command, 0},
    {98, bom_scripts_command, NOTHING},
    {102, environment_command, NOTHING},
    {103, paths_command, NOTHING},
    {104, sheet_sizes_command, NOTHING},
    {106, save_preferences_command, NOTHING},
    {112, nullptr, LATER},
    {113, nullptr, LATER},
    {114, nullptr, LATER},
    {115, nullptr, LATER},
    {116, nullptr, LATER},
    {117, nullptr, LATER},
    {118, nullptr, LATER},
    {120, nullptr, LATER},
    {4085, macro_command, NR},
    {4084, macro_command, NR},
    {4082, macro_command, NR},
    {4080, macro_command, NR},
    {4081, macro_command, NR},
    {4083, macro_command, NR},
    {4086, macro_command, NR},
    {4087, macro_command, NR},
    {4088, macro_command, NR},
    {4089, macro_command, NR},
    {0, nullptr, 0},
};

// The index bits are masked off first: 8338 is 2 * 4096 + 146, so it finds row 146 whatever the
// index. The loop runs on after a match, which is what lets the last of two equal ids win. A null
// table gives null.
const CMDENTRY* find_command_row(const CMDENTRY* table, int32_t command)
{
  const uint32_t k = static_cast<uint32_t>(cmd_number(command));
  const CMDENTRY* found = nullptr;
  // Number 0 belongs to the end row and is never a command. 4096, index 1 with number 0, also ends
  // here.
  if (k == 0) return nullptr;
  for (const CMDENTRY* row = table; row && row->id; ++row)
    if (row->id == k) found = row;
  return found;
}

// There is no fallback: a command absent from a mode's own table is not looked up in the main one.
// The answer changes with ctx.mode_commands, so a pointer kept from before a mode change may name
// the wrong table.
const CMDENTRY* current_command_table(const EDITCTX& ctx)
{
  return ctx.mode_commands ? ctx.mode_commands : main_commands;
}
