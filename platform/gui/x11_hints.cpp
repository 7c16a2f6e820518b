/*
 * Asks the window manager (through EWMH client messages) and the X server to change how shown FLTK
 * windows stack, size and take focus. Each public function first looks up the window's X id and
 * does nothing while it is 0. It then either sends a message to the root window through SendToRoot
 * or calls the X server directly, and flushes so the request leaves at once.
 */
#include "platform/gui/x11_hints.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace {

// The first data slot of a _NET_WM_STATE message is the action (0 remove, 1 add); the last is the
// source indication, where 1 means an application.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

// Sent to the root window with the substructure masks, which is where a window manager listens;
// the data is four 32-bit slots.
void SendToRoot(Window window, Atom type, long a, long b, long c, long d) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = a;
  event.xclient.data.l[1] = b;
  event.xclient.data.l[2] = c;
  event.xclient.data.l[3] = d;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Changes _NET_WM_STATE: the property for a window the manager has not
// taken yet, the message for one it has.
void ChangeState(Fl_Window* window, bool add, const char* first, const char* second) {
  const Window xid = fl_xid(window);
  if (xid == 0) return;
  const Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
  // With no second name, the second slot is 0 and count is 1, so only one state is appended and
  // the message names one property.
  Atom atoms[2] = {XInternAtom(fl_display, first, False),
                   second != nullptr ? XInternAtom(fl_display, second, False) : 0};
  const int count = second != nullptr ? 2 : 1;
  if (add) {
    XChangeProperty(fl_display, xid, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(atoms), count);
  }
  // The data order is action, first property, second property, source.
  SendToRoot(xid, state, add ? kStateAdd : kStateRemove, static_cast<long>(atoms[0]),
             static_cast<long>(atoms[1]), kSourceApplication);
  XFlush(fl_display);
}

}  // namespace

void KeepWindowAbove(Fl_Window* window, bool above) {
  ChangeState(window, above, "_NET_WM_STATE_ABOVE", nullptr);
}

void RequestMaximized(Fl_Window* window) {
  ChangeState(window, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void ActivateWindow(Fl_Window* window) {
  window->show();  // raises it, and restores it when minimized
  const Window xid = fl_xid(window);
  if (xid == 0) return;
  XRaiseWindow(fl_display, xid);
  // The data is the source (application), then CurrentTime as the request's timestamp.
  SendToRoot(xid, XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False), kSourceApplication,
             CurrentTime, 0, 0);
  XFlush(fl_display);
}

void FocusMappedWindow(Fl_Window* window) {
  const Window xid = fl_xid(window);
  if (xid == 0) return;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(fl_display, xid, &attributes) == 0) return;
  if (attributes.map_state != IsViewable) return;
  // RevertToParent hands the focus to the parent if this window later stops being viewable.
  XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
  XFlush(fl_display);
}

void SetWindowOwner(Fl_Window* window, Fl_Window* owner) {
  const Window xid = fl_xid(window);
  const Window ownerXid = owner != nullptr ? fl_xid(owner) : 0;
  // A null owner, or either window not yet shown, leaves the hint unset.
  if (xid == 0 || ownerXid == 0) return;
  XSetTransientForHint(fl_display, xid, ownerXid);
}
