/*
 * Fits the dialog pages onto the screen. It picks a dialog font size at which the widest and the
 * tallest dialog template both fit in the work area, less a fixed frame allowance. When a page
 * still does not fit, it sizes the page's window and its scroll bars. MeasureFittingDialogFont
 * hands ChooseDialogFont a callback that measures the font and returns LargestPage, and it keeps
 * the last measurement so the chosen size is not measured twice. PageWindowSize and ScrolledView
 * share ScrollBarsNeeded, so both decide the bars by the same rule.
 */
#include "platform/gui/gui_fit.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "resources/dialog_templates.h"

namespace {

// Pixels of spare room ScrollToShow leaves beyond each end of the part it brings into view.
constexpr int kScrollMargin = 4;

struct ScrollBars {
  bool across = false;
  bool down = false;
};

// The scroll bars a page needs in `area`, which holds the page and its bars.
ScrollBars ScrollBarsNeeded(Extent page, Extent area, int scrollbar) {
  // First pass: a bar in each direction where the page is larger than the whole area.
  ScrollBars bars{page.width > area.width, page.height > area.height};
  // One scroll bar takes room from the other direction.
  if (bars.across && !bars.down) bars.down = page.height > area.height - scrollbar;
  // A bar in one direction takes room from the other. For example, page 500x390 in area 400x400
  // with 16-pixel bars needs a bar across. That leaves 384 pixels of height, and 390 > 384, so a
  // bar down is needed too. Once the bar down is set this way, the bar across is already set, so
  // no further pass is needed.
  if (bars.down && !bars.across) bars.across = page.width > area.width - scrollbar;
  return bars;
}

}  // namespace

Extent PageRoom(Extent workArea) {
  // The max(1, …) keeps the room at least one pixel each way on a tiny work area.
  return {std::max(1, workArea.width - kFrameAllowanceWidth),
          std::max(1, workArea.height - kFrameAllowanceHeight)};
}

Extent PageWindowSize(Extent page, Extent room, int scrollbar) {
  const ScrollBars bars = ScrollBarsNeeded(page, room, scrollbar);
  // The page plus the bars it needs, capped at the room: page 500x390, room 400x400, bar 16 gives
  // both bars and min(516, 400) by min(406, 400), so 400x400.
  return {std::min(page.width + (bars.down ? scrollbar : 0), room.width),
          std::min(page.height + (bars.across ? scrollbar : 0), room.height)};
}

Extent ScrolledView(Extent page, Extent window, int scrollbar) {
  // The bars are decided against the window itself, not the larger room; a 400x400 window with
  // that 500x390 page needs both bars and shows 384x384.
  const ScrollBars bars = ScrollBarsNeeded(page, window, scrollbar);
  return {window.width - (bars.down ? scrollbar : 0),
          window.height - (bars.across ? scrollbar : 0)};
}

int ScrollToShow(int position, int start, int length, int view, int total) {
  int to = position;
  // First the part's end plus margin is brought into view, then its start minus margin; the start
  // step runs second, so it wins for a part longer than the view. Example: position 0, start 300,
  // length 50, view 200 gives 354 > 200, so to = 154; then 296 < 154 is false, so the result is
  // 154.
  if (start + length + kScrollMargin > to + view) to = start + length + kScrollMargin - view;
  if (start - kScrollMargin < to) to = start - kScrollMargin;
  // The upper limit is 0 when the page is shorter than the view, so the result is then always 0.
  return std::clamp(to, 0, std::max(0, total - view));
}

FontChoice ChooseDialogFont(double asked, Extent workArea,
                            const std::function<Extent(double points)>& largestPage) {
  const Extent room = PageRoom(workArea);
  const auto fitsAt = [&](double points) {
    const Extent page = largestPage(points);
    return page.width <= room.width && page.height <= room.height;
  };
  // The asked size is kept whenever it fits, even if it is below the minimum.
  if (fitsAt(asked)) return {asked, true};
  // At or below the minimum there is nothing smaller to try; the asked size comes back with fits
  // false rather than being raised.
  if (asked <= kMinimumFontPoints) return {asked, false};
  // From the half point below the asked size downwards; the largest size
  // that fits wins.
  for (double points = std::ceil(asked * 2) / 2 - 0.5; points > kMinimumFontPoints; points -= 0.5) {
    // Candidates step down by half points from the half point below asked: 9 starts at 8.5, and
    // 8.3 starts at 8.0 (ceil(16.6) / 2 - 0.5).
    if (fitsAt(points)) return {points, true};
  }
  // The minimum is tried last on its own, so its real fits flag is reported even when nothing
  // fits.
  return {kMinimumFontPoints, fitsAt(kMinimumFontPoints)};
}

// Only the work area's size is used; its origin is dropped.
Extent ScreenWorkArea() {
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h);
  return {w, h};
}

// The largest width and the largest height may come from different templates; with no templates
// the result is 0x0.
Extent LargestPage(const GuiFontMetrics& metrics) {
  std::size_t count = 0;
  const DialogTemplate* const* all = AllDialogTemplates(&count);
  Extent largest;
  for (std::size_t i = 0; i < count; ++i) {
    largest.width = std::max(largest.width, metrics.X(all[i]->width));
    largest.height = std::max(largest.height, metrics.Y(all[i]->height));
  }
  return largest;
}

GuiFontMetrics MeasureFittingDialogFont() {
  const double asked = AskedDialogFontPoints();
  const Extent workArea = ScreenWorkArea();
  GuiFontMetrics measured;
  double measuredPoints = 0;
  // Each call overwrites the measurement, so afterwards `measured` belongs to the last size
  // ChooseDialogFont tried.
  const FontChoice choice = ChooseDialogFont(asked, workArea, [&](double points) {
    measured = MeasureDialogFont(points);
    measuredPoints = points;
    return LargestPage(measured);
  });
  // A message is written only when the size was reduced, when some page still does not fit, or
  // both.
  if (choice.points != asked || !choice.fits) {
    int x = 0, y = 0, w = 0, h = 0;
    // The messages quote the full screen size, not the work area the fit was computed on.
    Fl::screen_xywh(x, y, w, h);
    if (choice.points == asked) {
      std::fprintf(stderr,
                   "kerv32: at %g points some pages are larger than the %dx%d screen; they "
                   "scroll\n",
                   asked, w, h);
    } else if (choice.fits) {
      std::fprintf(stderr,
                   "kerv32: the dialog font is reduced from %g to %g points so that every page "
                   "fits on the %dx%d screen\n",
                   asked, choice.points, w, h);
    } else {
      std::fprintf(stderr,
                   "kerv32: the dialog font is reduced from %g to %g points, and some pages are "
                   "still larger than the %dx%d screen; they scroll\n",
                   asked, choice.points, w, h);
    }
  }
  // The size chosen is normally the last one measured.
  return choice.points == measuredPoints ? measured : MeasureDialogFont(choice.points);
}
