// The 2D text dialog "TEXT_EDIT": the text, its justification, the graphics
// style it is drawn in (against the global styles) and its font, with a
// sample. It edits one working copy and gives it back only on OK.
#include <strings.h>

#include <cstring>

#include "foundation/coordio.h"
#include "graphics/designcfg.h"
#include "graphics/gfxtext.h"
#include "graphics/printcmds.h"
#include "graphics/styledlg.h"
#include "graphics/styledlg_common.h"
#include "graphics/stylelist.h"
#include "winframe/appldata.h"
#include "winframe/button.h"
#include "winframe/colour.h"
#include "winframe/combobox.h"
#include "winframe/editbox.h"
#include "winframe/spinedit.h"

namespace {
// The radio buttons' justification bits: Left, Centre, Right; Top, Middle, Bottom.
constexpr uint16_t HORIZONTAL[3] = {0, 2, 1};
constexpr uint16_t VERTICAL[3] = {4, 8, 0};
// Only these two can follow the parent here, matching the form's two follow boxes, FP_PWIDTH and
// FP_PCOLOUR.
constexpr uint16_t FOLLOW_BITS = GS_FOLLOW_PEN_WIDTH | GS_FOLLOW_PEN_COLOUR;

struct TEXTSTATE {
  GFXTEXT* edited = nullptr;
  GSTYLE own;  // the values the follow boxes bring back, and their bits as last seen
  int parent_index = -1;
  // Button positions 0 to 2, not justification bits; the tables above turn one into the other.
  uint16_t horizontal = 0, vertical = 0;
} state;

// One for the program's run.
GFXTEXT& working()
{
  // Static because the controls are bound to addresses inside it; copy_text refills it at each
  // opening.
  static GFXTEXT text;
  return text;
}

// Everything the dialog edits, the object size and type included.
void copy_text(GFXTEXT& to, const GFXTEXT& from)
{
  to.size = from.size;
  to.type = from.type;
  to.style = from.style;
  to.placement = from.placement;
  to.justification = from.justification;
  to.height = from.height;
  to.width = from.width;
  std::memcpy(to.face, from.face, sizeof to.face);
  to.style_flags = from.style_flags;
  std::memcpy(to.text, from.text, sizeof to.text);
  to.keep_reach();
}

// The button of the word's bits; bits of no button count as 0 (left, bottom).
uint16_t button_of(const uint16_t (&table)[3], uint16_t bits)
{
  for (uint16_t i = 0; i < 3; ++i)
    if (table[i] == bits) return i;
  // Horizontal bits of 3 match no button, so the search is repeated with 0 and gives button 0,
  // left; vertical bits of 12 end at button 2, bottom. The recursion stops because both tables
  // contain 0.
  return button_of(table, 0);
}

void bind_buttons(FORM* f, const char* name, uint16_t* index)
{
  auto* group = dynamic_cast<CHECKGROUP*>(style_ctl(f, name));
  if (!group) return;
  // The group works directly on the caller's 16-bit index, hence 'W', and exchange(1) shows its
  // present value.
  group->var = index;
  group->width = 'W';
  group->flags |= CF_D;
  group->exchange(1);
}

void bind_controls(FORM* f, GFXTEXT& t)
{
  if (auto* s = dynamic_cast<TEXTEDIT*>(style_ctl(f, "STRING"))) s->bind(t.text, sizeof t.text, GFXTEXT_MAX);
  bind_buttons(f, "HJUST", &state.horizontal);
  bind_buttons(f, "VJUST", &state.vertical);
  // Names first, then the index that counts into them; the face list below is likewise filled
  // before its text is bound.
  fill_style_names(f, global_gstyles(), false);
  if (auto* box = dynamic_cast<COMBOBOX*>(style_ctl(f, "STYLELIST"))) box->bind_index(&state.parent_index);
  bind_length_field(f, "PWIDTH", &t.style.pen_width, 12700);
  if (auto* c = dynamic_cast<COLOURBTN*>(style_ctl(f, "PCOLOUR")))
    c->bind(reinterpret_cast<COLORREF*>(&t.style.pen_colour));
  for (const char* n : {"FP_PWIDTH", "FP_PCOLOUR"})
    if (auto* b = dynamic_cast<CHECKBTN*>(style_ctl(f, n))) b->bind(&t.style.flags, 'W');
  fill_face_list(f, t.face);
  if (auto* face = dynamic_cast<COMBOBOX*>(style_ctl(f, "FONTFACE"))) face->bind_text(t.face, sizeof t.face);
  bind_length_field(f, "HEIGHT", &t.height, 25400);
  bind_length_field(f, "WIDTH", &t.width, 25400);
  for (const char* n : {"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT"})
    if (auto* b = dynamic_cast<CHECKBTN*>(style_ctl(f, n))) b->bind(&t.style_flags, 'W');
}

// The stroke font takes a width and a pen width, TrueType faces the effects.
void enable_controls(FORM* f, const GFXTEXT& t)
{
  // The default font is only a placeholder name, so it is resolved first; if it stands for the
  // stroke font, the stroke controls apply.
  const char* face = strcasecmp(t.face, DEFAULT_FONT) == 0 ? default_face_name() : t.face;
  const bool stroke = strcasecmp(face, VECTOR_FONT) == 0;
  style_enable(f, "WIDTH", stroke, true);
  style_enable(f, "FP_PWIDTH", stroke, false);
  style_enable(f, "PWIDTH", stroke && !(t.style.flags & GS_FOLLOW_PEN_WIDTH), true);
  style_enable(f, "PCOLOUR", !(t.style.flags & GS_FOLLOW_PEN_COLOUR), true);
  for (const char* n : {"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT"}) style_enable(f, n, !stroke, false);
}

GSTYLEDEF* chosen_parent()
{
  GSTYLELIST& list = global_gstyles();
  // The index is -1 while no style is chosen, so it is checked before use; callers get null for no
  // parent.
  return state.parent_index >= 0 && state.parent_index < list.count ? list.at(state.parent_index) : nullptr;
}

}  // namespace

int edit_text_handler(FORM* f, UINT message, WPARAM wParam, LPARAM)
{
  GFXTEXT& t = working();
  switch (message) {
    case MSG_FORM_INIT: {
      state = TEXTSTATE{};
      state.edited = f->next_pointer<GFXTEXT>();
      // With no text to edit, state.edited stays null and the later messages return early on it.
      if (!state.edited) return 0;
      copy_text(t, *state.edited);
      // Kept apart from the working style so that clearing a follow box can bring back the text's
      // own value.
      state.own = t.style;
      state.horizontal = button_of(HORIZONTAL, t.justification & 0x3);
      state.vertical = button_of(VERTICAL, t.justification & 0xC);
      state.parent_index = t.style.parent ? style_index(global_gstyles(), t.style.parent) : -1;
      ++f->handler_suspended;
      bind_controls(f, t);
      enable_controls(f, t);
      --f->handler_suspended;
      break;
    }
    case MSG_COMBO_CHANGE:
      if (f->control_by_id(static_cast<int>(wParam)) == style_ctl(f, "STYLELIST") && chosen_parent()) {
        // The new parent's values go into the working style first; exchange_all(1) then carries
        // them to the controls.
        ++f->handler_suspended;
        take_parent(t.style, chosen_parent());
        f->exchange_all(1);
        --f->handler_suspended;
      }
      break;
    case MSG_FORM_APPLY:
      if (!state.edited) return 0;
      // Collects what is still only in the controls before the working copy is read.
      f->exchange_all(0);
      // The positions turn back into bits: centre (1) and top (0) give 2 | 4 = 6. The remainder
      // keeps the index inside the table.
      t.justification = uint16_t(HORIZONTAL[state.horizontal % 3] | VERTICAL[state.vertical % 3]);
      copy_text(*state.edited, t);
      return 0;
    case MSG_COMBO_EDIT:
    case MSG_BUTTON_NOTE:
    case MSG_TEXT_CHANGE:
    case MSG_INT_CHANGE:
    case MSG_STATIC_PAINT:
    case MSG_COLOUR_CHANGED:
    case MSG_SPIN_CHANGE:
      break;
    default:
      return 0;
  }
  if (!state.edited) return 0;
  ++f->handler_suspended;
  // A true result means that values in the style changed, so the controls are reloaded; enabling
  // comes after, as it reads the follow bits.
  if (reconcile_followed(t.style, state.own, chosen_parent(), FOLLOW_BITS)) f->exchange_all(1);
  enable_controls(f, t);
  --f->handler_suspended;
  draw_text_sample(f, t.text_style(), t.style.pen_width);
  return 0;
}

int GFXTEXT::edit()
{
  register_graphics_dialogs();
  if (!dialog_exists("TEXT_EDIT")) {
    gfx_message('E', "Cannot edit this object!");
    return 0;
  }
  int accepted = 0;
  FORM form(appln_data.frame_window, "TEXT_EDIT", false, edit_text_handler, nullptr);
  if (form.hwnd) {
    FORMARGS run{FORMARG::pointer(this)};
    const int code = form.run_modal(&run);
    // Any result other than cancel or -1 counts as accepted; if the window could not be made, the
    // answer stays 0.
    accepted = code != IDCANCEL && code != -1;
  }
  // A size of 0 marks a text that has not been given one yet. Once it has characters, its settings
  // become the defaults for later texts, with height and width multiplied up to the unit the
  // defaults use.
  if (size == 0 && text[0]) {
    TEXTDEFAULTS& d = design_config().text;
    d.justification = justification;
    d.style_flags = style_flags;
    d.height = height * program_unit_divisor;
    d.width = width * program_unit_divisor;
    d.set_face(face);
  }
  // Computed after the test above, which relies on the old size: "ABC" gives 103. A text with size
  // 0 that is still empty keeps 0.
  if (size != 0 || text[0]) size = uint32_t(std::strlen(text)) + 100;
  return accepted;
}
