/*
 * Carries tagged objects between designs by way of a stream. Writing puts header and objects
 * together in memory; reading goes in three calls, header, objects, then join_section(), and the
 * header's unit scale must be handed on to the second. Joining tags the section's objects, lets
 * their list clone them onto the current sheet, and then tags the copies.
 */
#include "design/section.h"

#include <cstring>
#include <unordered_set>

#include "design/designstate.h"
#include "design/dsnfile.h"
#include "design/objlist.h"
#include "design/objrec.h"
#include "design/placedobj.h"
#include "foundation/coordio.h"
#include "foundation/memstream.h"

namespace {

// Keeps the factor the coordinate readers scale by for a read's lifetime.
struct UNITSCOPE {
  // Taken before the constructor's body runs, so it is the factor in force outside the scope.
  int32_t saved = file_unit_factor;
  explicit UNITSCOPE(int32_t factor) { file_unit_factor = factor; }
  ~UNITSCOPE() { file_unit_factor = saved; }
};

}  // namespace

int write_section(OBJLIST& objects, const IBOX& box, STREAM& stream)
{
  MEMSTREAM out;
  out.write(SECTION_SIGNATURE, int32_t(sizeof SECTION_SIGNATURE));
  write_int16(SECTION_VERSION, out);
  write_int32(program_unit_divisor, out);
  write_box(box, out);
  write_objects_into(objects, out, 0, 1);
  return stream.write(out.buffer(), out.size()) == out.size() ? 1 : 0;
}

SECTIONHEAD read_section_header(STREAM& stream, SECTIONHEADER& header)
{
  char signature[sizeof SECTION_SIGNATURE] = {};
  if (stream.read(signature, int32_t(sizeof signature)) != int32_t(sizeof signature)) return SECTIONHEAD::NOT_SECTION;
  // Ends the text for strcmp() whatever was read; the 19th byte is therefore not itself compared.
  signature[sizeof signature - 1] = 0;
  if (std::strcmp(signature, SECTION_SIGNATURE) != 0) return SECTIONHEAD::NOT_SECTION;
  header.version = static_cast<uint16_t>(read_int16(stream, "the section's version"));
  // The version was read as unsigned, so a stored -1 counts as 65535 and is newer than 401.
  if (header.version > SECTION_VERSION) return SECTIONHEAD::NEWER;
  header.unit_scale = read_int32(stream, "the section's unit scale");
  if (header.unit_scale <= 0)
    raise_stream_error(stream, "the section's unit scale %d is not a scale", header.unit_scale);
  UNITSCOPE units(header.unit_scale);
  read_box(header.box, stream);
  return SECTIONHEAD::READ;
}

void read_section_objects(STREAM& stream, const SECTIONHEADER& header, OBJLIST& objects, OBJLIST& wires)
{
  UNITSCOPE units(header.unit_scale);
  if (!read_objects(objects, wires, stream, 1)) raise_stream_error(stream, "no object data after the section's header");
}

void join_section(OBJLIST& objects, OBJLIST& wires, const IPOINT& offset)
{
  OBJLIST* sheet = design_state.objects;
  OBJLIST* sheet_wires = design_state.wires;
  if (!sheet || !sheet_wires) return;
  // Copies are found as what follows this object; on an empty sheet it is null and the search
  // starts at the first.
  SCHOBJ* last = sheet->last();
  // Wires present before the cloning, so that afterwards only the new ones are tagged.
  std::unordered_set<SCHOBJ*> had;
  for (SCHOBJ* w = sheet_wires->first(); w; w = OBJLIST::next(w)) had.insert(w);
  // A wire is copied once both its ends were: it counts its ends in the mark.
  wires.clear_marks();
  for (SCHOBJ* o = objects.first(); o; o = OBJLIST::next(o)) o->tag();
  objects.clone_tagged(offset.x, offset.y);
  for (SCHOBJ* o = objects.first(); o; o = OBJLIST::next(o)) o->untag();
  for (SCHOBJ* o = last ? OBJLIST::next(last) : sheet->first(); o; o = OBJLIST::next(o)) {
    o->tag();
    if (auto* placed = o->as_placed()) placed->reset_annotation();
  }
  for (SCHOBJ* w = sheet_wires->first(); w; w = OBJLIST::next(w))
    if (!had.count(w)) w->tag();
}
