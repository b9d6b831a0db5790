#pragma once
// The design hierarchy: what a circuit contains (SHEETDATA: its objects and
// wires, shared by every use) and where it is used (SHEETINST: one instance
// in the tree, with the annotation that differs between uses). Child
// instances are owned through their parent's child table.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/devicedef.h"
#include "design/objlist.h"
#include "foundation/ibox.h"
#include "foundation/strdict.h"

class SHEETINST;
class STREAM;

class SHEETDATA {
 public:
  static constexpr int NAME_SIZE = 16;
  // Without a name: "CCT%03d" of a program-wide serial.
  explicit SHEETDATA(const char* name);
  SHEETDATA();
  ~SHEETDATA();
  SHEETDATA(const SHEETDATA&) = delete;
  SHEETDATA& operator=(const SHEETDATA&) = delete;

  IBOX sheet_box() const;
  // The editor's current sheet size becomes this circuit's; both lists
  // bring their extents up to date.
  void apply_sheet_size(IBOX& old_box, IBOX& new_box);
  // The first 8 characters of the name with ".MOD".
  const char* module_file_name() const { return module_file; }

  char name[NAME_SIZE] = {};
  char module_file[NAME_SIZE] = {};
  int32_t external = 0;
  int32_t file_offset = 0;
  uint16_t used = 0;
  uint16_t loaded = 1;
  uint16_t next_object_id = 1;
  uint16_t next_pin_text_id = 1;
  uint16_t next_child_id = 1;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t spare = 0;
  OBJLIST objects;
  OBJLIST wires;
};

struct REFENTRY {
  uint16_t object_id = 0;
  uint32_t eid = 0;
  char ref[16] = {};
  uint16_t pin_text_id = 0;
  uint16_t pin_text_count = 0;
  std::unique_ptr<PINTEXTREC[]> pin_texts;
  uint8_t used = 0;
  uint8_t tagged = 0;
};

struct CHILDENTRY {
  uint16_t child_id = 0;
  std::unique_ptr<SHEETINST> child;
  uint8_t used = 0;
};

// Finds the circuit a stored instance names; null leaves it without contents.
using SHEETDATA_FINDER = std::function<SHEETDATA*(const char* name)>;

class SHEETINST : public STRDICT {
 public:
  // Instance records nest at most this deep in a file.
  static constexpr int MAX_DEPTH = 32;

  // A root ("ROOT%02d" of the number) or a child (unnamed) of a circuit.
  SHEETINST(SHEETINST* parent, int16_t number, SHEETDATA* data);
  // For the netlist compiler: named, no circuit, local part names.
  SHEETINST(SHEETINST* parent, const char* name);
  // Being read.
  explicit SHEETINST(SHEETINST* parent);
  ~SHEETINST() override;
  SHEETINST(const SHEETINST&) = delete;
  SHEETINST& operator=(const SHEETINST&) = delete;

  // Sorts the children by name and adds them to the list, at the end with
  // append, else in front in table order; marks the circuit used.
  int list_children(std::vector<SHEETINST*>& list, bool append);
  // Names from the root down joined by '_'; the root's own only with with_root.
  const char* hier_path(bool with_root);
  // The tables against the current sheet's objects (this instance must be current).
  void sync_tables(bool add_resets);
  void store_annotation();
  void apply_annotation();
  bool has_reference(const char* ref) const;
  void clear_tag_marks();
  CHILDENTRY* find_child(uint16_t id);
  void sort_children();
  void delete_children() { children.clear(); }
  // The instance record, children included.
  void write(STREAM& stream) const;
  // Short strings are cut to their fields and pin texts end in NUL; a nest
  // deeper than MAX_DEPTH or a short record raises ERR_STREAM_DATA.
  void read(STREAM& stream, const SHEETDATA_FINDER& find, int depth = 0);

  char name[16] = {};
  char title[32] = {};
  int16_t number = 0;
  int16_t local_part_names = 0;
  int16_t annotator_start = 0;
  int16_t spare = 0;
  SHEETINST* parent = nullptr;
  SHEETDATA* data = nullptr;
  std::vector<std::unique_ptr<REFENTRY>> references;
  std::vector<std::unique_ptr<CHILDENTRY>> children;

  // Live instances; the design's EID counter returns to 0 with the last.
  static int32_t live_count;

 private:
  void sync_pass(bool add_resets, bool store);

  std::string path_;
};

// The design-wide entity-id counter.
extern uint32_t design_eid_counter;
// The circuit of a name, made (and added to the design) when missing.
using SHEETDATA_LOOKUP = SHEETDATA* (*)(const char* name);
extern SHEETDATA_LOOKUP find_or_make_sheetdata_hook;
