#pragma once
// The autosave record: the design snapshot, then the design's file name as
// a short string at offset a, and a as the file's last 4 bytes. A file of a
// lone 4-byte 0 (after a new design) records no design.
#include <string>

class DESIGNDOC;
class STREAM;

// Writes the record at the stream's position, with one write; 1 when written.
int write_autosave_record(DESIGNDOC& design, STREAM& stream);

// The design name the record in stream holds; empty when it holds none or
// the name does not end where the offset says.
std::string autosave_name(STREAM& stream);

// The design under name, read from the record's snapshot at the stream's
// position, its lock file taken and kept. 0 when the snapshot read.
int recover_from_autosave(DESIGNDOC& design, const char* name, STREAM& stream);
