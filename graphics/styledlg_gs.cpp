// The graphics style dialogs: one object's style against the global styles,
// and the global list itself; a sample of the working style in each.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "graphics/gstyle.h"
#include "graphics/printcmds.h"
#include "graphics/sgdvc.h"
#include "graphics/styledlg.h"
#include "graphics/styledlg_common.h"
#include "graphics/stylelist.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/button.h"
#include "winframe/colour.h"
#include "winframe/combobox.h"
#include "winframe/editbox.h"
#include "winframe/spinedit.h"
#include "winframe/stylecombo.h"

// Bound to the LOCK check box as a single byte ('B'). While it is nonzero, update_line and
// update_fill grey out settings that mean nothing for the chosen pen or brush. It lives outside
// obj, so resetting the dialog's state at each opening leaves the user's choice alone.
unsigned char gstyle_lock = 1;

namespace {
constexpr uint16_t FOLLOW_BITS = GS_FOLLOW_ALL;

// The object dialog's state (one open at a time).
struct OBJECTSTATE : STYLEPAGE<GSTYLELIST, GSTYLE> {
  // Set at init from whether the form has a BRUSHGBOX; it decides whether the brush is bound and
  // sampled along with the pen.
  bool fill = false;
} obj;

// The global dialog's state.
struct GLOBALSTATE {
  GSTYLELIST* list = nullptr;
  // The controls are bound to addresses inside this copy, so another entry is shown by changing
  // its contents in place.
  GSTYLEDEF working;
  int index = 0;
} glob;

// 'W' goes with the 16-bit flags word. A control the form lacks comes back as null, which
// dynamic_cast passes through, so a name can be tried without first asking which form is open.
void bind_follow(FORM* f, const char* name, uint16_t* flags)
{
  if (auto* b = dynamic_cast<CHECKBTN*>(style_ctl(f, name))) b->bind(flags, 'W');
}

// Binds the line and fill controls to a style; follow boxes when `follow`.
void bind_style(FORM* f, GSTYLE& s, bool fill, bool follow)
{
  if (auto* c = dynamic_cast<PENCOMBO*>(style_ctl(f, "PSTYLE"))) c->bind(&s.pen_style);
  bind_length_field(f, "PWIDTH", &s.pen_width, 25400);
  if (auto* c = dynamic_cast<COLOURBTN*>(style_ctl(f, "PCOLOUR"))) c->bind(reinterpret_cast<COLORREF*>(&s.pen_colour));
  if (follow)
    for (const char* n : {"FP_PSTYLE", "FP_PWIDTH", "FP_PCOLOUR"}) bind_follow(f, n, &s.flags);
  if (!fill) return;
  if (auto* c = dynamic_cast<BRUSHCOMBO*>(style_ctl(f, "BSTYLE"))) c->bind(&s.brush_style);
  if (auto* c = dynamic_cast<COLOURBTN*>(style_ctl(f, "BFGCOLOUR"))) c->bind(reinterpret_cast<COLORREF*>(&s.brush_fg));
  // OPAQUE is a bit of the same word as the follow bits, hence the same helper. It is bound even
  // when `follow` is false, since a global style has this setting too.
  bind_follow(f, "OPAQUE", &s.flags);
  if (auto* c = dynamic_cast<COLOURBTN*>(style_ctl(f, "BBKCOLOUR"))) c->bind(reinterpret_cast<COLORREF*>(&s.brush_bg));
  if (follow)
    for (const char* n : {"FP_BSTYLE", "FP_BFGCOLOUR", "FP_OPAQUE", "FP_BBKCOLOUR"}) bind_follow(f, n, &s.flags);
}

// The line group; `lock` applies the pen style's meaning.
void update_line(FORM* f, GSTYLE& s, bool lock, bool follow)
{
  // With `follow` false the follow bits count for nothing, so they grey no control in the global
  // dialog.
  auto followed = [&](uint16_t bit) { return follow && (s.flags & bit); };
  bool solid = s.pen_style == GPEN_SOLID, none = s.pen_style == GPEN_NONE;
  if (lock || !follow) {
    // This changes the style itself, not just the form: going from a solid pen of width 50 to a
    // dashed one sets pen_width to 0, and exchange(1) then shows the new value in the field.
    // GPEN_NONE leaves the width as it was.
    if (!solid && !none && s.pen_width != 0) {
      s.pen_width = 0;
      if (BASECTRL* w = style_ctl(f, "PWIDTH")) w->exchange(1);
    }
    style_enable(f, "PSTYLE", !followed(GS_FOLLOW_PEN_STYLE), true);
    style_enable(f, "PWIDTH", solid && !followed(GS_FOLLOW_PEN_WIDTH), true);
    style_enable(f, "FP_PWIDTH", solid, false);
    style_enable(f, "PCOLOUR", !none && !followed(GS_FOLLOW_PEN_COLOUR), true);
    style_enable(f, "FP_PCOLOUR", !none, false);
  } else {
    style_enable(f, "PSTYLE", !followed(GS_FOLLOW_PEN_STYLE), true);
    style_enable(f, "PWIDTH", !followed(GS_FOLLOW_PEN_WIDTH), true);
    style_enable(f, "PCOLOUR", !followed(GS_FOLLOW_PEN_COLOUR), true);
    // An earlier pass with the lock on may have greyed these two boxes, so they have to be
    // switched on again here.
    style_enable(f, "FP_PWIDTH", true, false);
    style_enable(f, "FP_PCOLOUR", true, false);
  }
}

void update_fill(FORM* f, GSTYLE& s, bool lock, bool follow)
{
  if (!style_ctl(f, "BRUSHGBOX")) return;
  auto followed = [&](uint16_t bit) { return follow && (s.flags & bit); };
  // The low four bits alone give the kind of brush: a brush_style of 0x23 counts as kind 3. The
  // background colour is of use only when the kind is hatched and the style is opaque as well.
  int kind = s.brush_style & 0x0F;
  bool opaque = (s.flags & GS_OPAQUE) != 0;
  if (lock || !follow) {
    style_enable(f, "BSTYLE", !followed(GS_FOLLOW_BRUSH_STYLE), true);
    style_enable(f, "BFGCOLOUR", kind != GBRUSH_NONE && !followed(GS_FOLLOW_BRUSH_FG), true);
    style_enable(f, "OPAQUE", kind == GBRUSH_HATCHED && !followed(GS_FOLLOW_OPAQUE), false);
    style_enable(f, "BBKCOLOUR", kind == GBRUSH_HATCHED && opaque && !followed(GS_FOLLOW_BRUSH_BG), true);
    style_enable(f, "FP_BFGCOLOUR", kind != GBRUSH_NONE, false);
    style_enable(f, "FP_OPAQUE", kind == GBRUSH_HATCHED, false);
    style_enable(f, "FP_BBKCOLOUR", kind == GBRUSH_HATCHED && opaque, false);
  } else {
    style_enable(f, "BSTYLE", !followed(GS_FOLLOW_BRUSH_STYLE), true);
    style_enable(f, "BFGCOLOUR", !followed(GS_FOLLOW_BRUSH_FG), true);
    style_enable(f, "OPAQUE", !followed(GS_FOLLOW_OPAQUE), false);
    style_enable(f, "BBKCOLOUR", !followed(GS_FOLLOW_BRUSH_BG), true);
    for (const char* n : {"FP_BFGCOLOUR", "FP_OPAQUE", "FP_BBKCOLOUR"}) style_enable(f, n, true, false);
  }
}

// The working style in the SAMPLE window: a box with fill, else a diagonal.
void draw_sample(FORM* f, const GSTYLE& s, bool fill)
{
  BASECTRL* sample = style_ctl(f, "SAMPLE");
  if (!sample || !IsWindowVisible(sample->hwnd)) return;
  HDC dc = GetDC(sample->hwnd);
  SGDVC* device = SGDVC::attach(sample->hwnd, dc, 0, output_resolution);
  if (device) {
    // The view spans 4u each way and the shape 2u, so the shape takes the middle half whatever the
    // resolution: at 1000 the view runs from -2000 to 2000 and the shape from -1000 to 1000.
    int32_t u = output_resolution;
    device->fit_to_box(IBOX{-2 * u, -2 * u, 2 * u, 2 * u}, 0, 0);
    RECT r;
    GetClientRect(sample->hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    if (fill)
      device->draw_box(-u, -u, u, u, s, 0);
    else
      device->draw_line(-u, -u, u, u, s, 0);
    // The device was attached to this DC, so it goes before the DC is released; the release itself
    // happens even when attach gave no device.
    delete device;
  }
  ReleaseDC(sample->hwnd, dc);
}

}  // namespace

// ---- one object's style

int edit_gstyle_handler(FORM* f, UINT message, WPARAM wParam, LPARAM)
{
  // `groups` asks for the enabling of both control groups to be worked out again; `apply` ends the
  // handler early, once the result has been handed over.
  bool groups = false, apply = false;
  switch (message) {
    case MSG_FORM_INIT: {
      obj = OBJECTSTATE{};
      if (!obj.take_args(f)) return 0;
      obj.fill = style_ctl(f, "BRUSHGBOX") != nullptr;
      ++f->handler_suspended;
      if (auto* lock = dynamic_cast<CHECKBTN*>(style_ctl(f, "LOCK"))) lock->bind(&gstyle_lock, 'B');
      // The names go in before the index is bound, because parent_index is a position among them.
      fill_style_names(f, *obj.list, false);
      if (auto* box = dynamic_cast<COMBOBOX*>(style_ctl(f, "STYLELIST"))) box->bind_index(&obj.parent_index);
      bind_style(f, obj.working, obj.fill, true);
      --f->handler_suspended;
      groups = true;
      break;
    }
    case MSG_COMBO_SELECTED:
      obj.parent_chosen(f, wParam);
      groups = true;
      break;
    case MSG_BUTTON_NOTE: {
      BASECTRL* c = f->control_by_id(static_cast<int>(wParam));
      // The box is bound to gstyle_lock, which already holds the new state here, so the warning
      // comes only on unchecking. Without the test of c, an unknown id on a form with no LOCK
      // would match as two nulls.
      if (c && c == style_ctl(f, "LOCK") && !gstyle_lock)
        alert_warning(
            "Unchecking this control allows you to change the settings of any\npen and/or brush attribute regardless "
            "of whether it is meaningful\nto do so.\n\nSome changes will not have any effect on the graphics style, "
            "(e.g.\npen width where pen style is set to a dashed style) whilst others\nmay require a change in the "
            "parent style before they take effect.\n(e.g. pen width where pen style is set to follow the parent, "
            "which\nis currently a dashed style).");
      groups = true;
      break;
    }
    case MSG_FORM_APPLY:
      // The object is written only here, so leaving the dialog any other way keeps its style as it
      // was.
      if (obj.edited) *obj.edited = obj.working;
      apply = true;
      break;
    default:
      // Value notes need no regrouping of their own, but go on to the reconcile step and a fresh
      // sample.
      if (!style_value_note(message)) return 0;
      break;
  }
  if (apply || !obj.list) return 0;
  ++f->handler_suspended;
  // Comes before the update calls, as it can alter the follow bits and values that they read.
  if (obj.reconcile(f, FOLLOW_BITS)) groups = true;
  if (groups) {
    update_line(f, obj.working, gstyle_lock != 0, true);
    update_fill(f, obj.working, gstyle_lock != 0, true);
  }
  --f->handler_suspended;
  draw_sample(f, obj.working, obj.fill);
  return 0;
}

void GSTYLE::edit(GSTYLE& style, const char* title, GSTYLELIST& list, int with_fill)
{
  register_graphics_dialogs();
  // The two forms share one handler, which tells them apart by looking for BRUSHGBOX.
  const char* name = with_fill ? "sm_edit_gsa" : "sm_edit_gsp";
  if (!dialog_exists(name)) {
    show_error("Cannot edit this object!");
    return;
  }
  FORMARGS caption{FORMARG::pointer(title)};
  FORM form(appln_data.frame_window, name, false, edit_gstyle_handler, &caption);
  if (!form.hwnd) return;
  // These reach the handler at MSG_FORM_INIT through obj.take_args, so the order, list and then
  // style, is part of the agreement between the two.
  FORMARGS run{FORMARG::pointer(&list), FORMARG::pointer(&style)};
  form.run_modal(&run);
}

// ---- the global styles

namespace {
void show_entry(FORM* f, int n)
{
  glob.index = n;
  // The callback passes lock as true and follow as false: a global style is always held to
  // meaningful settings, whatever gstyle_lock says.
  show_global_style(f, *glob.list, glob.working, n, [&] {
    update_line(f, glob.working.style, true, false);
    update_fill(f, glob.working.style, true, false);
  });
}

}  // namespace

int edit_global_gstyles_handler(FORM* f, UINT message, WPARAM wParam, LPARAM)
{
  switch (message) {
    case MSG_FORM_INIT: {
      glob = GLOBALSTATE{};
      int n = take_global_args(f, glob.list);
      if (!glob.list) return 0;
      ++f->handler_suspended;
      // Bound once for the whole run; show_entry then changes what the bound copy holds.
      bind_style(f, glob.working.style, true, false);
      show_entry(f, n);
      --f->handler_suspended;
      break;
    }
    case MSG_FORM_QUERYEND:
    case MSG_FORM_APPLY:
    case MSG_COMBO_SELECTED:
    case MSG_BUTTON_NOTE: {
      if (!glob.list) return 0;
      int answer = 0;
      auto show = [&](int i) { show_entry(f, i); };
      // A combo box may have changed the pen style, so the line group is redone as well; a button
      // such as OPAQUE bears on the fill group alone.
      auto other = [&](UINT what) {
        if (what == MSG_COMBO_SELECTED) update_line(f, glob.working.style, true, false);
        update_fill(f, glob.working.style, true, false);
      };
      // A true result means the message is settled and `answer` is the handler's reply; otherwise
      // control goes on to the sample and the UNDO button.
      if (global_style_message(f, message, wParam, *glob.list, glob.working, "Graphics",
                               "Delete graphics style \"%s\"?", show, other, &answer))
        return answer;
      break;
    }
    default:
      if (!style_value_note(message)) return 0;
      break;
  }
  if (!glob.list) return 0;
  draw_sample(f, glob.working.style, true);
  int n = selected_style(f, *glob.list);
  // UNDO is offered only while the working style differs from the stored entry. With nothing
  // selected the index is negative and the button is left alone.
  if (n >= 0) style_enable(f, "UNDO", !glob.working.style.equals(glob.list->at(n)->style), false);
  return 0;
}

void GSTYLELIST::edit(const PTRARRAY& used, GSTYLEDEF* initial)
{
  run_global_style_dialog(*this, edit_global_gstyles_handler, used, initial);
}

bool ask_name(HWND owner, const char* caption, const char* prompt, const char* label, char* name, std::size_t limit)
{
  register_graphics_dialogs();
  // The user edits this copy, so a cancelled dialog leaves `name` untouched. The form is told it
  // has limit + 1 bytes, so limit may be at most 255 here, and `name` must hold limit + 1 bytes
  // too.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s", name);
  FORMARGS args{FORMARG::pointer(caption), FORMARG::pointer(prompt), FORMARG::pointer(label),
                FORMARG::integer(static_cast<std::intptr_t>(limit)), FORMARG::text(buffer, limit + 1)};
  FORM form(owner, "df_getname", false, nullptr, &args);
  if (!form.hwnd) return false;
  if (form.run_modal() != IDOK) return false;
  std::snprintf(name, limit + 1, "%s", buffer);
  return true;
}
