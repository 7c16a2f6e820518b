/*
 * Wraps the platform's dialog calls with the conventions the pages rely on: one-based list
 * positions, null inserts read as empty, and check boxes bound to one-byte flags. A binding list
 * is created, then filled with CheckBoxBindingsAdd, which sets each box from its flag. It is ended
 * either by CheckBoxBindingsCollect, which writes the boxes back, or by CheckBoxBindingsFree. Both
 * release the list, so it must not be used afterwards.
 */
#include "forms/dialog_helpers.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/text.h"

size_t FormatDialogTextList(char* out, size_t outSize, const char* pattern,
                            const char* const* inserts, int insertCount) {
  if (out == nullptr || outSize == 0) return 0;
  // Callers often format a text back into the buffer it was read into.
  const std::string source = pattern != nullptr ? pattern : "";
  // A negative count is treated as no inserts, and null inserts become empty strings, so the
  // formatter never receives a null.
  std::vector<const char*> values(static_cast<size_t>(insertCount > 0 ? insertCount : 0));
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = inserts[i] != nullptr ? inserts[i] : "";
  }
  return FormatMessageText(source.c_str(), values.data(), static_cast<int>(values.size()), out,
                           outSize);
}

int ComboFillFromList(DialogHandle dialog, int controlId, const char* const* list, int selection) {
  ComboResetContent(dialog, controlId);
  if (list == nullptr) return 0;
  // The loop stops at the first null or empty entry. For a list {"A", "B", ""} with selection 2,
  // both items are added, B is selected, and the loop ends at the third entry.
  for (int position = 1; list[position - 1] != nullptr && list[position - 1][0] != '\0';
       ++position) {
    const int index = ComboAddString(dialog, controlId, list[position - 1]);
    // The item at the position itself, even when an earlier item begins with
    // the same text.
    if (position == selection) ComboSetCurSel(dialog, controlId, index);
  }
  return 0;
}

int ComboSelectString(DialogHandle dialog, int controlId, const char* text) {
  return ComboSelectByPrefix(dialog, controlId, text);
}

int ComboGetSelection(DialogHandle dialog, int controlId) {
  return ComboGetCurSel(dialog, controlId);
}

int RadioGroupIndex(DialogHandle dialog, int firstId, int lastId) {
  if (firstId > lastId) return -1;
  for (int id = firstId; id <= lastId; ++id) {
    // For identifiers 200 to 203 with 202 checked, the result is 2.
    if (IsItemChecked(dialog, id)) return id - firstId;
  }
  return -1;
}

CheckBoxBindings* CheckBoxBindingsCreate(DialogHandle dialog, int initialCapacity) {
  // A capacity of at least 1 keeps the doubling in CheckBoxBindingsAdd from staying at zero.
  const int capacity = initialCapacity > 0 ? initialCapacity : 1;
  auto* bindings = static_cast<CheckBoxBindings*>(std::malloc(sizeof(CheckBoxBindings)));
  auto* entries = static_cast<CheckBoxBinding*>(
      std::calloc(static_cast<size_t>(capacity), sizeof(CheckBoxBinding)));
  if (bindings == nullptr || entries == nullptr) {
    std::free(bindings);
    std::free(entries);
    return nullptr;
  }
  *bindings = CheckBoxBindings{0, capacity, dialog, entries};
  return bindings;
}

int CheckBoxBindingsAdd(CheckBoxBindings* bindings, int controlId, std::int8_t* flag) {
  if (bindings == nullptr || flag == nullptr) return -1;
  if (bindings->count == bindings->capacity) {
    // Refusing to double past the 32-bit maximum keeps the new capacity from overflowing.
    if (bindings->capacity > std::numeric_limits<std::int32_t>::max() / 2) return -1;
    const std::int32_t capacity = bindings->capacity * 2;
    void* grown =
        std::realloc(bindings->entries, static_cast<size_t>(capacity) * sizeof(CheckBoxBinding));
    // On failure the old array stays valid and the count is unchanged, so the list keeps working.
    if (grown == nullptr) return -1;
    bindings->entries = static_cast<CheckBoxBinding*>(grown);
    bindings->capacity = capacity;
  }
  bindings->entries[bindings->count] = CheckBoxBinding{controlId, flag};
  CheckItem(bindings->dialog, controlId, *flag != 0);
  ++bindings->count;
  return 0;
}

int CheckBoxBindingsCollect(CheckBoxBindings* bindings) {
  if (bindings == nullptr) return -1;
  for (std::int32_t i = 0; i < bindings->count; ++i) {
    const CheckBoxBinding& binding = bindings->entries[i];
    *binding.flag = IsItemChecked(bindings->dialog, binding.controlId) ? 1 : 0;
  }
  // Collecting also frees the list, so the caller's pointer is dangling afterwards and must not be
  // passed to CheckBoxBindingsFree.
  CheckBoxBindingsFree(bindings);
  return 0;
}

void CheckBoxBindingsFree(CheckBoxBindings* bindings) {
  if (bindings == nullptr) return;
  std::free(bindings->entries);
  std::free(bindings);
}
