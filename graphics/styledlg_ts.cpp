// The text style dialogs: the style page of the label and script editors,
// and the global text style list; the font list they offer.
#include <cstdio>
#include <cstring>

#include "foundation/coordio.h"
#include "graphics/gfxdvc.h"
#include "graphics/printcmds.h"
#include "graphics/sgdvc.h"
#include "graphics/styledlg.h"
#include "graphics/styledlg_common.h"
#include "graphics/stylelist.h"
#include "graphics/tstyle.h"
#include "platform/gdi/gdi.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/button.h"
#include "winframe/colour.h"
#include "winframe/editbox.h"
#include "winframe/spinedit.h"

namespace {
constexpr uint32_t FOLLOW_BITS = TS_FOLLOW_ALL;
const char* const SAMPLE_TEXT = "ABC abc XYZ xyz 123";

// A single page state, reset at each MSG_FORM_INIT; the controls keep pointers into its working
// style, so two such pages cannot be open at once.
STYLEPAGE<TSTYLELIST, TSTYLE> page;

struct GLOBALSTATE {
  TSTYLELIST* list = nullptr;
  TSTYLEDEF working;
} glob;

// Face names, sorted without case, each held once.
class FONTNAMES : public SORTARRAY {
 public:
  FONTNAMES() : SORTARRAY(100, DUP_REPLACE, strcasecmp) {}
  // The list is emptied here because, once this destructor has finished, a virtual call from the
  // base would no longer reach the delete_item below.
  ~FONTNAMES() override { clear(); }
  void delete_item(void* item) override { delete[] static_cast<char*>(item); }
};

// Called once per font by EnumFontFamilies; returning 1 keeps the enumeration going, also for the
// fonts it passes over.
int add_true_type(const LOGFONT* font, const TEXTMETRIC*, DWORD type, LPARAM data)
{
  if (!(type & TRUETYPE_FONTTYPE)) return 1;
  auto* list = reinterpret_cast<SORTARRAY*>(data);
  std::size_t n = std::strlen(font->lfFaceName);
  // The LOGFONT belongs to the enumeration, so the name is copied. The copy is both key and item
  // and passes to the list, whose delete_item must therefore free it with delete[].
  char* copy = new char[n + 1];
  std::memcpy(copy, font->lfFaceName, n + 1);
  list->insert(copy, copy);
  return 1;
}

// 'L' goes with the 32-bit flags of a text style, where the graphics style's 16-bit word takes
// 'W'.
void bind_flag(FORM* f, const char* name, uint32_t* flags)
{
  if (auto* b = dynamic_cast<CHECKBTN*>(style_ctl(f, name))) b->bind(flags, 'L');
}

void bind_text_style(FORM* f, TSTYLE& s, bool follow)
{
  if (auto* face = dynamic_cast<COMBOBOX*>(style_ctl(f, "FONTFACE"))) face->bind_text(s.face, TSTYLE_FACE_SIZE);
  bind_length_field(f, "HEIGHT", &s.height, 25400);
  bind_length_field(f, "WIDTH", &s.width, 25400);
  for (const char* n : {"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT", "VISIBLE"}) bind_flag(f, n, &s.flags);
  if (auto* c = dynamic_cast<COLOURBTN*>(style_ctl(f, "COLOUR"))) c->bind(reinterpret_cast<COLORREF*>(&s.colour));
  // The effect boxes above share the flags word with the follow bits, but are settings in their
  // own right and so are bound in both dialogs.
  if (!follow) return;
  for (const char* n : {"FP_FONTFACE", "FP_HEIGHT", "FP_WIDTH", "FP_BOLD", "FP_ITALIC", "FP_UNDERLINE", "FP_STRIKEOUT",
                        "FP_VISIBLE", "FP_COLOUR"})
    bind_flag(f, n, &s.flags);
}

void update_text(FORM* f, TSTYLE& s, bool follow)
{
  // Has to run first: the face may just have been changed, and TS_STROKE_FONT, read on the next
  // line, depends on it.
  s.classify_font();
  bool stroke = (s.flags & TS_STROKE_FONT) != 0;
  // True when the user may set the value here: in the global dialog, which passes `follow` as
  // false, or when the style does not take this value from its parent.
  auto free_of = [&](uint32_t bit) { return !follow || !(s.flags & bit); };
  style_enable(f, "FONTFACE", free_of(TS_FOLLOW_FACE), true);
  style_enable(f, "HEIGHT", free_of(TS_FOLLOW_HEIGHT), true);
  style_enable(f, "WIDTH", stroke && free_of(TS_FOLLOW_WIDTH), true);
  const struct {
    const char *value, *follow;
    uint32_t bit;
  } effects[] = {{"BOLD", "FP_BOLD", TS_FOLLOW_BOLD},
                 {"ITALIC", "FP_ITALIC", TS_FOLLOW_ITALIC},
                 {"UNDERLINE", "FP_UNDERLINE", TS_FOLLOW_UNDERLINE},
                 {"STRIKEOUT", "FP_STRIKEOUT", TS_FOLLOW_STRIKEOUT}};
  for (const auto& e : effects) {
    // The effects are the reverse of WIDTH: a stroke font greys all four with their follow boxes,
    // while any other font greys WIDTH and FP_WIDTH.
    style_enable(f, e.value, !stroke && free_of(e.bit), false);
    style_enable(f, e.follow, !stroke, false);
  }
  style_enable(f, "VISIBLE", free_of(TS_FOLLOW_VISIBLE), false);
  style_enable(f, "COLOUR", free_of(TS_FOLLOW_COLOUR), true);
  style_enable(f, "FP_WIDTH", stroke, false);
}

}  // namespace

void fill_face_list(FORM* f, const char* keep)
{
  auto* box = dynamic_cast<COMBOBOX*>(style_ctl(f, "FONTFACE"));
  if (!box) return;
  FONTNAMES faces;
  enum_fonts(faces);
  SendMessage(box->hwnd, CB_RESETCONTENT, 0, 0);
  SendMessage(box->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DEFAULT_FONT));
  SendMessage(box->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(VECTOR_FONT));
  // The box selects by exact text, so only an exact match keeps the face.
  bool kept = !keep || !*keep || std::strcmp(keep, DEFAULT_FONT) == 0 || std::strcmp(keep, VECTOR_FONT) == 0;
  // The faces come sorted, so `keep` is slipped in before the first one that does not sort ahead
  // of it. With Arial and Courier installed, "Bodoni" passes Arial and goes in before Courier;
  // "arial" matches Arial only without case, so both spellings are listed.
  for (int i = 0; i < faces.count; ++i) {
    const char* face = static_cast<const char*>(faces.items[i]);
    if (!kept && std::strcmp(keep, face) == 0) {
      kept = true;
    } else if (!kept && strcasecmp(keep, face) <= 0) {
      SendMessage(box->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(keep));
      kept = true;
    }
    SendMessage(box->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
  }
  // Reached when `keep` sorts behind every installed face, or when there are no faces.
  if (!kept) SendMessage(box->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(keep));
}

void draw_text_sample(FORM* f, const TSTYLE& s, int32_t pen_width)
{
  BASECTRL* sample = style_ctl(f, "SAMPLE");
  if (!sample || !IsWindowVisible(sample->hwnd)) return;
  HDC dc = GetDC(sample->hwnd);
  if (SGDVC* device = SGDVC::attach(sample->hwnd, dc, 0, output_resolution / program_unit_divisor)) {
    IBOX extent;
    GFXDVC::text_box(extent, s, 0, SAMPLE_TEXT);
    // A fifth is added to the text's extent as margin: 1000 becomes 1200, which leaves 100 on each
    // side of the centred text. The product is taken in 64 bits because an extent of 20000000
    // times 120 would not fit in 32.
    int32_t w = static_cast<int32_t>(static_cast<int64_t>(extent.x2 - extent.x1) * 120 / 100);
    int32_t h = static_cast<int32_t>(static_cast<int64_t>(extent.y2 - extent.y1) * 120 / 100);
    RECT r;
    GetClientRect(sample->hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // An empty extent cannot be fitted, so the window is then just cleared. The size tests stand
    // first to keep such a box from fit_to_box.
    if (w > 0 && h > 0 && device->fit_to_box(IBOX{0, 0, w, h}, w / 2, h / 2)) {
      PLACEMENT at{IPOINT{w / 2, h / 2}, 0, 0};
      device->draw_text(at, 0x100A, SAMPLE_TEXT, s, pen_width, 0);
    }
    delete device;
  }
  ReleaseDC(sample->hwnd, dc);
}

int enum_fonts(SORTARRAY& list)
{
  // The printer's fonts are preferred, with the screen's as the fallback. With neither context the
  // list stays as it was, and the count returned includes entries it held before the call.
  HDC dc = create_printer_ic();
  if (!dc) dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return list.count;
  EnumFontFamilies(dc, nullptr, add_true_type, reinterpret_cast<LPARAM>(&list));
  DeleteDC(dc);
  return list.count;
}

int edit_tstyle_page_handler(FORM* f, UINT message, WPARAM wParam, LPARAM)
{
  bool update = false;
  switch (message) {
    case MSG_FORM_INIT:
      page = {};
      if (!page.take_args(f)) return 0;
      ++f->handler_suspended;
      // Filled before bind_text_style binds FONTFACE, so that the style's own face is among the
      // choices even when it is not installed.
      fill_face_list(f, page.working.face);
      fill_style_names(f, *page.list, false);
      if (auto* box = dynamic_cast<COMBOBOX*>(style_ctl(f, "STYLELIST"))) box->bind_index(&page.parent_index);
      bind_text_style(f, page.working, true);
      --f->handler_suspended;
      update = true;
      break;
    case MSG_COMBO_SELECTED:
      page.parent_chosen(f, wParam);
      update = true;
      break;
    case MSG_BUTTON_NOTE:
    case MSG_COMBO_EDIT:  // FONTFACE, chosen or typed
      update = true;
      break;
    case MSG_FORM_APPLY:
      // The only place where the edited style is written; nothing needs redrawing after it, so the
      // handler returns at once.
      if (page.edited) *page.edited = page.working;
      return 0;
    default:
      if (!style_value_note(message)) return 0;
      break;
  }
  if (!page.list) return 0;
  ++f->handler_suspended;
  // Runs before update_text, which reads the follow bits and values that this may change. The
  // suspension count covers both and must be lowered again before leaving.
  if (page.reconcile(f, FOLLOW_BITS)) update = true;
  if (update) update_text(f, page.working, true);
  --f->handler_suspended;
  draw_text_sample(f, page.working, -1);
  return 0;
}

namespace {
void show_text_entry(FORM* f, int n)
{
  show_global_style(f, *glob.list, glob.working, n, [&] { update_text(f, glob.working.style, false); });
}

}  // namespace

int edit_global_tstyles_handler(FORM* f, UINT message, WPARAM wParam, LPARAM)
{
  switch (message) {
    case MSG_FORM_INIT: {
      glob = GLOBALSTATE{};
      int n = take_global_args(f, glob.list);
      if (!glob.list) return 0;
      ++f->handler_suspended;
      // No face to keep is passed, as the list is filled once for all entries rather than for one
      // style.
      fill_face_list(f, nullptr);
      bind_text_style(f, glob.working.style, false);
      show_text_entry(f, n);
      --f->handler_suspended;
      break;
    }
    case MSG_FORM_QUERYEND:
    case MSG_FORM_APPLY:
    case MSG_COMBO_SELECTED:
    case MSG_BUTTON_NOTE: {
      if (!glob.list) return 0;
      int answer = 0;
      auto show = [&](int i) { show_text_entry(f, i); };
      auto other = [&](UINT what) {
        // A newly selected face may be a stroke font or not, which decides between WIDTH and the
        // effects; the check boxes have no such influence on other controls.
        if (what == MSG_COMBO_SELECTED) update_text(f, glob.working.style, false);
      };
      if (global_style_message(f, message, wParam, *glob.list, glob.working, "Text", "Delete texts style \"%s\"?", show,
                               other, &answer))
        return answer;
      break;
    }
    // Typing in the face box can change the kind of font as well, so the enabling is worked out
    // again as the text changes.
    case MSG_COMBO_EDIT:
      if (glob.list) update_text(f, glob.working.style, false);
      break;
    default:
      if (!style_value_note(message)) return 0;
      break;
  }
  if (glob.list) draw_text_sample(f, glob.working.style, -1);
  return 0;
}

void TSTYLELIST::edit(const PTRARRAY& used, TSTYLEDEF* initial)
{
  run_global_style_dialog(*this, edit_global_tstyles_handler, used, initial);
}
