#pragma once
// Choosing the backend of the dialog runtime at start-up.
#include <memory>

#include "platform/dialog_backend.h"

enum class UserInterfaceKind { kNone, kScript, kGui };

// Makes the program's dialog templates available and installs a backend:
// the script backend when KERV_UI_SCRIPT names a script (transcript to
// KERV_UI_TRANSCRIPT, default standard error), else the desktop backend when
// one is registered, else none (every modal dialog then returns -1). A
// script that cannot be read stops the program with kScriptFailureExitStatus
// after saying why on standard error. With the desktop backend,
// KERV_UI_RECORD names a file that every action of the person is written to
// as a script.
UserInterfaceKind InitUserInterface();

// Removes the backend installed by InitUserInterface; the script backend
// closes its transcript. Returns false when the transcript could not be
// written whole (the program then ends with kTranscriptFailureExitStatus).
bool ShutdownUserInterface();

// Registers the factory of the desktop backend, to be used by
// InitUserInterface when no script is given. The factory returns null when
// no display can be reached.
using GuiBackendFactory = std::unique_ptr<DialogBackend> (*)();
void RegisterGuiBackend(GuiBackendFactory factory);
