#pragma once
// The program's entry point and its main window: a plain white backdrop that
// owns every dialog of the session. The window gets one private start
// message; it answers it by running the session once and closing, which ends
// the program.
#include <cstdint>

#include "platform/dialog.h"

constexpr char kMainWindowClass[] = "VantRegisterWnd";

// Messages of the main window.
constexpr unsigned kMessageDestroy = 0x0002;
constexpr unsigned kMessageClose = 0x0010;
constexpr unsigned kMessageUser = 0x0400;  // start the session

// The main window's procedure: kMessageUser runs the session with the window
// as owner and then destroys the window (answer 1); kMessageDestroy posts the
// quit message with 0 (answer 0); every other message gets the default
// processing (kMessageClose destroys the window).
std::intptr_t MainWndProc(DialogHandle window, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam);

// Puts a message in the main window's queue.
void PostMainWindowMessage(DialogHandle window, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam);

// Ends the message loop with `exitCode` once the messages before it are
// handled.
void PostQuitMessage(int exitCode);

// Takes the queued messages to their window's procedure until the quit
// message arrives; returns its value.
int RunMessageLoop();

// The whole program: single-instance guard, configuration path, user
// interface, main window, session. Returns the process exit value: 0 for
// every normal run and when another copy was brought forward, -1 when the
// configuration path cannot be set up.
int KervMain(int argc, const char* const* argv);
