// The desktop backend. The runtime owns every piece of state; the windows
// only show it and turn a person's clicks and keys into UserAction values.
// No widget decides anything by itself: a click on a check box is undone at
// once and shown again when the runtime has checked the box, and every key
// that has a meaning in a dialog becomes one key action before FLTK's own
// handling sees it. Only an edit box keeps the keys that edit its text.
#include "platform/gui/gui_backend.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog_keyboard.h"
#include "platform/gui/gui_fit.h"
#include "platform/gui/gui_lists.h"
#include "platform/gui/gui_pictures.h"
#include "platform/gui/gui_widgets.h"
#include "platform/gui/x11_hints.h"
#include "platform/single_instance.h"

namespace {

class GuiBackend;
// FLTK's event hook is a plain function; it reaches the backend here.
GuiBackend* g_gui = nullptr;

constexpr double kMouseMoveInterval = 0.1;  // seconds between two mouse-move actions

// Check boxes and radio buttons whose label mnemonics FLTK must not act on.
template <class Button>
class ChoiceButton : public Button {
 public:
  ChoiceButton(int x, int y, int w, int h) : Button(x, y, w, h) { Button::type(FL_TOGGLE_BUTTON); }
  int handle(int event) override { return event == FL_SHORTCUT ? 0 : Button::handle(event); }
};

bool IsPushButton(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kDefaultButton;
}

// A check box or radio button whose box holds two lines of text (16 dialog
// units, two font heights) wraps its label; a one-line box clips it.
Fl_Align ChoiceLabelAlignment(const ControlTemplate& from) {
  int align = FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
  if (from.height >= 16) align |= FL_ALIGN_WRAP;
  return static_cast<Fl_Align>(align);
}

double Now() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// When a key was pressed, for the runtime's type-ahead; never 0.
unsigned long long KeyTime() {
  using Clock = std::chrono::steady_clock;
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  return static_cast<unsigned long long>(now.count()) + 1;
}

// One dialog or message box of the runtime in its own window.
class DialogView : public Fl_Double_Window {
 public:
  DialogView(DialogWindow* dialog, const GuiFontMetrics& metrics);

  DialogWindow* dialog() const { return dialog_; }
  // Shows the runtime's state; `hasInput` allows moving the keyboard focus.
  void Sync(bool hasInput, bool (*typingPending)(const DialogWindow*, int));
  int IndexOf(const Fl_Widget* widget) const;
  Fl_Widget* WidgetAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < widgets_.size() ? widgets_[index] : nullptr;
  }
  int handle(int event) override;
  // The focus the runtime last asked for has been shown or taken over by
  // the person.
  void NoteFocus(int index) { appliedFocus_ = index; }
  // The control whose list is open, -1 when none is.
  int OpenListIndex() const { return openListIndex_; }

 private:
  void BuildFromTemplate(const GuiFontMetrics& metrics);
  void BuildMessageBox(const GuiFontMetrics& metrics);
  void AddControl(size_t index, Fl_Widget* widget, const GuiFontMetrics& metrics);
  bool KeepFocusInView();
  void SyncOpenList();

  DialogWindow* dialog_;
  // A page larger than the screen: its controls scroll, and the control that
  // takes the focus is scrolled into view once.
  Fl_Scroll* scroll_ = nullptr;
  Extent page_;
  const Fl_Widget* focusShown_ = nullptr;
  std::vector<Fl_Widget*> widgets_;  // one per control, null for none
  std::vector<bool> selectionShown_;
  int appliedFocus_ = -2;
  OpenList* openList_ = nullptr;
  int openListIndex_ = -1;
  int rowHeight_ = 1;
};

class GuiBackend final : public DialogBackend {
 public:
  GuiBackend();
  ~GuiBackend() override;

  bool WaitForAction(DialogHandle active, UserAction* action) override;
  bool PollAction(UserAction* action) override;
  void ActionRefused(const UserAction& action, const char* reason) override;
  void WindowShown(DialogHandle dialog) override;
  void WindowChanged(DialogHandle dialog) override;
  void WindowHidden(DialogHandle dialog) override;
  void ModalEnded(DialogHandle dialog, int result) override;
  void WindowDestroyed(DialogHandle dialog) override;
  void WaitCursorChanged(bool wait) override;

  void WindowBroughtForward(DialogHandle window) override;

  // Called by the widgets.
  void Queue(const UserAction& action);
  void ControlUsed(DialogView* view, int index);
  void ListItemPicked(DialogView* view, int index, int item);
  void CloseBoxUsed(DialogView* view);
  bool HasInput(const DialogView* view) const;

  int Dispatch(int event, Fl_Window* window);
  int Route(int event, Fl_Window* window);

 private:
  static bool TypingPending(const DialogWindow* dialog, int controlId);
  bool IsLive(const DialogWindow* dialog) const;
  DialogView* ViewOf(const DialogWindow* dialog) const;
  DialogView* ViewContaining(const Fl_Widget* widget) const;
  void SyncAll();
  void SyncMainWindow(const DialogWindow* dialog);
  void RaiseActive();
  void ShowView(DialogView* view);
  void ApplyCursor(Fl_Window* window) const;

  bool HandleKey(DialogView* view);

  GuiFontMetrics metrics_;
  std::deque<UserAction> queue_;
  std::map<const DialogWindow*, DialogView*> views_;
  // The program's main window, the white backdrop the pages belong to.
  const DialogWindow* mainDialog_ = nullptr;
  Fl_Window* main_ = nullptr;
  bool chained_ = false;
  bool waitCursor_ = false;
  const DialogWindow* raisedActive_ = nullptr;
  double lastMouseMove_ = 0;
  int activationDescriptor_ = -1;
  int endSignalDescriptor_ = -1;
};

// ---------------------------------------------------------------------------
// DialogView

DialogView::DialogView(DialogWindow* dialog, const GuiFontMetrics& metrics)
    : Fl_Double_Window(0, 0, 10, 10), dialog_(dialog) {
  widgets_.assign(dialog->controls.size(), nullptr);
  selectionShown_.assign(dialog->controls.size(), false);
  rowHeight_ = metrics.height + 2;
  if (dialog->source != nullptr) {
    BuildFromTemplate(metrics);
  } else {
    BuildMessageBox(metrics);
  }
  // Drawn over every control, below the list that is open.
  openList_ = new OpenList(0, 0, 10, 10);
  openList_->labelfont(FL_HELVETICA);
  openList_->labelsize(metrics.pixelSize);
  openList_->callback([](Fl_Widget* w, void*) {
    auto* list = static_cast<OpenList*>(w);
    auto* view = static_cast<DialogView*>(w->window());
    if (g_gui != nullptr && view != nullptr) {
      g_gui->ListItemPicked(view, view->OpenListIndex(), list->picked());
    }
  });
  openList_->hide();
  end();
  callback([](Fl_Widget* window, void*) {
    if (Fl::event() == FL_CLOSE && g_gui != nullptr) {
      g_gui->CloseBoxUsed(static_cast<DialogView*>(window));
    }
  });
}

void DialogView::AddControl(size_t index, Fl_Widget* widget, const GuiFontMetrics& metrics) {
  widget->labelfont(FL_HELVETICA);
  widget->labelsize(metrics.pixelSize);
  widget->callback(
      [](Fl_Widget* w, long index) {
        auto* view = static_cast<DialogView*>(w->window());
        if (g_gui != nullptr && view != nullptr) g_gui->ControlUsed(view, static_cast<int>(index));
      },
      static_cast<long>(index));
  widgets_[index] = widget;
}

void DialogView::BuildFromTemplate(const GuiFontMetrics& metrics) {
  const DialogTemplate& source = *dialog_->source;
  page_ = Extent{metrics.X(source.width), metrics.Y(source.height)};
  const Extent window = PageWindowSize(page_, PageRoom(ScreenWorkArea()), Fl::scrollbar_size());
  size(window.width, window.height);
  if (window.width < page_.width || window.height < page_.height) {
    scroll_ = new Fl_Scroll(0, 0, window.width, window.height);
    // An empty box as large as the page keeps its margins in the scrolled area.
    new Fl_Box(0, 0, page_.width, page_.height);
  }
  for (size_t i = 0; i < dialog_->controls.size(); ++i) {
    const ControlState& control = dialog_->controls[i];
    const ControlTemplate& from = *control.source;
    const int x = metrics.X(from.x);
    const int y = metrics.Y(from.y);
    const int w = metrics.X(from.width);
    const int h = metrics.Y(from.height);
    Fl_Widget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::kText: {
        int align = FL_ALIGN_INSIDE | FL_ALIGN_TOP;
        if ((control.style & kStyleAlignRight) != 0) {
          align |= FL_ALIGN_RIGHT;
        } else if ((control.style & kStyleAlignCenter) == 0) {
          align |= FL_ALIGN_LEFT;
        }
        if ((control.style & kStyleNoWrap) == 0) align |= FL_ALIGN_WRAP;
        widget = new StaticText(x, y, w, h, static_cast<Fl_Align>(align),
                                (control.style & kStyleNoPrefix) == 0);
        break;
      }
      case ControlKind::kEdit: {
        auto* edit = new EditBox(x, y, w, h, (control.style & kStyleAutoHScroll) != 0);
        edit->textfont(FL_HELVETICA);
        edit->textsize(metrics.pixelSize);
        edit->changed = [](EditBox* box, void* data) {
          auto* view = static_cast<DialogView*>(data);
          if (g_gui != nullptr) g_gui->ControlUsed(view, view->IndexOf(box));
        };
        edit->changedData = this;
        widget = edit;
        break;
      }
      case ControlKind::kDropDownList: {
        // The template's height includes the open list; closed, the box is
        // as high as the text with room for its frame.
        widget = new ListBox(x, y, w, metrics.height + 8);
        break;
      }
      case ControlKind::kPushButton:
      case ControlKind::kDefaultButton:
        widget = new PushButton(x, y, w, h, control.kind == ControlKind::kDefaultButton);
        break;
      case ControlKind::kCheckBox:
        widget = new ChoiceButton<Fl_Check_Button>(x, y, w, h);
        widget->align(ChoiceLabelAlignment(from));
        break;
      case ControlKind::kRadioButton:
        widget = new ChoiceButton<Fl_Round_Button>(x, y, w, h);
        widget->align(ChoiceLabelAlignment(from));
        break;
      case ControlKind::kGroupBox:
        widget = new GroupBox(x, y, w, h);
        break;
      case ControlKind::kEtchedFrame:
        widget = new Fl_Box(FL_ENGRAVED_FRAME, x, y, w, h, nullptr);
        break;
      case ControlKind::kGrayFrame: {
        auto* frame = new Fl_Box(FL_BORDER_FRAME, x, y, w, h, nullptr);
        frame->color(fl_rgb_color(0x80, 0x80, 0x80));
        widget = frame;
        break;
      }
      case ControlKind::kIcon:
      case ControlKind::kBitmap: {
        const bool icon = control.kind == ControlKind::kIcon;
        // Inside the border, when there is one.
        Fl_Image* picture = LoadPicture(control.text.c_str(), icon, metrics, w - 2, h - 2);
        widget = new PictureBox(x, y, w, h, picture, PictureHasBorder(control.style));
        break;
      }
    }
    AddControl(i, widget, metrics);
  }
  if (scroll_ != nullptr) scroll_->end();
}

void DialogView::BuildMessageBox(const GuiFontMetrics& metrics) {
  const int margin = metrics.X(10);
  const int iconSize = metrics.Y(20);
  const int buttonW = metrics.X(50);
  const int buttonH = metrics.Y(14);
  const int buttonGap = metrics.X(6);
  const unsigned icon = dialog_->messageBoxFlags & kMessageBoxIconMask;
  const bool hasIcon = icon != 0;
  std::string text;
  int buttons = 0;
  for (const ControlState& control : dialog_->controls) {
    if (control.id == kMessageBoxTextId) text = control.text;
    if (IsPushButton(control.kind)) ++buttons;
  }
  fl_font(FL_HELVETICA, metrics.pixelSize);
  int textW = metrics.X(220);
  int textH = 0;
  fl_measure(text.c_str(), textW, textH, 0);
  if (textH < metrics.height) textH = metrics.height;
  const int contentW = (hasIcon ? iconSize + margin : 0) + textW;
  const int buttonsW = buttons * buttonW + (buttons - 1) * buttonGap;
  const int width = 2 * margin + (contentW > buttonsW ? contentW : buttonsW);
  const int contentH = textH > iconSize || !hasIcon ? textH : iconSize;
  const int height = margin + contentH + margin + buttonH + margin;
  size(width, height);
  if (hasIcon) {
    MessageIcon::Kind kind = icon == kMessageBoxIconExclamation ? MessageIcon::kExclamation
                             : icon == kMessageBoxIconQuestion  ? MessageIcon::kQuestion
                                                                : MessageIcon::kInformation;
    new MessageIcon(margin, margin, iconSize, kind);
  }
  const int textX = margin + (hasIcon ? iconSize + margin : 0);
  const int textY = margin + (contentH - textH) / 2;
  int buttonX = (width - buttonsW) / 2;
  const int buttonY = margin + contentH + margin;
  for (size_t i = 0; i < dialog_->controls.size(); ++i) {
    const ControlState& control = dialog_->controls[i];
    if (control.id == kMessageBoxTextId) {
      AddControl(
          i,
          new StaticText(textX, textY, textW + 1, textH,
                         FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_WRAP, false),
          metrics);
    } else if (IsPushButton(control.kind)) {
      AddControl(i,
                 new PushButton(buttonX, buttonY, buttonW, buttonH,
                                control.kind == ControlKind::kDefaultButton),
                 metrics);
      buttonX += buttonW + buttonGap;
    }
  }
}

int DialogView::IndexOf(const Fl_Widget* widget) const {
  if (widget == nullptr) return -1;
  for (size_t i = 0; i < widgets_.size(); ++i) {
    if (widgets_[i] == widget) return static_cast<int>(i);
  }
  return -1;
}

int DialogView::handle(int event) {
  // The window got the keyboard: the focus goes where the runtime has it,
  // not to FLTK's first widget.
  if (event == FL_FOCUS) {
    Fl_Widget* focus = WidgetAt(dialog_->focusIndex);
    if (focus != nullptr && focus->visible() && focus->active() && focus->take_focus()) return 1;
  }
  // While a list is open, a click anywhere else only closes it, as Escape
  // does.
  if (event == FL_PUSH && openList_->visible() && !Fl::event_inside(openList_)) {
    if (g_gui != nullptr && g_gui->HasInput(this)) {
      UserAction close;
      close.kind = UserActionKind::kKey;
      close.key = DialogKey::kEscape;
      close.target = dialog_;
      close.timeMs = KeyTime();
      g_gui->Queue(close);
    }
    return 1;
  }
  return Fl_Double_Window::handle(event);
}

void DialogView::SyncOpenList() {
  int open = -1;
  for (size_t i = 0; i < dialog_->controls.size(); ++i) {
    if (dialog_->controls[i].dropped && widgets_[i] != nullptr) open = static_cast<int>(i);
  }
  if (open < 0) {
    if (openList_->visible()) {
      openList_->hide();
      redraw();
    }
    openListIndex_ = -1;
    return;
  }
  const ControlState& list = dialog_->controls[static_cast<size_t>(open)];
  const Fl_Widget* box = widgets_[static_cast<size_t>(open)];
  const int rows = ListPageSize(list);
  const int height = rows * rowHeight_ + Fl::box_dh(openList_->box());
  openList_->resize(box->x(), box->y() + box->h(), box->w(), height);
  openList_->Show(list.items, list.highlight, rows, rowHeight_);
  if (!openList_->visible() || open != openListIndex_) {
    openList_->show();
    redraw();
  }
  openListIndex_ = open;
}

void DialogView::Sync(bool hasInput, bool (*typingPending)(const DialogWindow*, int)) {
  if (label() == nullptr || dialog_->caption != label()) copy_label(dialog_->caption.c_str());
  bool relabelled = false;
  for (size_t i = 0; i < dialog_->controls.size(); ++i) {
    Fl_Widget* widget = widgets_[i];
    if (widget == nullptr) continue;
    const ControlState& control = dialog_->controls[i];
    if (control.visible != (widget->visible() != 0)) {
      control.visible ? widget->show() : widget->hide();
      relabelled = true;
    }
    if (control.enabled != (widget->active() != 0)) {
      control.enabled ? widget->activate() : widget->deactivate();
    }
    switch (control.kind) {
      case ControlKind::kEdit: {
        auto* edit = static_cast<EditBox*>(widget);
        if (control.text != edit->value() && !typingPending(dialog_, control.id)) {
          edit->value(control.text.c_str());
        }
        edit->maximum_size(control.textLimit > 0 ? static_cast<int>(control.textLimit) : 32767);
        edit->readonly(control.readOnly ? 1 : 0);
        edit->digitsOnly = control.digitsOnly;
        if (control.textSelected && !selectionShown_[i]) edit->position(edit->size(), 0);
        selectionShown_[i] = control.textSelected;
        break;
      }
      case ControlKind::kDropDownList:
        static_cast<ListBox*>(widget)->SetText(
            control.selection >= 0 && static_cast<size_t>(control.selection) < control.items.size()
                ? control.items[static_cast<size_t>(control.selection)]
                : std::string());
        break;
      case ControlKind::kCheckBox:
      case ControlKind::kRadioButton:
        static_cast<Fl_Button*>(widget)->value(control.checked ? 1 : 0);
        [[fallthrough]];
      case ControlKind::kText:
      case ControlKind::kGroupBox:
      case ControlKind::kPushButton:
      case ControlKind::kDefaultButton:
        if (widget->label() == nullptr || control.text != widget->label()) {
          widget->copy_label(control.text.c_str());
          relabelled = true;
        }
        break;
      default:
        break;
    }
  }
  SyncOpenList();
  // Static texts have no background of their own: a new text is drawn over
  // a freshly painted window.
  if (relabelled) redraw();
  if (hasInput && dialog_->focusIndex != appliedFocus_) {
    appliedFocus_ = dialog_->focusIndex;
    Fl_Widget* focus = WidgetAt(dialog_->focusIndex);
    if (focus != nullptr && focus->visible() && focus->active()) focus->take_focus();
  }
  // A list open below the focused control moves along when the page scrolls.
  if (KeepFocusInView()) SyncOpenList();
}

// Returns whether the page scrolled.
bool DialogView::KeepFocusInView() {
  const Fl_Widget* focus = Fl::focus();
  if (scroll_ == nullptr || focus == focusShown_) return false;
  focusShown_ = focus;
  if (focus == nullptr || !scroll_->contains(focus)) return false;
  const int bar = scroll_->scrollbar_size() != 0 ? scroll_->scrollbar_size() : Fl::scrollbar_size();
  const Extent view = ScrolledView(page_, Extent{scroll_->w(), scroll_->h()}, bar);
  // The controls move as the page scrolls: where they are in the page is
  // where they are in the window plus the scroll position.
  const int x = ScrollToShow(scroll_->xposition(), focus->x() - scroll_->x() + scroll_->xposition(),
                             focus->w(), view.width, page_.width);
  const int y = ScrollToShow(scroll_->yposition(), focus->y() - scroll_->y() + scroll_->yposition(),
                             focus->h(), view.height, page_.height);
  if (x == scroll_->xposition() && y == scroll_->yposition()) return false;
  scroll_->scroll_to(x, y);
  return true;
}

// ---------------------------------------------------------------------------
// GuiBackend

int DispatchEvent(int event, Fl_Window* window) {
  return g_gui != nullptr ? g_gui->Dispatch(event, window) : Fl::handle_(event, window);
}

GuiBackend::GuiBackend() {
  g_gui = this;
  Fl::scheme("gtk+");
  Fl::background(0xef, 0xef, 0xef);
  // The pages were laid out for a narrow sans-serif face; Arial's metrics
  // (Liberation Sans, Arimo) come closest, any sans-serif face will do.
  Fl::set_font(FL_HELVETICA, " Tahoma,Arial,Liberation Sans,Arimo,sans");
  // FLTK's defaults already keep arrow keys inside a text box and show the
  // focus; asking for them through Fl::option would read (and create) the
  // user's FLTK preference file on every start.
  metrics_ = MeasureFittingDialogFont();
  FL_NORMAL_SIZE = metrics_.pixelSize;
  Fl::event_dispatch(DispatchEvent);
  // A second copy's request to bring this one forward wakes the event loop.
  activationDescriptor_ = InstanceActivationDescriptor();
  if (activationDescriptor_ >= 0) {
    Fl::add_fd(activationDescriptor_, FL_READ, [](int, void*) { ServiceInstanceActivation(); });
  }
  // So does a signal that ends the program; the descriptor stays readable,
  // so it is watched only until it first wakes the loop.
  endSignalDescriptor_ = EndSignalDescriptor();
  if (endSignalDescriptor_ >= 0) {
    Fl::add_fd(endSignalDescriptor_, FL_READ, [](int descriptor, void*) {
      Fl::remove_fd(descriptor);
      if (g_gui != nullptr) g_gui->endSignalDescriptor_ = -1;
    });
  }
}

GuiBackend::~GuiBackend() {
  if (activationDescriptor_ >= 0) Fl::remove_fd(activationDescriptor_);
  if (endSignalDescriptor_ >= 0) Fl::remove_fd(endSignalDescriptor_);
  Fl::event_dispatch(nullptr);
  for (auto& [dialog, view] : views_) delete view;
  views_.clear();
  delete main_;
  main_ = nullptr;
  Fl::flush();
  g_gui = nullptr;
}

bool GuiBackend::IsLive(const DialogWindow* dialog) const {
  if (dialog == nullptr) return false;
  for (DialogHandle window : GetAllWindows()) {
    if (window == dialog) return true;
  }
  return false;
}

DialogView* GuiBackend::ViewOf(const DialogWindow* dialog) const {
  auto found = views_.find(dialog);
  return found != views_.end() ? found->second : nullptr;
}

DialogView* GuiBackend::ViewContaining(const Fl_Widget* widget) const {
  if (widget == nullptr) return nullptr;
  auto* editable = const_cast<Fl_Widget*>(widget);
  const Fl_Window* window =
      editable->as_window() != nullptr ? editable->as_window() : editable->window();
  for (const auto& [dialog, view] : views_) {
    if (view == window) return view;
  }
  return nullptr;
}

bool GuiBackend::HasInput(const DialogView* view) const {
  return view->dialog() == GetActiveWindow() || view->dialog()->kind == WindowKind::kModeless;
}

bool GuiBackend::TypingPending(const DialogWindow* dialog, int controlId) {
  for (const UserAction& action : g_gui->queue_) {
    if (action.kind == UserActionKind::kType && action.target == dialog &&
        action.controlId == controlId) {
      return true;
    }
  }
  return false;
}

void GuiBackend::ApplyCursor(Fl_Window* window) const {
  window->cursor(waitCursor_ ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

void GuiBackend::ShowView(DialogView* view) {
  const DialogWindow* dialog = view->dialog();
  Fl_Window* owner = dialog->owner != nullptr ? ViewOf(dialog->owner) : nullptr;
  if (owner == nullptr || !owner->shown()) owner = main_;
  // Pages are centred on the screen; a message box on the window it
  // belongs to. Either stays inside the screen's work area as far as it
  // fits, and its top-left corner always does.
  int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
  if (owner != nullptr && owner->shown()) {
    Fl::screen_work_area(areaX, areaY, areaW, areaH, owner->x() + owner->w() / 2,
                         owner->y() + owner->h() / 2);
  } else {
    Fl::screen_work_area(areaX, areaY, areaW, areaH);
  }
  int x = areaX, y = areaY, w = areaW, h = areaH;
  if (dialog->kind == WindowKind::kMessageBox && owner != nullptr && owner != main_ &&
      owner->shown()) {
    x = owner->x();
    y = owner->y();
    w = owner->w();
    h = owner->h();
  }
  x = std::max(areaX, std::min(x + (w - view->w()) / 2, areaX + areaW - view->w()));
  y = std::max(areaY, std::min(y + (h - view->h()) / 2, areaY + areaH - view->h()));
  view->position(x, y);
  const bool topmost = dialog->source != nullptr && (dialog->source->style & kDialogTopmost) != 0;
  // A minimized owner would take its dialogs along under many window
  // managers: with "/chained" the dialogs stay above instead.
  if (!chained_) view->set_non_modal();
  view->show();
  ApplyCursor(view);
  if (!chained_) SetWindowOwner(view, owner);
  if (chained_ || topmost) KeepWindowAbove(view, true);
}

void GuiBackend::SyncAll() {
  const DialogWindow* active = GetActiveWindow();
  for (DialogHandle dialog : GetAllWindows()) {
    if (!dialog->windowClass.empty()) {
      SyncMainWindow(dialog);
      continue;
    }
    DialogView* view = ViewOf(dialog);
    if (!dialog->visible) {
      if (view != nullptr && view->shown()) view->hide();
      continue;
    }
    if (view == nullptr) {
      view = new DialogView(dialog, metrics_);
      views_[dialog] = view;
    }
    // Giving a widget the focus shows its window: placed first, then focus.
    if (!view->shown()) {
      view->Sync(false, TypingPending);
      ShowView(view);
    }
    view->Sync(HasInput(view), TypingPending);
  }
  if (active != raisedActive_) {
    raisedActive_ = active;
    DialogView* view = ViewOf(active);
    if (view != nullptr && view->shown()) {
      view->show();  // raises it
      FocusMappedWindow(view);
    }
  }
}

void GuiBackend::Queue(const UserAction& action) {
  if (action.kind == UserActionKind::kType && !queue_.empty()) {
    UserAction& last = queue_.back();
    if (last.kind == UserActionKind::kType && last.target == action.target &&
        last.controlId == action.controlId) {
      last.text = action.text;
      return;
    }
  }
  queue_.push_back(action);
}

void GuiBackend::ControlUsed(DialogView* view, int index) {
  DialogWindow* dialog = view->dialog();
  if (index < 0 || static_cast<size_t>(index) >= dialog->controls.size()) return;
  const ControlState& control = dialog->controls[static_cast<size_t>(index)];
  Fl_Widget* widget = view->WidgetAt(index);
  UserAction action;
  action.target = dialog;
  action.controlId = control.id;
  switch (control.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultButton:
      action.kind = UserActionKind::kClick;
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      // Shown again as the runtime decides.
      static_cast<Fl_Button*>(widget)->value(control.checked ? 1 : 0);
      action.kind = UserActionKind::kClick;
      break;
    case ControlKind::kEdit:
      action.kind = UserActionKind::kType;
      action.text = static_cast<EditBox*>(widget)->value();
      break;
    case ControlKind::kDropDownList:
      // A click on the box moves the focus there and opens or closes its
      // list, as F4 does.
      if (!HasInput(view)) return;
      if (dialog->focusIndex != index) {
        Queue(UserAction{UserActionKind::kFocus, dialog, control.id, {}});
      }
      action.kind = UserActionKind::kKey;
      action.key = DialogKey::kF4;
      action.timeMs = KeyTime();
      break;
    default:
      return;
  }
  if (!HasInput(view)) return;
  Queue(action);
}

void GuiBackend::ListItemPicked(DialogView* view, int index, int item) {
  const DialogWindow* dialog = view->dialog();
  if (index < 0 || static_cast<size_t>(index) >= dialog->controls.size() || !HasInput(view)) return;
  const ControlState& list = dialog->controls[static_cast<size_t>(index)];
  if (item < 0 || static_cast<size_t>(item) >= list.items.size()) return;
  Queue(UserAction{UserActionKind::kSelect, view->dialog(), list.id,
                   list.items[static_cast<size_t>(item)]});
}

void GuiBackend::CloseBoxUsed(DialogView* view) {
  if (!HasInput(view)) return;
  UserAction action;
  action.kind = UserActionKind::kClose;
  action.target = view->dialog();
  Queue(action);
}

bool GuiBackend::WaitForAction(DialogHandle active, UserAction* action) {
  for (;;) {
    while (!queue_.empty()) {
      UserAction next = queue_.front();
      queue_.pop_front();
      // Actions on windows that have gone or lost the input are dropped.
      if (next.target == active ||
          (IsLive(next.target) && next.target->kind == WindowKind::kModeless)) {
        *action = next;
        return true;
      }
    }
    // The runtime ends the wait as Cancel (see DialogBackend::WaitForAction).
    if (EndSignalReceived() != 0) return false;
    SyncAll();
    DialogView* view = ViewOf(active);
    if (view == nullptr || !view->shown()) return false;
    Fl::wait();
  }
}

bool GuiBackend::PollAction(UserAction* action) {
  SyncAll();
  Fl::check();
  while (!queue_.empty()) {
    UserAction next = queue_.front();
    queue_.pop_front();
    // During long work only the modeless windows (a status window's Cancel)
    // take input.
    if (IsLive(next.target) && next.target->kind == WindowKind::kModeless) {
      *action = next;
      return true;
    }
  }
  return false;
}

void GuiBackend::ActionRefused(const UserAction& /*action*/, const char* /*reason*/) {
  fl_beep();
}

void GuiBackend::WindowShown(DialogHandle /*dialog*/) {
  // A modeless window appears at once, even when the work that follows
  // does not pump events.
  SyncAll();
  Fl::flush();
  XSync(fl_display, False);
  Fl::check();
}

void GuiBackend::WindowChanged(DialogHandle /*dialog*/) {}

void GuiBackend::WindowHidden(DialogHandle dialog) {
  if (dialog == mainDialog_ && main_ != nullptr) main_->hide();
  DialogView* view = ViewOf(dialog);
  if (view != nullptr) view->hide();
  Fl::flush();
}

void GuiBackend::ModalEnded(DialogHandle dialog, int /*result*/) {
  WindowHidden(dialog);
}

void GuiBackend::WindowDestroyed(DialogHandle dialog) {
  if (dialog == mainDialog_) {
    delete main_;
    main_ = nullptr;
    mainDialog_ = nullptr;
    Fl::flush();
    return;
  }
  DialogView* view = ViewOf(dialog);
  if (view == nullptr) return;
  views_.erase(dialog);
  if (raisedActive_ == dialog) raisedActive_ = nullptr;
  for (auto it = queue_.begin(); it != queue_.end();) {
    it = it->target == dialog ? queue_.erase(it) : it + 1;
  }
  view->hide();
  delete view;
  Fl::flush();
}

void GuiBackend::WaitCursorChanged(bool wait) {
  waitCursor_ = wait;
  for (const auto& [dialog, view] : views_) {
    if (view->shown()) ApplyCursor(view);
  }
  if (main_ != nullptr && main_->shown()) ApplyCursor(main_);
  Fl::flush();
}

void GuiBackend::SyncMainWindow(const DialogWindow* dialog) {
  if (main_ == nullptr) {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h);
    // One flat colour needs no back buffer the size of the screen.
    main_ = new Fl_Window(x, y, w, h);
    main_->box(FL_FLAT_BOX);
    main_->color(FL_WHITE);
    main_->end();
    main_->resizable(main_);
    main_->xclass(dialog->windowClass.c_str());
    // The backdrop is disabled while a page is open: its close box does
    // nothing then.
    main_->callback([](Fl_Widget*, void*) {});
    Fl_RGB_Image* icon = LoadWindowIcon();
    if (icon != nullptr) {
      main_->icon(icon);
      delete icon;
    }
  }
  mainDialog_ = dialog;
  if (main_->label() == nullptr || dialog->caption != main_->label()) {
    main_->copy_label(dialog->caption.c_str());
  }
  if (!dialog->visible) {
    if (main_->shown()) main_->hide();
    return;
  }
  if (main_->shown()) return;
  // "/chained": minimized and kept above; the dialogs then stay above on
  // their own rather than as the minimized window's transients.
  chained_ = dialog->topmost && dialog->showState == WindowShowState::kMinimized;
  if (dialog->showState == WindowShowState::kMinimized) {
    main_->iconize();
  } else {
    main_->show();
    if (dialog->showState == WindowShowState::kMaximized) RequestMaximized(main_);
  }
  if (dialog->topmost) KeepWindowAbove(main_, true);
  ApplyCursor(main_);
  Fl::flush();
}

void GuiBackend::RaiseActive() {
  DialogView* view = ViewOf(GetActiveWindow());
  if (view != nullptr && view->shown()) {
    ActivateWindow(view);
    FocusMappedWindow(view);
  }
}

void GuiBackend::WindowBroughtForward(DialogHandle window) {
  if (window == mainDialog_ && main_ != nullptr) {
    ActivateWindow(main_);  // restores it when minimized
    RaiseActive();          // the page stays above its backdrop
    return;
  }
  DialogView* view = ViewOf(window);
  if (view == nullptr || !view->shown()) return;
  ActivateWindow(view);
  FocusMappedWindow(view);
}

// ---------------------------------------------------------------------------
// Keyboard

namespace {

// The key action of a keystroke, or kNone for a key that means nothing to a
// dialog. `editing` says that an edit box has the keyboard: the keys that
// edit its text stay with it.
DialogKey KeyOf(int key, int state, const char* text, bool editing, std::string* typed) {
  const bool alt = (state & FL_ALT) != 0;
  const bool command = (state & (FL_CTRL | FL_META)) != 0;
  if (command) return DialogKey::kNone;
  switch (key) {
    case FL_Tab:
      return alt                       ? DialogKey::kNone
             : (state & FL_SHIFT) != 0 ? DialogKey::kShiftTab
                                       : DialogKey::kTab;
    case FL_Escape:
      return DialogKey::kEscape;
    case FL_Enter:
    case FL_KP_Enter:
      return DialogKey::kEnter;
    case FL_F + 4:
      return alt ? DialogKey::kNone : DialogKey::kF4;
    case FL_Up:
      return alt ? DialogKey::kAltUp : DialogKey::kUp;
    case FL_Down:
      return alt ? DialogKey::kAltDown : DialogKey::kDown;
    default:
      break;
  }
  if (alt) {
    const bool letter = (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9');
    if (!letter) return DialogKey::kNone;
    *typed = std::string(1, static_cast<char>(key));
    return DialogKey::kMnemonic;
  }
  if (editing) return DialogKey::kNone;
  switch (key) {
    case FL_Left:
      return DialogKey::kLeft;
    case FL_Right:
      return DialogKey::kRight;
    case FL_Home:
      return DialogKey::kHome;
    case FL_End:
      return DialogKey::kEnd;
    case FL_Page_Up:
      return DialogKey::kPageUp;
    case FL_Page_Down:
      return DialogKey::kPageDown;
    case ' ':
      return DialogKey::kSpace;
    default:
      break;
  }
  if (text != nullptr && text[0] > ' ' && text[0] < 0x7f && text[1] == '\0') {
    *typed = text;
    return DialogKey::kCharacter;
  }
  return DialogKey::kNone;
}

}  // namespace

bool GuiBackend::HandleKey(DialogView* view) {
  const Fl_Widget* focus = Fl::focus();
  const bool editing = dynamic_cast<const EditBox*>(focus) != nullptr &&
                       view->IndexOf(focus) >= 0 && view->OpenListIndex() < 0;
  UserAction action;
  action.kind = UserActionKind::kKey;
  action.target = view->dialog();
  action.timeMs = KeyTime();
  action.key = KeyOf(Fl::event_key(), Fl::event_state(), Fl::event_text(), editing, &action.text);
  if (action.key == DialogKey::kNone) {
    // Nothing typed while a list is open reaches the page behind it.
    return view->OpenListIndex() >= 0;
  }
  Queue(action);
  return true;
}

int GuiBackend::Dispatch(int event, Fl_Window* window) {
  const Fl_Widget* before = Fl::focus();
  const int handled = Route(event, window);
  DialogView* view = ViewContaining(window);
  // A window that has just appeared gets the keyboard when it has the input
  // (a status window does when no page is open).
  const DialogWindow* active = GetActiveWindow();
  if (event == FL_SHOW && view != nullptr && fl_xevent != nullptr && fl_xevent->type == MapNotify &&
      (view->dialog() == active ||
       (active == nullptr && view->dialog()->kind == WindowKind::kModeless))) {
    FocusMappedWindow(view);
  }
  // The person moved the focus (a click, Tab, a mnemonic): tell the runtime.
  Fl_Widget* after = Fl::focus();
  if (after != before) {
    DialogView* focused = ViewContaining(after);
    const int index = focused != nullptr ? focused->IndexOf(after) : -1;
    if (index >= 0 && HasInput(focused)) {
      focused->NoteFocus(index);
      if (index != focused->dialog()->focusIndex) {
        Queue(UserAction{UserActionKind::kFocus,
                         focused->dialog(),
                         focused->dialog()->controls[static_cast<size_t>(index)].id,
                         {}});
      }
    }
  }
  return handled;
}

int GuiBackend::Route(int event, Fl_Window* window) {
  DialogView* view = ViewContaining(window);
  const bool ours = view != nullptr || (window != nullptr && window == main_);
  if (event == FL_KEYBOARD) {
    // Keys go to the window whose control has the focus, else to the one
    // that has the input.
    DialogView* target = ViewContaining(Fl::focus());
    if (target == nullptr || !HasInput(target)) target = ViewOf(GetActiveWindow());
    if (target == nullptr && view != nullptr && HasInput(view)) target = view;
    if (target == nullptr) return ours ? 1 : Fl::handle_(event, window);
    if (HandleKey(target)) return 1;
    if (ViewContaining(Fl::focus()) != target) return 1;
  } else if (ours && (view == nullptr || !HasInput(view))) {
    // The main window, and dialogs below the one that has the input, are
    // disabled: a click only brings the active one forward.
    switch (event) {
      case FL_PUSH:
        fl_beep();
        RaiseActive();
        return 1;
      case FL_RELEASE:
      case FL_DRAG:
      case FL_MOUSEWHEEL:
      case FL_SHORTCUT:
      case FL_KEYUP:
      case FL_CLOSE:
      case FL_DND_ENTER:
      case FL_DND_DRAG:
      case FL_DND_RELEASE:
        return 1;
      default:
        break;
    }
  } else if (view != nullptr && (event == FL_MOVE || event == FL_ENTER) &&
             view->dialog()->kind == WindowKind::kModeless) {
    const double now = Now();
    if (now - lastMouseMove_ >= kMouseMoveInterval) {
      lastMouseMove_ = now;
      Queue(UserAction{UserActionKind::kMouseMove, view->dialog(), 0, {}});
    }
  }
  return Fl::handle_(event, window);
}

}  // namespace

std::unique_ptr<DialogBackend> MakeGuiBackend() {
  if (g_gui != nullptr) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  fl_open_display(display);
  // Requests about a window that went away in the meantime fail
  // asynchronously; that is no reason to end the program, which is what
  // Xlib's default handler does.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  return std::make_unique<GuiBackend>();
}

#if defined(__SANITIZE_ADDRESS__)
// Leak checking in sanitizer builds: fontconfig keeps the patterns of the
// fonts FLTK opened (FLTK caches them for the life of the process) and never
// frees them; that is neither the program's memory nor a leak that grows.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
