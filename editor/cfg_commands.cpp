/*
 * Lets the user edit the graphics text style and the junction dots through modal forms, and builds
 * the list of faces such forms offer. Each command lends the form pointers, stops if it was not
 * accepted, then derives the drawing colours again before redrawing, so that the redraw shows the
 * new values. The text command edits local copies, because its justification has to be translated
 * between radio positions and bits; the dots command lends the block's own fields.
 */
#include "editor/cfg_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/designcfg_block.h"
#include "editor/editor_view.h"
#include "graphics/designcfg.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "winframe/form.h"

namespace {

// Radio positions Left, Centre, Right and Top, Middle, Bottom as justification bits.
constexpr uint16_t HORIZONTAL[3] = {0, 2, 1};
constexpr uint16_t VERTICAL[3] = {4, 8, 0};

// Bits 2 in HORIZONTAL give position 1, Centre. A pattern missing from the table, such as 3, falls
// back to position 0.
int16_t position_of(const uint16_t (&values)[3], uint16_t bits)
{
  for (int16_t i = 0; i < 3; i++)
    if (values[i] == bits) return i;
  return 0;
}

// Returning 1 keeps the enumeration going; 0 would stop it at this face.
int add_truetype(const LOGFONT* font, const TEXTMETRIC*, DWORD type, LPARAM data)
{
  if (type & TRUETYPE_FONTTYPE) reinterpret_cast<std::vector<std::string>*>(data)->emplace_back(font->lfFaceName);
  return 1;
}

bool accepted(const FORM_OPENED& o) { return o.result && o.result->accepted; }

}  // namespace

std::vector<std::string> enum_fonts()
{
  std::vector<std::string> faces;
  HDC dc = GetDC(nullptr);
  if (dc) {
    EnumFontFamilies(dc, nullptr, add_truetype, reinterpret_cast<LPARAM>(&faces));
    ReleaseDC(nullptr, dc);
  }
  // Sorting comes first because unique drops only neighbouring duplicates. An installed "Vector
  // Font" is removed so that the one put in front stays the only one.
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  faces.erase(std::remove(faces.begin(), faces.end(), std::string("Vector Font")), faces.end());
  faces.insert(faces.begin(), "Vector Font");
  return faces;
}

// The table points into the strings of faces, so faces must be complete before it is filled and
// unchanged afterwards. A copied FACE_CHOICE would still point at the original's strings.
FACE_CHOICE::FACE_CHOICE(bool with_default_font) : faces(enum_fonts())
{
  if (with_default_font) faces.insert(faces.begin(), "Default Font");
  for (const std::string& f : faces) table.push_back(f.c_str());
  count = static_cast<int>(table.size());
}

void graphics_text_command(EDITCTX&)
{
  FACE_CHOICE choice(true);
  DESIGNBLOCK& b = design_block;
  char face[sizeof b.text_face] = {};
  std::snprintf(face, sizeof face, "%s", b.text_face);
  // The low two bits are horizontal, the next two vertical: 0x1009 gives 1, Right, and 8, Middle.
  int16_t horizontal = position_of(HORIZONTAL, b.text_justification & 3);
  int16_t vertical = position_of(VERTICAL, b.text_justification & 0xC);
  uint32_t effects = b.text_effects;
  int32_t height = b.text_height, width = b.text_width;
  const FORMARGS args{FORMARG::text(face, sizeof face), FORMARG::pointer(choice.table.data()),
                      FORMARG::pointer(&choice.count),  FORMARG::pointer(&horizontal),
                      FORMARG::pointer(&vertical),      FORMARG::pointer(&effects),
                      FORMARG::pointer(&effects),       FORMARG::pointer(&effects),
                      FORMARG::pointer(&effects),       FORMARG::pointer(&height),
                      FORMARG::pointer(&width)};
  if (!accepted(open_form("cfg_sgtf", args))) return;
  // A face no longer offered shows no choice: the old one stays.
  if (face[0]) std::snprintf(b.text_face, sizeof b.text_face, "%s", face);
  // The clamp keeps a position of -1 from indexing outside the tables. Centre with Bottom gives 2
  // | 0 | 0x1000 = 0x1002; other old bits are dropped.
  b.text_justification = static_cast<uint16_t>(HORIZONTAL[std::clamp<int16_t>(horizontal, 0, 2)] |
                                               VERTICAL[std::clamp<int16_t>(vertical, 0, 2)] | 0x1000);
  b.text_effects = effects;
  b.text_height = height;
  b.text_width = width;
  derive_design_colours(b, design_config());
  editor_view().redraw_all();
}

void junction_dots_command(EDITCTX&)
{
  const FORMARGS args{FORMARG::pointer(&design_block.dot_size), FORMARG::pointer(&design_block.dot_shape)};
  if (!accepted(open_form("cfg_jdcf", args))) return;
  derive_design_colours(design_block, design_config());
  editor_view().redraw_all();
}
