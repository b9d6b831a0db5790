#pragma once
// One line of free text: the stroke font or a TrueType face, coloured and
// stroked by its graphics style. A text starting with '@' is drawn through
// the substitution hook (the open design's title-block fields).
#include <cstring>

#include "graphics/gfxobj.h"
#include "graphics/tstyle.h"

// At most 40 characters in every form; longer stored texts are cut.
inline constexpr int GFXTEXT_MAX = 40;
// Field bytes ahead of the text; the text, its NUL and three spare bytes follow.
inline constexpr int32_t GFXTEXT_FIXED = 60;

// Title-block fields for texts starting with '@'; null draws them as they are.
using TEXT_SUBSTITUTE = const char* (*)(const char* text);
extern TEXT_SUBSTITUTE text_substitute;

class GFXTEXT : public GFXOBJ {
 public:
  // Placement zero, size 0, no text.
  GFXTEXT();
  // The current text defaults; size 0 without a text.
  GFXTEXT(const PLACEMENT& placement, GSTYLEDEF* entry, const char* text);

  GFXOBJ* clone(int) const override { return new GFXTEXT(*this); }
  IBOX& bounds(IBOX& out) const override;
  // Stroke-font texts only: other faces are measured through the device,
  // whose faces and default-face substitution can change under a text.
  IBOX reach_box() const override;
  int origin(PLACEMENT& out) const override;
  void transform(const PLACEMENT& placement) override;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override;
  int edit() override;
  void load_narrow_record(RECCURSOR& cursor) override;
  void rescale(int32_t a, int32_t b) override;
  int read_text(FILE* file) override;
  void write_text(FILE* file) const override;

  int32_t field_bytes() const override { return GFXTEXT_FIXED + int32_t(std::strlen(text)) + 4; }
  int fits(int32_t n) const override { return n >= GFXTEXT_FIXED + 4; }
  void put_fields(uint8_t* out) const override;
  int get_fields(const uint8_t* in, int32_t n) override;
  int get_old_fields(const uint8_t* record, int64_t length, int version) override;

  // Copies at most 40 characters; the size follows (0 stays 0 for an empty text).
  void set_text(const char* value);
  // The text style it is drawn and measured with.
  TSTYLE text_style() const;
  // The face, flags, height and width of the current text defaults.
  void take_defaults();

  PLACEMENT placement;
  uint16_t justification = 0;
  int32_t height = 0;
  int32_t width = 0;
  char face[TSTYLE_FACE_SIZE] = {};
  uint16_t style_flags = 0;
  char text[GFXTEXT_MAX + 1] = {};

 protected:
  int hit_shape(IPOINT point, int32_t& limit) const override;

 private:
  int read_fields_text(FILE* file);
};
