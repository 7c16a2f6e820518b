// Dialogs 125, 126 and 127: the survey pages. Each page is a list of radio
// groups and check boxes bound to bytes of SurveyAnswers; the answers are
// shown when a page opens and stored whenever it is left.
#include <cstddef>
#include <iterator>

#include "forms/dialog_helpers.h"
#include "forms/form_pages.h"
#include "forms/page_support.h"
#include "platform/navigation.h"

namespace {

// A radio group: consecutive identifiers from firstId; its byte holds the
// position of the set button.
struct RadioQuestion {
  int firstId;
  int count;
  // Byte offset into SurveyAnswers; the byte holds the zero-based position of the set button.
  size_t offset;
};

// Check boxes; box i sets byte offset + i.
struct CheckQuestion {
  const int* ids;
  int count;
  size_t offset;
};

// One per page. Open uses it to show the answers and Leave uses it to store them, walking the same
// tables.
struct SurveyLayout {
  int bindingCapacity;
  const RadioQuestion* radios;
  size_t radioCount;
  const CheckQuestion* checks;
  size_t checkCount;
  bool asksToShare;  // the Yes/No pair 313/314 of page 3
};

constexpr int kShareYesId = 313;
constexpr int kShareNoId = 314;

// Each list is in answer-byte order, not identifier order: the box at position i binds byte i of
// its field.
constexpr int kHardwareIds[] = {236, 237, 319, 320, 329, 330};
constexpr int kAddOnIds[] = {331, 242, 243, 332, 244, 245, 339};
constexpr int kVideoSystemIds[] = {334, 250, 251, 240, 238, 239};
constexpr int kGameTypeIds[] = {252, 253, 254, 255, 256, 258, 257, 259, 260, 246, 248};
constexpr int kGameServiceIds[] = {262, 263, 264, 265, 267, 268, 269, 270, 271, 272, 266, 261};
constexpr int kGamesOwnedIds[] = {283, 304, 292, 307, 281, 276, 274, 277, 305, 297, 284, 285,
                                  294, 299, 293, 296, 291, 306, 282, 300, 298, 295, 273, 302,
                                  287, 280, 303, 288, 275, 278, 279, 290, 289, 286};
constexpr int kInterestIds[] = {309, 310, 311, 312, 347, 308};

// Builds a CheckQuestion whose count is the list's length and whose offset is the field's offset
// in SurveyAnswers.
#define SURVEY_CHECKS(ids, field) \
  { ids, static_cast<int>(std::size(ids)), offsetof(SurveyAnswers, field) }

// Each list is exactly as long as its byte field, so box i never writes past the field it belongs
// to.
static_assert(std::size(kHardwareIds) == sizeof(SurveyAnswers::hardware));
static_assert(std::size(kAddOnIds) == sizeof(SurveyAnswers::addOns));
static_assert(std::size(kVideoSystemIds) == sizeof(SurveyAnswers::videoGameSystems));
static_assert(std::size(kGameTypeIds) == sizeof(SurveyAnswers::gameTypes));
static_assert(std::size(kGameServiceIds) == sizeof(SurveyAnswers::gameServices));
static_assert(std::size(kGamesOwnedIds) == sizeof(SurveyAnswers::gamesOwned));
static_assert(std::size(kInterestIds) == sizeof(SurveyAnswers::infoInterests));

// A group spans firstId to firstId + count - 1. For example, purchasePlace covers 350 to 364, and
// a stored 2 sets button 352.
constexpr RadioQuestion kPage1Radios[] = {
    {386, 6, offsetof(SurveyAnswers, connectionType)},
    {368, 8, offsetof(SurveyAnswers, cpuSpeed)},
    {350, 15, offsetof(SurveyAnswers, purchasePlace)},
};
constexpr CheckQuestion kPage1Checks[] = {
    SURVEY_CHECKS(kHardwareIds, hardware),
    SURVEY_CHECKS(kAddOnIds, addOns),
};

// Groups on one page must not overlap. Here 347–352 and 341–346 sit end to end.
constexpr RadioQuestion kPage2Radios[] = {
    {347, 6, offsetof(SurveyAnswers, computerGameHours)},
    {341, 6, offsetof(SurveyAnswers, videoGameHours)},
    {392, 6, offsetof(SurveyAnswers, gamesBoughtLastYear)},
};
constexpr CheckQuestion kPage2Checks[] = {
    SURVEY_CHECKS(kVideoSystemIds, videoGameSystems),
    SURVEY_CHECKS(kGameTypeIds, gameTypes),
    SURVEY_CHECKS(kGameServiceIds, gameServices),
};

constexpr CheckQuestion kPage3Checks[] = {
    SURVEY_CHECKS(kGamesOwnedIds, gamesOwned),
    SURVEY_CHECKS(kInterestIds, infoInterests),
};

#undef SURVEY_CHECKS

// Binding capacities: 24 on page 1, 36 on pages 2 and 3 (page 3 has 40
// boxes, so its list grows once).
constexpr SurveyLayout kPage1 = {
    24, kPage1Radios, std::size(kPage1Radios), kPage1Checks, std::size(kPage1Checks), false};
constexpr SurveyLayout kPage2 = {
    36, kPage2Radios, std::size(kPage2Radios), kPage2Checks, std::size(kPage2Checks), false};
// Page 3 has no radio groups apart from the share pair.
constexpr SurveyLayout kPage3 = {36, nullptr, 0, kPage3Checks, std::size(kPage3Checks), true};

// What one survey page keeps while its dialog is open.
struct SurveyPageState {
  SurveyPageContext* context;
  CheckBoxBindings* bindings;
};

SurveyPageState g_page1;
SurveyPageState g_page2;
SurveyPageState g_page3;

// No range check: the offset comes from offsetof in the tables above, plus a position held within
// the field's size by the static_asserts.
std::int8_t* AnswerByte(SurveyAnswers* answers, size_t offset) {
  return reinterpret_cast<std::int8_t*>(answers) + offset;
}

// Always returns true. On a bad context or a failed bindings list it ends the dialog with kIdError
// and leaves the page state cleared, so later commands are ignored.
bool Open(DialogHandle dialog, void* param, const SurveyLayout& layout, SurveyPageState* page) {
  auto* context = static_cast<SurveyPageContext*>(param);
  // A list still held here belongs to a run that ended without the page
  // being left (its input was lost); its answers are not kept.
  CheckBoxBindingsFree(page->bindings);
  *page = {};
  if (context == nullptr || context->answers == nullptr || context->config == nullptr) {
    EndDialog(dialog, kIdError);
    return true;
  }
  FormatCaption(dialog, context->config->productName);
  // Without its bindings the page could neither show nor keep the answers.
  CheckBoxBindings* bindings = CheckBoxBindingsCreate(dialog, layout.bindingCapacity);
  if (bindings == nullptr) {
    EndDialog(dialog, kIdError);
    return true;
  }
  page->context = context;
  page->bindings = bindings;
  SurveyAnswers* answers = context->answers;
  for (size_t q = 0; q < layout.checkCount; ++q) {
    const CheckQuestion& question = layout.checks[q];
    for (int i = 0; i < question.count; ++i) {
      CheckBoxBindingsAdd(bindings, question.ids[i], AnswerByte(answers, question.offset + i));
    }
  }
  for (size_t q = 0; q < layout.radioCount; ++q) {
    const RadioQuestion& question = layout.radios[q];
    // The stored position selects the button. For example, cpuSpeed holding 3 sets 368 + 3 = 371.
    const int value = *AnswerByte(answers, question.offset);
    CheckRadioButton(dialog, question.firstId, question.firstId + question.count - 1,
                     question.firstId + value);
  }
  if (layout.asksToShare) {
    // A shareInfo of 0 sets Yes (313) and 1 sets No (314); Leave writes back the same mapping.
    CheckRadioButton(dialog, kShareYesId, kShareNoId, kShareYesId + answers->shareInfo);
  }
  return true;
}

// Runs for OK, Cancel, Back and the close box alike, so the answers are kept on every way out. The
// state is cleared before EndDialog, so the page is not left twice.
void Leave(DialogHandle dialog, int result, const SurveyLayout& layout, SurveyPageState* page) {
  SurveyAnswers* answers = page->context->answers;
  for (size_t q = 0; q < layout.radioCount; ++q) {
    const RadioQuestion& question = layout.radios[q];
    *AnswerByte(answers, question.offset) = static_cast<std::int8_t>(
        RadioGroupIndex(dialog, question.firstId, question.firstId + question.count - 1));
  }
  // Yes stores 0; No, or neither button set, stores 1.
  if (layout.asksToShare) answers->shareInfo = IsItemChecked(dialog, kShareYesId) ? 0 : 1;
  CheckBoxBindingsCollect(page->bindings);
  *page = {};
  EndDialog(dialog, result);
}

// Shared by the three pages, each passing its own layout and state. A close is turned into Cancel
// only while the page is open. Commands other than OK, Cancel and Back return false.
bool SurveyPageProc(DialogHandle dialog, const DialogMessage& message, const SurveyLayout& layout,
                    SurveyPageState* page) {
  switch (message.kind) {
    case kDialogInit:
      return Open(dialog, message.param, layout, page);
    case kDialogClose:
      if (page->context != nullptr) Leave(dialog, kIdCancel, layout, page);
      return true;
    case kDialogCommand:
      if (page->context == nullptr) return false;
      if (message.controlId == kIdOk || message.controlId == kIdCancel ||
          message.controlId == kIdBack) {
        Leave(dialog, message.controlId, layout, page);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

// Each page has its own state, so pages never free or store each other's bindings.
bool SurveyPage1Proc(DialogHandle dialog, const DialogMessage& message) {
  return SurveyPageProc(dialog, message, kPage1, &g_page1);
}

bool SurveyPage2Proc(DialogHandle dialog, const DialogMessage& message) {
  return SurveyPageProc(dialog, message, kPage2, &g_page2);
}

bool SurveyPage3Proc(DialogHandle dialog, const DialogMessage& message) {
  return SurveyPageProc(dialog, message, kPage3, &g_page3);
}
