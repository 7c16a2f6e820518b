#pragma once
// The drop-down list of the desktop backend, in two widgets: the closed box
// that shows the selected item, and the open list drawn over the dialog
// below it. Both only show the runtime's state; what a key or a click means
// is decided by the runtime.
#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

// The closed list: the selected item and an arrow button. A click calls the
// callback (the backend asks the runtime to move the focus here and to open
// or close the list).
class ListBox : public Fl_Widget {
 public:
  ListBox(int x, int y, int w, int h);
  void SetText(const std::string& text);
  int handle(int event) override;
  void draw() override;

 private:
  std::string text_;
};

// The open list: `rows` items at a time, the highlighted one kept in view.
// A click on an item calls the callback with picked() set to it.
class OpenList : public Fl_Widget {
 public:
  OpenList(int x, int y, int w, int h);
  void Show(const std::vector<std::string>& items, int highlight, int rows, int rowHeight);
  int picked() const { return picked_; }
  int handle(int event) override;
  void draw() override;

 private:
  int ItemAt(int pointerY) const;

  std::vector<std::string> items_;
  int highlight_ = -1;
  int rows_ = 1;
  int rowHeight_ = 1;
  int top_ = 0;
  int picked_ = -1;
};
