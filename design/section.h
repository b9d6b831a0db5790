#pragma once
// Section files (.SEC): a block of tagged objects carried between designs.
// A signature, the format version, the unit scale and the block's box, then
// the object data section of the tagged objects. The header is read first,
// so that the caller can let the user place the box before the objects are
// read; they are read into lists of their own and join the sheet only once
// the whole section has been read.
#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"

class OBJLIST;
class STREAM;

// "TALO SECTION V4.0", 0x1A and 0: 19 bytes.
inline constexpr char SECTION_SIGNATURE[19] = "TALO SECTION V4.0\x1A";
inline constexpr int SECTION_VERSION = 401;

// The section of the tagged objects of objects with their box, emitted with
// one write; 1 when every byte was written.
int write_section(OBJLIST& objects, const IBOX& box, STREAM& stream);

struct SECTIONHEADER {
  int version = 0;
  int32_t unit_scale = 0;
  IBOX box = IBOX_EMPTY;  // in the program's units
};

enum class SECTIONHEAD { READ, NOT_SECTION, NEWER };

// The header at the start of the stream; a damaged one raises 210.
SECTIONHEAD read_section_header(STREAM& stream, SECTIONHEADER& header);

// The objects after the header, into lists of their own (marked). Damage
// raises 210; what was read stays in the lists, the caller's to drop.
void read_section_objects(STREAM& stream, const SECTIONHEADER& header, OBJLIST& objects, OBJLIST& wires);

// Copies the section's objects and the wires between them onto the current
// sheet (design_state), moved by offset; the copies are tagged and their
// annotation reset. The section's own lists are left as they were.
void join_section(OBJLIST& objects, OBJLIST& wires, const IPOINT& offset);
