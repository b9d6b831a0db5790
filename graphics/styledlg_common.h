// What the style dialogs' handlers share: control lookup and enabling, the
// STYLELIST box's names, an entry's place in its list, the name checks.
#pragma once

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "graphics/styledlg.h"
#include "graphics/stylelist.h"
#include "winframe/alert.h"
#include "winframe/combobox.h"
#include "winframe/form.h"

inline BASECTRL* style_ctl(FORM* f, const char* name) { return f->control_by_name(name); }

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
