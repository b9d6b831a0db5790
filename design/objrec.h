#pragma once
// The record types of object data sections, and the section writer the
// design writer runs straight into its own memory.
#include <cstdint>

class MEMSTREAM;
class OBJLIST;

enum : int {
  OBJREC_COMPONENT = 0,
  OBJREC_DOT = 1,
  OBJREC_SCRIPT = 2,
  OBJREC_SUBCIRCUIT = 5,
  OBJREC_PIN = 6,
  OBJREC_TERMINAL = 16,
  OBJREC_GRAPHIC = 32,
};

// Appends a section to out, whose byte 0 lies at offset base of the file
// (the wire slots hold file offsets).
void write_objects_into(OBJLIST& objects, MEMSTREAM& out, int64_t base, int tagged_only);
