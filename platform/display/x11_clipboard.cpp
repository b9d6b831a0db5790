#include "platform/display/x11_clipboard.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/display/backend.h"

namespace {
// Answers larger than this go in increments.
std::size_t chunk_limit(Display* dpy)
{
  long words = XExtendedMaxRequestSize(dpy);
  if (words == 0) words = XMaxRequestSize(dpy);
  std::size_t bytes = static_cast<std::size_t>(words) * 4;
  return std::max<std::size_t>(4096, std::min<std::size_t>(bytes / 2, 1 << 18));
}
}  // namespace

X11_CLIPBOARD::X11_CLIPBOARD(Display* display) : dpy(display)
{
  owner = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  targets = XInternAtom(dpy, "TARGETS", False);
  incr = XInternAtom(dpy, "INCR", False);
  atom_atom = XA_ATOM;
}

void X11_CLIPBOARD::offer()
{
  bool any = !display_clipboard_types().empty();
  if (any) {
    XSetSelectionOwner(dpy, clipboard, owner, CurrentTime);
    owning = XGetSelectionOwner(dpy, clipboard) == owner;
  } else if (owning) {
    XSetSelectionOwner(dpy, clipboard, None, CurrentTime);
    owning = false;
    // A round trip, as the claim above makes one: once the clipboard is
    // emptied no other client can still find us owning it.
    XSync(dpy, False);
  }
  XFlush(dpy);
}

bool X11_CLIPBOARD::handle(XEvent& e)
{
  if (e.type == SelectionRequest && e.xselectionrequest.owner == owner) {
    answer(e.xselectionrequest);
    return true;
  }
  if (e.type == SelectionClear && e.xselectionclear.window == owner) {
    owning = false;
    return true;
  }
  if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
    for (std::size_t i = 0; i < transfers.size(); ++i) {
      TRANSFER& t = transfers[i];
      if (t.requestor != e.xproperty.window || t.property != e.xproperty.atom) continue;
      next_increment(t);
      if (t.sent > t.data.size()) transfers.erase(transfers.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

void X11_CLIPBOARD::answer(const XSelectionRequestEvent& request)
{
  // Old clients name no property: the answer then goes in one named after the target.
  Atom property = request.property != None ? request.property : request.target;
  bool ok = request.selection == clipboard && put(request.requestor, property, request.target);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = dpy;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = ok ? property : None;
  reply.xselection.time = request.time;
  XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
  XFlush(dpy);
}

bool X11_CLIPBOARD::put(Window requestor, Atom property, Atom target)
{
  std::vector<std::string> types = display_clipboard_types();
  if (target == targets) {
    std::vector<Atom> list{targets};
    for (const std::string& t : types) list.push_back(XInternAtom(dpy, t.c_str(), False));
    XChangeProperty(dpy, requestor, property, atom_atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
    return true;
  }
  char* name = XGetAtomName(dpy, target);
  if (!name) return false;
  std::string type = name;
  XFree(name);
  if (std::find(types.begin(), types.end(), type) == types.end()) return false;
  std::vector<BYTE> bytes;
  if (!display_clipboard_bytes(type, bytes)) return false;
  if (bytes.size() <= chunk_limit(dpy)) {
    XChangeProperty(dpy, requestor, property, target, 8, PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
    return true;
  }
  // Too large for one request: announce the size, then hand it over piece by
  // piece as the requestor deletes each piece it has read.
  XSelectInput(dpy, requestor, PropertyChangeMask);
  long size = static_cast<long>(bytes.size());
  XChangeProperty(dpy, requestor, property, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
  TRANSFER t;
  t.requestor = requestor;
  t.property = property;
  t.type = target;
  t.data.assign(bytes.begin(), bytes.end());
  // A requestor that went away never deletes its pieces: keep only the latest few.
  if (transfers.size() >= 8) transfers.erase(transfers.begin());
  transfers.push_back(std::move(t));
  return true;
}

void X11_CLIPBOARD::next_increment(TRANSFER& t)
{
  std::size_t n = std::min(chunk_limit(dpy), t.data.size() - std::min(t.sent, t.data.size()));
  // The last piece is empty: it tells the requestor that the answer is complete.
  XChangeProperty(dpy, t.requestor, t.property, t.type, 8, PropModeReplace, n ? t.data.data() + t.sent : nullptr,
                  static_cast<int>(n));
  t.sent += n ? n : 1;
  if (!n) XSelectInput(dpy, t.requestor, NoEventMask);
  XFlush(dpy);
}
