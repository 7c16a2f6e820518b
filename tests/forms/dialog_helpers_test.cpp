/*
 * Tests the dialog helper functions against a dialog run through the platform's modal loop:
 * FormatDialogText substitution, the combo box fill and select helpers, radio group lookup and
 * check box bindings. WithPage installs a backend that never supplies user actions, runs a fixed
 * page template, and calls each test body from the page procedure's init message, so the body
 * works on live controls before the page is closed with kIdOk. The page holds one drop-down list,
 * a three-button radio group and forty check boxes, which is enough to make the bindings table
 * grow.
 */
#include "forms/dialog_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_backend.h"

namespace {

constexpr int kList = 12;
constexpr int kFirstBox = 100;
// Forty boxes exceed the starting capacity of 36 used in the growth test, so binding them all
// forces the table to grow once.
constexpr int kBoxCount = 40;

// A list, a radio group 20-22 and 40 check boxes 100-139.
std::vector<ControlTemplate> MakeControls() {
  std::vector<ControlTemplate> controls = {
      {kList, ControlKind::kDropDownList, kStyleTabStop, "", 5, 5, 80, 60},
      {20, ControlKind::kRadioButton, kStyleGroup, "One", 5, 20, 40, 10},
      {21, ControlKind::kRadioButton, kStyleNone, "Two", 5, 30, 40, 10},
      {22, ControlKind::kRadioButton, kStyleNone, "Three", 5, 40, 40, 10},
  };
  for (int i = 0; i < kBoxCount; ++i) {
    // Each box has kStyleGroup, so it starts its own group, and the boxes stack 10 units apart in
    // a column at x = 100.
    controls.push_back(ControlTemplate{kFirstBox + i, ControlKind::kCheckBox, kStyleGroup, "Box",
                                       100, 5 + 10 * i, 40, 10});
  }
  return controls;
}

// kPage points into kControls' storage; both are namespace-scope objects in one file, so they are
// initialised in declaration order and the pointer is valid.
const std::vector<ControlTemplate> kControls = MakeControls();
const DialogTemplate kPage = {
    960, "Page", 200, 420, kDialogSystemMenu, "Sans", 8, kControls.data(), kControls.size()};

// Runs the page and hands it to `body` while its procedure handles init.
class NoInputBackend : public DialogBackend {
 public:
  // No action is ever supplied, so only the test body changes the controls.
  bool WaitForAction(DialogHandle, UserAction*) override { return false; }
  void ActionRefused(const UserAction&, const char*) override {}
};

// The body lives in a global because BodyProc is a plain function pointer that cannot capture it;
// WithPage sets it before running the page.
std::function<void(DialogHandle)> g_body;

bool BodyProc(DialogHandle dialog, const DialogMessage& message) {
  // Only the init message runs the body, so it runs once per page, and EndDialog then closes the
  // page with kIdOk, which WithPage checks as the return value.
  if (message.kind == kDialogInit) {
    g_body(dialog);
    EndDialog(dialog, kIdOk);
  }
  return true;
}

void WithPage(std::function<void(DialogHandle)> body) {
  NoInputBackend backend;
  // The earlier backend is restored afterwards for later tests; a failed ASSERT inside the body
  // returns only from the lambda, so EndDialog and this restore still run.
  DialogBackend* previous = SetDialogBackend(&backend);
  g_body = std::move(body);
  EXPECT_EQ(DialogBoxIndirectParam(&kPage, nullptr, BodyProc, nullptr), kIdOk);
  SetDialogBackend(previous);
}

std::vector<std::string> Items(DialogHandle dialog) {
  std::vector<std::string> items;
  char text[64];
  // Reads every item back in list order; 64 bytes hold each of the test strings.
  for (int i = 0; i < ComboGetCount(dialog, kList); ++i) {
    ComboGetItemText(dialog, kList, i, text, sizeof text);
    items.emplace_back(text);
  }
  return items;
}

TEST(FormatDialogTextTest, SubstitutesInserts) {
  struct Case {
    const char* pattern;
    const char* first;
    const char* second;
    const char* expected;
  };
  const Case cases[] = {
      {"Registration for %1", "Kerv Quest", "", "Registration for Kerv Quest"},
      {"%2 from %1, %2", "Kerv", "Maps", "Maps from Kerv, Maps"},
      {"100%% of %1", "you", "", "100% of you"},
      {"%1 is never expanded again", "%2", "X", "%2 is never expanded again"},
      {"Registration for %1", nullptr, "", "Registration for "},
      {"%3 and %1 stay", "one", "two", "%3 and one stay"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    char out[256];
    // The return value is the length written, so it must equal the length of the expected text.
    EXPECT_EQ(FormatDialogText(out, sizeof out, c.pattern, c.first, c.second),
              std::strlen(c.expected));
    EXPECT_STREQ(out, c.expected);
  }
  char out[256];
  // With the second insert left out, `%2` stays as written, whereas a null first insert expands to
  // nothing.
  FormatDialogText(out, sizeof out, "only %1 and %2", "one");
  EXPECT_STREQ(out, "only one and %2");
}

TEST(FormatDialogTextTest, CutsToTheBufferAndWorksInPlace) {
  char small[8];
  // The 8-byte buffer holds 7 characters; "For Zo" uses 6 and the next character needs two bytes,
  // so the cut stops before it and 6 is returned.
  EXPECT_EQ(FormatDialogText(small, sizeof small, "For %1", "Zo\xC3\xAB"), 6u);
  EXPECT_STREQ(small, "For Zo");  // the two-byte letter would not fit whole

  char buffer[256] = "Registration for %1";
  // Input and output share one buffer, and the 300-character insert overflows 256 bytes, so the
  // result is cut to 255 characters while the text before the insert survives.
  FormatDialogText256(buffer, buffer, std::string(300, 'x').c_str());
  EXPECT_EQ(std::strlen(buffer), 255u);
  EXPECT_EQ(std::string(buffer).rfind("Registration for xxx", 0), 0u);
}

TEST(ComboHelpersTest, FillFromListSelectsOneBasedPosition) {
  const char* const states[] = {"ALABAMA", "ALASKA", "ARIZONA", ""};
  struct Case {
    int selection;
    int expected;
  };
  // Positions are one-based: 1 selects index 0 and 3 selects index 2, while 0, negative values and
  // positions past the three items leave nothing selected.
  const Case cases[] = {{1, 0}, {3, 2}, {0, -1}, {-1, -1}, {4, -1}, {99, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    WithPage([&](DialogHandle dialog) {
      // The leftover item shows that filling clears the list first; the empty string ends the list
      // and is not itself added.
      ComboAddString(dialog, kList, "left over");
      EXPECT_EQ(ComboFillFromList(dialog, kList, states, c.selection), 0);
      EXPECT_EQ(Items(dialog), (std::vector<std::string>{"ALABAMA", "ALASKA", "ARIZONA"}));
      EXPECT_EQ(ComboGetSelection(dialog, kList), c.expected);
    });
  }
}

TEST(ComboHelpersTest, FillFromListEdgeLists) {
  WithPage([](DialogHandle dialog) {
    // An empty first entry ends the list at once, so the later entry is never added and position 1
    // selects nothing.
    const char* const empty[] = {"", "NOT SHOWN", ""};
    ComboAddString(dialog, kList, "left over");
    ComboSetCurSel(dialog, kList, 0);
    ComboFillFromList(dialog, kList, empty, 1);
    EXPECT_EQ(ComboGetCount(dialog, kList), 0);
    EXPECT_EQ(ComboGetSelection(dialog, kList), -1);

    // The item at the position is selected, even when an earlier item
    // begins with its text.
    const char* const names[] = {"NEW YORK", "New", "NEVADA", ""};
    ComboFillFromList(dialog, kList, names, 2);
    // Position 2 selects index 1 although "NEW YORK" also begins with "New" ignoring case, so the
    // fill selects by index, not by text.
    EXPECT_EQ(ComboGetSelection(dialog, kList), 1);

    // A null pointer ends the list just as an empty string does.
    const char* const unterminated[] = {"ONE", "TWO", nullptr};
    ComboFillFromList(dialog, kList, unterminated, 2);
    EXPECT_EQ(Items(dialog), (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(ComboGetSelection(dialog, kList), 1);
  });
}

TEST(ComboHelpersTest, SelectStringIsCaseInsensitivePrefixFromTheTop) {
  WithPage([](DialogHandle dialog) {
    const char* const provinces[] = {"NEW BRUNSWICK", "NEWFOUNDLAND", "NOVA SCOTIA", "ONTARIO", ""};
    ComboFillFromList(dialog, kList, provinces, 4);
    // The search runs from the first item and ignores case, so "New" matches index 0 before
    // "NEWFOUNDLAND".
    EXPECT_EQ(ComboSelectString(dialog, kList, "newf"), 1);
    EXPECT_EQ(ComboSelectString(dialog, kList, "New"), 0);
    EXPECT_EQ(ComboSelectString(dialog, kList, "Nova Scotia"), 2);
    // A failed search returns -1 and keeps the earlier selection, index 2, as the next check
    // shows.
    EXPECT_EQ(ComboSelectString(dialog, kList, "QUEBEC"), -1);
    EXPECT_EQ(ComboGetSelection(dialog, kList), 2);
    EXPECT_EQ(ComboSelectString(dialog, 999, "N"), -1);
    EXPECT_EQ(ComboGetSelection(dialog, 999), -1);
  });
}

TEST(RadioGroupIndexTest, FirstCheckedPosition) {
  WithPage([](DialogHandle dialog) {
    // The result is the offset of the first checked button from the first id, or -1 when none in
    // the range is checked.
    EXPECT_EQ(RadioGroupIndex(dialog, 20, 22), -1);
    CheckRadioButton(dialog, 20, 22, 22);
    EXPECT_EQ(RadioGroupIndex(dialog, 20, 22), 2);
    EXPECT_EQ(RadioGroupIndex(dialog, 21, 22), 1);
    // A range that leaves out the checked button or runs backwards gives -1.
    EXPECT_EQ(RadioGroupIndex(dialog, 20, 21), -1);
    EXPECT_EQ(RadioGroupIndex(dialog, 22, 20), -1);
    // With 21 and 22 both checked, the lower id wins, giving offset 1.
    CheckItem(dialog, 21, true);
    EXPECT_EQ(RadioGroupIndex(dialog, 20, 22), 1);
  });
}

TEST(CheckBoxBindingsTest, GrowsAndCollectsEveryFlagInOrder) {
  std::int8_t flags[kBoxCount] = {};
  for (int i = 0; i < kBoxCount; ++i) flags[i] = static_cast<std::int8_t>(i % 3 == 0);
  flags[1] = -1;  // any value but 0 sets the box
  WithPage([&](DialogHandle dialog) {
    // Room for 36 entries; the 37th add doubles the capacity to 72.
    CheckBoxBindings* bindings = CheckBoxBindingsCreate(dialog, 36);
    ASSERT_NE(bindings, nullptr);
    EXPECT_EQ(bindings->capacity, 36);
    for (int i = 0; i < kBoxCount; ++i) {
      ASSERT_EQ(CheckBoxBindingsAdd(bindings, kFirstBox + i, &flags[i]), 0);
      // Adding a binding sets the box from its flag at once, so every box shows its flag before
      // any collect.
      EXPECT_EQ(IsItemChecked(dialog, kFirstBox + i), flags[i] != 0) << i;
    }
    EXPECT_EQ(bindings->count, kBoxCount);
    EXPECT_EQ(bindings->capacity, 72);
    EXPECT_EQ(bindings->entries[39].controlId, kFirstBox + 39);
    EXPECT_EQ(bindings->entries[39].flag, &flags[39]);
    // The person changes two boxes.
    CheckItem(dialog, kFirstBox + 0, false);
    CheckItem(dialog, kFirstBox + 38, true);
    // Collecting writes each box's state back as 0 or 1, so the -1 in flags[1] returns as 1.
    EXPECT_EQ(CheckBoxBindingsCollect(bindings), 0);
  });
  for (int i = 0; i < kBoxCount; ++i) {
    const int expected = i == 0 ? 0 : (i == 1 || i == 38 || i % 3 == 0) ? 1 : 0;
    EXPECT_EQ(flags[i], expected) << i;
  }
}

TEST(CheckBoxBindingsTest, NullArgumentsAndSmallCapacity) {
  std::int8_t flag = 1;
  EXPECT_EQ(CheckBoxBindingsCollect(nullptr), -1);
  EXPECT_EQ(CheckBoxBindingsAdd(nullptr, kFirstBox, &flag), -1);
  WithPage([&](DialogHandle dialog) {
    // A capacity of 0 still gives a table that grows as entries are added.
    CheckBoxBindings* bindings = CheckBoxBindingsCreate(dialog, 0);
    ASSERT_NE(bindings, nullptr);
    // A null flag is refused and adds no entry, so the count is 2 after the next two adds.
    EXPECT_EQ(CheckBoxBindingsAdd(bindings, kFirstBox, nullptr), -1);
    EXPECT_EQ(CheckBoxBindingsAdd(bindings, kFirstBox, &flag), 0);
    EXPECT_EQ(CheckBoxBindingsAdd(bindings, kFirstBox + 1, &flag), 0);
    EXPECT_EQ(bindings->count, 2);
    CheckItem(dialog, kFirstBox, false);
    // Freeing without collecting leaves flag at 1 even though its box was unchecked.
    CheckBoxBindingsFree(bindings);  // a page closed without keeping its answers
  });
  EXPECT_EQ(flag, 1);
}

}  // namespace
