// Keeping the pages on the screen, without a display: the font size chosen
// for a screen, and the window and scroll position of a page that is larger
// than the screen.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/gui_fit.h"

namespace {

// The largest page grows with the font: 80 by 50 pixels a point.
Extent LinearPage(double points) {
  return {static_cast<int>(points * 80), static_cast<int>(points * 50)};
}

TEST(GuiFit, TheFontShrinksToTheLargestSizeAtWhichEveryPageFits) {
  const struct {
    double asked;
    Extent workArea;
    double points;
    bool fits;
  } cases[] = {
      // Room to spare: the size asked for.
      {8, {1280, 1024}, 8, true},
      // Exactly as large as the work area less the frame: still fits.
      {10, {800 + kFrameAllowanceWidth, 500 + kFrameAllowanceHeight}, 10, true},
      // Too wide (960 > 784): half-point steps down to 9.5 (760).
      {12, {800, 600}, 9.5, true},
      // Too tall (400 > 360): 7 points (350).
      {8, {1280, 400}, 7, true},
      // A size between half points steps down to the one below it.
      {8.3, {640 + 10 + kFrameAllowanceWidth, 600}, 8, true},
      // Not even the smallest readable size fits: that one, and the page scrolls.
      {12, {320, 240}, kMinimumFontPoints, false},
      // Asked for less than that already: no larger font than asked.
      {5, {320, 240}, 5, false},
  };
  for (const auto& c : cases) {
    std::vector<double> measured;
    const FontChoice choice = ChooseDialogFont(c.asked, c.workArea, [&measured](double points) {
      measured.push_back(points);
      return LinearPage(points);
    });
    SCOPED_TRACE(::testing::Message()
                 << c.asked << " points on " << c.workArea.width << "x" << c.workArea.height);
    EXPECT_EQ(choice.points, c.points);
    EXPECT_EQ(choice.fits, c.fits);
    ASSERT_FALSE(measured.empty());
    EXPECT_EQ(measured.front(), c.asked);
    for (double points : measured) {
      EXPECT_LE(points, c.asked);
      EXPECT_GE(points, c.points);
    }
  }
}

TEST(GuiFit, APageLargerThanTheScreenScrollsAndShowsTheControlInFocus) {
  constexpr int kBar = 16;
  const Extent room{784, 560};
  // The window of the page in the room, and what it shows of the page.
  const struct {
    Extent page;
    Extent window;
    Extent view;
  } windows[] = {
      // Fits as it is.
      {{600, 400}, {600, 400}, {600, 400}},
      // Too wide: a horizontal scroll bar below the page.
      {{900, 400}, {784, 416}, {784, 400}},
      // Too tall: a vertical one beside it.
      {{600, 700}, {616, 560}, {600, 560}},
      // Too wide, and then too tall for the bar as well: both.
      {{790, 550}, {784, 560}, {768, 544}},
      {{1500, 1100}, {784, 560}, {768, 544}},
  };
  for (const auto& c : windows) {
    SCOPED_TRACE(::testing::Message() << c.page.width << "x" << c.page.height);
    const Extent window = PageWindowSize(c.page, room, kBar);
    EXPECT_EQ(window.width, c.window.width);
    EXPECT_EQ(window.height, c.window.height);
    const Extent view = ScrolledView(c.page, window, kBar);
    EXPECT_EQ(view.width, c.view.width);
    EXPECT_EQ(view.height, c.view.height);
  }

  // A view of 400 on a page of 1000, a margin of 4 pixels around the control.
  const struct {
    int position, start, length, scrolled;
  } scrolls[] = {
      {0, 100, 50, 0},     // in view: stays
      {0, 500, 50, 154},   // below: just far enough that its end shows
      {300, 100, 50, 96},  // above: just far enough that its start shows
      {0, 950, 50, 600},   // at the page's end: no further than the end
      {0, 500, 600, 496},  // longer than the view: its start shows
      {200, 2, 20, 0},     // at the page's start: no further than the start
  };
  for (const auto& c : scrolls) {
    EXPECT_EQ(ScrollToShow(c.position, c.start, c.length, 400, 1000), c.scrolled)
        << "from " << c.position << ", " << c.start << "+" << c.length;
  }
}

}  // namespace
