// The editor's one-level undo: a snapshot taken before a command, by the
// command's undo class, and restored once by Undo.
#pragma once

#include <cstdint>

#include "editor/editctx.h"

class MEMSTREAM;

// What the undo stream holds: UNDO_NOTHING, UNDO_SHEET or UNDO_DESIGN.
extern uint32_t undo_kind;
MEMSTREAM& undo_stream();

// flags & CMD_UNDO_MASK: nothing (the previous snapshot is lost), the
// current sheet's objects, the whole design, or 0 (keep the snapshot).
void take_undo_snapshot(EDITCTX& ctx, uint32_t flags);
void undo_command(EDITCTX& ctx);
