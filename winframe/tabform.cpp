// TABBEDFORM: the tab strip, OK and Cancel of its own resource, one page form
// per tab; one argument list serves the form and then each page in turn.
#include "winframe/tabform.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "winframe/alert.h"
#include "winframe/appldata.h"
#include "winframe/winclass.h"

namespace {
// The initial value of find_tab_page, so that it can be called without a null check; pages then
// get no handler.
FORMHANDLER no_page_handler(const char*) { return nullptr; }
}  // namespace

FIND_DIALOG_HANDLER find_tab_page = no_page_handler;

bool is_tabbed_form_name(const char* name) { return name && strncasecmp(name, "tabbed_", 7) == 0; }

// A copy of the slots from the cursor on, so a page can count from 0: with 5 slots and the cursor
// at 2 it gets 3. A cursor at or past the end gives an empty list.
FORMARGS TABBEDFORM::rest() const
{
  FORMARGS r;
  if (arg_next < args.slots.size())
    r.slots.assign(args.slots.begin() + static_cast<std::ptrdiff_t>(arg_next), args.slots.end());
  return r;
}

// Builds the form first, then reads the strip's text and creates a page per entry, and last
// derives the window size from the largest page. "C,General=page_a,Files=page_b" sets c_flag and
// makes two pages.
TABBEDFORM::TABBEDFORM(HWND owner, const char* name, const FORMARGS* list) : FORM(nullptr)
{
  std::snprintf(resource, sizeof resource, "%s", name ? name : "");
  if (list) args = *list;
  arg_next = 0;
  busy_cursor(true);
  if (!build(owner, name, false)) {
    char text[160];
    std::snprintf(text, sizeof text, "Failed to load tabbed dialog form '%s' (%d).", resource,
                  static_cast<int>(GetLastError()));
    MessageBox(appln_data.frame_window, text, "System Failure", MB_ICONHAND | MB_OK);
    busy_cursor(false);
    return;
  }
  handler = nullptr;  // the pages have the handlers
  TABCONTROL* tabs = strip();
  char text[1024] = "";
  if (tabs) tabs->get_text(text, sizeof text - 1);
  const char* p = text;
  if (static_cast<unsigned char>(*p) == 0xA3) ++p;
  for (; *p && *p != ','; ++p) {
    if (*p == 'C' || *p == 'c')
      c_flag = 1;
    else
      alert_error("Unknown flag '%c' in TABCONTROL for '%s' form.", *p, resource);
  }
  int widest = 0, tallest = 0;
  bool warned = false;
  while (*p == ',') {
    ++p;
    const char* end = std::strchr(p, ',');
    std::string entry(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
    // Stops on the comma, not behind it, because the loop condition looks for one; at the end of
    // the text it meets the terminator.
    p = end ? end : p + entry.size();
    std::size_t eq = entry.find('=');
    // An entry without "=" ends the list, and later entries are not read.
    if (eq == std::string::npos) break;
    if (pages.size() >= MAX_TAB_PAGES) {
      if (!warned) alert_error("Form '%s' lists more than %d pages; the rest are left out.", resource, MAX_TAB_PAGES);
      warned = true;
      continue;
    }
    std::string label = entry.substr(0, eq), page_name = entry.substr(eq + 1);
    FORMARGS from_here = rest();
    auto* page = new FORM(hwnd, page_name.c_str(), true, find_tab_page(page_name.c_str()), &from_here);
    // The pages' arguments are numbered on from the form's own.
    page->handler = find_tab_page(page_name.c_str());
    // The form's own OK and Cancel serve the pages too. Those of a page are disabled as well as
    // hidden, since hiding a button does not disable it.
    for (int id : {IDOK, IDCANCEL})
      if (HWND b = GetDlgItem(page->hwnd, id)) {
        EnableWindow(b, FALSE);
        ShowWindow(b, SW_HIDE);
      }
    // The page counted from 0 in its own list, so its count is added: if the form used 2 arguments
    // and this page 3, the next page starts at 5.
    arg_next += page->arg_next;
    if (tabs) tabs->add_label(label.c_str(), -1, false);
    // A page whose window failed is still added, which keeps tab index and page index the same;
    // other code therefore checks page->hwnd.
    pages.push_back(page);
    if (page->hwnd) {
      SetProp(page->hwnd, thisptr_name(), static_cast<BASEWIN*>(page));
      RECT r;
      GetClientRect(page->hwnd, &r);
      widest = std::max<int>(widest, r.right);
      tallest = std::max<int>(tallest, r.bottom);
    }
  }
  if (pages.empty()) {
    // Nothing to show: told as a form that failed, and the caller sees a cancel.
    char failed[160];
    std::snprintf(failed, sizeof failed, "Failed to load tabbed dialog form '%s' (%d).", resource, 0);
    MessageBox(appln_data.frame_window, failed, "System Failure", MB_ICONHAND | MB_OK);
    HWND h = hwnd;
    // The members are cleared before DestroyWindow, so during its messages and in the destructor
    // this object no longer holds the window.
    hwnd = nullptr;
    navigation = nullptr;
    DestroyWindow(h);
    busy_cursor(false);
    return;
  }
  SetProp(hwnd, thisptr_name(), static_cast<BASEWIN*>(this));
  RECT ok{};
  if (HWND b = GetDlgItem(hwnd, IDOK)) GetWindowRect(b, &ok);
  // The margins mirror lay_out, which takes them off again: a largest page of 300 by 200 and a
  // button 23 high give a client area of 315 by 267, from which lay_out returns 300 by 200. Change
  // both together.
  RECT r{0, 0, widest + 15, tallest + (ok.bottom - ok.top) + 44};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)));
  // The size including frame and caption; it also becomes the smallest size in WM_GETMINMAXINFO.
  natural_width = r.right - r.left;
  natural_height = r.bottom - r.top;
  SetWindowPos(hwnd, nullptr, 0, 0, natural_width, natural_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!pages.empty()) show_page(0);
  busy_cursor(false);
}

// The pages are deleted while the form's window, their parent, still exists.
TABBEDFORM::~TABBEDFORM()
{
  if (hwnd && IsWindow(hwnd))
    for (FORM* page : pages) delete page;
  pages.clear();
}

// Null when the resource has no such control or it is of another type, so callers check the
// result.
TABCONTROL* TABBEDFORM::strip() { return dynamic_cast<TABCONTROL*>(control_by_id(TABSTRIP_ID)); }

// Hides the old page and wraps the index, so -1 with 3 pages shows page 2. The strip's own
// selection is not touched here; to switch tabs go through the strip, which asks by MSG_TAB_CHANGE
// and then moves its mark.
void TABBEDFORM::show_page(int index)
{
  if (pages.empty()) return;
  if (current_page >= 0 && pages[static_cast<std::size_t>(current_page)]->hwnd)
    ShowWindow(pages[static_cast<std::size_t>(current_page)]->hwnd, SW_HIDE);
  int n = static_cast<int>(pages.size());
  current_page = ((index % n) + n) % n;
  FORM* page = pages[static_cast<std::size_t>(current_page)];
  if (!page->hwnd) return;
  navigation = page->hwnd;
  ShowWindow(page->hwnd, SW_SHOW);
  SetWindowPos(page->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Takes the client size and places both buttons by OK's size, from the bottom right corner. At 315
// by 267 with OK 75 by 23, Cancel goes to 235, 239 and OK to 155, 239. Hidden pages are moved as
// well, so they already fit when shown.
void TABBEDFORM::lay_out(int width, int height)
{
  HWND ok = GetDlgItem(hwnd, IDOK), cancel = GetDlgItem(hwnd, IDCANCEL);
  RECT r{};
  if (ok) GetWindowRect(ok, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  UINT keep = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (cancel) SetWindowPos(cancel, nullptr, width - 5 - w, height - 5 - h, 0, 0, keep);
  if (ok) SetWindowPos(ok, nullptr, width - 10 - 2 * w, height - 5 - h, 0, 0, keep);
  if (TABCONTROL* t = strip()) MoveWindow(t->hwnd, 6, 6, width - 11, height - 16 - h, TRUE);
  for (FORM* page : pages)
    if (page->hwnd) MoveWindow(page->hwnd, 8, 32, width - 15, height - 44 - h, TRUE);
}

LRESULT TABBEDFORM::window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // A dialog procedure returns TRUE for "handled" and passes the real answer in DWLP_MSGRESULT;
  // that answer is what the sender's SendMessage returns.
  auto result = [&](LRESULT value) {
    SetWindowLongPtr(window, DWLP_MSGRESULT, value);
    return static_cast<LRESULT>(TRUE);
  };
  switch (message) {
    case MSG_FORM_INIT:
      // Here the pages get the whole list with the running cursor, unlike the shortened copies at
      // construction. Each starts where the one before stopped, so their order matters; a page
      // without a window uses nothing.
      for (FORM* page : pages) {
        if (!page->hwnd) continue;
        page->form_flags &= ~FF_CENTRED;
        page->args = args;
        page->arg_next = arg_next;
        page->window_proc(page->hwnd, MSG_FORM_INIT, 0, 0);
        arg_next = page->arg_next;
      }
      if (!pages.empty() && pages[0]->hwnd) pages[0]->set_focus();
      return FORM::window_proc(window, message, wParam, lParam);
    // wParam is the end code; the low word of lParam asks for validation and the high word goes on
    // to validate_all. Only the current page is checked here, as MSG_TAB_CHANGE checks each page
    // when it is left. A failed check answers 0 and the loop goes on.
    case MSG_FORM_COMMAND: {
      bool validate = LOWORD(static_cast<std::uintptr_t>(lParam)) != 0;
      bool ok =
          !validate || current_page < 0 ||
          pages[static_cast<std::size_t>(current_page)]->validate_all(HIWORD(static_cast<std::uintptr_t>(lParam)));
      if (ok) {
        end_code = static_cast<int>(wParam);
        loop_state = LOOP_END_REQUESTED;
      }
      return result(ok ? 1 : 0);
    }
    case MSG_FORM_APPLY:
      for (FORM* page : pages)
        if (page->hwnd) SendMessage(page->hwnd, MSG_FORM_APPLY, 0, 0);
      return result(0);
    case MSG_FORM_CTRLTAB:
      // Goes through the strip rather than show_page, so the change comes back as MSG_TAB_CHANGE
      // and may still be refused.
      if (TABCONTROL* t = strip()) t->select_relative(wParam ? -1 : 1);
      return result(1);
    case MSG_TAB_CHANGE: {
      // The page being left must validate first; otherwise the answer is 0 and neither page nor
      // tab changes.
      bool ok = current_page < 0 || pages[static_cast<std::size_t>(current_page)]->validate_all(false);
      if (ok) show_page(HIWORD(static_cast<std::uintptr_t>(lParam)));
      return result(ok ? 1 : 0);
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{natural_width, natural_height};
      return result(0);
    }
    case WM_SIZE:
      lay_out(LOWORD(lParam), HIWORD(lParam));
      return result(0);
    default:
      return FORM::window_proc(window, message, wParam, lParam);
  }
}
