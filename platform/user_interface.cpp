/*
 * Chooses and owns the process's dialog backend and hands a raw pointer to it to the dialog
 * runtime. The backend is a script backend when a script is named; otherwise it is the registered
 * desktop factory's backend, which may be wrapped to record actions.
 */
#include "platform/user_interface.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/script_backend.h"
#include "platform/single_instance.h"
#include "platform/ui_recorder.h"
#include "resources/dialog_templates.h"

namespace {

std::unique_ptr<DialogBackend> g_installed;
GuiBackendFactory g_guiFactory = nullptr;

}  // namespace

UserInterfaceKind InitUserInterface() {
  SetDialogTemplateSource(FindDialogTemplate);
  SetInstanceActivationHandler(BringActiveWindowForward);
  // Calling init again first drops any backend it installed earlier.
  ShutdownUserInterface();
  UserInterfaceKind kind = UserInterfaceKind::kNone;
  const char* script = std::getenv("KERV_UI_SCRIPT");
  if (script != nullptr && *script != '\0') {
    std::string error;
    g_installed = OpenScriptBackend(script, std::getenv("KERV_UI_TRANSCRIPT"), &error);
    if (g_installed == nullptr) {
      std::fprintf(stderr, "kerv32: script: %s\n", error.c_str());
      // A script that cannot be opened stops the program here instead of falling back to the
      // desktop backend.
      std::exit(kScriptFailureExitStatus);
    }
    kind = UserInterfaceKind::kScript;
  } else if (g_guiFactory != nullptr) {
    g_installed = g_guiFactory();
    if (g_installed != nullptr) {
      kind = UserInterfaceKind::kGui;
      const char* record = std::getenv("KERV_UI_RECORD");
      std::FILE* out = record != nullptr && *record != '\0' ? std::fopen(record, "w") : nullptr;
      if (out != nullptr) {
        g_installed = MakeRecordingBackend(std::move(g_installed), out, true);
      } else if (record != nullptr && *record != '\0') {
        std::fprintf(stderr, "kerv32: cannot write the recording %s\n", record);
      }
    }
  }
  SetDialogBackend(g_installed.get());
  return kind;
}

bool ShutdownUserInterface() {
  if (g_installed == nullptr) return true;
  // The runtime's backend is cleared only while it is still this one. Clearing it before the reset
  // keeps the runtime from holding a freed pointer.
  if (GetDialogBackend() == g_installed.get()) SetDialogBackend(nullptr);
  g_installed.reset();
  return !TranscriptWriteFailed();
}

void RegisterGuiBackend(GuiBackendFactory factory) {
  g_guiFactory = factory;
}
