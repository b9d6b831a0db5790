/*
 * Shows a message in a form, waits for a button and gives back its index. The alert and ask
 * functions only choose icon, buttons and the reading of the answer; they all end in alert_box_v.
 * That function formats the text, splits the button list, labels the form's buttons, measures the
 * text and lays out the window around it before running the form's message loop. On the headless
 * display it normally skips the form and answers at once.
 */
#include "winframe/alert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/res/res.h"
#include "platform/user/dialog.h"
#include "winframe/appldata.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/form.h"
#include "winframe/graphicbtn.h"
#include "winframe/staticwin.h"

namespace {
bool modal_when_headless = false;

struct LABEL {
  std::string text;
  bool is_default = false;
  bool is_cancel = false;
};

// Cuts the list at backslashes and strips one leading sign from each piece: "+&OK\-&Cancel" gives
// "&OK" as default and "&Cancel" as cancel. Pieces after the fifth are dropped. A null or empty
// list still gives one label with no text, so the result has at least one element.
std::vector<LABEL> split_buttons(const char* list)
{
  std::vector<LABEL> out;
  std::string all = list ? list : "";
  std::size_t start = 0;
  while (out.size() < 5) {
    std::size_t bs = all.find('\\', start);
    std::string piece = all.substr(start, bs == std::string::npos ? std::string::npos : bs - start);
    LABEL l;
    if (!piece.empty() && piece[0] == '+')
      l.is_default = true, piece.erase(0, 1);
    else if (!piece.empty() && piece[0] == '-')
      l.is_cancel = true, piece.erase(0, 1);
    l.text = piece;
    out.push_back(l);
    if (bs == std::string::npos) break;
    start = bs + 1;
  }
  return out;
}

// Answers with the first label marked as default, or 0 when none is: "&Yes\+&No" gives 1.
int headless_answer(const char* caption, const char* text, const std::vector<LABEL>& labels)
{
  std::fprintf(stderr, "%s: %s\n", caption, text);
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i].is_default) return static_cast<int>(i);
  return 0;
}

// The difference of the edges, without the 1 that is added below wherever a window is given its
// size from a box.
int box_width(const IBOX& b) { return b.x2 - b.x1; }
int box_height(const IBOX& b) { return b.y2 - b.y1; }

// An unknown kind gives null, which alert_box_v takes as a box without an icon.
HICON system_icon(int kind)
{
  switch (kind) {
    case 0:
      return LoadIcon(nullptr, IDI_EXCLAMATION);
    case 1:
      return LoadIcon(nullptr, IDI_QUESTION);
    case 2:
      return LoadIcon(nullptr, IDI_ASTERISK);
    case 3:
      return LoadIcon(nullptr, IDI_HAND);
    default:
      return nullptr;
  }
}

// The z-order is kept because the Tab key follows it among the controls of a dialog.
void move_child(BASECTRL* c, int x, int y, int w, int h)
{
  SetWindowPos(c->hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

void set_alerts_modal_when_headless(bool modal) { modal_when_headless = modal; }

int alert_box_v(HWND owner, HICON icon, const char* caption, const char* buttons, DWORD timeout_ms, const char* format,
                va_list args)
{
  char text[1024];
  // A longer message is cut to 1023 characters, and a null format gives an empty text.
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  const char* title = caption ? caption : "TALO for Windows";
  std::vector<LABEL> labels = split_buttons(buttons);
  if (std::strcmp(display().name(), "headless") == 0 && !modal_when_headless)
    return headless_answer(title, text, labels);

  if (!owner) owner = appln_data.active_form ? appln_data.active_form : appln_data.frame_window;
  FORMARGS list{FORMARG::pointer(title)};
  auto* form = new FORM(owner, "ALERTFORM", false, nullptr, &list);
  if (!form->hwnd) {
    delete form;
    return -1;
  }
  // The cast gives null both for a missing control and for one of another class, so the test below
  // covers either case.
  auto* icon_ctl = dynamic_cast<STATICWIN*>(form->control_by_name("ICON"));
  auto* text_ctl = dynamic_cast<STATICWIN*>(form->control_by_name("TEXT"));
  BASECTRL* first = form->control_by_name("BTN1");
  if (!icon_ctl || !text_ctl || !first) {
    delete form;
    return -1;
  }
  // The answer is the pressed button's id less this one, so the form's buttons must have
  // consecutive ids in control order, starting at BTN1.
  int first_id = first->get_id();
  IBOX icon_box, button_box;
  icon_ctl->window_box(icon_box);
  first->window_box(button_box);
  // Done before iw and ih are taken, so the layout below reckons with the enlarged icon box.
  if (ctrl_lib.flags & LIB_WIN95) {
    icon_box.inflate(12);
    icon_ctl->resize(icon_box.x2 - icon_box.x1 + 1, icon_box.y2 - icon_box.y1 + 1, 0);
  }

  BASECTRL* def = first;
  BASECTRL* cancel = nullptr;
  BASECTRL* b = first;
  int n = 0;
  // Labels beyond the form's last button are dropped, and n counts those that were placed. If
  // several labels carry the same mark, the last one wins.
  for (const LABEL& l : labels) {
    if (!b) break;
    if (l.is_default) def = b;
    if (l.is_cancel) cancel = b;
    // The label goes through "%s" so that a percent sign in it is not read as a format.
    b->set_text("%s", l.text.c_str());
    b = form->next_control(b);
    ++n;
  }
  // Whatever follows the labelled buttons in control order is hidden, and disabled too, so that
  // the keyboard cannot reach it.
  for (; b; b = form->next_control(b)) {
    ShowWindow(b->hwnd, SW_HIDE);
    EnableWindow(b->hwnd, FALSE);
  }
  if (!cancel) cancel = def;
  SendMessage(def->hwnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
  SendMessage(form->hwnd, DM_SETDEFID, static_cast<WPARAM>(def->get_id()), 0);
  def->flags |= CF_DEFAULT;

  // Measured in the static's own font. Without DT_WORDBREAK the text breaks only at its own line
  // ends, and DT_NOPREFIX makes an ampersand count as a character.
  HDC dc = GetDC(text_ctl->hwnd);
  HGDIOBJ old = SelectObject(dc, text_ctl->font());
  RECT m{0, 0, 0, 0};
  DrawText(dc, text, -1, &m, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(text_ctl->hwnd, dc);
  int tw = m.right - m.left + 10, th = m.bottom - m.top;

  int bw = box_width(button_box), bh = box_height(button_box);
  int iw = box_width(icon_box), ih = box_height(icon_box);
  int gap = bw / 10;
  int bt = n * bw + (n - 1) * gap;
  // With iw 32 and tw 200 the content is 247 wide and the client 263 if the buttons need less. The
  // text then runs from 55 to 255, which leaves the margin of 8 on the right.
  int nw = icon ? tw + iw + 15 : tw;
  int nh = icon ? bh + ih + 20 : 0;
  int client_w = std::max(bt, nw) + 16;
  int client_h = std::max(bh + th + 20, nh) + 18;
  RECT frame{0, 0, client_w, client_h};
  // Turns the client size into the window size that resize needs, by adding the borders and
  // caption of the form's styles.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(form->hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLong(form->hwnd, GWL_EXSTYLE)));
  form->resize(frame.right - frame.left, frame.bottom - frame.top, 0);

  int y = client_h - bh - 8;
  int x = (client_w - bt) / 2;
  for (BASECTRL* c = first; c && n > 0; c = form->next_control(c), --n) {
    IBOX cb;
    c->window_box(cb);
    move_child(c, x, y, cb.x2 - cb.x1 + 1, cb.y2 - cb.y1 + 1);
    x += bw + gap;
  }
  int text_x = icon ? iw + 23 : 8, text_y = 10, icon_y = 10;
  // The lower of the two is centred on the taller one: an icon of 32 beside a text of 16 puts the
  // text at 8 + 10 = 18.
  if (icon && ih > th)
    text_y = (ih - th) / 2 + 10;
  else if (icon)
    icon_y = (th - ih) / 2 + 10;
  if (icon) {
    move_child(icon_ctl, 8, icon_y, iw + 1, ih + 1);
    icon_ctl->set_icon(icon);
  } else {
    ShowWindow(icon_ctl->hwnd, SW_HIDE);
  }
  move_child(text_ctl, text_x, text_y, tw, th);
  text_ctl->show_text(text);

  form->start(0);
  form->message_loop(timeout_ms);
  form->end();
  int id = form->end_code;
  // Closing the box, or a negative end code, counts as the cancel button, or as the default one
  // when no label is marked with '-'.
  if (id == IDCANCEL || id < 0) id = cancel->get_id();
  // The icon belongs to the caller: the static must not destroy it.
  icon_ctl->icon = nullptr;
  delete form;
  return id - first_id;
}

int alert_box(HWND owner, HICON icon, const char* caption, const char* buttons, DWORD timeout_ms, const char* format,
              ...)
{
  va_list args;
  va_start(args, format);
  int r = alert_box_v(owner, icon, caption, buttons, timeout_ms, format, args);
  va_end(args);
  return r;
}

int alert_custom_v(int icon_kind, const char* buttons, const char* format, va_list args)
{
  return alert_box_v(nullptr, system_icon(icon_kind), nullptr, buttons, 0, format, args);
}

int alert_custom(int icon_kind, const char* buttons, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  int r = alert_custom_v(icon_kind, buttons, format, args);
  va_end(args);
  return r;
}

void alert_warning(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  alert_custom_v(0, "+&OK", format, args);
  va_end(args);
}

void alert_error(const char* format, ...)
{
  MessageBeep(MB_OK);
  ++error_count;
  va_list args;
  va_start(args, format);
  alert_custom_v(0, "+&OK", format, args);
  va_end(args);
}

// A form that could not be made gives -1, which reads as a refusal here and in the yes/no
// questions.
bool ask_ok_cancel(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  int r = alert_custom_v(1, "+&OK\\-&Cancel", format, args);
  va_end(args);
  return r == 0;
}

// No label is marked as cancel, so closing the box answers No like the default button.
bool ask_yes_no(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  int r = alert_custom_v(1, "&Yes\\+&No", format, args);
  va_end(args);
  return r == 0;
}

bool ask_yes_no_default_yes(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  int r = alert_custom_v(1, "+&Yes\\&No", format, args);
  va_end(args);
  return r == 0;
}

// Gives 0 for Yes, 1 for No, 2 for Cancel and -1 when the form could not be made.
int ask_yes_no_cancel(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  int r = alert_custom_v(1, "&Yes\\&No\\+&Cancel", format, args);
  va_end(args);
  return r;
}
