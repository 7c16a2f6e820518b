// Entry point of the registration wizard.
#include "app/main_window.h"

int main(int argc, char** argv) { return KervMain(argc, argv); }
