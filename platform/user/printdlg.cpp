// PrintDlg over the print service's destinations: the default printer, or
// our setup dialog (printer and its description, paper, orientation) with
// the caller's setup hook seeing its messages first.
#include "platform/user/printdlg.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/user/commdlg.h"
#include "platform/user/commdlg_internal.h"
#include "platform/user/controls.h"
#include "platform/user/user.h"

namespace {

// The destination and mode a caller's blocks hold, when they name one.
struct CHOICE {
  // Stays empty when the caller gives no usable names block; PrintDlg then finds no destination of
  // that name and falls back to the default one.
  std::string device;
  bool have_mode = false;
  DEVMODE mode{};
};

CHOICE read_blocks(HGLOBAL names, HGLOBAL mode)
{
  CHOICE c;
  // A block no larger than the header has no room for strings and is ignored. The header is copied
  // into a local, so the block needs no particular alignment.
  if (names && GlobalSize(names) > sizeof(DEVNAMES)) {
    if (const auto* block = static_cast<const char*>(GlobalLock(names))) {
      DEVNAMES d{};
      std::memcpy(&d, block, sizeof d);
      std::size_t size = GlobalSize(names);
      // The offset comes from the caller, so it must lie inside the block, and the name ends at
      // its null or at the block's end, whichever comes first.
      if (d.wDeviceOffset < size)
        c.device.assign(block + d.wDeviceOffset, strnlen(block + d.wDeviceOffset, size - d.wDeviceOffset));
      GlobalUnlock(names);
    }
  }
  // A larger block is accepted: only the fixed structure is copied and extra bytes behind it, such
  // as those printer_mode_block adds, are ignored.
  if (mode && GlobalSize(mode) >= sizeof(DEVMODE)) {
    if (const void* m = GlobalLock(mode)) {
      std::memcpy(&c.mode, m, sizeof c.mode);
      c.have_mode = true;
      GlobalUnlock(mode);
    }
  }
  return c;
}

// Exact, case-sensitive match; the first of equal names wins, and -1 means none.
int find(const std::vector<PRINTDEST>& list, const std::string& name)
{
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}

// Falls back to the first entry when none is marked default, so the list must not be empty;
// PrintDlg checks that before calling.
int default_index(const std::vector<PRINTDEST>& list)
{
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].is_default) return static_cast<int>(i);
  return 0;
}

// The mode to start from: the caller's when it is this destination's, else the destination's own.
DEVMODE mode_for(const PRINTDEST& dest, const CHOICE& c)
{
  DEVMODE own = default_devmode(dest, nullptr);
  // At most 31 characters are compared, so longer names that share their first 31 count as the
  // same destination.
  if (c.have_mode && std::strncmp(c.mode.dmDeviceName, own.dmDeviceName, 31) == 0) return c.mode;
  return own;
}

// Changes code, width and length together so that they agree. A code missing from paper_sizes
// leaves the mode as it was.
void set_paper(DEVMODE& m, short code)
{
  for (const PAPERSIZE& p : paper_sizes())
    if (p.code == code) {
      m.dmPaperSize = p.code;
      m.dmPaperWidth = p.width;
      m.dmPaperLength = p.length;
    }
}

// Frees the caller's old handles and stores new ones, so anything needed from the old blocks must
// be copied out first, as read_blocks does. PrintDlg calls it only on its successful paths; a
// cancel or an error leaves the caller's handles untouched.
void replace_blocks(PRINTDLG* pd, const PRINTDEST& dest, const DEVMODE& mode)
{
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  if (pd->hDevMode) GlobalFree(pd->hDevMode);
  pd->hDevNames = printer_names_block(dest);
  pd->hDevMode = printer_mode_block(dest, mode);
}

// The setup dialog's state is the pair of at and mode: show writes them to the controls and take
// reads the paper and orientation back. PrintDlg collects both after run returns 1.
class SETUPDLG : public COMMDLG {
 public:
  SETUPDLG(std::vector<PRINTDEST> list, const CHOICE& c, int chosen) : dests(std::move(list)), choice(c), at(chosen)
  {
    // Uses the member dests, since the parameter has been moved from by now. The index must be
    // valid for it.
    mode = mode_for(dests[static_cast<std::size_t>(at)], choice);
  }
  int chosen() const { return at; }
  DEVMODE result() const { return mode; }

 protected:
  bool init(HWND h) override
  {
    // Names go in in the order of dests, because a combo index is later used directly as an index
    // into dests; the list must not be sorted.
    for (const PRINTDEST& d : dests)
      SendDlgItemMessage(h, PRINTDLG_PRINTER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.name.c_str()));
    SendDlgItemMessage(h, PRINTDLG_PRINTER, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    show(h);
    return true;
  }

  INT_PTR message(HWND h, UINT m, WPARAM w, LPARAM) override
  {
    if (m != WM_COMMAND) return FALSE;
    switch (LOWORD(w)) {
      case IDOK:
        // The controls must be read before the dialog ends; the 1 passed on is what PrintDlg takes
        // as acceptance.
        take(h);
        EndDialog(h, 1);
        return TRUE;
      case IDCANCEL:
        EndDialog(h, 0);
        return TRUE;
      case PRINTDLG_PRINTER:
        if (HIWORD(w) == CBN_SELCHANGE) {
          auto i = static_cast<int>(SendDlgItemMessage(h, PRINTDLG_PRINTER, CB_GETCURSEL, 0, 0));
          // No selection gives a negative index. Picking the current printer again is ignored,
          // which keeps the mode from being reset.
          if (i >= 0 && i < static_cast<int>(dests.size()) && i != at) {
            // The orientation carries over to the new printer but the paper does not. With
            // landscape and A3 set, switching keeps landscape and takes the paper from the new
            // destination's mode, or from the caller's if it names that destination.
            take(h);
            short orientation = mode.dmOrientation;
            at = i;
            mode = mode_for(dests[static_cast<std::size_t>(at)], choice);
            mode.dmOrientation = orientation;
            show(h);
          }
        }
        return TRUE;
      default:
        return FALSE;
    }
  }

 private:
  void show(HWND h)
  {
    const PRINTDEST& d = dests[static_cast<std::size_t>(at)];
    SetDlgItemText(h, PRINTDLG_DESCRIPTION, d.info.c_str());
    SetDlgItemText(h, PRINTDLG_MODEL, d.make_model.c_str());
    SendDlgItemMessage(h, PRINTDLG_PAPER, CB_RESETCONTENT, 0, 0);
    // Rebuilt together with the combo, entry for entry, so that take can turn the selected index
    // back into a paper.
    papers = paper_sizes();
    // A custom size is not picked by its code from the standard list, so it gets its own entry at
    // index 0, carrying the mode's measurements.
    if (mode.dmPaperSize == DMPAPER_USER)
      papers.insert(papers.begin(), PAPERSIZE{DMPAPER_USER, "Custom", mode.dmPaperWidth, mode.dmPaperLength});
    int sel = 0;
    for (std::size_t i = 0; i < papers.size(); ++i) {
      char text[64];
      // Sizes are in tenths of a millimetre and are rounded to whole ones: a width of 2159 gives
      // 2164 / 10, shown as 216.
      std::snprintf(text, sizeof text, "%s (%d x %d mm)", papers[i].name, (papers[i].width + 5) / 10,
                    (papers[i].length + 5) / 10);
      SendDlgItemMessage(h, PRINTDLG_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      if (papers[i].code == mode.dmPaperSize) sel = static_cast<int>(i);
    }
    SendDlgItemMessage(h, PRINTDLG_PAPER, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    CheckRadioButton(h, PRINTDLG_PORTRAIT, PRINTDLG_LANDSCAPE,
                     mode.dmOrientation == DMORIENT_LANDSCAPE ? PRINTDLG_LANDSCAPE : PRINTDLG_PORTRAIT);
  }

  void take(HWND h)
  {
    auto i = static_cast<int>(SendDlgItemMessage(h, PRINTDLG_PAPER, CB_GETCURSEL, 0, 0));
    // The custom entry is skipped because mode already holds its measurements. No selection leaves
    // the paper unchanged too.
    if (i >= 0 && i < static_cast<int>(papers.size()) && papers[static_cast<std::size_t>(i)].code != DMPAPER_USER)
      set_paper(mode, papers[static_cast<std::size_t>(i)].code);
    mode.dmOrientation = IsDlgButtonChecked(h, PRINTDLG_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  }

  std::vector<PRINTDEST> dests;
  CHOICE choice;
  int at;
  DEVMODE mode{};
  std::vector<PAPERSIZE> papers;
};

}  // namespace

HGLOBAL printer_names_block(const PRINTDEST& dest)
{
  // Three strings, each with its own null; the nulls are appended as characters because a literal
  // would end at the first one.
  std::string strings = std::string("CUPS") + '\0' + dest.name + '\0' + dest.uri + '\0';
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + strings.size());
  auto* block = static_cast<char*>(GlobalLock(h));
  if (!block) return h;
  DEVNAMES d{};
  d.wDriverOffset = sizeof(DEVNAMES);
  // The 5 is "CUPS" and its null. For a destination named "Office" the strings start 0, 5 and 12
  // bytes after the header, the last being 5 + 6 + 1.
  d.wDeviceOffset = static_cast<WORD>(d.wDriverOffset + 5);
  d.wOutputOffset = static_cast<WORD>(d.wDeviceOffset + dest.name.size() + 1);
  d.wDefault = dest.is_default ? 1 : 0;
  std::memcpy(block, &d, sizeof d);
  std::memcpy(block + sizeof d, strings.data(), strings.size());
  GlobalUnlock(h);
  return h;
}

HGLOBAL printer_mode_block(const PRINTDEST& dest, const DEVMODE& mode)
{
  DEVMODE m = mode;
  // The full name and its null follow the structure, and dmDriverExtra counts those bytes: 7 for
  // "Office".
  m.dmDriverExtra = static_cast<WORD>(dest.name.size() + 1);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE) + m.dmDriverExtra);
  auto* block = static_cast<char*>(GlobalLock(h));
  if (!block) return h;
  std::memcpy(block, &m, sizeof m);
  std::memcpy(block + sizeof m, dest.name.c_str(), dest.name.size() + 1);
  GlobalUnlock(h);
  return h;
}

BOOL PrintDlg(PRINTDLG* pd)
{
  set_commdlg_error(0);
  if (!pd) {
    set_commdlg_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  std::vector<PRINTDEST> dests = print_destinations();
  if (dests.empty()) {
    set_commdlg_error(PDERR_NODEFAULTPRN);
    return FALSE;
  }
  if (pd->Flags & PD_RETURNDEFAULT) {
    // The default is only returned into empty handles, so replace_blocks has nothing to free on
    // this path.
    if (pd->hDevNames || pd->hDevMode) {
      set_commdlg_error(PDERR_RETDEFFAILURE);
      return FALSE;
    }
    const PRINTDEST& d = dests[static_cast<std::size_t>(default_index(dests))];
    replace_blocks(pd, d, default_devmode(d, nullptr));
    return TRUE;
  }
  CHOICE c = read_blocks(pd->hDevNames, pd->hDevMode);
  int at = find(dests, c.device);
  if (at < 0) at = default_index(dests);
  COMMDLG_ANSWER answer;
  // A prepared answer stands in for the window. A printer it names must exist, or the call fails
  // with the error still 0; an empty printer, zero paper or zero orientation keeps the starting
  // choice.
  if (commdlg_headless_answer("PrintDlg", &answer)) {
    if (!answer.ok) return FALSE;
    if (!answer.printer.empty()) {
      int i = find(dests, answer.printer);
      if (i < 0) return FALSE;
      at = i;
    }
    const PRINTDEST& d = dests[static_cast<std::size_t>(at)];
    // Built only once the destination is settled, since the caller's mode counts only for the
    // printer it names.
    DEVMODE m = mode_for(d, c);
    if (answer.paper) set_paper(m, answer.paper);
    if (answer.orientation) m.dmOrientation = answer.orientation;
    replace_blocks(pd, d, m);
    return TRUE;
  }
  SETUPDLG dlg(dests, c, at);
  auto hook = (pd->Flags & PD_ENABLESETUPHOOK) ? reinterpret_cast<LPOFNHOOKPROC>(pd->lpfnSetupHook) : nullptr;
  if (dlg.run("PRINTSETUPDLG", pd->hwndOwner, hook, pd) != 1) return FALSE;
  // The dialog worked on a copy of dests in the same order, so its index is valid here.
  replace_blocks(pd, dests[static_cast<std::size_t>(dlg.chosen())], dlg.result());
  return TRUE;
}
