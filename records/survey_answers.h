#pragma once
// The answers of the three survey pages. They belong to the run: the session
// driver clears every byte at the start, the survey pages read and write
// them, and the stamp carries them to the maker. They are never saved to the
// data files.
//
// A radio field holds the zero-based position of the set button in its
// group; a flag holds 0 (clear) or 1 (set). With every byte 0, each group
// shows its first button, every check box is clear and the sharing question
// says "Yes".
#include <cstddef>
#include <cstdint>

struct SurveyAnswers {
  std::int8_t purchasePlace;        // 15 buttons
  std::int8_t cpuSpeed;             // 8 buttons
  std::int8_t gamesBoughtLastYear;  // 6 buttons
  std::int8_t hardware[6];
  std::int8_t connectionType;  // 6 buttons
  std::int8_t addOns[7];
  std::int8_t computerGameHours;  // 6 buttons
  std::int8_t videoGameSystems[6];
  std::int8_t videoGameHours;  // 6 buttons
  std::int8_t gameTypes[11];
  std::int8_t gameServices[12];
  std::int8_t gamesOwned[34];
  std::int8_t infoInterests[6];
  std::int8_t shareInfo;  // 0 "Yes", 1 "No"
};

// The stamp writes the answers by position, so the layout is fixed.
static_assert(sizeof(SurveyAnswers) == 89);
static_assert(offsetof(SurveyAnswers, gamesBoughtLastYear) == 2);
static_assert(offsetof(SurveyAnswers, hardware) == 3);
static_assert(offsetof(SurveyAnswers, connectionType) == 9);
static_assert(offsetof(SurveyAnswers, addOns) == 10);
static_assert(offsetof(SurveyAnswers, computerGameHours) == 17);
static_assert(offsetof(SurveyAnswers, videoGameSystems) == 18);
static_assert(offsetof(SurveyAnswers, videoGameHours) == 24);
static_assert(offsetof(SurveyAnswers, gameTypes) == 25);
static_assert(offsetof(SurveyAnswers, gameServices) == 36);
static_assert(offsetof(SurveyAnswers, gamesOwned) == 48);
static_assert(offsetof(SurveyAnswers, infoInterests) == 82);
static_assert(offsetof(SurveyAnswers, shareInfo) == 88);
