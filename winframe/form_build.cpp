// FORM::build: a dialog template of the resources becomes the form's window
// and one control per item, by the caption flags and the items' kind codes.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/sysutil.h"
#include "platform/base/lebytes.h"
#include "platform/res/dlgtemplate.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/form_kinds.h"
#include "winframe/winclass.h"

namespace {
// Turns a dialog template into a live window with one control object per item or per run of
// buttons. The template's caption is not a plain title: read_caption takes the letters before the
// comma as flags and the rest as the title. Once the window exists, build walks the template items
// and the child windows side by side; the first byte of an item's text picks the maker in the kind
// table, and the rest goes to that maker. The form's arguments are used up along the way, so the
// caption has to be read before the items.
struct CAPTION_FLAGS {
  bool keep_order = false;
  bool tool_window = false;
  bool bad = false;
  bool star = false;
  const char* star_text = nullptr;
  bool comma = false;
  std::string text;  // after the comma
};

CAPTION_FLAGS read_caption(FORM& form, const std::string& caption, bool page)
{
  CAPTION_FLAGS c;
  std::size_t comma = caption.find(',');
  // Without a comma the whole caption counts as flags: "AR,Find" makes a modal, sizeable form
  // titled Find, while "AR" sets the same flags and leaves no title.
  std::string letters = caption.substr(0, comma);
  if (comma != std::string::npos) {
    c.comma = true;
    c.text = caption.substr(comma + 1);
  }
  for (char ch : letters) {
    switch (ch) {
      case '*':
        c.star = true;
        // A page takes no slot for its '*', so the next argument stays for the first item that
        // asks.
        c.star_text = page ? nullptr : reinterpret_cast<const char*>(form.next_value());
        break;
      case '3':
        form.form_flags |= FF_3D;
        break;
      case 'A':
        form.form_flags |= FF_MODAL;
        break;
      case 'K':
        c.keep_order = true;
        break;
      case 'M':
        form.form_flags &= ~FF_OWNER_MODAL;
        break;
      case 'N':
        form.form_flags &= ~FF_CENTRED;
        break;
      case 'O':
        form.form_flags |= FF_AUTOSTART;
        break;
      case 'P':
        form.form_flags |= FF_PAINT_AT_ONCE;
        break;
      case 'R':
        form.form_flags |= FF_SIZEABLE;
        break;
      case 'T':
        c.tool_window = true;
        break;
      case 'X':
        form.form_flags &= ~FF_ACTIVATE;
        break;
      default:
        alert_error("Resource Template Error:\nUnknown Dialogue Flag: '%c'.\n", ch);
        c.bad = true;
        return c;
    }
  }
  return c;
}

void set_caption_bar(HWND window, bool on)
{
  LONG style = GetWindowLong(window, GWL_STYLE);
  LONG wanted = on ? (style | static_cast<LONG>(WS_CAPTION)) : (style & ~static_cast<LONG>(WS_CAPTION));
  if (wanted == style) return;
  SetWindowLong(window, GWL_STYLE, wanted);
  // Windows keeps the old frame until SWP_FRAMECHANGED makes it work out the frame again.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

DWORD button_type(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }

// Asked before button_type, because the same style bits mean something else in other window
// classes.
bool is_button(HWND h)
{
  char cls[16] = "";
  GetClassName(h, cls, sizeof cls);
  return strcasecmp(cls, "BUTTON") == 0;
}
}  // namespace

bool FORM::build(HWND owner, const char* name, bool page)
{
  register_winframe_resources();
  HRSRC r = name ? FindResource(appln_data.instance, name, RT_DIALOG) : nullptr;
  if (!r) return false;
  busy_cursor(true);
  if (page)
    form_flags |= FF_PAGE;
  else
    form_flags &= ~FF_PAGE;
  const RES_ENTRY* e = resource_entry(r);
  // The style is patched below, so a copy is used and the resource stays unchanged for the next
  // form.
  std::vector<BYTE> copy(e->data, e->data + e->size);
  DLGTEMPLATE_INFO t;
  std::string error;
  bool readable = read_dialog_template(copy.data(), copy.size(), t, error);
  if (!readable) SetLastError(ERROR_INVALID_DATA);
  if (readable) {
    DWORD style = t.style;
    // DS_SETFONT has to survive, because it says that font data follows in the template; without
    // it the bytes after the caption would be misread.
    if (page) style = (style & DS_SETFONT) | WS_CHILD | DS_CONTROL;
    if (ctrl_lib.flags & LIB_NATIVE_3D) {
      style |= DS_3DLOOK;
      form_flags |= FF_3D;
    }
    put_le32(copy.data(), style);
    hwnd = CreateDialogIndirectParamSized(appln_data.instance, copy.data(), copy.size(), owner, dlgcallback, 0);
  }
  if (hwnd) {
    CAPTION_FLAGS c = read_caption(*this, t.caption, page);
    if (c.bad) {
      RemoveProp(hwnd, thisptr_name());
      DestroyWindow(hwnd);
      controls.clear();
      hwnd = nullptr;
    } else {
      if (t.style & WS_THICKFRAME) form_flags |= FF_SIZEABLE;
      if (c.star && c.star_text) {
        char text[256];
        std::snprintf(text, sizeof text, "%s", c.star_text);
        title_case(text, true);
        SetWindowText(hwnd, text);
        set_caption_bar(hwnd, true);
      } else if (c.comma) {
        SetWindowText(hwnd, c.text.c_str());
        set_caption_bar(hwnd, true);
      } else {
        SetWindowText(hwnd, "");
        set_caption_bar(hwnd, false);
      }
      if (c.tool_window && (ctrl_lib.flags & LIB_NEW_LOOK)) SetWindowLong(hwnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);

      // The dialog made its items in template order: the n-th child is the n-th item.
      std::vector<HWND> items;
      for (HWND w = GetWindow(hwnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) items.push_back(w);
      for (std::size_t i = 0; i < t.items.size() && i < items.size(); ++i) {
        const DLGITEM_INFO& item = t.items[i];
        HWND w = items[i];
        // A title made of byte 0x92 and "OK" gives kind 0x92 with the text "OK"; an empty title
        // gives kind 0.
        BYTE kind = item.title.empty() ? 0 : static_cast<BYTE>(item.title[0]);
        std::string text = item.title.empty() ? std::string() : item.title.substr(1);
        BASECTRL* made = nullptr;
        const KIND_ROW* row = find_kind(kind);
        if (row && row->make_run && (item.style & WS_GROUP)) {
          int count = 1;
          // A run starts at an item with WS_GROUP and takes in the following buttons of the same
          // type until one has WS_GROUP itself. Three such buttons give count 3 and one control; i
          // then moves on by 2 and the loop adds the third step.
          while (i + count < items.size() && i + count < t.items.size()) {
            HWND m = items[i + count];
            if (!is_button(m) || button_type(m) != button_type(w) || (GetWindowLong(m, GWL_STYLE) & WS_GROUP)) break;
            ++count;
          }
          made =
              count > 1 ? row->make_run(this, w, text.c_str(), count) : row->make(this, w, text.c_str(), row->letter);
          i += static_cast<std::size_t>(count - 1);
        } else if (row) {
          made = row->make(this, w, text.c_str(), row->letter);
        } else {
          made = create_app_control(this, kind, w, text.c_str());
        }
        if (!made) continue;
        // The name must be set before add, which files the control under it.
        name_by_id(made);
        if (form_flags & FF_3D) made->flags |= CF_NATIVE_3D;
        controls.add(made, resource);
        if (c.keep_order) controls.fixed_count = controls.count;
      }
    }
  }
  busy_cursor(false);
  return hwnd != nullptr;
}
