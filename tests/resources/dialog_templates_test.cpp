#include "resources/dialog_templates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<const DialogTemplate*> Templates() {
  std::size_t count = 0;
  const DialogTemplate* const* all = AllDialogTemplates(&count);
  return std::vector<const DialogTemplate*>(all, all + count);
}

std::string Where(const DialogTemplate& dialog, std::size_t index) {
  return "dialog " + std::to_string(dialog.id) + ", control #" + std::to_string(index) + " (" +
         std::to_string(dialog.controls[index].id) + ")";
}

bool IsButton(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kDefaultButton;
}

// A '%' must introduce an insert number (%1 to %9) or be doubled.
bool InsertsWellFormed(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%' || (p[1] >= '1' && p[1] <= '9')) {
      ++p;
      continue;
    }
    return false;
  }
  return true;
}

TEST(DialogTemplates, EveryPageAndBoxIsPresentOnce) {
  const int required[] = {101, 102, 103, 105, 106, 107, 113, 114, 115, 116,
                          117, 118, 120, 123, 124, 125, 126, 127, 128};
  for (int id : required) {
    const DialogTemplate* dialog = FindDialogTemplate(id);
    ASSERT_NE(dialog, nullptr) << id;
    EXPECT_EQ(dialog->id, id);
  }
  EXPECT_EQ(FindDialogTemplate(104), nullptr);
  EXPECT_EQ(FindDialogTemplate(-1), nullptr);

  std::set<int> ids;
  for (const DialogTemplate* dialog : Templates()) {
    EXPECT_TRUE(ids.insert(dialog->id).second) << "dialog " << dialog->id << " listed twice";
  }
  EXPECT_EQ(ids.size(), std::size(required));
}

TEST(DialogTemplates, HeaderFieldsAreComplete) {
  for (const DialogTemplate* dialog : Templates()) {
    SCOPED_TRACE(dialog->id);
    ASSERT_NE(dialog->caption, nullptr);
    EXPECT_GT(std::strlen(dialog->caption), 0u);
    ASSERT_NE(dialog->fontName, nullptr);
    EXPECT_GT(dialog->fontPointSize, 0);
    EXPECT_GT(dialog->width, 0);
    EXPECT_GT(dialog->height, 0);
    ASSERT_NE(dialog->controls, nullptr);
    EXPECT_GT(dialog->controlCount, 0u);
    EXPECT_TRUE(dialog->style & kDialogCentered);
  }
}

TEST(DialogTemplates, IdentifiersAreUniqueWithinADialog) {
  for (const DialogTemplate* dialog : Templates()) {
    std::set<int> seen;
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      int id = dialog->controls[i].id;
      if (id == -1) continue;
      EXPECT_TRUE(seen.insert(id).second) << "dialog " << dialog->id << ", control " << id;
    }
  }
}

TEST(DialogTemplates, ControlsLieInsideTheirDialog) {
  for (const DialogTemplate* dialog : Templates()) {
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      const ControlTemplate& c = dialog->controls[i];
      SCOPED_TRACE(Where(*dialog, i));
      ASSERT_NE(c.text, nullptr);
      EXPECT_GT(c.width, 0);
      EXPECT_GT(c.height, 0);
      EXPECT_GE(c.x, 0);
      EXPECT_GE(c.y, 0);
      EXPECT_LE(c.x + c.width, dialog->width);
      EXPECT_LE(c.y + c.height, dialog->height);
    }
  }
}

// Keyboard users reach every input and button with Tab, and never stop on
// a label or a frame; a radio group is entered once, at its first button.
TEST(DialogTemplates, TabStopsFollowTheControlKind) {
  for (const DialogTemplate* dialog : Templates()) {
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      const ControlTemplate& c = dialog->controls[i];
      SCOPED_TRACE(Where(*dialog, i));
      bool tabStop = (c.style & kStyleTabStop) != 0;
      switch (c.kind) {
        case ControlKind::kEdit:
        case ControlKind::kDropDownList:
        case ControlKind::kPushButton:
        case ControlKind::kDefaultButton:
        case ControlKind::kCheckBox:
          EXPECT_TRUE(tabStop);
          break;
        case ControlKind::kRadioButton:
          EXPECT_EQ(tabStop, (c.style & kStyleGroup) != 0);
          break;
        default:
          EXPECT_FALSE(tabStop);
          break;
      }
    }
  }
}

// A radio group is a radio button with kStyleGroup followed directly by
// radio buttons without it; the pages read a group by its consecutive
// identifiers, so those must count up by one.
TEST(DialogTemplates, RadioGroupsAreConsecutive) {
  for (const DialogTemplate* dialog : Templates()) {
    const ControlTemplate* previous = nullptr;
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      const ControlTemplate& c = dialog->controls[i];
      if (c.kind == ControlKind::kRadioButton && !(c.style & kStyleGroup)) {
        SCOPED_TRACE("dialog " + std::to_string(dialog->id) + ", radio " + std::to_string(c.id));
        ASSERT_NE(previous, nullptr);
        EXPECT_EQ(previous->kind, ControlKind::kRadioButton);
        EXPECT_EQ(c.id, previous->id + 1);
      }
      previous = &c;
    }
  }
}

TEST(DialogTemplates, DefaultButtonWhereEnterHasAMeaning) {
  // The status windows have only Cancel, and Enter must not pick a
  // transmission method on the method page.
  const std::set<int> withoutDefault = {103, 118, 123};
  for (const DialogTemplate* dialog : Templates()) {
    int defaults = 0;
    bool hasButton = false;
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      if (dialog->controls[i].kind == ControlKind::kDefaultButton) ++defaults;
      if (IsButton(dialog->controls[i].kind)) hasButton = true;
    }
    EXPECT_TRUE(hasButton) << dialog->id;
    EXPECT_EQ(defaults, withoutDefault.count(dialog->id) ? 0 : 1) << dialog->id;
  }
}

TEST(DialogTemplates, InsertsAreWellFormed) {
  EXPECT_FALSE(InsertsWellFormed("50% off"));
  EXPECT_FALSE(InsertsWellFormed("ends in %"));
  EXPECT_TRUE(InsertsWellFormed("%1 and %2, 100%%"));
  for (const DialogTemplate* dialog : Templates()) {
    EXPECT_TRUE(InsertsWellFormed(dialog->caption)) << dialog->id;
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      EXPECT_TRUE(InsertsWellFormed(dialog->controls[i].text))
          << dialog->id << ": " << dialog->controls[i].text;
    }
  }
}

std::vector<int> IdsOfKind(const DialogTemplate& dialog, ControlKind kind) {
  std::vector<int> ids;
  for (std::size_t i = 0; i < dialog.controlCount; ++i) {
    if (dialog.controls[i].kind == kind) ids.push_back(dialog.controls[i].id);
  }
  return ids;
}

// The survey pages bind one answer byte per check box and one per radio
// group; a missing or mistyped control silently loses an answer.
TEST(DialogTemplates, SurveyPagesHoldEveryAnswerControl) {
  struct Page {
    int dialog;
    std::size_t radios;
    std::size_t checkBoxes;
  };
  const Page pages[] = {{125, 15 + 8 + 6, 6 + 7}, {126, 6 + 6 + 6, 6 + 12 + 11}, {127, 2, 34 + 6}};
  for (const Page& page : pages) {
    const DialogTemplate* dialog = FindDialogTemplate(page.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IdsOfKind(*dialog, ControlKind::kRadioButton).size(), page.radios) << page.dialog;
    EXPECT_EQ(IdsOfKind(*dialog, ControlKind::kCheckBox).size(), page.checkBoxes) << page.dialog;
  }

  // The games are laid out column by column in the order of their answer
  // bytes, so the tab order walks the list as it is stored.
  const std::vector<int> gamesOwned = {283, 304, 292, 307, 281, 276, 274, 277, 305, 297, 284, 285,
                                       294, 299, 293, 296, 291, 306, 282, 300, 298, 295, 273, 302,
                                       287, 280, 303, 288, 275, 278, 279, 290, 289, 286};
  std::vector<int> checks = IdsOfKind(*FindDialogTemplate(127), ControlKind::kCheckBox);
  ASSERT_GE(checks.size(), gamesOwned.size());
  EXPECT_EQ(std::vector<int>(checks.begin(), checks.begin() + gamesOwned.size()), gamesOwned);
}

}  // namespace
