/* map_watch: starts a program and reports how long it took until its
 * first top-level window with the expected title was mapped.
 *
 *   map_watch TITLE TIMEOUT_MS SETTLE_MS PROGRAM [ARGUMENTS...]
 *
 * It listens on the root window (SubstructureNotify) before it starts the
 * program, so the map is seen the moment the X server reports it. SETTLE_MS
 * later it ends the program (SIGTERM, first to the program's own children,
 * so that a wrapper such as /usr/bin/time can still report) and prints the
 * milliseconds from the program's start to the map. Exit status 1 when no
 * such window appeared in time. */
#include <X11/Xlib.h>
#include <math.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static void KillChildrenOf(pid_t parent) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/task/%d/children", (int)parent, (int)parent);
  FILE* list = fopen(path, "r");
  if (list == NULL) return;
  int pid = 0;
  while (fscanf(list, "%d", &pid) == 1) {
    kill(pid, SIGTERM);
  }
  fclose(list);
  /* The wrapper notices its child's end and reports before it is ended. */
  struct timespec pause = {0, 50 * 1000000L};
  nanosleep(&pause, NULL);
}

static int HasTitle(Display* display, Window window, const char* title) {
  char* name = NULL;
  int matches = 0;
  if (XFetchName(display, window, &name) && name != NULL) {
    matches = strcmp(name, title) == 0;
    XFree(name);
  }
  return matches;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: map_watch TITLE TIMEOUT_MS SETTLE_MS PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const char* title = argv[1];
  const double timeout = atof(argv[2]);
  const double settle = atof(argv[3]);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "map_watch: no display\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const double start = Now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[4], NULL, NULL, &argv[4], environ) != 0) {
    fprintf(stderr, "map_watch: cannot start %s\n", argv[4]);
    return 2;
  }
  double mapped = -1;
  struct pollfd waiting = {ConnectionNumber(display), POLLIN, 0};
  while (mapped < 0 && Now() - start < timeout) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && HasTitle(display, event.xmap.window, title)) {
        mapped = Now();
        break;
      }
    }
    if (mapped < 0) poll(&waiting, 1, 10);
  }
  if (mapped >= 0 && settle > 0) {
    struct timespec pause = {(time_t)(settle / 1e3), (long)(fmod(settle, 1e3) * 1e6)};
    nanosleep(&pause, NULL);
  }
  KillChildrenOf(child);
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  XCloseDisplay(display);
  if (mapped < 0) {
    fprintf(stderr, "map_watch: no window \"%s\" within %.0f ms\n", title, timeout);
    return 1;
  }
  printf("%.2f\n", mapped - start);
  return 0;
}
