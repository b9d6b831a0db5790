#include "editor/undo.h"

#include "editor/cmdtable.h"
#include "foundation/memstream.h"
#include "winframe/applnwin.h"

uint32_t undo_kind = UNDO_NOTHING;

MEMSTREAM& undo_stream()
{
  static MEMSTREAM stream;
  return stream;
}

void take_undo_snapshot(EDITCTX&, uint32_t flags)
{
  const uint32_t c = flags & CMD_UNDO_MASK;
  if (c == UNDO_KEEP) return;
  // Until the snapshot writers exist nothing can be restored.
  undo_kind = UNDO_NOTHING;
}

void undo_command(EDITCTX&)
{
  if (undo_kind == UNDO_NOTHING) show_error("Nothing to undo!");
  undo_kind = UNDO_NOTHING;
}
