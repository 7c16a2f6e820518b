/*
 * Keeps a page's country list, and either its state list or its Region box, in step with the
 * record's country and state fields. OpenAddressControls fills the lists and stores the shown
 * country in AddressPageState. FollowCountryChange swaps the controls when the country changes.
 * ReadAddressControls writes the final choice back. Country numbers are one-based, so a combo
 * index of -1 becomes 0, meaning nothing is selected.
 */
#include "forms/address_controls.h"

#include "forms/dialog_helpers.h"
#include "forms/region_tables.h"
#include "platform/text.h"

void ShowStateControls(DialogHandle dialog, int previousCountry, int newCountry, int stateSelection,
                       int stateListId, int stateListLabelId, int regionBoxId, int regionLabelId) {
  // Returning early when the country is unchanged keeps the current state selection from being
  // cleared by a refill.
  if (newCountry == previousCountry) return;
  const StateTable* table = StateTableForCountry(newCountry);
  if (table != nullptr) ComboFillFromList(dialog, stateListId, table->names, stateSelection);
  const bool hasList = table != nullptr;
  ShowItem(dialog, stateListId, hasList);
  ShowItem(dialog, stateListLabelId, hasList);
  ShowItem(dialog, regionBoxId, !hasList);
  ShowItem(dialog, regionLabelId, !hasList);
}

void OpenAddressControls(DialogHandle dialog, UserInfo* user, AddressPageState* state) {
  const int country = CountryIndexFromCode(user->country);
  state->previousCountryNumber = country;
  CopyTextBounded(user->country, sizeof user->country, CountryCodeFromIndex(country));
  const int stateNumber = StateIndexFromAbbreviation(user->state, country);

  ComboFillFromList(dialog, kCountryListId, kCountryNames.data(), country);
  // Passing 0 as the previous country makes the controls switch for any nonzero country the record
  // holds.
  ShowStateControls(dialog, 0, country, stateNumber, kStateListId, state->stateListLabelId,
                    kRegionBoxId, kRegionLabelId);
  SetTextLimit(dialog, kRegionBoxId, sizeof user->state - 1);
  const StateTable* table = StateTableForCountry(country);
  if (table == nullptr) {
    SetItemText(dialog, kRegionBoxId, user->state);
  } else if (stateNumber >= 1 && stateNumber <= table->count) {
    ComboSelectString(dialog, kStateListId, table->names[stateNumber - 1]);
  }
}

void FollowCountryChange(DialogHandle dialog, UserInfo* user, AddressPageState* state) {
  const int country = ComboGetSelection(dialog, kCountryListId) + 1;
  if (country == 0 || country == state->previousCountryNumber) return;
  // The old abbreviation belongs to the old country, so it is dropped before the controls switch.
  user->state[0] = '\0';
  ShowStateControls(dialog, state->previousCountryNumber, country, -1, kStateListId,
                    state->stateListLabelId, kRegionBoxId, kRegionLabelId);
  // This is updated only after the switch, because ShowStateControls compares against the old
  // value.
  state->previousCountryNumber = country;
}

void ReadAddressControls(DialogHandle dialog, UserInfo* user) {
  int country = ComboGetSelection(dialog, kCountryListId) + 1;
  // The list always has a selection once the page is open; without one the
  // record keeps its (already normalised) country.
  if (country == 0) country = CountryIndexFromCode(user->country);
  CopyTextBounded(user->country, sizeof user->country, CountryCodeFromIndex(country));
  if (StateTableForCountry(country) != nullptr) {
    const int stateNumber = ComboGetSelection(dialog, kStateListId) + 1;
    CopyTextBounded(user->state, sizeof user->state,
                    StateAbbreviationFromIndex(country, stateNumber));
  } else {
    GetItemText(dialog, kRegionBoxId, user->state, sizeof user->state);
  }
}
