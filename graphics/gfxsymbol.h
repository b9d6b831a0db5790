#pragma once
// Symbol definitions (named groups of graphic objects in the symbol's own
// frame) and the references that place them. References to markers (names
// starting with '$') mark positions inside a symbol and are not drawn.
// Definitions live in the symbol cache (libobj.h); references never own them.
#include "foundation/ptrarray.h"
#include "graphics/gfxobj.h"
#include "graphics/libobj.h"

class SORTARRAY;

// One entry of an explode keep list (a SORTARRAY keyed by name): the copy of
// a reference kept during an explode lands in object.
struct KEEPENTRY {
  char name[LIBOBJ_NAME_SIZE] = {};
  GFXOBJ* object = nullptr;
};

// A keep list of KEEPENTRY items (not owned).
class KEEPLIST : public SORTARRAY {
 public:
  KEEPLIST() : SORTARRAY(8, DUP_IGNORE) {}
  const char* key_of(const void* item) const override { return static_cast<const KEEPENTRY*>(item)->name; }
  void add(KEEPENTRY& entry) { insert(entry.name, &entry); }
};

// Bytes of a reference record.
inline constexpr int32_t SYMBOL_RECORD = 48;
inline constexpr int32_t SYMBOL_NARROW_RECORD = 38;
inline constexpr uint32_t SYMBOL_SIZE = 52;

class GFXSYMBOL : public GFXOBJ {
 public:
  // Type 8 when the definition's name starts with '$', else 6.
  GFXSYMBOL(const PLACEMENT& placement, SYMBOLDEF* definition);
  explicit GFXSYMBOL(int marker);

  GFXOBJ* clone(int) const override { return new GFXSYMBOL(*this); }
  IBOX& bounds(IBOX& out) const override;
  int hit_test(IPOINT point, int32_t& limit) const override;
  int origin(PLACEMENT& out) const override;
  int match_reference(const char* name, PLACEMENT* out) const override;
  void transform(const PLACEMENT& placement) override;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override;
  // A reference re-entering a definition being exploded stays a reference.
  void explode(SORTARRAY& keep, PTRARRAY& out, const PLACEMENT& placement) const override;
  // A re-entering reference adds nothing.
  int add_to_path(PATHDATA& path, const PLACEMENT& placement) const override;
  void replace_symbol(SYMBOLDEF* old_definition, SYMBOLDEF* new_definition) override;
  void register_style(SORTARRAY& symbols, SORTARRAY& styles) const override;
  void store_record(BYTEBUF& buffer) const override;
  void load_record(RECCURSOR& cursor) override;
  void load_narrow_record(RECCURSOR& cursor) override;
  void rescale(int32_t a, int32_t b) override;
  // A name longer than 19 characters refuses the line.
  int read_text(FILE* file) override;
  void write_text(FILE* file) const override;

  int32_t field_bytes() const override { return 0; }
  int fits(int32_t) const override { return 0; }
  void put_fields(uint8_t*) const override {}
  int get_fields(const uint8_t*, int32_t) override { return 0; }

  const char* name() const;

  PLACEMENT placement;
  SYMBOLDEF* definition = nullptr;

 private:
  // The cached definition of the name, or a placeholder made once with the alert.
  void bind(const char* name, const char* alert);
};

// Members of a definition, released by delete.
class GFXOBJLIST : public PTRARRAY {
 public:
  explicit GFXOBJLIST(int n = 0) : PTRARRAY(n) {}
  ~GFXOBJLIST() override { clear(); }
  void delete_item(void* item) override { delete static_cast<GFXOBJ*>(item); }
  GFXOBJ* at(int index) const { return static_cast<GFXOBJ*>(items[index]); }
};

class SYMBOLDEF : public LIBOBJ {
 public:
  explicit SYMBOLDEF(const char* name = "");
  ~SYMBOLDEF() override;
  SYMBOLDEF(const SYMBOLDEF&) = delete;
  SYMBOLDEF& operator=(const SYMBOLDEF&) = delete;

  // The cache's factory.
  static LIBOBJ* make_empty(const char* name);
  // A definition of the list's objects, turned into the symbol's frame by
  // the inverse of the origin; it takes them over and empties the list.
  static SYMBOLDEF* from_objects(const char* name, const PLACEMENT& origin, PTRARRAY& objects);

  void draw(const PLACEMENT& placement, SGDVC& device) override { render_preview(placement, device); }
  void write(BYTEBUF& buffer) const override { store(buffer); }
  void read(RECCURSOR& cursor) override { load(cursor); }

  // The union of the shape members' bounds (references are not drawn).
  IBOX& bounds(IBOX& out) const;
  int hit_test(IPOINT point, int32_t& limit) const;
  int find_marker(const char* name, PLACEMENT& out) const;
  void draw_members(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const;
  void explode(SORTARRAY& keep, PTRARRAY& out, const PLACEMENT& placement) const;
  // Stops at a definition already listed, so cycles end.
  void register_symbols(SORTARRAY& symbols, SORTARRAY& styles) const;
  void inherit_styles(GSTYLEDEF* entry);
  void render_preview(const PLACEMENT& placement, SGDVC& device) const;

  void store(BYTEBUF& buffer) const;
  // Wide cursors: the 12-byte header and the member records; narrow ones
  // the older form. Members of unknown type are skipped by their length and
  // reported once per definition.
  void load(RECCURSOR& cursor);

  // Appends an object (a null is not stored); the definition owns it.
  void add(GFXOBJ* object);
  int32_t count() const { return members.count; }
  GFXOBJ* member(int index) const { return members.at(index); }
  static bool is_reference(const GFXOBJ& object) { return object.match_reference(nullptr, nullptr) != 0; }

  GFXOBJLIST members;
};

// The definition of a name from the symbol cache, or null.
SYMBOLDEF* find_symbol(const char* name);
