#include "platform/gui/gui_pictures.h"

#include <FL/Fl_Pixmap.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "resources/dialog_templates.h"
#include "resources/images.h"

namespace {

// The font height the pictures were drawn for (8 points at 96 dots per
// inch); icons grow and shrink with the dialog font.
constexpr double kDesignFontHeight = 13.0;

const ImageResource* FindPicture(const char* number) {
  if (number == nullptr) return nullptr;
  char* end = nullptr;
  const long id = std::strtol(number, &end, 10);
  if (end == number || *end != '\0') return nullptr;
  return FindImageResource(static_cast<int>(id));
}

}  // namespace

Fl_Image* LoadPicture(const char* number, bool icon, const GuiFontMetrics& metrics, int boxWidth,
                      int boxHeight) {
  const ImageResource* resource = FindPicture(number);
  if (resource == nullptr) return nullptr;
  auto* pixmap = new Fl_Pixmap(resource->xpm);
  double scale = 1.0;
  if (icon) {
    scale = metrics.height / kDesignFontHeight;
    if (std::fabs(scale - 1.0) < 0.15) return pixmap;
  } else {
    // A bitmap keeps its size unless its box is smaller (a small dialog
    // font); then it shrinks to fit, keeping its proportions.
    if (boxWidth <= 0 || boxHeight <= 0) return pixmap;
    scale = std::min(1.0, std::min(static_cast<double>(boxWidth) / pixmap->w(),
                                   static_cast<double>(boxHeight) / pixmap->h()));
    if (scale >= 1.0) return pixmap;
  }
  const int w = static_cast<int>(std::lround(pixmap->w() * scale));
  const int h = static_cast<int>(std::lround(pixmap->h() * scale));
  Fl_Image* scaled = pixmap->copy(w, h);
  delete pixmap;
  return scaled;
}

bool PictureHasBorder(std::uint32_t style) {
  return (style & kStyleBorder) != 0;
}

Fl_RGB_Image* LoadWindowIcon() {
  const ImageResource* resource = FindImageResource(201);
  if (resource == nullptr) return nullptr;
  Fl_Pixmap pixmap(resource->xpm);
  return new Fl_RGB_Image(&pixmap, FL_WHITE);
}
