/*
 * Serves the CLIPBOARD selection to other X clients and reads it from them, with one never-mapped
 * window acting as both owner and requestor. When offering, offer claims or drops the selection,
 * and handle passes later requests to answer, which has put write the data into the requestor's
 * property before the reply is sent. Data over the chunk limit is kept in transfers, and each
 * property deletion reported to handle releases the next piece. When reading, read_text calls
 * convert, which blocks in wait_event until the owner's answer lands in a property of our window.
 * Incoming events must therefore reach handle for as long as the selection is owned or a transfer
 * is open.
 */
#include "platform/display/x11_clipboard.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/display/backend.h"

namespace {
// Answers larger than this go in increments.
std::size_t chunk_limit(Display* dpy)
{
  // Xlib gives request sizes in 4-byte units, and 0 here means the server lacks the extension for
  // larger requests. Half of the size is used, which leaves room for the request header, and the
  // result stays between 4096 and 262144 bytes. For example, 65535 words are 262140 bytes and give
  // a limit of 131070.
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
  utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  text = XInternAtom(dpy, "TEXT", False);
  incoming = XInternAtom(dpy, "TALO_CLIPBOARD_IN", False);
  // Without this mask the server would not report new values of our own property, which convert
  // waits for during an incremental answer.
  XSelectInput(dpy, owner, PropertyChangeMask);
}

void X11_CLIPBOARD::offer()
{
  bool any = !display_clipboard_types().empty();
  if (any) {
    XSetSelectionOwner(dpy, clipboard, owner, CurrentTime);
    // Setting the owner brings no reply, so the server is asked who owns the selection now;
    // another client may have won it.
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
  // Another client has taken the selection. Clearing the flag keeps a later offer with nothing to
  // hand out from releasing a selection that is no longer ours.
  if (e.type == SelectionClear && e.xselectionclear.window == owner) {
    owning = false;
    return true;
  }
  if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
    for (std::size_t i = 0; i < transfers.size(); ++i) {
      TRANSFER& t = transfers[i];
      // Both window and property must match, since one requestor can have several transfers open
      // under different properties.
      if (t.requestor != e.xproperty.window || t.property != e.xproperty.atom) continue;
      next_increment(t);
      // sent passes the data size only after the empty closing piece has been written, so a
      // transfer whose last bytes are out still stays for one more deletion. The reference t is
      // dead after the erase, hence the immediate return.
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
  // The data must be in the property before the notification goes out, because the requestor reads
  // it on receiving the event. A failed put is reported as property None, which is how a refusal
  // is told.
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
    // Format 32 data is passed to Xlib as an array of longs, even where a long has 64 bits; Atom
    // has that size, so the list can be handed over as it is.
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
  // Types are matched by atom name, so a target is served only if the clipboard lists exactly that
  // name at this moment.
  if (std::find(types.begin(), types.end(), type) == types.end()) return false;
  std::vector<BYTE> bytes;
  if (!display_clipboard_bytes(type, bytes)) return false;
  // TEXT is answered in the encoding it is given in: Latin-1, as STRING.
  if (target == text) target = XA_STRING;
  if (bytes.size() <= chunk_limit(dpy)) {
    XChangeProperty(dpy, requestor, property, target, 8, PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
    return true;
  }
  // Too large for one request: announce the size, then hand it over piece by
  // piece as the requestor deletes each piece it has read.
  XSelectInput(dpy, requestor, PropertyChangeMask);
  // The size must be a long for the same format 32 rule. Deletions on the requestor's window are
  // selected before this property is written, or its first one could be missed.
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
  // The inner minimum keeps the subtraction from wrapping below zero. With 600000 bytes and a
  // limit of 262144 the pieces are 262144, 262144, 75712 and 0 bytes.
  std::size_t n = std::min(chunk_limit(dpy), t.data.size() - std::min(t.sent, t.data.size()));
  // The last piece is empty: it tells the requestor that the answer is complete.
  XChangeProperty(dpy, t.requestor, t.property, t.type, 8, PropModeReplace, n ? t.data.data() + t.sent : nullptr,
                  static_cast<int>(n));
  // The empty piece still counts as one, which lifts sent above the data size and lets handle see
  // that the transfer is finished.
  t.sent += n ? n : 1;
  if (!n) XSelectInput(dpy, t.requestor, NoEventMask);
  XFlush(dpy);
}

namespace {
// The steady clock keeps deadlines right when the system time is changed.
long now_ms()
{
  using namespace std::chrono;
  return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// UTF-8 to Latin-1: what Latin-1 lacks, and any broken sequence, becomes '?'.
std::string utf8_to_latin1(const std::vector<unsigned char>& in)
{
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    unsigned char c = in[i];
    // Number of continuation bytes announced by the lead byte; -1 marks a byte that cannot start a
    // sequence, such as a stray continuation byte.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= in.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // The shifted mask keeps the payload bits of the lead byte: five, four or three for one, two
    // or three continuation bytes. C3 A9 gives 3, then 3 * 64 + 41 = 233, which is E9 in Latin-1.
    unsigned long code = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = in[i + static_cast<std::size_t>(k)];
      if ((n & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (n & 0x3F);
    }
    if (!ok) {
      out.push_back('?');
      // Only the lead byte is skipped, so a valid character right after a broken sequence is still
      // decoded.
      ++i;
      continue;
    }
    out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}
}  // namespace

bool X11_CLIPBOARD::foreign()
{
  Window w = XGetSelectionOwner(dpy, clipboard);
  return w != None && w != owner;
}

bool X11_CLIPBOARD::wait_event(int type, XEvent& e, long deadline_ms)
{
  for (;;) {
    // Takes only events of this type for our window; all others stay queued for the regular event
    // loop.
    if (XCheckTypedWindowEvent(dpy, owner, type, &e)) return true;
    long left = deadline_ms - now_ms();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    // Sleeps at most 50 ms at a time before the queue and the deadline are looked at again.
    poll(&p, 1, static_cast<int>(std::min<long>(left, 50)));
    XEventsQueued(dpy, QueuedAfterReading);
  }
}

bool X11_CLIPBOARD::convert(Atom target, std::vector<unsigned char>& bytes, Atom* type)
{
  bytes.clear();
  long deadline = now_ms() + 1000;
  // Removes any leftover from an earlier conversion, so that it cannot be taken for the new
  // answer.
  XDeleteProperty(dpy, owner, incoming);
  XConvertSelection(dpy, clipboard, target, incoming, owner, CurrentTime);
  XFlush(dpy);
  XEvent e;
  if (!wait_event(SelectionNotify, e, deadline) || e.xselection.property == None) return false;
  auto read_all = [&](bool remove, Atom* got, std::vector<unsigned char>& into) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 4-byte units and is large enough to fetch the whole property in one call.
    if (XGetWindowProperty(dpy, owner, incoming, 0, 0x1FFFFFFF, remove ? True : False, AnyPropertyType, &actual,
                           &format, &count, &after, &data) != Success)
      return false;
    if (got) *got = actual;
    // Only 8-bit data is collected; the 32-bit size in an increment announcement is left out.
    if (data && format == 8) into.insert(into.end(), data, data + count);
    if (data) XFree(data);
    return true;
  };
  Atom actual = None;
  std::vector<unsigned char> first;
  if (!read_all(false, &actual, first)) return false;
  if (actual != incr) {
    XDeleteProperty(dpy, owner, incoming);
    bytes = std::move(first);
    *type = actual;
    return true;
  }
  // In increments: each deletion asks for the next piece, an empty one ends it.
  XDeleteProperty(dpy, owner, incoming);
  XFlush(dpy);
  for (;;) {
    if (!wait_event(PropertyNotify, e, deadline)) return false;
    if (e.xproperty.atom != incoming || e.xproperty.state != PropertyNewValue) continue;
    std::vector<unsigned char> piece;
    if (!read_all(true, type, piece)) return false;
    XFlush(dpy);
    if (piece.empty()) return true;
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    // Every piece restarts the one-second limit, so it bounds the wait for the next piece and not
    // the whole transfer.
    deadline = now_ms() + 1000;
  }
}

bool X11_CLIPBOARD::read_text(std::string& latin1)
{
  latin1.clear();
  if (!foreign()) return false;
  std::vector<unsigned char> bytes;
  Atom type = None;
  // An owner may answer with another type than the one asked for; such an answer is dropped and
  // STRING is tried, whose bytes are Latin-1 already.
  if (convert(utf8, bytes, &type) && type == utf8) {
    latin1 = utf8_to_latin1(bytes);
  } else if (convert(XA_STRING, bytes, &type)) {
    latin1.assign(bytes.begin(), bytes.end());
  } else {
    return false;
  }
  // The text ends at its first zero, as a C text does.
  latin1.resize(std::strlen(latin1.c_str()));
  return true;
}
