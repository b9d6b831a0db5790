/*
 * Keeps one serialised snapshot in a memory stream, with undo_kind telling how it must be read
 * back. A command's take_undo_snapshot overwrites the stream with the sheet's objects or the whole
 * design, and undo_command rewinds it, drops the live objects and reads the snapshot in their
 * place. The kind and the stream belong together: a kind other than UNDO_NOTHING promises a
 * complete snapshot.
 */
#include "editor/undo.h"

#include <cstdio>

#include "design/designdoc.h"
#include "design/dsnfile.h"
#include "design/objlist.h"
#include "editor/cmdtable.h"
#include "editor/view.h"
#include "foundation/coordio.h"
#include "foundation/memstream.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxobj.h"
#include "editor/messages.h"

uint32_t undo_kind = UNDO_NOTHING;

MEMSTREAM& undo_stream()
{
  static MEMSTREAM stream;
  return stream;
}

namespace {

// A snapshot is read back in this program's own units and text layout,
// whatever file was read last.
class OWN_FORMAT {
 public:
  // Saves the two global format settings for the guard's lifetime; the destructor puts them back
  // even when a read leaves by an exception.
  OWN_FORMAT() : units_(file_unit_factor), text_(text_format_version)
  {
    file_unit_factor = 1;
    text_format_version = TEXT_FORMAT_CURRENT;
  }
  ~OWN_FORMAT()
  {
    file_unit_factor = units_;
    text_format_version = text_;
  }
  OWN_FORMAT(const OWN_FORMAT&) = delete;
  OWN_FORMAT& operator=(const OWN_FORMAT&) = delete;

 private:
  int32_t units_;
  int32_t text_;
};

}  // namespace

void take_undo_snapshot(EDITCTX& ctx, uint32_t flags)
{
  MEMSTREAM& stream = undo_stream();
  switch (flags & CMD_UNDO_MASK) {
    case UNDO_NOTHING:
      undo_kind = UNDO_NOTHING;
      break;
    case UNDO_SHEET:
      // Cleared before the stream is touched, so with no current sheet, or a write cut short, Undo
      // finds nothing instead of half a snapshot.
      undo_kind = UNDO_NOTHING;
      if (!ctx.objects) break;
      stream.reset();
      write_objects(*ctx.objects, stream, 0);
      undo_kind = UNDO_SHEET;
      break;
    case UNDO_DESIGN:
      stream.reset();
      undo_kind = save_to_stream(design(), stream) ? UNDO_DESIGN : UNDO_NOTHING;
      break;
    default:
      break;
  }
}

void undo_command(EDITCTX& ctx)
{
  const uint32_t kind = undo_kind;
  // Used up before the restore starts, so a second Undo, or one after a failed restore, reports
  // that there is nothing to undo.
  undo_kind = UNDO_NOTHING;
  if (kind == UNDO_NOTHING) {
    editor_message('E', "Nothing to undo!");
    return;
  }
  MEMSTREAM& stream = undo_stream();
  if (!stream.seek(0, SEEK_SET)) {
    editor_message('E', "Restore failure!");
    return;
  }
  if (kind == UNDO_SHEET && ctx.objects && ctx.wires) {
    // Must come before the lists are cleared: it nulls hit_object and handle_object, which could
    // otherwise point at deleted objects.
    untag_design(ctx);
    forget_objects(ctx);
    ctx.objects->clear();
    ctx.wires->clear();
    OWN_FORMAT own;
    read_objects(*ctx.objects, *ctx.wires, stream, 0);
    redraw_all(ctx);
  } else if (kind == UNDO_DESIGN) {
    forget_objects(ctx);
    // The sheets go with the design; sheet_changed takes the restored ones.
    ctx.objects = ctx.wires = nullptr;
    load_builtin_styles();
    {
      OWN_FORMAT own;
      load_from_stream(design(), stream);
    }
    untag_design(ctx);
    sheet_changed(ctx);
  }
}
