// The editor's context: everything that outlives one command, handed to every
// command handler and mode callback. Its first 68 bytes, from mode to
// auto_router, are the editor-state block that design files may carry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/dsnfile.h"  // EDITOR_STATE_SIZE, shared with the design file
#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "foundation/ptrarray.h"

struct EDITCTX;
struct CMDENTRY;
class LISTPANEL;
class OBJLIST;
class PLACEDOBJ;
class SCHOBJ;
class GRAPH;

// A command handler or mode callback.
using EDIT_HANDLER = void (*)(EDITCTX& ctx);

struct EDITCTX {
  int32_t mode = 0;  // 0-23; 24 is the maximised graph
  IBOX sheet_box = IBOX_EMPTY;
  IPOINT pan_centre;
  uint8_t reserved[8] = {};
  int32_t zoom_setting = 0;  // pixels per inch, 0 Zoom All, -1 a zoom to a box
  int32_t zoom = 0;
  int16_t grid_shown = 0;
  int16_t xcursor = 0;  // cross kind x 16
  int32_t grid_step = 0;
  int32_t snap_index = 0;
  int32_t snap_step = 0;
  int32_t hit_tolerance = 0;
  int16_t realtime_snap = 0;
  int16_t auto_router = 0;

  IPOINT origin;
  const CMDENTRY* mode_commands = nullptr;
  EDIT_HANDLER mode_activate = nullptr;
  EDIT_HANDLER mode_pointer = nullptr;
  EDIT_HANDLER mode_selection = nullptr;
  EDIT_HANDLER mode_preview = nullptr;
  LISTPANEL* panel = nullptr;
  int16_t in_dispatch = 0;
  int16_t relayout = 0;
  int16_t modified = 0;
  int16_t locked = 0;
  int16_t preview_shown = 0;
  int16_t end = 0;
  IBOX area = IBOX_EMPTY;
  OBJLIST* objects = nullptr;
  OBJLIST* wires = nullptr;
  PLACEDOBJ* hit_object = nullptr;
  PLACEDOBJ* handle_object = nullptr;
  SCHOBJ* enter_object = nullptr;
  GRAPH* current_graph = nullptr;
  PTRARRAY handles;
  IBOX highlight = IBOX_EMPTY;
  IBOX erase_pending = IBOX_EMPTY;
  IBOX repaint_pending = IBOX_EMPTY;
  int32_t command = 240;  // 240 before the first pass took input
  int16_t over_edit = 0;
  int16_t over_overview = 0;
  int16_t over_graph = 0;
  IPOINT pointer;
  IPOINT pointer_snapped;
  int16_t snap_flags = 0;
  char macro_to_play[518] = {};
};

// Drops every pointer the context keeps into a sheet's objects, before they go.
void forget_objects(EDITCTX& ctx);

// The editor-state block, little-endian, field by field.
void write_editor_state(const EDITCTX& ctx, uint8_t out[EDITOR_STATE_SIZE]);
void read_editor_state(EDITCTX& ctx, const uint8_t in[EDITOR_STATE_SIZE]);
