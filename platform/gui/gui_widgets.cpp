/*
 * Measures the dialog font and defines the custom FLTK widgets that dialog windows are built from.
 * AskedDialogFontPoints reads the requested size, and MeasureDialogFont turns points into a pixel
 * size plus the average width and height that GuiFontMetrics uses to convert dialog units.
 * StaticText and GroupBox draw "&" mnemonics through ShortcutDrawing, which switches FLTK's global
 * underline flag on for one draw call only. EditBox filters and rolls back edits, and PushButton
 * outlines the default or the focused button. MessageIcon draws its symbol from shapes, and
 * PictureBox owns its image and caches one scaled copy.
 */
#include "platform/gui/gui_widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdlib>
#include <cstring>

// FLTK's switch for "&" underlining in fl_draw (1: underline, "&&" is "&").
extern char fl_draw_shortcut;

namespace {

// Used when the environment variable is unset, empty or out of range.
constexpr double kDefaultPoints = 8.0;

// The text "&&" stands for one "&"; anything else after "&" is the mnemonic.
class ShortcutDrawing {
 public:
  // The destructor always sets the flag back to 0, not to its earlier value, so any return from
  // draw() leaves underlining off for the widgets that draw next.
  explicit ShortcutDrawing(bool on) { fl_draw_shortcut = on ? 1 : 0; }
  ~ShortcutDrawing() { fl_draw_shortcut = 0; }
};

}  // namespace

double AskedDialogFontPoints() {
  if (const char* size = std::getenv("KERV_UI_FONT_SIZE"); size != nullptr && *size != '\0') {
    // strtod reads a leading number and ignores the rest, so "12pt" gives 12; a non-number gives
    // 0, which the range check rejects.
    const double asked = std::strtod(size, nullptr);
    if (asked >= 4 && asked <= 72) return asked;
  }
  return kDefaultPoints;
}

GuiFontMetrics MeasureDialogFont(double points) {
  float horizontalDpi = 0;
  float verticalDpi = 0;
  Fl::screen_dpi(horizontalDpi, verticalDpi);
  // The negated test also replaces a NaN or a zero reading with 96.
  if (!(verticalDpi >= 50 && verticalDpi <= 400)) verticalDpi = 96;
  GuiFontMetrics metrics;
  // Points to pixels: 8 points at 96 dpi is 10.67, rounded to 11.
  metrics.pixelSize = static_cast<int>(std::lround(points * verticalDpi / 72.0));
  if (metrics.pixelSize < 6) metrics.pixelSize = 6;
  fl_font(FL_HELVETICA, metrics.pixelSize);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const int lettersWidth = static_cast<int>(std::lround(fl_width(kLetters)));
  // The width of the 52 letters divided by 26 is twice the average width; adding 1 before halving
  // rounds it. For example, 312 / 26 = 12, and (12 + 1) / 2 = 6.
  metrics.averageWidth = (lettersWidth / 26 + 1) / 2;
  metrics.height = fl_height();
  // The floors keep the X and Y conversions from collapsing to zero.
  if (metrics.averageWidth < 1) metrics.averageWidth = 1;
  if (metrics.height < 1) metrics.height = 1;
  return metrics;
}

StaticText::StaticText(int x, int y, int w, int h, Fl_Align align, bool prefix)
    : Fl_Box(x, y, w, h), prefix_(prefix) {
  box(FL_NO_BOX);
  this->align(align);
}

void StaticText::draw() {
  // With FL_NO_BOX and no label there is nothing at all to draw.
  if (label() == nullptr || *label() == '\0') return;
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  // Not clipped: a word wider than the box (another face than the one the
  // page was laid out for) runs over its edge rather than losing letters.
  ShortcutDrawing shortcut(prefix_);
  Fl_Align align = this->align();
  // A label in a box one line high that is a little too wide for it stays
  // on that line instead of pushing its last word out of sight below.
  if ((align & FL_ALIGN_WRAP) != 0 && h() < 2 * fl_height() &&
      std::strchr(label(), '\n') == nullptr) {
    int lineW = 0;
    int lineH = 0;
    fl_measure(label(), lineW, lineH, 0);
    // Wrapping is dropped only when the single line overflows by at most an eighth of the width:
    // in an 80-pixel box a line of 88 stays on one line, while 95 still wraps.
    if (lineW > w() && lineW <= w() + w() / 8) align &= ~FL_ALIGN_WRAP;
  }
  fl_draw(label(), x(), y(), w(), h(), align, nullptr, 0);
}

GroupBox::GroupBox(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_ENGRAVED_FRAME);
}

void GroupBox::draw() {
  fl_font(labelfont(), labelsize());
  const int textHeight = fl_height();
  // The frame starts half a text line down, so the label's middle sits on its top edge: text
  // height 14 puts the frame top at y + 7.
  const int top = y() + textHeight / 2;
  fl_draw_box(FL_ENGRAVED_FRAME, x(), top, w(), h() - (top - y()), color());
  if (label() == nullptr || *label() == '\0') return;
  ShortcutDrawing shortcut(true);
  int textWidth = 0;
  int measuredHeight = 0;
  fl_measure(label(), textWidth, measuredHeight, 0);
  // The label is inset by the width of one "0" from the left edge.
  const int inset = static_cast<int>(fl_width("0"));
  const int available = w() - 2 * inset;
  // A label wider than the frame less both insets is cut to that width.
  if (textWidth > available) textWidth = available > 0 ? available : 0;
  // The text interrupts the frame's top edge.
  fl_color(parent() != nullptr ? parent()->color() : FL_BACKGROUND_COLOR);
  // The parent's colour erases the frame line behind the label, with 2 pixels of padding on each
  // side.
  fl_rectf(x() + inset - 2, y(), textWidth + 4, textHeight);
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  fl_push_clip(x() + inset, y(), textWidth, textHeight);
  fl_draw(label(), x() + inset, y(), textWidth, textHeight, FL_ALIGN_LEFT | FL_ALIGN_INSIDE,
          nullptr, 0);
  fl_pop_clip();
}

EditBox::EditBox(int x, int y, int w, int h, bool scrolls)
    : Fl_Input(x, y, w, h), scrolls_(scrolls) {
  box(FL_DOWN_BOX);
  // FL_WHEN_NEVER keeps FLTK's own callback silent; changes are reported only through `changed`.
  when(FL_WHEN_NEVER);
}

bool EditBox::TooWide() const {
  fl_font(textfont(), textsize());
  return fl_width(value()) > w() - Fl::box_dw(box()) - 6;
}

int EditBox::handle(int event) {
  // Events other than typing, pasting and shortcuts pass straight to Fl_Input.
  if (event != FL_KEYBOARD && event != FL_PASTE && event != FL_SHORTCUT) {
    return Fl_Input::handle(event);
  }
  if (digitsOnly && !readonly() && (event == FL_KEYBOARD || event == FL_PASTE)) {
    const bool command = (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0;
    const char* text = Fl::event_text();
    const int length = Fl::event_length();
    bool refused = false;
    // A keystroke with Ctrl, Alt or Meta skips the check, so command keys still work; pasted text
    // is checked every time.
    for (int i = 0; i < length && !(event == FL_KEYBOARD && command); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      // Control characters and DEL pass, so editing keys still work; any other non-digit refuses
      // the whole input, so pasting "12a" inserts nothing.
      if (c >= 0x20 && c != 0x7f && (c < '0' || c > '9')) refused = true;
    }
    if (refused) {
      fl_beep();
      return 1;
    }
  }
  // The text and selection are saved first so that an edit that makes a non-scrolling box overflow
  // can be undone.
  const std::string before = value();
  const int position = this->position();
  const int mark = this->mark();
  const int handled = Fl_Input::handle(event);
  if (before != value()) {
    // `changed` is called only when the value actually changed and the edit was kept.
    if (!scrolls_ && TooWide()) {
      value(before.c_str());
      this->position(position, mark);
      fl_beep();
    } else if (changed != nullptr) {
      changed(this, changedData);
    }
  }
  return handled;
}

PushButton::PushButton(int x, int y, int w, int h, bool isDefault)
    : Fl_Button(x, y, w, h), isDefault_(isDefault) {}

int PushButton::handle(int event) {
  // Mnemonics are the backend's business; FLTK's own label shortcuts would
  // press buttons behind its back.
  if (event == FL_SHORTCUT) return 0;
  const int handled = Fl_Button::handle(event);
  // The whole window is redrawn because whether another button shows the outline depends on where
  // the focus now is.
  if ((event == FL_FOCUS || event == FL_UNFOCUS) && window() != nullptr) window()->redraw();
  return handled;
}

void PushButton::draw() {
  Fl_Button::draw();
  const Fl_Widget* focus = Fl::focus();
  const bool focusOnButton = focus != nullptr && focus->window() == window() &&
                             dynamic_cast<const PushButton*>(focus) != nullptr;
  // While any push button in this window has the focus, only that one is outlined; otherwise the
  // default button is.
  const bool looksDefault = focusOnButton ? focus == this : isDefault_;
  if (looksDefault && active_r()) {
    fl_color(FL_FOREGROUND_COLOR);
    fl_rect(x(), y(), w(), h());
  }
}

MessageIcon::MessageIcon(int x, int y, int size, Kind kind)
    : Fl_Widget(x, y, size, size), kind_(kind) {}

void MessageIcon::draw() {
  const int s = w();
  // Any kind other than exclamation or question draws as information.
  const char* symbol = kind_ == kExclamation ? "!" : kind_ == kQuestion ? "?" : "i";
  if (kind_ == kExclamation) {
    fl_color(fl_rgb_color(0xf2, 0xc0, 0x1e));
    fl_polygon(x() + s / 2, y() + 1, x() + s - 1, y() + s - 2, x(), y() + s - 2);
    fl_color(FL_BLACK);
    fl_loop(x() + s / 2, y() + 1, x() + s - 1, y() + s - 2, x(), y() + s - 2);
  } else {
    fl_color(fl_rgb_color(0x1f, 0x5f, 0xbf));
    fl_pie(x(), y(), s, s, 0, 360);
    fl_color(FL_WHITE);
  }
  fl_font(FL_HELVETICA_BOLD, s * 2 / 3);
  // The "!" is lowered by a tenth of the size so it sits in the wider lower part of the triangle.
  const int baselineShift = kind_ == kExclamation ? s / 10 : 0;
  fl_draw(symbol, x(), y() + baselineShift, s, s, FL_ALIGN_CENTER, nullptr, 0);
}

PictureBox::PictureBox(int x, int y, int w, int h, Fl_Image* picture, bool border)
    : Fl_Box(x, y, w, h), picture_(picture) {
  box(border ? FL_THIN_DOWN_FRAME : FL_NO_BOX);
}

// The box owns both the original picture and its scaled copy.
PictureBox::~PictureBox() {
  delete scaled_;
  delete picture_;
}

void PictureBox::draw() {
  draw_box();
  if (picture_ == nullptr || picture_->w() <= 0 || picture_->h() <= 0) return;
  const int innerX = x() + Fl::box_dx(box());
  const int innerY = y() + Fl::box_dy(box());
  const int innerW = w() - Fl::box_dw(box());
  const int innerH = h() - Fl::box_dh(box());
  Fl_Image* shown = picture_;
  // Pictures are only ever scaled down, keeping their proportions: 64x32 in a 40x40 inner box
  // gives a scale of 0.625, so 40x20.
  if (picture_->w() > innerW || picture_->h() > innerH) {
    const double scale = std::fmin(static_cast<double>(innerW) / picture_->w(),
                                   static_cast<double>(innerH) / picture_->h());
    const int scaledW = static_cast<int>(picture_->w() * scale);
    const int scaledH = static_cast<int>(picture_->h() * scale);
    // The scaled copy is reused until the target size changes.
    if (scaled_ == nullptr || scaled_->w() != scaledW || scaled_->h() != scaledH) {
      delete scaled_;
      scaled_ = picture_->copy(scaledW, scaledH);
    }
    shown = scaled_;
  }
  fl_push_clip(innerX, innerY, innerW, innerH);
  // Centred in the inner box and clipped to it.
  shown->draw(innerX + (innerW - shown->w()) / 2, innerY + (innerH - shown->h()) / 2);
  fl_pop_clip();
}
