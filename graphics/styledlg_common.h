// What the style dialogs' handlers share: control lookup and enabling, the
// STYLELIST box's names, an entry's place in its list, the name checks.
#pragma once

#include <strings.h>

#include "graphics/stylelist.h"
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
