#pragma once
// The single-instance guard of the wizard.

// True when another copy of the wizard runs; it has then been asked to bring
// its active window (the dialog it shows, or its main window) forward, and
// this copy should end with 0. False when this copy is the one that runs.
// Takes a bounded time whatever the other copy does; when the request could
// not be delivered, says why on standard error (and still answers true).
bool ActivateRunningInstance();
