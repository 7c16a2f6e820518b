#pragma once
// Keeping the pages on the screen: the dialog font is made smaller when the
// largest page would not fit on the screen at the size asked for, and a page
// that cannot fit even then is shown in a window that scrolls.
#include <functional>

#include "platform/gui/gui_widgets.h"

// The window frame and caption around a page's client area. There may be no
// window manager to ask, so this is a fixed allowance.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 40;

// The smallest dialog font still comfortable to read.
constexpr double kMinimumFontPoints = 6;

// A width and height in pixels.
struct Extent {
  int width = 0;
  int height = 0;
};

// Room for a page's client area on a screen whose work area is `workArea`.
Extent PageRoom(Extent workArea);

// The size of the window of a page of `page` pixels in `room`: the page
// itself when it fits; otherwise as much of it as fits, with room for the
// scroll bars of `scrollbar` pixels it then needs.
Extent PageWindowSize(Extent page, Extent room, int scrollbar);

// What a window of `window` pixels shows of a page of `page` pixels that
// scrolls in it: the window less the scroll bars the page needs there.
Extent ScrolledView(Extent page, Extent window, int scrollbar);

// The scroll position, in one direction, that shows the part from `start`
// `length` long of a page `total` long in a view `view` long that is
// scrolled to `position` now: unchanged when the part is in view, else
// moved just far enough, with a small margin; the part's start wins when it
// is longer than the view.
int ScrollToShow(int position, int start, int length, int view, int total);

struct FontChoice {
  double points = 0;  // the size to lay the pages out at
  bool fits = false;  // whether every page fits on the screen at that size
};

// The dialog font size for a screen whose work area is `workArea`: `asked`
// when every page fits at that size, else the largest size below it, in
// steps of half a point, at which every page fits, but not less than
// kMinimumFontPoints (nor less than `asked`). `largestPage` gives the width
// of the widest page and the height of the tallest one at a size in points.
FontChoice ChooseDialogFont(double asked, Extent workArea,
                            const std::function<Extent(double points)>& largestPage);

// The work area of the screen the pages appear on. The display must be open.
Extent ScreenWorkArea();

// The widest and the tallest of every dialog template, in pixels.
Extent LargestPage(const GuiFontMetrics& metrics);

// Measures the dialog font at the size asked for (AskedDialogFontPoints)
// or, when some page would not fit on the screen at that size, at the size
// ChooseDialogFont gives, and says so on standard error. The display must be
// open.
GuiFontMetrics MeasureFittingDialogFont();
