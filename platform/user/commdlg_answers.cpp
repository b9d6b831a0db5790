// The part of the common dialogs every chooser shares: the headless answers,
// the error of the last call, and running a template with its hook.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/res/res.h"
#include "platform/user/commdlg_internal.h"
#include "platform/user/wm.h"

namespace {
std::deque<COMMDLG_ANSWER>& answers()
{
  static std::deque<COMMDLG_ANSWER> queue;
  return queue;
}
bool modal_when_headless = false;
DWORD last_error = 0;
// The call whose dialog runs next because a macro plays into the program.
const char* journal_call = nullptr;
constexpr UINT_PTR JOURNAL_WATCH = 0x7C01;
}  // namespace

void queue_commdlg_answer(const COMMDLG_ANSWER& answer) { answers().push_back(answer); }
void clear_commdlg_answers() { answers().clear(); }
void set_commdlg_modal_when_headless(bool modal) { modal_when_headless = modal; }

DWORD CommDlgExtendedError() { return last_error; }

RECT child_rect_in(HWND dialog, int id)
{
  RECT r{};
  HWND c = GetDlgItem(dialog, id);
  if (!c) return r;
  GetWindowRect(c, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(dialog, &a);
  ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}
void set_commdlg_error(DWORD error) { last_error = error; }

bool commdlg_headless_answer(const char* call, COMMDLG_ANSWER* answer)
{
  DISPLAY_BACKEND* d = backend_if_started();
  if (modal_when_headless || (d && std::string(d->name()) != "headless")) return false;
  // A playing macro is the keyboard and the pointer: the dialog runs and
  // takes its answer from there.
  if (journal_active()) {
    journal_call = call;
    return false;
  }
  if (answers().empty()) {
    std::fprintf(stderr, "%s: no answer on the headless display, cancelled\n", call);
    *answer = commdlg_cancel();
    return true;
  }
  *answer = answers().front();
  answers().pop_front();
  return true;
}

INT_PTR COMMDLG::run(LPCSTR template_name, HWND owner, LPOFNHOOKPROC hook, void* structure)
{
  hook_ = hook;
  structure_ = structure;
  journal_call_ = journal_call;
  journal_call = nullptr;
  HRSRC r = FindResource(nullptr, template_name, RT_DIALOG);
  const RES_ENTRY* e = resource_entry(r);
  INT_PTR result =
      e ? DialogBoxIndirectParamSized(nullptr, e->data, e->size, owner, proc, reinterpret_cast<LPARAM>(this)) : -1;
  if (result < 0) set_commdlg_error(CDERR_DIALOGFAILURE);
  return result;
}

INT_PTR COMMDLG::proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m == WM_INITDIALOG) {
    auto* self = reinterpret_cast<COMMDLG*>(l);
    SetWindowLongPtr(h, DWLP_USER, l);
    bool focus = self->init(h);
    if (!IsWindow(h)) return FALSE;
    if (self->journal_call_) SetTimer(h, JOURNAL_WATCH, 100, nullptr);
    // The dialog has placed the focus itself; the hook's answer does not move it.
    if (self->hook_) {
      self->hook_started_ = true;
      self->hook_(h, m, w, reinterpret_cast<LPARAM>(self->structure_));
    }
    return IsWindow(h) && focus;
  }
  auto* self = reinterpret_cast<COMMDLG*>(GetWindowLongPtr(h, DWLP_USER));
  if (!self) return FALSE;  // before WM_INITDIALOG
  if (m == WM_TIMER && w == JOURNAL_WATCH) {
    // The macro ended with the dialog open: nothing else can answer it.
    if (!journal_active()) {
      std::fprintf(stderr, "%s: no answer on the headless display, cancelled\n", self->journal_call_);
      KillTimer(h, JOURNAL_WATCH);
      EndDialog(h, 0);
    }
    return TRUE;
  }
  if (self->hook_started_) {
    if (INT_PTR r = self->hook_(h, m, w, l)) return r;
    if (!IsWindow(h)) return FALSE;
  }
  return self->message(h, m, w, l);
}
