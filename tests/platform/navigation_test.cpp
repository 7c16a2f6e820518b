/*
 * Tests the wizard navigation helpers: MapDialogResult turns raw dialog results into navigation
 * codes using identifiers registered by SetNavigationIds, ClampPage places the page index when a
 * sequence is entered, and StepPage moves it and reports whether a page is shown. RunSequence
 * combines them into the wizard's loop, and ScriptedUser and NestedFlow drive it with scripted
 * button presses, including a sequence nested as one page of another. The registered identifiers
 * are global state, so the fixture's SetUp and RunSequence each set them again.
 */
#include "platform/navigation.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

class NavigationTest : public testing::Test {
 protected:
  // One test changes the global identifiers, so every test starts by registering the standard set.
  void SetUp() override { SetNavigationIds(kIdError, kIdCancel, kIdOk, kIdBack); }
};

TEST_F(NavigationTest, MapDialogResultTranslatesTheFourIdentifiers) {
  struct Case {
    int raw;
    int code;
  } cases[] = {{412, kNavigateBack}, {2, kNavigateCancel}, {1, kNavigateNext},
               {-1, kNavigateError}, {446, 446},           {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(MapDialogResult(c.raw), c.code) << c.raw;
}

TEST_F(NavigationTest, MapDialogResultTestsInOrderWhenIdentifiersCoincide) {
  // With the same value for cancel and next, cancel wins.
  SetNavigationIds(-1, 7, 7, 412);
  EXPECT_EQ(MapDialogResult(7), kNavigateCancel);
  EXPECT_EQ(MapDialogResult(2), 2);
}

// Next entry puts the index at 0, before the first page; Back entry puts it at pageCount + 1, here
// 4, so the first step back shows page 3. Cancel, error and unknown codes leave the index
// untouched, even out of range.
TEST(ClampPageTest, PlacesTheIndexOfAnEnteredSequence) {
  struct Case {
    int entryCode;
    int pageCount;
    int index;
    int expected;
  } cases[] = {
      {kNavigateNext, 3, 0, 0},   {kNavigateBack, 3, 0, 4},  {kNavigateNext, 3, 2, 2},
      {kNavigateBack, 3, 3, 3},   {kNavigateNext, 3, 9, 0},  {kNavigateBack, 3, -5, 4},
      {kNavigateCancel, 3, 9, 9}, {kNavigateError, 3, 0, 0}, {446, 3, -2, -2},
  };
  for (const Case& c : cases) {
    int index = c.index;
    ClampPage(c.entryCode, c.pageCount, &index);
    EXPECT_EQ(index, c.expected) << "entry " << c.entryCode << " from " << c.index;
  }
}

// With 3 pages, Next adds one and Back subtracts one, and a page is shown only while the index is
// 1 to 3. Cancel and error leave the index alone and show nothing; other codes show the current
// page again if it is in range. At INT_MAX and INT_MIN the index is left alone rather than
// overflowing.
TEST(StepPageTest, MovesTheIndexAndSaysWhetherAPageIsShown) {
  struct Case {
    int code;
    int index;
    int expectedIndex;
    bool shown;
  } cases[] = {
      {kNavigateNext, 0, 1, true},
      {kNavigateNext, 3, 4, false},
      {kNavigateBack, 4, 3, true},
      {kNavigateBack, 1, 0, false},
      {kNavigateCancel, 2, 2, false},
      {kNavigateError, 2, 2, false},
      {7, 2, 2, true},
      {7, 0, 0, false},
      {kNavigateNext, INT_MAX, INT_MAX, false},
      {kNavigateBack, INT_MIN, INT_MIN, false},
  };
  for (const Case& c : cases) {
    int index = c.index;
    EXPECT_EQ(StepPage(c.code, 3, &index), c.shown) << "code " << c.code << " from " << c.index;
    EXPECT_EQ(index, c.expectedIndex) << "code " << c.code << " from " << c.index;
  }
}

// A sequence run the way every sequence of the wizard runs: a page is called
// with the code it was entered with and returns its raw result.
using Page = std::function<int(int code)>;

// Returns the last raw result, not a mapped code, so an enclosing sequence maps it itself; that is
// how Back, Ok and Cancel leave a nested sequence. An error result returns at once, and 0 comes
// back if no page was shown.
int RunSequence(int entryCode, const std::vector<Page>& pages) {
  SetNavigationIds(kIdError, kIdCancel, kIdOk, kIdBack);
  const int pageCount = static_cast<int>(pages.size());
  int index = 0;
  ClampPage(entryCode, pageCount, &index);
  int code = entryCode;
  int lastResult = 0;
  while (StepPage(code, pageCount, &index)) {
    // StepPage leaves a 1-based index, hence the minus one.
    lastResult = pages[index - 1](code);
    if (lastResult == kIdError) return kIdError;
    code = MapDialogResult(lastResult);
  }
  return lastResult;
}

// Pages that answer from a script of button presses and log their names.
struct ScriptedUser {
  std::deque<int> presses;
  std::vector<std::string> shown;

  // The page captures this, so the ScriptedUser must outlive every page made from it.
  Page LeafPage(const std::string& name) {
    return [this, name](int) {
      shown.push_back(name);
      int press = presses.front();
      presses.pop_front();
      return press;
    };
  }
};

std::string Join(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += name + " ";
  return joined;
}

struct NestedFlow {
  ScriptedUser user;
  std::vector<Page> inner;
  std::vector<Page> outer;

  // The pages capture this, so a NestedFlow must stay where it was built.
  NestedFlow() {
    inner = {user.LeafPage("B1"), user.LeafPage("B2")};
    // The middle page runs the inner sequence with the outer code, so entering it through Back
    // starts at B2.
    outer = {user.LeafPage("A"), [this](int code) { return RunSequence(code, inner); },
             user.LeafPage("C")};
  }
};

TEST(SequenceTest, BackAndForwardThroughANestedSequence) {
  NestedFlow flow;
  flow.user.presses = {kIdOk, kIdOk, kIdBack, kIdBack, kIdOk, kIdOk, kIdOk, kIdBack, kIdOk, kIdOk};
  EXPECT_EQ(RunSequence(kNavigateNext, flow.outer), kIdOk);
  // Back from B1 leaves the nested sequence; back from C enters it at its last page.
  EXPECT_EQ(Join(flow.user.shown), "A B1 B2 B1 A B1 B2 C B2 C ");
  EXPECT_TRUE(flow.user.presses.empty());
}

TEST(SequenceTest, CancelInsideANestedSequenceEndsEveryLevel) {
  NestedFlow flow;
  flow.user.presses = {kIdOk, kIdOk, kIdCancel};
  // Cancel on B2 ends the inner sequence with kIdCancel, which the outer loop maps to cancel and
  // stops.
  EXPECT_EQ(RunSequence(kNavigateNext, flow.outer), kIdCancel);
  EXPECT_EQ(Join(flow.user.shown), "A B1 B2 ");
}

TEST(SequenceTest, APageThatCannotRunEndsEveryLevelWithError) {
  NestedFlow flow;
  flow.user.presses = {kIdOk, kIdError};
  EXPECT_EQ(RunSequence(kNavigateNext, flow.outer), kIdError);
  EXPECT_EQ(Join(flow.user.shown), "A B1 ");
}

TEST(SequenceTest, UntranslatedResultsRepeatThePageAndZeroEndsLikeCancel) {
  ScriptedUser user;
  std::vector<Page> pages = {user.LeafPage("A"), user.LeafPage("B")};
  user.presses = {kIdOk, 446, 446, 0};
  EXPECT_EQ(RunSequence(kNavigateNext, pages), 0);
  // 446 is unregistered, so B is shown again each time; a raw 0 stops the loop and is returned.
  EXPECT_EQ(Join(user.shown), "A B B B ");
}

TEST(SequenceTest, BackOnTheFirstPageLeavesTheSequence) {
  ScriptedUser user;
  std::vector<Page> pages = {user.LeafPage("A"), user.LeafPage("B")};
  user.presses = {kIdBack};
  // Back on A moves the index to 0, so no page is shown and kIdBack is returned.
  EXPECT_EQ(RunSequence(kNavigateNext, pages), kIdBack);
  user.shown.clear();
  user.presses = {kIdOk};
  EXPECT_EQ(RunSequence(kNavigateBack, pages), kIdOk);
  EXPECT_EQ(Join(user.shown), "B ");
}

}  // namespace
