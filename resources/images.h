#pragma once
// The program's pictures: icons 201 to 203 (32 x 32) and bitmap 301, the
// welcome page's banner. Each is XPM data (the "width height colours
// chars-per-pixel" line, one line per colour, one line per pixel row), the
// form that the GUI backend's toolkit reads directly.
#include <cstddef>

struct ImageResource {
  int id;
  int width, height;
  const char* const* xpm;
};

// The image with that number, or nullptr.
const ImageResource* FindImageResource(int id);

// Every image, for checks and tools.
const ImageResource* AllImageResources(std::size_t* count);
