// kerv_gui_preview: shows one dialog of the program, or one kind of message
// box, with the desktop backend, filled with sample texts and items.
//
//   kerv_gui_preview --list              every name it can show, one a line
//   kerv_gui_preview NAME                shows it until it is closed
//   kerv_gui_preview NAME OUT.png        captures it into OUT.png and ends
//
// NAME is a template number or message-information, message-exclamation,
// message-question, message-yesno. Capturing needs ImageMagick's "import".
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dialog.h"
#include "platform/gui/gui_backend.h"
#include "platform/user_interface.h"
#include "resources/dialog_templates.h"

// The environment handed to the spawned capture command.
extern char** environ;

namespace {

// Delay before the capture timer fires, giving the window time to appear on screen.
constexpr double kCaptureDelaySeconds = 0.4;

struct MessageSample {
  const char* name;
  unsigned flags;
  const char* text;
};

// Each sample maps a name given on the command line to message box flags and a sample text.
constexpr MessageSample kMessages[] = {
    {"message-information", kMessageBoxIconInformation,
     "Your registration information has been saved. You can send it at a later time."},
    {"message-exclamation", kMessageBoxIconExclamation,
     "Please enter a valid zip code (five digits, or five digits, a dash and four digits)."},
    {"message-question", kMessageBoxIconQuestion | kMessageBoxYesNo,
     "Are you sure you want to cancel the registration?"},
    {"message-yesno", kMessageBoxYesNo,
     "Do you want to register by mail instead? Choose No to go back to the previous page."},
};

// Set by main when an output path is given, and read by Capture.
const char* g_capturePath = nullptr;

std::string Substituted(std::string text) {
  static const char* const kInserts[][2] = {{"%1", "Example Product"}, {"%2", "Example Company"}};
  for (const auto& insert : kInserts) {
    // The search resumes after the inserted text, so a replacement is never scanned again; each
    // token is two characters long, hence the 2.
    for (size_t at = text.find(insert[0]); at != std::string::npos; at = text.find(insert[0], at)) {
      text.replace(at, 2, insert[1]);
      at += std::strlen(insert[1]);
    }
  }
  return text;
}

bool SampleProc(DialogHandle dialog, const DialogMessage& message) {
  // On initialisation, the caption and every text control containing "%" get the sample names, and
  // each drop-down list gets three items with the first selected.
  if (message.kind == kDialogInit) {
    char caption[256];
    GetDialogCaption(dialog, caption, sizeof caption);
    SetDialogCaption(dialog, Substituted(caption).c_str());
    const DialogTemplate* source = FindDialogTemplate(GetDialogTemplateId(dialog));
    for (size_t i = 0; source != nullptr && i < source->controlCount; ++i) {
      const ControlTemplate& control = source->controls[i];
      if (control.kind == ControlKind::kDropDownList) {
        for (const char* item : {"United States", "Canada", "Trinidad & Tobago"}) {
          ComboAddString(dialog, control.id, item);
        }
        ComboSetCurSel(dialog, control.id, 0);
      } else if (control.kind == ControlKind::kText && control.text != nullptr &&
                 std::strchr(control.text, '%') != nullptr) {
        SetItemText(dialog, control.id, Substituted(control.text).c_str());
      }
    }
    return true;
  }
  if (message.kind == kDialogCommand && message.notification == kNotifyClicked &&
      (message.controlId == kIdOk || message.controlId == kIdCancel)) {
    EndDialog(dialog, message.controlId);
    return true;
  }
  if (message.kind == kDialogClose) {
    // Closing the window counts as Cancel.
    EndDialog(dialog, kIdCancel);
    return true;
  }
  // Every other message is reported as not handled.
  return false;
}

// Runs "import -window ID PATH" and ends the program with its status.
void Capture(void*) {
  Fl_Window* window = Fl::first_window();
  // _Exit ends the process at once, without running destructors or atexit handlers.
  if (window == nullptr) std::_Exit(2);
  char id[32];
  // The window's X id, written in hex for the "-window" argument.
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(fl_xid(window)));
  // Flushes pending drawing requests to the X server before the window is captured.
  XSync(fl_display, False);
  const char* argv[] = {"import", "-window", id, g_capturePath, nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "import", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "kerv_gui_preview: cannot run import\n");
    std::_Exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Exits 0 only when the capture command exited normally with status 0.
  std::_Exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 2);
}

void List() {
  size_t count = 0;
  const DialogTemplate* const* all = AllDialogTemplates(&count);
  // Template numbers first, then the message box names.
  for (size_t i = 0; i < count; ++i) std::printf("%d\n", all[i]->id);
  for (const MessageSample& sample : kMessages) std::printf("%s\n", sample.name);
}

}  // namespace

int main(int argc, char** argv) {
  // Listing needs no display, since it runs before the user interface starts.
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    List();
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kerv_gui_preview --list | NAME [OUT.png]\n");
    return 2;
  }
  RegisterGuiBackend(MakeGuiBackend);
  if (InitUserInterface() != UserInterfaceKind::kGui) {
    std::fprintf(stderr, "kerv_gui_preview: no display\n");
    return 2;
  }
  if (argc == 3) {
    g_capturePath = argv[2];
    // The timer is registered before the dialog is shown; Capture ends the process itself.
    Fl::add_timeout(kCaptureDelaySeconds, Capture);
  }
  int result = -1;
  const char* name = argv[1];
  // result stays -1 when no sample has this name.
  for (const MessageSample& sample : kMessages) {
    if (std::strcmp(name, sample.name) == 0) {
      result = MessageBox(nullptr, sample.text, "Example Product Registration", sample.flags);
    }
  }
  // Any other name is read as a template number with atoi, so a non-numeric name becomes 0; an
  // unknown "message-" name shows nothing.
  if (std::strncmp(name, "message-", 8) != 0) {
    result = DialogBoxParam(std::atoi(name), nullptr, SampleProc, nullptr);
  }
  ShutdownUserInterface();
  // -1 means nothing could be shown, and the program ends with status 2.
  if (result == -1) std::fprintf(stderr, "kerv_gui_preview: cannot show %s\n", name);
  return result == -1 ? 2 : 0;
}
