#pragma once
// The short texts that sheet objects carry (a component's reference and
// value, a pin's or wire's name): LABEL, at most 15 characters with a
// placement, a justification and a text style; and TEXTBLOCK, keyed property
// text shown as lines under an embedded label. Text in braces is hidden and
// shows on screen only as "<TEXT>" when nothing else of a block is visible.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ibox.h"
#include "foundation/placement.h"
#include "foundation/proptext.h"
#include "graphics/tstyle.h"

class GFXDVC;
class STREAM;

inline constexpr int LABEL_MAX = 15;

// Drawing modes of labels and text blocks.
enum : int {
  LABEL_DRAW = 0,
  LABEL_DRAG = 2,     // the text box filled in paper XOR drag colour
  LABEL_OUTLINE = 3,  // labels: nothing; text blocks: the box outlined
};

class LABEL {
 public:
  // Empty, visible stroke-font style, identity placement, the default justification.
  LABEL();

  void init(const char* text, TSTYLEDEF* entry);
  // At most 15 characters; null empties it.
  void set_text(const char* value);
  void place(const PLACEMENT& placement, uint16_t justification);
  // With keep_readable a readable label stays readable and an unreadable one
  // unreadable: a turn that changes that is undone by half a turn and the
  // justification swapped.
  void transform(const PLACEMENT& placement, int keep_readable);
  IBOX& bounds(IBOX& out) const;
  int hit_test(IPOINT point) const;
  void draw(GFXDVC& device, int mode, int32_t pen_width, int32_t flags) const;
  // Stored texts past 15 characters are read and dropped.
  void read(STREAM& stream);
  // What init(nullptr, entry) then read(stream) give, without setting up the
  // style that a stored one replaces.
  void read_new(STREAM& stream, TSTYLEDEF* entry);
  void write(STREAM& stream) const;
  void assign(const LABEL& other) { *this = other; }

  // The text flags it is measured and drawn with ('$' toggles an overbar).
  int32_t text_flags() const { return int32_t(justification) | 0x4000; }

  char text[LABEL_MAX + 1] = {};
  PLACEMENT placement;
  uint16_t justification = 0;
  TSTYLE style;
};

// One line of a text block: its visible characters, and whether hidden ones were met.
struct TEXTLINE {
  std::string visible;
  bool hidden = false;
};

class TEXTBLOCK : public PROPTEXT {
 public:
  explicit TEXTBLOCK(const char* text = nullptr, TSTYLEDEF* entry = nullptr);
  TEXTBLOCK(const TEXTBLOCK& other);
  TEXTBLOCK& operator=(const TEXTBLOCK& other);
  ~TEXTBLOCK() override;

  void clone_from(const TEXTBLOCK& other);
  void assign(const TEXTBLOCK& other);
  // Texts of at most 15 characters live in the label's text field, longer ones on the heap.
  void set_text(const char* value);
  void set(const char* value) override { set_text(value); }
  char* grow(int32_t n) override;
  // After a byte-for-byte copy of the owner: own storage for the copy.
  void reset_storage();

  IBOX& bounds(IBOX& out, int placeholder) const;
  void draw(GFXDVC& device, int mode, int32_t flags) const;
  // A length past the bytes left in the stream is refused (error 210) before anything is allocated.
  void read(STREAM& stream);
  // What init's style from entry then read(stream) give (see LABEL::read_new).
  void read_new(STREAM& stream, TSTYLEDEF* entry);
  void write(STREAM& stream) const;

  // The lines as shown.
  std::vector<TEXTLINE> lines() const;
  bool is_inline() const { return text_ == label.text; }

  LABEL label;

 private:
  void free_heap();
  void read_long_text(STREAM& stream);
};
