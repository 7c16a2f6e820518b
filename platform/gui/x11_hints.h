#pragma once
// Requests to the window manager (EWMH) and the X server for FLTK windows
// that are shown. Without a window manager the requests are simply unheard;
// the callers also do what they can themselves.
class Fl_Window;

// Keeps the window above other windows, or stops doing so.
void KeepWindowAbove(Fl_Window* window, bool above);

// Asks for the window to be maximized.
void RequestMaximized(Fl_Window* window);

// Raises the window and asks for it to get the input (restoring it when
// minimized).
void ActivateWindow(Fl_Window* window);

// Gives a mapped window the keyboard focus; the X server refuses it for a
// window that is not viewable, so call it once the window is mapped.
void FocusMappedWindow(Fl_Window* window);

// Marks `window` as belonging to `owner`, so that it stays above it.
void SetWindowOwner(Fl_Window* window, Fl_Window* owner);
