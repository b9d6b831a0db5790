// The sheet instance record of the design file: name, title, flags, the
// reference and child tables (children recursively) and the circuit's name.
#include <cstring>

#include "design/compobj.h"
#include "design/sheetinst.h"
#include "foundation/stream.h"

namespace {

// Ids and counts are unsigned: 40000 comes back from a signed 16-bit read as -25536 and the cast
// restores it.
uint16_t read_u16(STREAM& stream, const char* what) { return uint16_t(read_int16(stream, what)); }

// A short string cut to its field.
void read_field(char* field, size_t size, STREAM& stream)
{
  // The string is read whole before it is cut, so the stream stands at the next field whatever the
  // length.
  char buffer[256];
  read_pstring(buffer, stream);
  copy_bounded(field, size, buffer);
}

}  // namespace

void SHEETINST::write(STREAM& stream) const
{
  // read() takes the fields in this same order, so a change here needs its counterpart there.
  // number is not in the record.
  write_pstring(name, stream);
  write_pstring(title, stream);
  write_int16(local_part_names, stream);
  write_int16(annotator_start, stream);
  write_int16(spare, stream);
  write_int16(int(references.size()), stream);
  for (const auto& entry : references) {
    write_int16(entry->object_id, stream);
    write_int32(int32_t(entry->eid), stream);
    write_pstring(entry->ref, stream);
    write_int16(entry->pin_text_id, stream);
    // No count follows an id of 0; read() relies on that.
    if (!entry->pin_text_id) continue;
    // An id without texts still writes a count, 0, because read() expects one after a nonzero id.
    uint16_t count = entry->pin_texts ? entry->pin_text_count : 0;
    write_int16(count, stream);
    for (uint16_t i = 0; i < count; ++i) {
      stream.write(entry->pin_texts[i].name, sizeof entry->pin_texts[i].name);
      stream.write(entry->pin_texts[i].number, sizeof entry->pin_texts[i].number);
    }
  }
  write_int16(int(children.size()), stream);
  for (const auto& entry : children) {
    write_int16(entry->child_id, stream);
    entry->child->write(stream);
  }
  write_pstring(data ? data->name : "", stream);
}

void SHEETINST::read(STREAM& stream, const SHEETDATA_FINDER& find, int depth)
{
  // The outermost record is depth 0, so 32 levels pass and a record at depth 32 is refused before
  // it is read.
  if (depth >= MAX_DEPTH)
    raise_stream_error(stream, "sheet instance at offset %lld nests deeper than %d", (long long)stream.tell(),
                       MAX_DEPTH);
  read_field(name, sizeof name, stream);
  read_field(title, sizeof title, stream);
  local_part_names = read_int16(stream, "a sheet instance");
  annotator_start = read_int16(stream, "a sheet instance");
  spare = read_int16(stream, "a sheet instance");
  references.clear();
  for (uint16_t n = read_u16(stream, "a reference table"); n > 0; --n) {
    auto entry = std::make_unique<REFENTRY>();
    entry->object_id = read_u16(stream, "a reference entry");
    entry->eid = uint32_t(read_int32(stream, "a reference entry"));
    // Lifts the counter to the highest EID read: after 4, 9 and 7 it stands at 9, and the next new
    // entry gets 10.
    if (entry->eid > design_eid_counter) design_eid_counter = entry->eid;
    read_field(entry->ref, sizeof entry->ref, stream);
    entry->pin_text_id = read_u16(stream, "a reference entry");
    if (entry->pin_text_id) {
      uint16_t count = read_u16(stream, "a pin-text count");
      // Zeroed, with room for one record even when the count is 0, so the pointer is not null.
      entry->pin_texts.reset(new PINTEXTREC[count ? count : 1]());
      entry->pin_text_count = count;
      for (uint16_t i = 0; i < count; ++i) {
        PINTEXTREC& r = entry->pin_texts[i];
        stream.read_exact(r.name, sizeof r.name, "a pin-text record");
        stream.read_exact(r.number, sizeof r.number, "a pin-text record");
        r.name[sizeof r.name - 1] = 0;
        r.number[sizeof r.number - 1] = 0;
      }
    }
    references.push_back(std::move(entry));
  }
  children.clear();
  for (uint16_t n = read_u16(stream, "a child table"); n > 0; --n) {
    auto entry = std::make_unique<CHILDENTRY>();
    entry->child_id = read_u16(stream, "a child entry");
    entry->child = std::make_unique<SHEETINST>(this);
    entry->child->read(stream, find, depth + 1);
    children.push_back(std::move(entry));
  }
  char circuit[SHEETDATA::NAME_SIZE];
  read_field(circuit, sizeof circuit, stream);
  // Only a name is stored; find turns it into the circuit, and without find the instance has none.
  data = find ? find(circuit) : nullptr;
}
