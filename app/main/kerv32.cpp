// Entry point of the registration wizard.
#include "app/main_window.h"
#include "platform/gui/gui_backend.h"
#include "platform/user_interface.h"

int main(int argc, char** argv) {
  // Real windows when a display can be reached and no script is given.
  RegisterGuiBackend(MakeGuiBackend);
  return KervMain(argc, argv);
}
