/*
 * Measures, draws and stores single-line labels and the multi-line text blocks built round one. A
 * block's text_ points either into its label's fixed field or at a heap block, and the setters,
 * copies and readers keep that choice in step with the text's length. Block bounds and draw both
 * take their rows from lines(), which drops the braced parts, and step them by the style height
 * within the label's placement. In a stream a block is a label record, then a length, then the
 * characters when they do not fit the label.
 */
#include "graphics/label.h"

#include <cstdlib>
#include <cstring>

#include "foundation/coord.h"
#include "foundation/coordio.h"
#include "foundation/errtrap.h"
#include "foundation/stream.h"
#include "foundation/textcursor.h"
#include "graphics/designcfg.h"
#include "graphics/gdidvc.h"
#include "graphics/gfxdvc.h"
#include "graphics/gstyle.h"
#include "graphics/stylelist.h"
#include "platform/base/lebytes.h"

namespace {

// Angles are tenths of a degree, so this is the first half turn, and 1800 itself counts as
// unreadable. The angle must be normalised first: 3600 would fail although it equals 0.
bool readable(const PLACEMENT& p) { return p.rotation >= 0 && p.rotation <= 1799; }

// Reads n characters, keeping the first 15.
void read_cut(char* to, int n, STREAM& stream)
{
  // Both callers take n from a single byte, so it is at most 255 and fits.
  char all[256];
  // All n characters are consumed, even those dropped, so that the stream stands at the next
  // field.
  stream.read_exact(all, n, "a label's text");
  const int kept = n < LABEL_MAX ? n : LABEL_MAX;
  // The zero fill supplies the NUL: with n = 20, 15 characters are copied and the sixteenth byte
  // stays 0.
  std::memset(to, 0, LABEL_MAX + 1);
  std::memcpy(to, all, size_t(kept));
}

int32_t read_scaled(STREAM& stream)
{
  // The product is formed in 64 bits because it can exceed 32 before the division brings it down
  // again.
  return int32_t(int64_t(read_int32(stream, "a label's size")) * file_unit_factor / program_unit_divisor);
}

constexpr const char* PLACEHOLDER = "<TEXT>";

}  // namespace

// Labels.

LABEL::LABEL() : justification(design_config().label_justification) { style.init(VECTOR_FONT, 0, 0, 0, 0); }

void LABEL::init(const char* value, TSTYLEDEF* entry)
{
  style.from_global(entry);
  set_text(value);
  placement = PLACEMENT_IDENTITY;
  justification = design_config().label_justification;
}

void LABEL::set_text(const char* value)
{
  // strncpy adds no NUL when 15 characters or more are given, so the cleared last byte ends the
  // text. The clearing comes first, so value must not point into this label's own text.
  std::memset(text, 0, sizeof text);
  if (value) std::strncpy(text, value, LABEL_MAX);
}

// Starting from the identity, which is readable, makes the result readable whatever p is: a p
// turned by 2700 is stored as 900 with the justification swapped.
void LABEL::place(const PLACEMENT& p, uint16_t just)
{
  placement = PLACEMENT_IDENTITY;
  justification = just;
  transform(p, 1);
}

void LABEL::transform(const PLACEMENT& p, int keep_readable)
{
  if (!keep_readable) {
    placement.compose(p);
    placement.normalise();
    return;
  }
  // readable() is only meaningful on a normalised angle, hence a normalise before each of the two
  // tests.
  placement.normalise();
  const bool before = readable(placement);
  placement.compose(p);
  placement.normalise();
  if (readable(placement) == before) return;
  placement.rotation = int16_t((placement.rotation + 1800) % 3600);
  // Flips 0x1 and 0x4, then drops 0x1 again where 0x2 is set and 0x4 where 0x8 is set, as those
  // bits take precedence. So 0 becomes 5, 2 becomes 6 and 10 stays 10.
  justification = uint16_t(justification ^ 5);
  if (justification & 0x2) justification &= uint16_t(~0x1);
  if (justification & 0x8) justification &= uint16_t(~0x4);
}

IBOX& LABEL::bounds(IBOX& out) const
{
  GFXDVC::text_box(out, style, text_flags(), text);
  out.transform_by(placement);
  return out;
}

int LABEL::hit_test(IPOINT point) const
{
  if (!text[0]) return 0;
  // The point is taken back into the label's own frame instead of turning the box. A text at an
  // odd angle is thus tested against its own rectangle, not the larger upright box that bounds()
  // gives.
  point.untransform(placement.origin, placement.rotation, placement.mirror);
  IBOX box;
  GFXDVC::text_box(box, style, text_flags(), text);
  return box.contains(point);
}

void LABEL::draw(GFXDVC& device, int mode, int32_t pen_width, int32_t flags) const
{
  if (!text[0] || mode == LABEL_OUTLINE || !(style.flags & TS_VISIBLE)) return;
  // The drag box is drawn before the legibility test, so a label too small to be drawn as text
  // still shows while dragged.
  if (mode == LABEL_DRAG) {
    IBOX box;
    GFXDVC::text_box(box, style, text_flags(), text);
    device.fill_rotated_box(box, &placement, paper_colour ^ drag_colour);
    return;
  }
  if (!device.is_legible(0, style.height, style.width)) return;
  device.draw_text(placement, text_flags(), text, style, pen_width, flags);
}

void LABEL::write(STREAM& stream) const
{
  // The fields before the style in one write: a design writes labels by the
  // hundred thousand.
  uint8_t record[2 + LABEL_MAX + 14];
  // The limit keeps the record within its array even if the field has lost its NUL.
  const size_t n = strnlen(text, LABEL_MAX);
  // 255 is the long-form mark that read_label_rest looks for, so a short-form record can announce
  // at most 254 characters.
  record[0] = 255;
  record[1] = uint8_t(n);
  std::memcpy(record + 2, text, n);
  // Origin, rotation, mirror and justification take 4 + 4 + 2 + 2 + 2 = 14 bytes straight after
  // the text. A three-character text gives 19 bytes before the style. The order has to match the
  // long form in read_label_rest.
  uint8_t* p = record + 2 + n;
  put_le32(p, uint32_t(placement.origin.x));
  put_le32(p + 4, uint32_t(placement.origin.y));
  put_le16(p + 8, uint32_t(placement.rotation));
  put_le16(p + 10, uint32_t(placement.mirror));
  put_le16(p + 12, justification);
  stream.write(record, int32_t(2 + n + 14));
  style.write(stream);
}

namespace {

int read_label_start(STREAM& stream)
{
  const int first = stream.getc();
  if (first < 0) raise_stream_error(stream, "data ends inside a label");
  return first;
}

// The label after its first byte: 255 starts the long form with a whole
// style, anything else is the text length of the short one, which sets only
// the size and face of the style.
void read_label_rest(LABEL& label, STREAM& stream, int first)
{
  if (first == 255) {
    const int n = stream.getc();
    if (n < 0) raise_stream_error(stream, "data ends inside a label");
    read_cut(label.text, n, stream);
    read_placement(label.placement, stream);
    label.justification = uint16_t(read_int16(stream, "a label's justification"));
    label.style.read(stream, global_tstyles());
    return;
  }
  read_cut(label.text, first, stream);
  // Height comes before width in the stream. Two statements fix that order, which two reads among
  // the arguments of one call would not.
  const int32_t h = read_scaled(stream);
  const int32_t w = read_scaled(stream);
  label.style.set_height(h, 0);
  label.style.set_width(w, 0);
  label.style.set_face(VECTOR_FONT, 0);
  read_placement(label.placement, stream);
  label.justification = uint16_t(read_int16(stream, "a label's justification"));
}

}  // namespace

// A short-form record leaves the rest of the present style standing, so the result then depends on
// what the label held before.
void LABEL::read(STREAM& stream) { read_label_rest(*this, stream, read_label_start(stream)); }

void LABEL::read_new(STREAM& stream, TSTYLEDEF* entry)
{
  // The first byte tells which form follows and so whether the style is needed; that is why
  // reading is split into a start and a rest.
  const int first = read_label_start(stream);
  // Text, placement and justification are read in both forms; only the short
  // form builds on the style init would give.
  if (first != 255) style.from_global(entry);
  read_label_rest(*this, stream, first);
}

// Text blocks.

TEXTBLOCK::TEXTBLOCK(const char* value, TSTYLEDEF* entry)
{
  label.init(nullptr, entry);
  // text_ must be valid before set_text, which begins by freeing whatever heap block text_ names.
  text_ = label.text;
  set_text(value);
}

// The base is built afresh, not copied, so that the new block does not start out sharing the
// other's text_ pointer.
TEXTBLOCK::TEXTBLOCK(const TEXTBLOCK& other) : PROPTEXT()
{
  text_ = label.text;
  assign(other);
}

TEXTBLOCK& TEXTBLOCK::operator=(const TEXTBLOCK& other)
{
  assign(other);
  return *this;
}

TEXTBLOCK::~TEXTBLOCK()
{
  free_heap();
  // The label is destroyed before the base part, so text_ is not left pointing into it.
  text_ = nullptr;
}

// Falls back to the label's field without changing its contents. The code that moves a text to the
// heap zeroes that field, so after a long text the block reads as empty.
void TEXTBLOCK::free_heap()
{
  if (text_ && text_ != label.text) std::free(text_);
  text_ = label.text;
}

void TEXTBLOCK::clone_from(const TEXTBLOCK& other)
{
  label = LABEL();
  assign(other);
}

void TEXTBLOCK::assign(const TEXTBLOCK& other)
{
  // Without this test free_heap would release the very text about to be copied.
  if (&other == this) return;
  free_heap();
  label = other.label;
  set_section(other.section());
  if (other.is_inline()) {
    // The characters came over with the label; the pointer must name this block's field, not the
    // other's.
    text_ = label.text;
    return;
  }
  const size_t n = std::strlen(other.text_);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) out_of_memory_handler();
  std::memcpy(copy, other.text_, n + 1);
  text_ = copy;
}

void TEXTBLOCK::set_text(const char* value)
{
  // The value may lie in the current text.
  std::string keep = value ? value : "";
  free_heap();
  std::memset(label.text, 0, sizeof label.text);
  if (keep.size() > size_t(LABEL_MAX)) {
    char* block = static_cast<char*>(std::malloc(keep.size() + 1));
    if (!block) out_of_memory_handler();
    std::memcpy(block, keep.c_str(), keep.size() + 1);
    text_ = block;
  } else {
    // free_heap has already pointed text_ at this field, and 15 characters leave its zeroed
    // sixteenth byte as the NUL.
    std::memcpy(label.text, keep.c_str(), keep.size());
  }
}

// Makes room for n characters plus a NUL and keeps the text; n must cover the current length,
// since realloc cuts to n + 1 bytes. A small n leaves the storage as it is. On failure null is
// returned and the old text stays. Pointers taken earlier may be stale afterwards.
char* TEXTBLOCK::grow(int32_t n)
{
  if (n <= LABEL_MAX) return text_;
  if (is_inline()) {
    char* block = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (!block) return nullptr;
    std::memcpy(block, label.text, sizeof label.text);
    std::memset(label.text, 0, sizeof label.text);
    text_ = block;
    return text_;
  }
  char* block = static_cast<char*>(std::realloc(text_, size_t(n) + 1));
  if (!block) return nullptr;
  text_ = block;
  return text_;
}

void TEXTBLOCK::reset_storage()
{
  const char* old = text_;
  // After a byte copy text_ still names the original's storage. It is detached first, or set_text
  // would free the original's heap block. The original must still exist, as its text is read here.
  text_ = label.text;
  set_text(old);
}

std::vector<TEXTLINE> TEXTBLOCK::lines() const
{
  // One line exists from the start, so an empty text gives one empty line and a trailing newline
  // adds an empty last one.
  std::vector<TEXTLINE> out(1);
  if (!text_ || !text_[0]) return out;
  TEXTCURSOR cursor;
  cursor.init_start(const_cast<TEXTBLOCK*>(this), BRACES_HIDE);
  while (!cursor.at_end()) {
    const char c = cursor.current();
    // Tested before the brace depth, so a newline met inside braces still starts a line.
    if (c == '\n')
      out.emplace_back();
    else if (cursor.depth() > 0)
      out.back().hidden = true;
    else
      out.back().visible += c;
    if (!cursor.next()) break;
  }
  return out;
}

IBOX& TEXTBLOCK::bounds(IBOX& out, int placeholder) const
{
  out = IBOX_EMPTY;
  const int32_t pitch = label.style.height;
  const bool top = label.justification & 0x4;
  // A stored height can be anything: the lines' offsets saturate at the
  // coordinate range.
  int64_t offset = 0;
  bool hidden = false;
  for (const TEXTLINE& line : lines()) {
    hidden |= line.hidden;
    // A line with nothing but hidden text takes up no row, while a truly blank one does.
    if (line.visible.empty() && line.hidden) continue;
    IBOX box;
    GFXDVC::text_box(box, label.style, label.justification, line.visible.c_str());
    // With a height of 100, three lines get offsets 0, -100 and -200 when 0x4 is set, and 0, 100
    // and 200 otherwise.
    const int64_t dy = top ? -offset : offset;
    box = IBOX::raw(box.x1, coord::add(box.y1, dy), box.x2, coord::add(box.y2, dy));
    if (out.is_empty())
      out = box;
    else
      out.unite(box);
    offset += pitch;
  }
  if (hidden && out.is_empty() && placeholder && design_config().show_hidden)
    GFXDVC::text_box(out, label.style, label.justification, PLACEHOLDER);
  // The rows were united in the label's own frame, so the placement is applied once, at the end.
  if (!out.is_empty()) out.transform_by(label.placement);
  return out;
}

void TEXTBLOCK::draw(GFXDVC& device, int mode, int32_t flags) const
{
  if (!text_ || !text_[0]) return;
  if (mode == LABEL_DRAG || mode == LABEL_OUTLINE) {
    IBOX box;
    // Asking for the placeholder lets a wholly hidden block be dragged or outlined when hidden
    // texts are shown.
    bounds(box, 1);
    if (box.is_empty()) return;
    if (mode == LABEL_DRAG) {
      device.fill_box(box.x1, box.y1, box.x2, box.y2, paper_colour ^ drag_colour);
    } else {
      GSTYLE outline;
      outline.init(label.style.colour, 0);
      device.draw_box(box.x1, box.y1, box.x2, box.y2, outline, flags);
    }
    return;
  }
  const std::vector<TEXTLINE> all = lines();
  const int32_t pitch = label.style.height;
  bool hidden = false, drawn = false;
  auto draw_line = [&](const TEXTLINE& line, int32_t y) {
    // The row offset is composed before the label's placement, so the rows turn and mirror with
    // the label.
    const PLACEMENT at = PLACEMENT{IPOINT{0, y}, 0, 0}.composed(label.placement);
    device.draw_text(at, label.justification, line.visible.c_str(), label.style, -1, flags);
    drawn = true;
  };
  int32_t y = 0;
  if (label.justification & 0x4) {
    for (const TEXTLINE& line : all) {
      hidden |= line.hidden;
      if (line.visible.empty() && line.hidden) continue;
      if (!line.visible.empty()) draw_line(line, y);
      y -= pitch;
    }
  } else {
    bool first_empty = true;
    // Without 0x4 the last line sits at the origin and the others stack above it, hence the walk
    // from the end.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      hidden |= it->hidden;
      if (it->visible.empty() && it->hidden) continue;
      if (it->visible.empty()) {
        // The first blank line met on the way up takes no row and later ones do: for "A" and two
        // blank lines at a pitch of 100, A lands at 100.
        if (!first_empty) y += pitch;
        first_empty = false;
        continue;
      }
      draw_line(*it, y);
      y += pitch;
    }
  }
  if (hidden && !drawn && design_config().show_hidden && device.is_screen()) {
    const int32_t colour = flags ? flags : (design_config().hidden_colour & 0xFFFFFF) | DRAW_PEN_COLOUR;
    device.draw_text(label.placement, label.justification, PLACEHOLDER, label.style, -1, colour);
  }
}

void TEXTBLOCK::write(STREAM& stream) const
{
  const uint32_t n = text_ ? uint32_t(std::strlen(text_)) : 0;
  // A short text goes in the label's field, wherever it is kept now.
  LABEL stored = label;
  if (n <= uint32_t(LABEL_MAX)) stored.set_text(text_);
  stored.write(stream);
  // The length is written for short texts too, because read_long_text expects it after every
  // label.
  write_int32(int32_t(n), stream);
  if (n > uint32_t(LABEL_MAX)) stream.write(text_, int32_t(n));
}

void TEXTBLOCK::read(STREAM& stream)
{
  // Done before reading because a short text leaves text_ untouched later, and it must then name
  // the label's field.
  free_heap();
  label.read(stream);
  read_long_text(stream);
}

void TEXTBLOCK::read_new(STREAM& stream, TSTYLEDEF* entry)
{
  free_heap();
  label.read_new(stream, entry);
  read_long_text(stream);
}

void TEXTBLOCK::read_long_text(STREAM& stream)
{
  // Taken as unsigned, a stored -1 becomes 4294967295 and is caught by the check against the bytes
  // left.
  const uint32_t n = uint32_t(read_int32(stream, "a text block's length"));
  if (n <= uint32_t(LABEL_MAX)) return;
  const int64_t here = stream.tell();
  // Goes to the end to learn how many bytes remain, then back to where the text starts.
  stream.seek(0, 2);
  const int64_t end = stream.tell();
  stream.seek(here, 0);
  if (here < 0 || int64_t(n) > end - here)
    raise_stream_error(stream, "corrupt record: a text block of %u bytes with %lld left", n,
                       static_cast<long long>(end - here));
  char* block = static_cast<char*>(std::malloc(size_t(n) + 1));
  if (!block) out_of_memory_handler();
  if (stream.read(block, int32_t(n)) != int32_t(n)) {
    std::free(block);
    raise_stream_error(stream, "data ends inside a text block");
  }
  // The NUL is not stored, hence the extra byte allocated.
  block[n] = 0;
  text_ = block;
  std::memset(label.text, 0, sizeof label.text);
}
