#pragma once
// The one open design: its path, header with the title-block data, the root
// sheet instances and the circuits. Exactly one instance is current; its
// circuit's two lists are the current sheet (design_state).
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "design/placedobj.h"
#include "design/sheetinst.h"

class STREAM;
class PAT;

struct DSNHEADER {
  static constexpr int SIZE = 168;
  // The 168 bytes as stored; a read text always ends inside its field.
  void write(STREAM& stream) const;
  void read(STREAM& stream);

  char title[32] = {};
  char document[22] = {};
  char revision[4] = {};
  char author[32] = {};
  char created_text[28] = {};
  char modified_text[28] = {};
  uint16_t version = 404;
  uint16_t format = 401;
  uint16_t unused = 0;
  uint32_t created = 0;
  uint32_t modified = 0;
  uint16_t last_sheet_number = 0;
  uint16_t global_power = 1;
  uint32_t zero = 0;
};

// "%x" of a time in the C locale (times are unsigned 32-bit).
std::string c_locale_date(uint32_t time);

class DESIGNDOC {
 public:
  DESIGNDOC();
  ~DESIGNDOC();
  DESIGNDOC(const DESIGNDOC&) = delete;
  DESIGNDOC& operator=(const DESIGNDOC&) = delete;

  // A new empty design named name ("UNTITLED.DSN" for null).
  void reset(const char* name);
  void clear();
  void add_root_sheet();
  // Only a root, and never the last one; 1 when removed.
  int remove_sheet();
  void sort_root_sheets();
  void select_sheet(SHEETINST* instance);
  void close_sheet();
  void select_by_ordinal(int n);
  // 1-based position in the walk; 0 when absent.
  int sheet_ordinal(const SHEETINST* instance);
  void enter_child_sheet(PLACEDOBJ* object);
  void exit_to_parent();
  SHEETINST* first_sheet(bool select);
  SHEETINST* next_sheet();
  int count_sheets();
  void untag_all();
  int find_sheet(const char* ref);
  // A property assignment tool action on the objects (not wires) of the
  // current sheet, or of every sheet; every object or the tagged ones. The
  // sheet that was current is current again. The number that took it.
  int assign_on_sheets(PAT* action, bool all_sheets, bool all_objects);
  void tidy();
  // Lines in the OEM code page's box characters, the instances and the current one's index.
  void list_sheet_tree(bool all, std::vector<std::string>& lines, std::vector<SHEETINST*>& instances,
                       int& current_index);
  // "@KEYWORD" texts give their title-block value; others come back as they are.
  const char* title_field(const char* text);
  SHEETDATA* find_or_make_sheetdata(const char* name);
  void clear_sheetdata();

  SHEETINST* current() const { return current_; }
  SHEETDATA* current_data() const { return current_data_; }

  std::string file_name;
  DSNHEADER header;
  uint32_t backannotation_number = 0;
  std::vector<std::unique_ptr<SHEETINST>> roots;
  // Sorted by name with the natural compare.
  std::vector<std::unique_ptr<SHEETDATA>> circuits;
  // Reads a circuit not loaded yet: from its module file by default.
  void (*load_circuit)(DESIGNDOC& design, SHEETDATA& data) = nullptr;
  // The clock, for tests that need fixed dates.
  static uint32_t (*clock)();

 private:
  SHEETINST* current_ = nullptr;
  SHEETDATA* current_data_ = nullptr;
  std::deque<SHEETINST*> walk_;
  bool walk_selects_ = false;
};

DESIGNDOC& design();
