#pragma once
// Recording a person's actions as a script, so that a run done once by hand
// replays headless (KERV_UI_SCRIPT). docs/scripting.md describes the language.
#include <cstdio>
#include <memory>

#include "platform/dialog_backend.h"

// Wraps `inner`: every action it delivers is written to `out` in the script
// language, each preceded by an "expect" line whenever another window has
// the input. Keystrokes into one edit box become a single "type" line with
// the final text, and characters typed into a drop-down list that spell one
// prefix a single "type-ahead" line; a focus change made with the mouse is
// written only before a key, since only keys depend on it. Actions on
// modeless windows are written as comments, since a script acts only on the
// window that has the input. `out` is closed by the backend when `ownsOut`.
std::unique_ptr<DialogBackend> MakeRecordingBackend(std::unique_ptr<DialogBackend> inner,
                                                    std::FILE* out, bool ownsOut);
