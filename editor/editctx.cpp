/*
 * Drops the context's references into a sheet and converts its leading state fields to and from
 * the 68-byte block of a design file. The writer and reader use explicit offsets, so the file
 * format does not depend on the struct's padding or the machine's byte order, but the two must be
 * changed together.
 */
#include "editor/editctx.h"

#include <cstring>

#include "editor/lefields.h"

// Leaves ctx.objects and ctx.wires alone; a caller replacing the sheet resets those itself, as
// new_design does.
void forget_objects(EDITCTX& ctx)
{
  ctx.hit_object = nullptr;
  ctx.handle_object = nullptr;
  ctx.enter_object = nullptr;
  ctx.current_graph = nullptr;
  ctx.highlight = IBOX_EMPTY;
  ctx.handles.clear();
}

void write_editor_state(const EDITCTX& ctx, uint8_t out[EDITOR_STATE_SIZE])
{
  put_le32(out + 0, static_cast<uint32_t>(ctx.mode));
  put_le32(out + 4, static_cast<uint32_t>(ctx.sheet_box.x1));
  put_le32(out + 8, static_cast<uint32_t>(ctx.sheet_box.y1));
  put_le32(out + 12, static_cast<uint32_t>(ctx.sheet_box.x2));
  put_le32(out + 16, static_cast<uint32_t>(ctx.sheet_box.y2));
  put_le32(out + 20, static_cast<uint32_t>(ctx.pan_centre.x));
  put_le32(out + 24, static_cast<uint32_t>(ctx.pan_centre.y));
  // Carried through unchanged, so a loaded block's reserved bytes survive the next save.
  std::memcpy(out + 28, ctx.reserved, sizeof ctx.reserved);
  put_le32(out + 36, static_cast<uint32_t>(ctx.zoom_setting));
  put_le32(out + 40, static_cast<uint32_t>(ctx.zoom));
  put_le16(out + 44, static_cast<uint16_t>(ctx.grid_shown));
  put_le16(out + 46, static_cast<uint16_t>(ctx.xcursor));
  put_le32(out + 48, static_cast<uint32_t>(ctx.grid_step));
  put_le32(out + 52, static_cast<uint32_t>(ctx.snap_index));
  put_le32(out + 56, static_cast<uint32_t>(ctx.snap_step));
  put_le32(out + 60, static_cast<uint32_t>(ctx.hit_tolerance));
  put_le16(out + 64, static_cast<uint16_t>(ctx.realtime_snap));
  put_le16(out + 66, static_cast<uint16_t>(ctx.auto_router));
}

// Stores the values without checking ranges; load_design calls check_editor_state right after it
// for that reason.
void read_editor_state(EDITCTX& ctx, const uint8_t in[EDITOR_STATE_SIZE])
{
  ctx.mode = get_i32(in + 0);
  ctx.sheet_box = IBOX::raw(get_i32(in + 4), get_i32(in + 8), get_i32(in + 12), get_i32(in + 16));
  ctx.pan_centre = {get_i32(in + 20), get_i32(in + 24)};
  std::memcpy(ctx.reserved, in + 28, sizeof ctx.reserved);
  ctx.zoom_setting = get_i32(in + 36);
  ctx.zoom = get_i32(in + 40);
  ctx.grid_shown = get_i16(in + 44);
  ctx.xcursor = get_i16(in + 46);
  ctx.grid_step = get_i32(in + 48);
  ctx.snap_index = get_i32(in + 52);
  ctx.snap_step = get_i32(in + 56);
  ctx.hit_tolerance = get_i32(in + 60);
  ctx.realtime_snap = get_i16(in + 64);
  ctx.auto_router = get_i16(in + 66);
}
