// Running a command through the command table, and the set of commands the
// menus and keys offer.
#pragma once

#include <cstdint>

#include "editor/editctx.h"

// How the loop took the command.
enum DISPATCH_FLAGS : int {
  DISPATCH_PLAIN = 0,
  // The loop already recorded the key as a KEYCMD (Ctrl+Z, Ctrl+E over the
  // edit window): the command is not recorded again.
  DISPATCH_KEY_RECORDED = 1,
};

// Runs command c (index bits included) from the current table: records it
// while a macro records, takes the row's undo snapshot, calls the handler and
// sets `modified` for a row that changes the design. Unknown numbers and rows
// not built yet do nothing; so does a row that changes the design while it
// is locked (a key outside the menus cannot slip past the greyed items).
void dispatch_command(EDITCTX& ctx, int32_t command, DISPATCH_FLAGS flags = DISPATCH_PLAIN);

// Whether dispatch_command would run the row now.
bool command_enabled(const EDITCTX& ctx, int32_t command);

inline constexpr int MAX_ENABLED_COMMANDS = 255;
// The enabled command numbers of the current table in table order, ended by
// a 0 (list holds MAX_ENABLED_COMMANDS + 1); the count.
int collect_enabled_commands(const EDITCTX& ctx, uint16_t* list);
// Greys every menu command and enables exactly the collected ones.
void update_enabled_commands(EDITCTX& ctx);
