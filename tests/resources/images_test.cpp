/*
 * Checks the built-in XPM images by parsing them: the header must agree with the resource's size,
 * every colour line must give a '#' colour of seven characters or None under a unique key, and
 * every row must be width times chars-per-pixel long and use only known keys. Decode also counts
 * the distinct colours used and the pixels that are not None, which the tests use to reject blank
 * pictures. A further test checks that each icon or bitmap control in the dialog templates names
 * an existing image by the number in its text.
 */
#include "resources/images.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "resources/dialog_templates.h"

namespace {

// Width, height and colorsUsed are set only when Decode succeeds; opaquePixels is counted as rows
// are read.
struct DecodedImage {
  int width = 0, height = 0;
  std::size_t colorsUsed = 0;
  std::size_t opaquePixels = 0;
};

// Reads XPM data the way an XPM reader does and reports what is wrong with
// it, or an empty text.
std::string Decode(const ImageResource& image, DecodedImage* out) {
  // The first XPM string holds width, height, colour count and characters per pixel, in that
  // order.
  int width = 0, height = 0, colors = 0, charsPerPixel = 0;
  if (std::sscanf(image.xpm[0], "%d %d %d %d", &width, &height, &colors, &charsPerPixel) != 4)
    return "bad header";
  if (width != image.width || height != image.height) return "header disagrees with size";
  if (colors <= 0 || charsPerPixel <= 0) return "no colours";
  std::map<std::string, bool> palette;  // key -> opaque
  for (int i = 1; i <= colors; ++i) {
    std::string line = image.xpm[i];
    // A colour line needs the key, " c " and at least one more character; with 2 characters per
    // pixel, "ab c #000000" passes.
    if (line.size() < static_cast<std::size_t>(charsPerPixel) + 4) return "short colour line";
    std::string key = line.substr(0, charsPerPixel);
    std::string rest = line.substr(charsPerPixel);
    std::size_t c = rest.find(" c ");
    if (c == std::string::npos) return "colour line without c: " + line;
    std::string value = rest.substr(c + 3);
    // None marks a transparent colour; any other value must be '#' followed by six characters.
    bool none = value == "None";
    if (!none && (value.size() != 7 || value[0] != '#')) return "bad colour " + value;
    // The map value records whether the colour is opaque, for the pixel count below.
    if (!palette.emplace(key, !none).second) return "colour key twice: " + key;
  }
  std::set<std::string> used;
  for (int row = 0; row < height; ++row) {
    // Pixel rows follow the header and the colour lines, so row 0 is string 1 + colors.
    const char* pixels = image.xpm[1 + colors + row];
    if (std::strlen(pixels) != static_cast<std::size_t>(width * charsPerPixel))
      return "row " + std::to_string(row) + " has the wrong length";
    for (int x = 0; x < width; ++x) {
      std::string key(pixels + x * charsPerPixel, charsPerPixel);
      auto found = palette.find(key);
      if (found == palette.end()) return "pixel with unknown colour " + key;
      used.insert(key);
      if (found->second) ++out->opaquePixels;
    }
  }
  out->width = width;
  out->height = height;
  out->colorsUsed = used.size();
  return "";
}

TEST(Images, EveryImageIsWellFormedAndDrawn) {
  std::size_t count = 0;
  const ImageResource* images = AllImageResources(&count);
  // Exactly four images exist, and the number 204 matches none of them.
  ASSERT_EQ(count, 4u);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(images[i].id);
    DecodedImage decoded;
    EXPECT_EQ(Decode(images[i], &decoded), "");
    // A picture, not a blank: several colours, and most of it painted.
    EXPECT_GE(decoded.colorsUsed, 8u);
    // At least half of the pixels must be opaque.
    EXPECT_GE(decoded.opaquePixels * 2, std::size_t(decoded.width * decoded.height));
  }
  EXPECT_EQ(FindImageResource(204), nullptr);
}

TEST(Images, IconsAreThirtyTwoSquare) {
  for (int id : {201, 202, 203}) {
    const ImageResource* icon = FindImageResource(id);
    ASSERT_NE(icon, nullptr) << id;
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
  }
}

// Every icon or bitmap a dialog shows exists, and the banner fits its
// place on the welcome page at the usual 8-point font (1.5 by 1.625 pixels
// per dialog unit).
TEST(Images, DialogsShowExistingImages) {
  std::size_t count = 0;
  const DialogTemplate* const* dialogs = AllDialogTemplates(&count);
  int shown = 0;
  for (std::size_t d = 0; d < count; ++d) {
    for (std::size_t i = 0; i < dialogs[d]->controlCount; ++i) {
      const ControlTemplate& c = dialogs[d]->controls[i];
      if (c.kind != ControlKind::kIcon && c.kind != ControlKind::kBitmap) continue;
      ++shown;
      // An image control's text is the image number, read with atoi.
      const ImageResource* image = FindImageResource(std::atoi(c.text));
      ASSERT_NE(image, nullptr) << "dialog " << dialogs[d]->id << " shows " << c.text;
      if (c.kind == ControlKind::kBitmap) {
        // Converts dialog units to pixels at 3/2 across and 13/8 down: a 100 by 40 unit control
        // holds a bitmap of up to 150 by 65 pixels.
        EXPECT_LE(image->width, c.width * 3 / 2);
        EXPECT_LE(image->height, c.height * 13 / 8);
      }
    }
  }
  // Three image controls in all across every dialog.
  EXPECT_EQ(shown, 3);
}

}  // namespace
