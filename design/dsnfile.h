#pragma once
// The design file: object data sections (a sheet's objects, with the wires
// between them riding on matched wire slots), circuit records, the design
// with its caches, circuit table and sheet instances, and the snapshots the
// editor's undo and the autosave keep. Every writer collects its bytes in
// memory, back-fills offsets there and emits them once.
//
// Stored files are outside input: a record that does not fit its data
// raises ERR_STREAM_DATA (210) with the file, the record and its offset
// ("TEST.DSN: component record 3 at offset 4,312: data ends inside a label").
#include <cstdint>
#include <string>

class DESIGNDOC;
class OBJLIST;
class SHEETDATA;
class STREAM;

// --- Object data sections.

// "OBJECT DATA", a record per object (all, or the tagged ones only), the
// bodies of the wires whose both ends were written, 255. Objects of classes
// without a record are left out. Emitted with one write at the stream's
// position; the wire slots hold offsets in that stream.
void write_objects(OBJLIST& objects, STREAM& stream, int tagged_only);
// Reads a section at the stream's position: objects are appended to
// objects, wires to wires (the two lists are the current sheet meanwhile).
// mark_new leaves OBJ_MARK set on what was read. 0 when the stream holds no
// section there (nothing read), else 1. An unknown record type ends the
// section with an alert; the objects read before it stay.
int read_objects(OBJLIST& objects, OBJLIST& wires, STREAM& stream, int mark_new);

// --- The design.

// Results of read_design.
enum : int {
  DESIGN_READ = 0,
  DESIGN_CORRUPT = 1,  // not a design
  DESIGN_TOO_OLD = 2,  // format version below 300
  DESIGN_NEWER = 3,    // format version above 401
  DESIGN_CONVERT_FAILED = 4,
};

inline constexpr int EDITOR_STATE_SIZE = 68;

// What follows the root instances in a saved file.
struct DSNTRAILER {
  // The current sheet's place in the sheet walk, from 0.
  int ordinal = 0;
  // 1 when the editor's state block was stored.
  int has_editor_state = 0;
  uint8_t editor_state[EDITOR_STATE_SIZE] = {};
};

// The design file as the Save command writes it: header, configuration,
// caches, the circuits kept in the design, the table, the root instances
// and the trailer (the current sheet's ordinal and, when given, the editor's
// 68-byte state). External circuits go to their module files. Sets the
// modification time from DESIGNDOC::clock. 1 when every byte was written.
int write_design(DESIGNDOC& design, STREAM& stream, const uint8_t* editor_state);
// Reads a design into design (cleared first). 0 (DESIGN_READ) or one of the
// results above; corrupt data past the header raises ERR_STREAM_DATA. With
// trailer, the trailer of a saved file is read into it when present and the
// sheet it names is made current (past the last: the first root).
int read_design(DESIGNDOC& design, STREAM& stream, DSNTRAILER* trailer);

// Snapshots for undo and autosave: the design with every loaded circuit in
// the stream itself (external ones too; no module file is written), then the
// current sheet's ordinal. 1 when written.
int save_to_stream(DESIGNDOC& design, STREAM& stream);
// Clears the design and reads a snapshot; on failure a new root sheet is
// added and "Failed to reload backup data!" shown. 0 when read.
int load_from_stream(DESIGNDOC& design, STREAM& stream);

// Reads a circuit not loaded yet from its module file (DESIGNDOC::load_circuit).
void load_circuit(DESIGNDOC& design, SHEETDATA& data);

// The module files' folders (';'-separated); empty: the design's own folder.
// The text is read at each use, so a setting it points at is followed as it
// changes.
extern const char* design_module_path;
// The module file of a circuit found in the module folders, the name's case
// ignored; empty when there is none (or the name may not be a module file:
// only letters, digits, '_', '$' and '-').
std::string find_module_file(const DESIGNDOC& design, const SHEETDATA& data);
bool is_module_name(const char* name);

// Designs of older formats and editions go through run_converter (converter.h).

// The configuration section (at offset 256). The editor installs its
// write_design_config and read_design_config; until then the design layer's
// own keeps the stored 640-byte block whole (the built-in block for a new
// design) and writes and reads the global style lists.
struct DESIGNCONFIG_IO {
  void (*write)(STREAM& stream);
  void (*read)(STREAM& stream);
};
extern DESIGNCONFIG_IO design_config_io;
void write_kept_design_config(STREAM& stream);
void read_kept_design_config(STREAM& stream);
