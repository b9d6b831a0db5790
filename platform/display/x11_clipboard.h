// The clipboard offered to other X clients and read from them: the CLIPBOARD
// selection, owned by a window of its own, answers TARGETS and each type the
// window manager's clipboard holds (display_clipboard_types/bytes: text as
// UTF8_STRING, STRING and TEXT, pictures by MIME type), large answers in
// increments. Text is one 8-bit text here, Latin-1 at this boundary.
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
  // Another client owns CLIPBOARD.
  bool foreign();
  // Its text (UTF8_STRING, else STRING) as Latin-1, waiting at most a second.
  bool read_text(std::string& latin1);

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
  // The selection converted to `target` into our property; false on refusal or time-out.
  bool convert(Atom target, std::vector<unsigned char>& bytes, Atom* type);
  bool wait_event(int type, XEvent& e, long deadline_ms);

  Display* dpy;
  Window owner;
  Atom clipboard, targets, incr, atom_atom, utf8, text, incoming;
  bool owning = false;
  std::vector<TRANSFER> transfers;
};
