/*
 * Moves the design configuration between design_block, its fixed 640-byte little-endian image and
 * the drawing code. Saving packs the block, writes its size ahead of it and then the two global
 * style lists; loading takes the same steps in the same order and clamps what it read. Loading
 * alone does not recolour anything: derive_design_colours has to run afterwards to fill the
 * dependent graph entries and copy the values into a DESIGNCFG. The writer and the reader repeat
 * the same byte offsets by hand, so a field moved in one must move in the other.
 */
#include "editor/designcfg_block.h"

#include <cstring>

#include "editor/lefields.h"
#include "foundation/stream.h"
#include "graphics/designcfg.h"
#include "graphics/gdidvc.h"
#include "graphics/stylelist.h"
#include "graphics/tstyle.h"

DESIGNBLOCK design_block;

namespace {

// Compared up to and including the 0x1A; the zeros after it are written only.
const uint8_t SIGNATURE[28] = {'D', 'E', 'S', 'I', 'G', 'N', ' ', 'C', 'O', 'N', 'F', 'I',  'G', 'U',
                               'R', 'A', 'T', 'I', 'O', 'N', ' ', 'D', 'A', 'T', 'A', 0x1A, 0,   0};
constexpr size_t SIGNATURE_COMPARED = 26;

// Entry 0 of each table, indexed by GRAPH_TABLE, so the order must follow that enum: GRAPH_TITLE
// gets 0x00C000 and GRAPH_BUS 0xC000C0.
constexpr int32_t GRAPH_FIRST_WORDS[GRAPH_TABLES] = {0xC0C0C0, 0x002000, 0x00C000, 0xC0C000, 0x00FF00, 0x0000FF,
                                                     0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xC0C000, 0xC000C0};

// The cast keeps the bit pattern of negative words: the -1 of a transparent entry is stored as
// four 0xFF bytes and get_words gives -1 back.
void put_words(uint8_t* out, const int32_t* words, int n)
{
  for (int i = 0; i < n; i++) put_le32(out + 4 * i, static_cast<uint32_t>(words[i]));
}

void get_words(int32_t* words, const uint8_t* in, int n)
{
  for (int i = 0; i < n; i++) words[i] = get_i32(in + 4 * i);
}

bool frameless_table(int k) { return k == GRAPH_OUTLINE || k == GRAPH_BACKGROUND || k == GRAPH_TITLE; }

}  // namespace

// Fills the tables that the member initialiser leaves at zero. GRAPH_TRACE1, for example, starts
// as 0x00FF00, 0xC0C0C0, 0x00C000, 0xC0C0C0, 0, 0xFF, 0, 1. Entries 1 and 5 are only starting
// values, replaced by derive_graph_colours.
DESIGNBLOCK::DESIGNBLOCK()
{
  for (int k = 0; k < GRAPH_TABLES; k++) {
    const bool plain = frameless_table(k);
    const bool transparent = k == GRAPH_BACKGROUND || k == GRAPH_TITLE;
    const int32_t table[8] = {
        GRAPH_FIRST_WORDS[k], 0xC0C0C0, plain ? 0xC0C0C0 : 0x00C000, 0xC0C0C0, 0, transparent ? -1 : 0xFF, 0, 1};
    std::memcpy(graph_colours[k], table, sizeof table);
  }
}

void write_design_block(const DESIGNBLOCK& b, uint8_t out[DESIGN_BLOCK_SIZE])
{
  // The fields leave bytes 60 to 67 uncovered, between the two faces; clearing first keeps stack
  // contents out of the file.
  std::memset(out, 0, DESIGN_BLOCK_SIZE);
  std::memcpy(out, SIGNATURE, sizeof SIGNATURE);
  std::memcpy(out + 28, b.default_face, sizeof b.default_face);
  std::memcpy(out + 68, b.text_face, sizeof b.text_face);
  put_le32(out + 108, b.text_effects);
  put_le32(out + 112, static_cast<uint32_t>(b.text_height));
  put_le32(out + 116, static_cast<uint32_t>(b.text_width));
  put_le16(out + 120, b.text_justification);
  put_le16(out + 122, b.label_justification);
  put_le32(out + 124, static_cast<uint32_t>(b.dot_shape));
  put_le32(out + 128, static_cast<uint32_t>(b.dot_size));
  const int32_t sizes[4] = {b.sheet_width, b.sheet_height, b.graph_width, b.graph_height};
  put_words(out + 132, sizes, 4);
  put_words(out + 148, b.hidden_colours, 8);
  put_words(out + 180, b.grid_colours, 8);
  put_le32(out + 212, static_cast<uint32_t>(b.show_hidden));
  // Each table takes 8 words of 4 bytes, so table k starts at 216 + 32k: GRAPH_BUS, the last,
  // starts at 568 and ends at 600, where digital_words begin.
  for (int k = 0; k < GRAPH_TABLES; k++) put_words(out + 216 + 32 * k, b.graph_colours[k], 8);
  put_words(out + 600, b.digital_words, 2);
  const int32_t colours[6] = {b.graph_tagged, b.paper, b.highlight, b.drag, b.work_box, b.world_box};
  put_words(out + 608, colours, 6);
  put_words(out + 632, b.handle_words, 2);
}

bool read_design_block(DESIGNBLOCK& b, const uint8_t in[DESIGN_BLOCK_SIZE])
{
  if (std::memcmp(in, SIGNATURE, SIGNATURE_COMPARED) != 0) return false;
  std::memcpy(b.default_face, in + 28, sizeof b.default_face);
  std::memcpy(b.text_face, in + 68, sizeof b.text_face);
  b.text_effects = get_le32(in + 108);
  b.text_height = get_i32(in + 112);
  b.text_width = get_i32(in + 116);
  b.text_justification = static_cast<uint16_t>(get_le16(in + 120));
  b.label_justification = static_cast<uint16_t>(get_le16(in + 122));
  b.dot_shape = get_i32(in + 124);
  b.dot_size = get_i32(in + 128);
  b.sheet_width = get_i32(in + 132);
  b.sheet_height = get_i32(in + 136);
  b.graph_width = get_i32(in + 140);
  b.graph_height = get_i32(in + 144);
  get_words(b.hidden_colours, in + 148, 8);
  get_words(b.grid_colours, in + 180, 8);
  b.show_hidden = get_i32(in + 212);
  for (int k = 0; k < GRAPH_TABLES; k++) get_words(b.graph_colours[k], in + 216 + 32 * k, 8);
  get_words(b.digital_words, in + 600, 2);
  b.graph_tagged = get_i32(in + 608);
  b.paper = get_i32(in + 612);
  b.highlight = get_i32(in + 616);
  b.drag = get_i32(in + 620);
  b.work_box = get_i32(in + 624);
  b.world_box = get_i32(in + 628);
  get_words(b.handle_words, in + 632, 2);
  clamp_design_block(b);
  return true;
}

// Sizes move to the nearest limit, so a sheet width of 0 becomes one inch and one of 100 inches
// becomes 64. The dot shape is a choice and not a quantity, so a bad one becomes round instead of
// the nearest valid shape. Colours are left as they are.
void clamp_design_block(DESIGNBLOCK& b)
{
  b.default_face[sizeof b.default_face - 1] = 0;
  b.text_face[sizeof b.text_face - 1] = 0;
  for (int32_t* size : {&b.sheet_width, &b.sheet_height, &b.graph_width, &b.graph_height})
    *size = clamped(*size, INCH, 64L * INCH);
  b.dot_size = clamped(b.dot_size, 10 * THOU, INCH);
  if (b.dot_shape < DOT_SQUARE || b.dot_shape > DOT_DIAMOND) b.dot_shape = DOT_ROUND;
  b.text_height = clamped(b.text_height, 10 * THOU, 2L * INCH);
  b.text_width = clamped(b.text_width, 10 * THOU, 2L * INCH);
}

void write_design_config(STREAM& stream)
{
  uint8_t block[DESIGN_BLOCK_SIZE];
  write_design_block(design_block, block);
  // The size goes first so that a reader expecting another block size can step over this one and
  // still find the style lists.
  write_int32(static_cast<int32_t>(DESIGN_BLOCK_SIZE), stream);
  stream.write(block, static_cast<int32_t>(sizeof block));
  global_gstyles().write(stream);
  global_tstyles().write(stream);
}

void read_design_config(STREAM& stream)
{
  // Taken as unsigned, so a negative size turns into a huge one (-1 into 4294967295) and fails the
  // check against the bytes left.
  const uint32_t size = static_cast<uint32_t>(read_int32(stream, "the design configuration's size"));
  const int64_t start = stream.tell();
  // Measures what is left by seeking to the end, then returns to the first byte of the block.
  stream.seek(0, 2);
  const int64_t left = stream.tell() - start;
  stream.seek(start, 0);
  // A size past the end would have the style lists read from wherever the seek landed.
  if (static_cast<int64_t>(size) > left)
    raise_stream_error(stream, "the design configuration claims %u bytes, %lld are left", size,
                       static_cast<long long>(left));
  if (size == DESIGN_BLOCK_SIZE) {
    uint8_t block[DESIGN_BLOCK_SIZE];
    stream.read_exact(block, static_cast<int32_t>(sizeof block), "the design configuration");
    // With a foreign signature design_block keeps its values; the stream already stands past the
    // block, so the style lists still read from the right place.
    read_design_block(design_block, block);
  } else {
    // The block is not interpreted, only passed, which leaves the stream at the first style list.
    stream.seek(start + size, 0);
  }
  // Runs for a skipped block too, and then sets the face that design_block kept.
  set_default_face_name(design_block.default_face);
  global_gstyles().read(stream);
  global_tstyles().read(stream);
}

void derive_graph_colours(DESIGNBLOCK& b)
{
  const int32_t background = b.graph_colours[GRAPH_BACKGROUND][0];
  for (int k = 0; k < GRAPH_TABLES; k++) {
    int32_t* table = b.graph_colours[k];
    // The background table lies on the paper and the others lie on the background's own colour.
    // With the default block, GRAPH_TRACE1 gets 0x002000 here and the tagged colour 0xFFFFFF in
    // entry 5.
    table[1] = k == GRAPH_BACKGROUND ? b.paper : background;
    if (k == GRAPH_OUTLINE || k == GRAPH_TEXT)
      table[5] = b.highlight;
    else if (k == GRAPH_BACKGROUND || k == GRAPH_TITLE)
      table[5] = -1;
    else
      table[5] = b.graph_tagged;
  }
}

void derive_design_colours(DESIGNBLOCK& b, DESIGNCFG& cfg)
{
  // Must come before the outline's entry 3 is set below, which is read from the refreshed
  // pass_colours.
  cfg.refresh_pass_colours(b.paper, b.drag, b.highlight);
  derive_graph_colours(b);
  // The mask drops the top byte and keeps the 24-bit colour. derive_graph_colours does not touch
  // entry 3, so this value stays.
  b.graph_colours[GRAPH_OUTLINE][3] = cfg.pass_colours[3] & 0xFFFFFF;
  paper_colour = b.paper;
  drag_colour = b.drag;
  cfg.text.set_face(b.text_face);
  cfg.text.style_flags = static_cast<uint16_t>(b.text_effects);
  cfg.text.height = b.text_height;
  cfg.text.width = b.text_width;
  cfg.text.justification = b.text_justification;
  cfg.label_justification = b.label_justification;
  cfg.dot_shape = b.dot_shape;
  cfg.dot_size = b.dot_size;
  cfg.hidden_colour = b.hidden_colours[0];
  // Compared with 0 before narrowing, since a plain cast to 16 bits would turn a value such as
  // 0x10000 into 0.
  cfg.show_hidden = static_cast<int16_t>(b.show_hidden != 0);
  cfg.handle_colour = b.handle_words[0];
  cfg.control_handle_colour = b.handle_words[1];
  set_default_face_name(b.default_face);
}
