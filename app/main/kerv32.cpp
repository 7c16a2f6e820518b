// Entry point of the registration wizard.
#include "app/command_line.h"
#include "app/single_instance.h"

int main(int argc, char** argv) {
  SetProcessArguments(argc, argv);
  if (ActivateRunningInstance()) return 0;
  char arguments[kCommandLineSize] = {};
  GetArgumentText(arguments, sizeof arguments);
  char configPath[kConfigPathSize] = {};
  if (ResolveConfigPath(configPath, sizeof configPath, arguments) != 0) return -1;
  return 0;
}
