#pragma once
// Small dialog utilities every page uses: %1/%2 substitution into captions
// and texts, drop-down list filling and selection, radio groups, and check
// boxes bound to one-byte flags.
#include <cstddef>
#include <cstdint>

#include "platform/dialog.h"

// Formats `pattern` with the message formatter: %1 is the first insert, %2
// the second, and so on; %% gives %; a %N without an insert stays as
// written; a null insert counts as empty. The result is cut to outSize - 1
// bytes (never inside a character). `out` may be the buffer `pattern` lies
// in. Returns the length written.
size_t FormatDialogTextList(char* out, size_t outSize, const char* pattern,
                            const char* const* inserts, int insertCount);

template <typename... Inserts>
size_t FormatDialogText(char* out, size_t outSize, const char* pattern, Inserts... inserts) {
  const char* const list[] = {static_cast<const char*>(inserts)..., nullptr};
  return FormatDialogTextList(out, outSize, pattern, list, static_cast<int>(sizeof...(inserts)));
}

// The same into a buffer of 256 bytes.
template <typename... Inserts>
size_t FormatDialogText256(char (&out)[256], const char* pattern, Inserts... inserts) {
  return FormatDialogText(out, sizeof out, pattern, inserts...);
}

// Empties the list `controlId`, then adds the texts of `list` in order. The
// list ends at its first empty text (or null pointer). `selection` is
// one-based: that item is selected; 0, -1 or a position past the end
// selects nothing. Returns 0.
int ComboFillFromList(DialogHandle dialog, int controlId, const char* const* list, int selection);

// Selects the first item, from the top, that begins with `text` (ASCII
// letters without regard to case). Returns its index, or -1 with the
// selection unchanged when none does.
int ComboSelectString(DialogHandle dialog, int controlId, const char* text);

// The zero-based index of the selected item, -1 when none is selected.
int ComboGetSelection(DialogHandle dialog, int controlId);

// The position, counted from `firstId`, of the first checked button among
// the identifiers `firstId` to `lastId`; -1 when none is checked or
// firstId > lastId.
int RadioGroupIndex(DialogHandle dialog, int firstId, int lastId);

struct CheckBoxBinding {
  int controlId;
  std::int8_t* flag;
};

// Check boxes tied to one-byte flags (0 clear, 1 set) while a page is open.
// The list owns its array; the flags belong to the caller's record.
struct CheckBoxBindings {
  std::int32_t count;
  std::int32_t capacity;
  DialogHandle dialog;
  CheckBoxBinding* entries;
};

// A new, empty list for `dialog` with room for `initialCapacity` bindings
// (at least 1). Null when memory runs out.
CheckBoxBindings* CheckBoxBindingsCreate(DialogHandle dialog, int initialCapacity);

// Binds check box `controlId` to `flag` and sets the box from it (any value
// but 0 sets it). The array doubles when full. Returns 0, or -1 when the
// list cannot grow (nothing is added then) or an argument is null.
int CheckBoxBindingsAdd(CheckBoxBindings* bindings, int controlId, std::int8_t* flag);

// Stores each box's state in its flag (0 or 1), in the order bound, then
// frees the list. Returns 0, or -1 for a null list.
int CheckBoxBindingsCollect(CheckBoxBindings* bindings);

// Frees the list without storing anything (a page closed without keeping
// its answers).
void CheckBoxBindingsFree(CheckBoxBindings* bindings);
