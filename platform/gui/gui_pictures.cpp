#include "platform/gui/gui_pictures.h"

Fl_Image* LoadPicture(const char* /*number*/, bool /*icon*/, const GuiFontMetrics& /*metrics*/) {
  return nullptr;
}

bool PictureHasBorder(std::uint32_t /*style*/) {
  return false;
}

Fl_RGB_Image* LoadWindowIcon() {
  return nullptr;
}
