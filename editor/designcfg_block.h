// The design configuration: one 640-byte block (fonts, sheet and graph
// sizes, junction dots, the editor's and the graphs' colours) that every
// design file carries in its configuration section, followed by the global
// graphics- and text-style lists; a .DTF template is that section alone.
#pragma once

#include <cstddef>
#include <cstdint>

class STREAM;
struct DESIGNCFG;

inline constexpr size_t DESIGN_BLOCK_SIZE = 640;
// Where the section starts in a design file.
inline constexpr int32_t DESIGN_CONFIG_OFFSET = 256;

// The twelve graph colour tables, in the block's order.
enum GRAPH_TABLE : int {
  GRAPH_OUTLINE = 0,
  GRAPH_BACKGROUND = 1,
  GRAPH_TITLE = 2,
  GRAPH_TEXT = 3,
  GRAPH_TRACE1 = 4,  // analogue traces 1 to 6: 4 to 9
  GRAPH_DIGITAL = 10,
  GRAPH_BUS = 11,
  GRAPH_TABLES = 12,
};

struct DESIGNBLOCK {
  DESIGNBLOCK();

  char default_face[32] = "Arial";
  // Defaults for newly placed 2D graphics text.
  char text_face[40] = "Default Font";
  uint32_t text_effects = 0;  // 2 bold, 4 underline, 8 italic, 16 strikeout
  int32_t text_height = 254000;
  int32_t text_width = 203200;
  uint16_t text_justification = 0x1004;
  uint16_t label_justification = 0x1004;
  int32_t dot_shape = 1;  // 0 square, 1 round, 2 diamond
  int32_t dot_size = 50800;
  int32_t sheet_width = 25400000;
  int32_t sheet_height = 17780000;
  int32_t graph_width = 25400000;
  int32_t graph_height = 17780000;
  // One colour per drawing pass; entry 0 is the user's.
  int32_t hidden_colours[8] = {0x808080, 0xC0C0C0, 0x00C000, 0xC0C0C0, 0, 0xFF, 0, 0};
  int32_t grid_colours[8] = {0x000000, 0xC0C0C0, 0, 0, 0, 0, 0, 0};
  int32_t show_hidden = 1;
  // Entry 0 of each is the user's; 1, 3 and 5 are derived from the others.
  int32_t graph_colours[GRAPH_TABLES][8] = {};
  int32_t digital_words[2] = {static_cast<int32_t>(0xC0C0C0), 0x0000FFFF};
  int32_t graph_tagged = 0xFFFFFF;
  int32_t paper = 0xD0E0E0;
  int32_t highlight = 0x0000FF;
  int32_t drag = 0xFF00FF;
  int32_t work_box = 0x00C000;
  int32_t world_box = 0xC00000;
  // The 2D objects' handle colours.
  int32_t handle_words[2] = {0, 0x0000FFFF};
};

// The open design's block.
extern DESIGNBLOCK design_block;

// The block field by field, with its signature.
void write_design_block(const DESIGNBLOCK& b, uint8_t out[DESIGN_BLOCK_SIZE]);
// False, leaving b alone, when the signature is not ours. Faces get a NUL in
// their last byte and sizes are clamped to what the dialogs allow.
bool read_design_block(DESIGNBLOCK& b, const uint8_t in[DESIGN_BLOCK_SIZE]);
void clamp_design_block(DESIGNBLOCK& b);

// The section: its size, design_block, the global graphics- and text-style lists.
void write_design_config(STREAM& stream);
// A section of another size or signature is skipped and the block kept; the
// style lists after it are read either way. A size past the end of the
// stream raises ERR_STREAM_DATA naming the stream. The block's default face
// becomes the one "Default Font" stands for.
void read_design_config(STREAM& stream);

// Entries 1, 3 and 5 of the graph tables from the paper, highlight and
// tagged colours and the tables' entry 0.
void derive_graph_colours(DESIGNBLOCK& b);
// The block's colours into what the drawing code reads: the graph tables'
// derived entries, the pass colour table (contrast: average of red, green
// and blue, 128 or more draws black), paper and drag colours, the text,
// label, dot and hidden-object defaults and the default face.
void derive_design_colours(DESIGNBLOCK& b, DESIGNCFG& cfg);
