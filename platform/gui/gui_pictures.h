#pragma once
// The pictures of the resources as FLTK images.
#include <FL/Fl_Image.H>

#include <cstdint>

#include "platform/gui/gui_widgets.h"

// The icon or bitmap whose resource number `number` names ("201", "301"),
// sized for the dialog font (icons) or shrunk to fit its box (bitmaps); null
// when there is no such picture.
Fl_Image* LoadPicture(const char* number, bool icon, const GuiFontMetrics& metrics, int boxWidth,
                      int boxHeight);

// Whether a picture control of that style has a border.
bool PictureHasBorder(std::uint32_t style);

// The program's icon for the main window, or null.
Fl_RGB_Image* LoadWindowIcon();
