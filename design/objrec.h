#pragma once
// The record types of object data sections, and the section writer the
// design writer runs straight into its own memory.
#include <cstdint>

#include "foundation/errtrap.h"

class MEMSTREAM;
class OBJLIST;
class STREAM;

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

// A data error (ERR_STREAM_DATA) raised again with the place in the file:
// "<file>: <kind> record <number> at offset <at>: <what went wrong>" (no
// number when it is negative). An error that already names its place, and
// any other error, goes on as it is.
[[noreturn]] void reraise_in_record(int32_t code, STREAM& in, const char* kind, int32_t number, int64_t at);

template <class WORK>
void in_record(STREAM& in, const char* kind, int32_t number, int64_t at, WORK&& work)
{
  const int32_t code = ERRTRAP::protect(work);
  if (code) reraise_in_record(code, in, kind, number, at);
}
