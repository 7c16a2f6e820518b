/*
 * Two FLTK widgets that make up a drop-down list. ListBox draws the closed box with the current
 * text and a square arrow button, and reports a click through its callback. OpenList draws a
 * window of rows from its own copy of the items, highlights one, scrolls with the mouse wheel, and
 * reports a click released on an item through picked() and the callback. Neither widget changes
 * the selection itself: the owner passes new state through SetText or Show, and the widget
 * redraws. OpenList keeps top_ across Show calls, so the scroll position persists while the
 * highlight is kept in view.
 */
#include "platform/gui/gui_lists.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace {

// The width of the arrow button at the right of a closed list.
int ArrowWidth(int height) {
  // The arrow button is square: as wide as the widget is tall.
  return height;
}

}  // namespace

ListBox::ListBox(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_DOWN_BOX);
  color(FL_WHITE);
}

void ListBox::SetText(const std::string& text) {
  // An unchanged text causes no redraw.
  if (text == text_) return;
  text_ = text;
  redraw();
}

int ListBox::handle(int event) {
  switch (event) {
    case FL_PUSH:
      // The runtime moves the focus here as it opens the list.
      do_callback();
      // Claiming the push makes FLTK send the later mouse events of this click here.
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
      redraw();
      // Focus changes need a redraw because draw() fills the text area with the selection colour
      // only while this widget has the focus; returning 1 accepts the focus.
      return 1;
    default:
      return 0;
  }
}

void ListBox::draw() {
  const int arrow = ArrowWidth(h());
  // The sunken text box stops where the arrow button begins; when inactive it is painted in the
  // background colour instead of white.
  draw_box(box(), x(), y(), w() - arrow, h(), active_r() ? color() : FL_BACKGROUND_COLOR);
  draw_box(FL_UP_BOX, x() + w() - arrow, y(), arrow, h(), FL_BACKGROUND_COLOR);
  fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
  const int cx = x() + w() - arrow / 2;
  const int cy = y() + h() / 2;
  // The triangle's half-width is a fifth of the arrow, at least 2: a 20-pixel-high box gives a
  // 20-pixel arrow and a triangle from cx-4 to cx+4.
  const int s = arrow / 5 > 2 ? arrow / 5 : 2;
  fl_polygon(cx - s, cy - s / 2, cx + s, cy - s / 2, cx, cy + s / 2 + 1);
  // The text area inside the box's borders, excluding the arrow button.
  const int inner = w() - arrow - Fl::box_dw(box());
  const int textX = x() + Fl::box_dx(box());
  const int textY = y() + Fl::box_dy(box());
  const int textH = h() - Fl::box_dh(box());
  const bool focused = Fl::focus() == this;
  if (focused) {
    fl_color(FL_SELECTION_COLOR);
    // The focus highlight sits one pixel inside the frame.
    fl_rectf(textX + 1, textY + 1, inner - 2, textH - 2);
  }
  fl_font(labelfont(), labelsize());
  fl_color(focused ? fl_contrast(FL_FOREGROUND_COLOR, FL_SELECTION_COLOR)
                   : (active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR)));
  // Clipping keeps a long item from running over the arrow button.
  fl_push_clip(textX + 2, textY, inner - 4, textH);
  // Centres the line vertically: with textH 20, font height 14 and descent 3, the baseline is at
  // textY + 17 - 3 = textY + 14.
  fl_draw(text_.c_str(), textX + 3, textY + (textH + fl_height()) / 2 - fl_descent());
  fl_pop_clip();
}

OpenList::OpenList(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_BORDER_BOX);
  color(FL_WHITE);
}

// Rows and row height are forced to at least 1, which keeps the division in ItemAt and the scroll
// arithmetic defined.
void OpenList::Show(const std::vector<std::string>& items, int highlight, int rows, int rowHeight) {
  items_ = items;
  highlight_ = highlight;
  rows_ = rows > 0 ? rows : 1;
  rowHeight_ = rowHeight > 0 ? rowHeight : 1;
  const int count = static_cast<int>(items_.size());
  // The scroll position moves only as far as needed: with 20 items, 5 rows and top 0, highlight 12
  // gives top 8. A highlight of -1 leaves top only clamped.
  if (highlight_ >= 0 && highlight_ < top_) top_ = highlight_;
  if (highlight_ >= top_ + rows_) top_ = highlight_ - rows_ + 1;
  // With fewer items than rows this goes negative, and the next line brings it back to 0.
  if (top_ > count - rows_) top_ = count - rows_;
  if (top_ < 0) top_ = 0;
  redraw();
}

int OpenList::ItemAt(int pointerY) const {
  // The row is counted from the inner top of the box; the result is -1 above the widget, below the
  // visible rows, or past the last item.
  const int row = (pointerY - y() - Fl::box_dy(box())) / rowHeight_;
  const int index = top_ + row;
  if (pointerY < y() || row >= rows_ || index < 0 || index >= static_cast<int>(items_.size())) {
    return -1;
  }
  return index;
}

int OpenList::handle(int event) {
  switch (event) {
    case FL_PUSH:
      // Taking the push makes the release come to this widget.
      return 1;
    case FL_RELEASE:
      // picked_ records every release, even -1, but the callback fires only for a real item.
      picked_ = ItemAt(Fl::event_y());
      if (picked_ >= 0) do_callback();
      return 1;
    case FL_MOUSEWHEEL: {
      // Scrolling only shows other items; it chooses nothing.
      const int count = static_cast<int>(items_.size());
      // Three rows per wheel step, clamped as in Show; the highlight may scroll out of view.
      top_ += Fl::event_dy() * 3;
      if (top_ > count - rows_) top_ = count - rows_;
      if (top_ < 0) top_ = 0;
      redraw();
      return 1;
    }
    default:
      return 0;
  }
}

void OpenList::draw() {
  draw_box();
  fl_font(labelfont(), labelsize());
  const int left = x() + Fl::box_dx(box());
  const int width = w() - Fl::box_dw(box());
  fl_push_clip(left, y() + Fl::box_dy(box()), width, h() - Fl::box_dh(box()));
  // At most rows_ rows are drawn, stopping early after the last item.
  for (int row = 0; row < rows_; ++row) {
    const int index = top_ + row;
    if (index >= static_cast<int>(items_.size())) break;
    const int rowY = y() + Fl::box_dy(box()) + row * rowHeight_;
    if (index == highlight_) {
      fl_color(FL_SELECTION_COLOR);
      fl_rectf(left, rowY, width, rowHeight_);
      fl_color(fl_contrast(FL_FOREGROUND_COLOR, FL_SELECTION_COLOR));
    } else {
      fl_color(FL_FOREGROUND_COLOR);
    }
    fl_draw(items_[static_cast<size_t>(index)].c_str(), left + 3,
            rowY + (rowHeight_ + fl_height()) / 2 - fl_descent());
  }
  fl_pop_clip();
  // Items beyond the visible rows: a thin bar shows where the rows lie.
  const int count = static_cast<int>(items_.size());
  if (count > rows_) {
    const int track = h() - Fl::box_dh(box());
    // Thumb height is proportional to the share of items visible, at least 6 pixels: track 100,
    // rows 5, count 20 gives 25.
    const int barH = track * rows_ / count > 6 ? track * rows_ / count : 6;
    // The thumb travels over the track less its own height; top 15 of at most 15 puts it at the
    // bottom. count > rows_ here, so the divisor is positive.
    const int barY = y() + Fl::box_dy(box()) + (track - barH) * top_ / (count - rows_);
    fl_color(fl_rgb_color(0xa0, 0xa0, 0xa0));
    // A 3-pixel bar just inside the right border.
    fl_rectf(x() + w() - Fl::box_dx(box()) - 4, barY, 3, barH);
  }
}
