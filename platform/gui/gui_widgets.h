#pragma once
// The widgets the desktop backend builds its windows from, and the font
// metrics that turn dialog units into pixels.
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Widget.H>

#include <string>

// The dialog font and its base units: templates are laid out in dialog
// units, a quarter of the font's average character width across and an
// eighth of its height down, so a dialog keeps its proportions at any
// resolution and font size.
struct GuiFontMetrics {
  int pixelSize = 11;    // FLTK font size (pixels)
  int averageWidth = 6;  // of "A".."Z" and "a".."z"
  int height = 13;       // ascent plus descent

  int X(int dialogUnits) const { return (dialogUnits * averageWidth + 2) / 4; }
  int Y(int dialogUnits) const { return (dialogUnits * height + 4) / 8; }
};

// The dialog font size asked for, in points: 8 unless KERV_UI_FONT_SIZE
// says otherwise (4 to 72).
double AskedDialogFontPoints();

// Measures the dialog font at `points`, scaled for the screen's resolution.
// The display must be open.
GuiFontMetrics MeasureDialogFont(double points);

// Static text: left, right or centred, wrapped at word boundaries unless
// `wrap` is false; "&" underlines the next character unless `prefix` is
// false, and "&&" shows one "&".
class StaticText : public Fl_Box {
 public:
  StaticText(int x, int y, int w, int h, Fl_Align align, bool prefix);
  void draw() override;

 private:
  bool prefix_;
};

// A group box: an etched frame with its label set into the top edge.
class GroupBox : public Fl_Widget {
 public:
  GroupBox(int x, int y, int w, int h);
  void draw() override;
};

// A single-line edit box. It refuses what typing may not put in: non-digits
// when digits-only, and text wider than the box when it does not scroll
// horizontally. The owner learns of every change through `changed`.
class EditBox : public Fl_Input {
 public:
  EditBox(int x, int y, int w, int h, bool scrolls);
  int handle(int event) override;

  bool digitsOnly = false;
  void (*changed)(EditBox* edit, void* data) = nullptr;
  void* changedData = nullptr;

 private:
  bool TooWide() const;
  bool scrolls_;
};

// A push button; the default one (or the focused push button, which takes
// its place while it has the focus) gets a dark outline.
class PushButton : public Fl_Button {
 public:
  PushButton(int x, int y, int w, int h, bool isDefault);
  int handle(int event) override;
  void draw() override;

 private:
  bool isDefault_;
};

// The icon of a message box: information, exclamation or question.
class MessageIcon : public Fl_Widget {
 public:
  enum Kind { kInformation, kExclamation, kQuestion };
  MessageIcon(int x, int y, int size, Kind kind);
  void draw() override;

 private:
  Kind kind_;
};

// A picture of the resources, centred in its box and scaled down when the
// box is smaller; optionally with a thin sunken border.
class PictureBox : public Fl_Box {
 public:
  PictureBox(int x, int y, int w, int h, Fl_Image* picture, bool border);
  ~PictureBox() override;
  void draw() override;

 private:
  Fl_Image* picture_;
  Fl_Image* scaled_ = nullptr;
};
