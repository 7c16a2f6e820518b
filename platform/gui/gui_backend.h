#pragma once
// The desktop backend of the dialog runtime: every dialog, message box and
// the main window in a real window on the X display, drawn with FLTK.
#include <memory>

#include "platform/dialog_backend.h"

// Opens the display ($DISPLAY) and returns the backend, or null when there
// is no display to open. Only one may exist at a time.
std::unique_ptr<DialogBackend> MakeGuiBackend();
