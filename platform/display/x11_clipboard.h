// The clipboard's pictures offered to other X clients: the CLIPBOARD
// selection, owned by a window of its own, answers TARGETS and each MIME type
// the window manager's clipboard holds (display_clipboard_types/bytes), large
// answers in increments.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <string>
#include <vector>

class X11_CLIPBOARD {
 public:
  explicit X11_CLIPBOARD(Display* display);
  X11_CLIPBOARD(const X11_CLIPBOARD&) = delete;
  X11_CLIPBOARD& operator=(const X11_CLIPBOARD&) = delete;

  // Takes the selection when the clipboard holds something to offer, and
  // gives it up when it holds nothing.
  void offer();
  // Selection requests, and the property deletions of increments under way;
  // true when the event was one of them.
  bool handle(XEvent& e);

 private:
  struct TRANSFER {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::vector<unsigned char> data;
    std::size_t sent = 0;
  };

  void answer(const XSelectionRequestEvent& request);
  bool put(Window requestor, Atom property, Atom target);
  void next_increment(TRANSFER& t);

  Display* dpy;
  Window owner;
  Atom clipboard, targets, incr, atom_atom;
  bool owning = false;
  std::vector<TRANSFER> transfers;
};
