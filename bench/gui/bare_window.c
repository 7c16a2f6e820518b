/* bare_window: the least an X program does to show a window: connect,
 * create one window with a title, map it, and wait to be ended. The
 * yardstick for the wizard's start-up time and memory. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(0);
  if (display == 0) return 1;
  int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 400, 300, 1,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, argc > 1 ? argv[1] : "Bare Window");
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}
