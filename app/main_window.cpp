#include "app/main_window.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "app/command_line.h"
#include "app/session.h"
#include "app/single_instance.h"
#include "platform/profile.h"
#include "platform/script_backend.h"
#include "platform/single_instance.h"
#include "platform/user_interface.h"

namespace {

struct QueuedMessage {
  DialogHandle window;
  unsigned message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

std::deque<QueuedMessage> messageQueue;
bool quitPosted = false;
int quitCode = 0;

// The configuration file of the run, set once at start-up.
char configPath[kConfigPathSize] = {};

void DestroyMainWindow(DialogHandle window) {
  DestroyDialog(window);
  MainWndProc(window, kMessageDestroy, 0, 0);
}

// What the window does with messages it does not handle itself.
std::intptr_t DefaultWindowProc(DialogHandle window, unsigned message) {
  if (message == kMessageClose) DestroyMainWindow(window);
  return 0;
}

// The runtime's view of the main window: its close box.
bool MainWindowDialogProc(DialogHandle window, const DialogMessage& message) {
  if (message.kind != kDialogClose) return false;
  MainWndProc(window, kMessageClose, 0, 0);
  return true;
}

}  // namespace

std::intptr_t MainWndProc(DialogHandle window, unsigned message, std::uintptr_t /*wParam*/,
                          std::intptr_t /*lParam*/) {
  switch (message) {
    case kMessageUser:
      RunRegistrationSession(window, configPath);
      DestroyMainWindow(window);
      return 1;
    case kMessageDestroy:
      PostQuitMessage(0);
      return 0;
    default:
      return DefaultWindowProc(window, message);
  }
}

void PostMainWindowMessage(DialogHandle window, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam) {
  messageQueue.push_back(QueuedMessage{window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
  quitPosted = true;
  quitCode = exitCode;
}

int RunMessageLoop() {
  quitPosted = false;
  while (!quitPosted && !messageQueue.empty()) {
    QueuedMessage next = messageQueue.front();
    messageQueue.pop_front();
    MainWndProc(next.window, next.message, next.wParam, next.lParam);
  }
  messageQueue.clear();
  return quitCode;
}

int KervMain(int argc, const char* const* argv) {
  SetProcessArguments(argc, argv);
  // SIGTERM, SIGINT and SIGHUP end the run as Cancel would (set before the
  // lock is taken, so that no moment of the run is left to their default).
  InstallEndSignalHandlers();
  if (ActivateRunningInstance()) return 0;

  char arguments[kCommandLineSize] = {};
  GetArgumentText(arguments, sizeof arguments);
  if (ResolveConfigPath(configPath, sizeof configPath, arguments) != 0) {
    std::fprintf(stderr, "kerv32: the path of the configuration file does not fit %zu bytes\n",
                 kConfigPathSize - 1);
    return -1;
  }
  char caption[256] = {};
  ReadProfileString("Main Window", "Main Window Caption", "", caption, sizeof caption, configPath);

  // While a save waits for another program's lock, the windows stay alive.
  SetProfileWaitHook([] { PumpEvents(); });
  if (InitUserInterface() == UserInterfaceKind::kNone) {
    std::fprintf(stderr,
                 "kerv32: no display to show the wizard on; set KERV_UI_SCRIPT to run it "
                 "headless (see docs/scripting.md)\n");
  }
  bool chained = std::strstr(arguments, "/chained") != nullptr;
  DialogHandle window = CreateMainWindow(
      kMainWindowClass, caption, chained,
      chained ? WindowShowState::kMinimized : WindowShowState::kMaximized, MainWindowDialogProc);
  if (window == nullptr) {
    return ShutdownUserInterface() ? 0 : kTranscriptFailureExitStatus;
  }
  PostMainWindowMessage(window, kMessageUser, 0, 0);
  int exitCode = RunMessageLoop();
  if (int signalNumber = EndSignalReceived(); signalNumber != 0) {
    std::fprintf(stderr, "kerv32: ended by signal %s; the registration was cancelled\n",
                 EndSignalName(signalNumber));
  }
  if (!ShutdownUserInterface()) return kTranscriptFailureExitStatus;
  return exitCode;
}
