// What the style dialogs' handlers share: control lookup and enabling, the
// STYLELIST box's names, an entry's place in its list, the name checks.
#pragma once

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "graphics/printcmds.h"
#include "graphics/styledlg.h"
#include "graphics/stylelist.h"
#include "graphics/tstyle.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/colour.h"
#include "winframe/combobox.h"
#include "winframe/editbox.h"
#include "winframe/form.h"
#include "winframe/spinedit.h"

// A choice made in a drop-down list (STYLELIST and the style combos).
constexpr UINT MSG_COMBO_SELECTED = MSG_COMBO_CHANGE;

inline BASECTRL* style_ctl(FORM* f, const char* name) { return f->control_by_name(name); }

// The notes after which a handler brings its dialog up to date: the sample
// window's paint and a value changed in a field, spin box or colour button.
inline bool style_value_note(UINT message)
{
  return message == MSG_STATIC_PAINT || message == MSG_INT_CHANGE || message == MSG_COLOUR_CHANGED ||
         message == MSG_SPIN_CHANGE;
}

// A value control takes its label with it; the follow boxes go alone.
inline void style_enable(FORM* f, const char* name, bool on, bool with_label)
{
  BASECTRL* c = style_ctl(f, name);
  if (!c) return;
  if (with_label)
    c->enable_with_label(on);
  else
    EnableWindow(c->hwnd, on);
}

template <class LIST>
void fill_style_names(FORM* f, const LIST& list, bool skip_deleted)
{
  auto* box = dynamic_cast<COMBOBOX*>(style_ctl(f, "STYLELIST"));
  if (!box) return;
  SendMessage(box->hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessage(box->hwnd, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < list.count; ++i) {
    if (skip_deleted && (list.at(i)->flags & STYLEDEF_DELETED)) continue;
    SendMessage(box->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.at(i)->name));
  }
  SendMessage(box->hwnd, WM_SETREDRAW, TRUE, 0);
}

template <class LIST, class DEF>
int style_index(const LIST& list, const DEF* entry)
{
  for (int i = 0; i < list.count; ++i)
    if (list.at(i) == entry) return i;
  return -1;
}

// The entry whose name STYLELIST shows, -1 for none.
template <class LIST>
int selected_style(FORM* f, const LIST& list)
{
  auto* box = dynamic_cast<COMBOBOX*>(style_ctl(f, "STYLELIST"));
  if (!box) return -1;
  const char* name = box->item_text(box->selected());
  for (int i = 0; i < list.count; ++i)
    if (strcasecmp(list.at(i)->name, name) == 0 && !(list.at(i)->flags & STYLEDEF_DELETED)) return i;
  return -1;
}

// A new parent for the working style: the attributes it follows come from it.
template <class STYLE, class DEF>
void take_parent(STYLE& working, DEF* parent)
{
  working.parent = parent;
  STYLE from_parent = working;
  from_parent.from_global(parent);
  working.copy_followed(from_parent, working.flags);
}

// The follow boxes (`bits`) changed since the own-values copy: a box newly
// set keeps the user's value in `own` and takes the parent's, a box newly
// cleared brings the user's value back. False when nothing changed.
template <class STYLE, class DEF, class BITS>
bool reconcile_followed(STYLE& working, STYLE& own, DEF* parent, BITS bits)
{
  const BITS changed = static_cast<BITS>((working.flags ^ own.flags) & bits);
  if (!changed || !parent) return false;
  const BITS on = static_cast<BITS>(working.flags & changed), off = static_cast<BITS>(own.flags & changed);
  own.copy_followed(working, on);
  working.copy_followed(own, off);
  STYLE from_parent = working;
  from_parent.from_global(parent);
  working.copy_followed(from_parent, on);
  own.flags = static_cast<BITS>((own.flags & ~bits) | (working.flags & bits));
  return true;
}

// A length field bound to a design-unit value, stepping by `step`.
inline void bind_length_field(FORM* f, const char* name, int32_t* value, int32_t step)
{
  auto* spin = dynamic_cast<INTSPIN*>(style_ctl(f, name));
  if (!spin) return;
  spin->incval = step;
  spin->field()->int_var = value;
  spin->field()->flags |= CF_D;
  spin->flags |= CF_D;
  spin->exchange(1);
}

// FONTFACE: "Default Font", "Vector Font", then the TrueType faces of the
// output device sorted without case. A `keep` face not among them is put
// at its sorted place, so that a face the machine lacks survives OK.
void fill_face_list(FORM* f, const char* keep);

// "ABC abc XYZ xyz 123" in the style, centred in the SAMPLE window with a
// fifth of its extent about it, stroked `pen_width` wide (-1 the default).
void draw_text_sample(FORM* f, const TSTYLE& s, int32_t pen_width);

// Any case, deleted entries included.
template <class LIST>
bool style_name_taken(const LIST& list, const char* name)
{
  for (int i = 0; i < list.count; ++i)
    if (strcasecmp(list.at(i)->name, name) == 0) return true;
  return false;
}

// The global dialogs' list buttons on the entry STYLELIST shows: NEW (171)
// and RENAME (134) ask for a unique name, DELETE (129) marks the entry and
// shows the first. `kind` names the list in the captions ("Graphics",
// "Text"); `show` shows an entry by index. False for any other button.
template <class LIST, class STYLE, class SHOW>
bool global_style_button(FORM* f, LIST& list, const STYLE& working, int id, const char* kind,
                         const char* delete_question, SHOW show)
{
  constexpr int ID_NEW = 171, ID_RENAME = 134, ID_DELETE = 129;
  if (id != ID_NEW && id != ID_RENAME && id != ID_DELETE) return false;
  int n = selected_style(f, list);
  auto ask_unique = [&](const char* caption, const char* prompt, char* name) {
    for (;;) {
      if (!ask_name(f->hwnd, caption, prompt, "Style Name", name, STYLEDEF_NAME_SIZE - 1)) return false;
      if (!style_name_taken(list, name)) return true;
      alert_error("A style named \"%s\" already exists!", name);
    }
  };
  auto show_named = [&](const char* name) {
    for (int i = 0; i < list.count; ++i)
      if (std::strcmp(list.at(i)->name, name) == 0) show(i);
  };
  char caption[48], name[STYLEDEF_NAME_SIZE + 1] = "";
  if (id == ID_NEW) {
    std::snprintf(caption, sizeof caption, "Create New %s Style", kind);
    if (ask_unique(caption, "New style's name:", name)) {
      list.define(name, working);
      show_named(name);
    }
  } else if (id == ID_RENAME && n >= 0) {
    char old_name[STYLEDEF_NAME_SIZE + 1], prompt[64];
    std::snprintf(old_name, sizeof old_name, "%s", list.at(n)->name);
    std::snprintf(name, sizeof name, "%s", old_name);
    std::snprintf(prompt, sizeof prompt, "Rename \"%s\" to:", old_name);
    std::snprintf(caption, sizeof caption, "Rename %s Style", kind);
    if (ask_unique(caption, prompt, name) && list.rename(old_name, name)) show_named(name);
  } else if (id == ID_DELETE && n >= 0) {
    if (ask_yes_no(delete_question, list.at(n)->name)) {
      list.at(n)->flags |= STYLEDEF_DELETED;
      show(0);
    }
  }
  return true;
}

// Shows entry n of a global list in the working copy: the controls load from
// it, STYLELIST lists the entries not deleted with it chosen, RENAME and
// DELETE only for entries not built in; `update` enables the rest.
template <class LIST, class DEF, class UPDATE>
void show_global_style(FORM* f, LIST& list, DEF& working, int n, UPDATE update)
{
  if (n < 0 || n >= list.count) return;
  working = *list.at(n);
  f->exchange_all(1);
  fill_style_names(f, list, true);
  if (auto* box = dynamic_cast<COMBOBOX*>(style_ctl(f, "STYLELIST"))) box->select_text(working.name);
  bool builtin = (working.flags & STYLEDEF_BUILTIN) != 0;
  style_enable(f, "RENAME", !builtin, false);
  style_enable(f, "DELETE", !builtin, false);
  update();
}

// What the two global dialogs do alike: only Close (145) stores the working
// entry; choosing in STYLELIST stores it and shows the chosen one; UNDO (167)
// shows the stored entry again; the list buttons. `other` takes the other
// choices and buttons. Nonzero `*answer` ends the handler with that answer.
template <class LIST, class DEF, class SHOW, class OTHER>
bool global_style_message(FORM* f, UINT message, WPARAM wParam, LIST& list, DEF& working, const char* kind,
                          const char* delete_question, SHOW show, OTHER other, int* answer)
{
  constexpr int ID_UNDO = 167, ID_CLOSE = 145;
  *answer = 0;
  switch (message) {
    case MSG_FORM_QUERYEND:
      *answer = static_cast<int>(wParam) == ID_CLOSE ? 1 : 2;
      return true;
    case MSG_FORM_APPLY:
      list.define(working.name, working.style);
      return true;
    case MSG_COMBO_SELECTED: {
      ++f->handler_suspended;
      if (f->control_by_id(static_cast<int>(wParam)) == style_ctl(f, "STYLELIST")) {
        list.define(working.name, working.style);
        show(selected_style(f, list));
      } else {
        other(message);
      }
      --f->handler_suspended;
      return false;
    }
    case MSG_BUTTON_NOTE: {
      int id = static_cast<int>(wParam);
      ++f->handler_suspended;
      if (id == ID_UNDO)
        show(selected_style(f, list));
      else if (!global_style_button(f, list, working.style, id, kind, delete_question, show))
        other(message);
      --f->handler_suspended;
      return false;
    }
    default:
      return false;
  }
}

// An object's style page: the list it takes a parent from, the style it
// edits, the working copy, the user's own values of the attributes now
// followed, and STYLELIST's index of the parent.
template <class LIST, class STYLE>
struct STYLEPAGE {
  LIST* list = nullptr;
  STYLE* edited = nullptr;
  STYLE working, own;
  int parent_index = -1;

  // MSG_FORM_INIT: the list and the edited style from the form's arguments.
  // False without them.
  bool take_args(FORM* f)
  {
    list = f->next_pointer<LIST>();
    edited = f->next_pointer<STYLE>();
    if (!list || !edited) return false;
    working = own = *edited;
    parent_index = working.parent ? style_index(*list, working.parent) : -1;
    return true;
  }

  // MSG_COMBO_SELECTED: a parent chosen in STYLELIST gives the followed
  // attributes their values.
  void parent_chosen(FORM* f, WPARAM wParam)
  {
    BASECTRL* c = f->control_by_id(static_cast<int>(wParam));
    if (c == style_ctl(f, "STYLELIST") && list && parent_index >= 0 && parent_index < list->count) {
      take_parent(working, list->at(parent_index));
      f->exchange_all(1);
    }
  }

  // After each note: the follow boxes among `bits` that changed take effect
  // against a parent still in the list. True when the controls were reloaded.
  template <class BITS>
  bool reconcile(FORM* f, BITS bits)
  {
    auto* parent = working.parent && style_index(*list, working.parent) >= 0 ? working.parent : nullptr;
    if (!reconcile_followed(working, own, parent, bits)) return false;
    f->exchange_all(1);
    return true;
  }
};

// MSG_FORM_INIT of a global dialog: the list and the entry to show first
// (the first entry when none or not in the list) from the form's arguments.
template <class LIST>
int take_global_args(FORM* f, LIST*& list)
{
  list = f->next_pointer<LIST>();
  auto* initial = f->next_pointer<std::remove_pointer_t<decltype(list->at(0))>>();
  if (!list) return 0;
  int n = initial ? style_index(*list, initial) : 0;
  return n < 0 ? 0 : n;
}

// Runs a global list's dialog with `handler`, the entries in `used` marked
// in use, starting at `initial`.
template <class LIST, class DEF>
void run_global_style_dialog(LIST& list, FORMHANDLER handler, const PTRARRAY& used, DEF* initial)
{
  register_graphics_dialogs();
  FORM form(appln_data.frame_window, LIST::dialog_name(), false, handler, nullptr);
  if (!form.hwnd) return;
  list.mark_used(used);
  FORMARGS run{FORMARG::pointer(&list), FORMARG::pointer(initial)};
  form.run_modal(&run);
}
