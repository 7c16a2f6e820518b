#pragma once
// Dialog templates as data: every dialog the program shows, with its controls
// in template order (which is also the tab order). Positions and sizes are in
// dialog units; backends that draw convert them with the font's base units.
#include <cstddef>
#include <cstdint>

enum class ControlKind : std::uint8_t {
  kText,         // static text; alignment from the style flags
  kEdit,         // single-line edit box
  kDropDownList, // drop-down list (not sorted); height includes the open list
  kPushButton,
  kDefaultButton,  // push button pressed by Enter
  kCheckBox,       // automatic check box
  kRadioButton,    // automatic radio button; a group starts at kStyleGroup
  kGroupBox,
  kEtchedFrame,
  kGrayFrame,
  kIcon,    // text holds the icon number, e.g. "201"
  kBitmap,  // text holds the bitmap number, e.g. "301"
};

// Control style flags.
enum ControlStyle : std::uint32_t {
  kStyleNone = 0,
  kStyleTabStop = 1u << 0,
  kStyleGroup = 1u << 1,       // starts a group (radio groups, arrow-key ranges)
  kStyleDisabled = 1u << 2,    // created disabled
  kStyleHidden = 1u << 3,      // created not visible
  kStyleAlignRight = 1u << 4,  // static text
  kStyleAlignCenter = 1u << 5, // static text
  kStyleNoWrap = 1u << 6,      // static text kept on one line
  kStyleDigitsOnly = 1u << 7,  // edit accepts only 0-9
  kStyleAutoHScroll = 1u << 8, // edit scrolls horizontally; otherwise text is limited to its width
  kStyleNoPrefix = 1u << 9,    // static text: '&' is shown as is
  kStyleMultiLine = 1u << 10,  // edit
  kStyleReadOnly = 1u << 11,   // edit
  kStyleBorder = 1u << 12,     // static, icon or bitmap: thin sunken border around it
};

// Dialog style flags.
enum DialogStyle : std::uint32_t {
  kDialogNone = 0,
  kDialogSystemMenu = 1u << 0,   // caption bar with system menu (close box)
  kDialogModalFrame = 1u << 1,
  kDialogCentered = 1u << 2,
  kDialogVisible = 1u << 3,      // visible at creation (modeless windows)
  kDialogTopmost = 1u << 4,
};

struct ControlTemplate {
  int id;  // -1 for controls without an identifier
  ControlKind kind;
  std::uint32_t style;  // ControlStyle flags
  const char* text;
  int x, y, width, height;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int width, height;
  std::uint32_t style;  // DialogStyle flags
  const char* fontName;
  int fontPointSize;
  const ControlTemplate* controls;
  std::size_t controlCount;
};

// The template with that number, or nullptr.
const DialogTemplate* FindDialogTemplate(int id);

// Every template, for checks and for tools that show them all.
const DialogTemplate* const* AllDialogTemplates(std::size_t* count);
