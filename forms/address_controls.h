#pragma once
// The country and state controls shared by the user information page (102)
// and the short address page (101): a country list, and either a state list
// (UNITED STATES, CANADA) or a free Region box (every other country).
//
// The record stores a three-letter country code and, for the two countries
// with a list, a listed two-letter abbreviation; anything else found in the
// record is normalised when a page opens (an unlisted country becomes
// UNITED STATES, an unlisted abbreviation becomes empty).
#include "platform/dialog.h"
#include "records/session_records.h"

inline constexpr int kCountryListId = 349;
inline constexpr int kStateListId = 337;
inline constexpr int kRegionBoxId = 378;
inline constexpr int kRegionLabelId = 383;

// What an address page remembers while it is open: the country shown, a
// one-based entry of the region tables (0 means none).
struct AddressPageState {
  int previousCountryNumber;
  int stateListLabelId;  // 380 on page 102, 384 on page 101
};

// Switches between the state list and the Region box for `newCountry`. Does
// nothing when it equals `previousCountry`. For UNITED STATES and CANADA the
// state list is refilled with `stateSelection` selected (0, -1 or a number
// beyond the table select nothing); for other countries the Region box shows
// and the hidden state list keeps its items.
void ShowStateControls(DialogHandle dialog, int previousCountry, int newCountry, int stateSelection,
                       int stateListId, int stateListLabelId, int regionBoxId, int regionLabelId);

// Opening a page: normalises the record's country and state, fills the
// lists and shows the matching controls.
void OpenAddressControls(DialogHandle dialog, UserInfo* user, AddressPageState* state);

// Run at the start of every command: when the person picked another country,
// the record's state is emptied and the state controls follow the country.
void FollowCountryChange(DialogHandle dialog, UserInfo* user, AddressPageState* state);

// Next: writes the selected country's code and the chosen state (the
// abbreviation, empty when none is chosen, or the Region text) into the
// record.
void ReadAddressControls(DialogHandle dialog, UserInfo* user);
