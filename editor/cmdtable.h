// The command table: one row per command number the editor runs, with its
// handler and what the dispatcher does around it (lock, modified flag, undo
// snapshot, macro recording). A mode with its own table (the maximised graph)
// replaces the main table while it is on.
#pragma once

#include <cstdint>

#include "editor/editctx.h"

// Row flags.
inline constexpr uint32_t CMD_MODIFIES = 0x1;  // greyed while locked; sets `modified` after it ran
inline constexpr uint32_t CMD_UNDO_MASK = 0x70;
inline constexpr uint32_t UNDO_KEEP = 0x00;     // the snapshot stays as it is
inline constexpr uint32_t UNDO_NOTHING = 0x10;  // the snapshot can no longer be undone
inline constexpr uint32_t UNDO_SHEET = 0x20;    // the current sheet's objects
inline constexpr uint32_t UNDO_DESIGN = 0x30;   // the whole design
inline constexpr uint32_t CMD_NOT_RECORDED = 0x100;
// Our own mark for commands whose handlers do not exist yet: such a row is
// never enabled, dispatched or snapshot, and its menu item stays grey.
inline constexpr uint32_t CMD_LATER = 0x10000;

// Command numbers: the low 12 bits are the command, the bits above an index
// into a list of menu items (zoom and snap groups, BOM scripts, sheets,
// graphs, recent files).
inline constexpr int32_t CMD_NUMBER_MASK = 0xFFF;
inline constexpr int32_t CMD_INDEX_SHIFT = 12;
inline constexpr int32_t cmd_number(int32_t command) { return command & CMD_NUMBER_MASK; }
inline constexpr int32_t cmd_index(int32_t command) { return command >> CMD_INDEX_SHIFT; }

// Command numbers the editor itself refers to.
enum : int32_t {
  CMD_NEW_DESIGN = 1,
  CMD_LOAD_DESIGN = 2,
  CMD_SAVE_DESIGN = 3,
  CMD_SAVE_AS = 4,
  CMD_IMPORT_SECTION = 5,
  CMD_EXPORT_SECTION = 6,
  CMD_EXIT = 15,
  CMD_PICK = 17,
  CMD_UNDO = 18,
  CMD_REDRAW = 32,
  CMD_ZOOM = 33,
  CMD_XCURSOR = 34,
  CMD_SNAP = 35,
  CMD_GRID = 36,
  CMD_REALTIME_SNAP = 48,
  CMD_AUTO_ROUTER = 49,
  CMD_PROPERTY_TOOL = 50,
  CMD_BOM = 58,
  CMD_GOTO_SHEET = 68,
  CMD_RESTORE_GRAPH = 84,
  CMD_SHEET_LIST = 144,
  CMD_GRAPH_LIST = 145,
  CMD_RECENT_FILE = 146,
  CMD_QUIT_LOOP = 147,
  CMD_START = 240,  // `command` before the first pass took input
  CMD_ACTIVATED = 241,
  CMD_MODE_GROUP = 256,
  CMD_MODE = 257,
  CMD_ORIENTATION = 260,
  CMD_BLOCK_DELETE = 263,
  CMD_MACRO_MARK = 4088,
};

struct CMDENTRY {
  uint32_t id;           // 0 ends a table
  EDIT_HANDLER handler;  // null: the menu binder toggles a variable, nothing else runs
  uint32_t flags;
};

inline constexpr int MAIN_COMMAND_COUNT = 99;
// The main table: 99 rows and the end row.
extern const CMDENTRY main_commands[MAIN_COMMAND_COUNT + 1];

// The row whose id is the command number (low 12 bits) in a table, or null;
// with two equal ids the last one counts.
const CMDENTRY* find_command_row(const CMDENTRY* table, int32_t command);
// mode_commands when a mode has its own table, else the main table.
const CMDENTRY* current_command_table(const EDITCTX& ctx);
