#!/usr/bin/env python3
"""Draws the program's icons and banner with ImageMagick and writes them as
XPM data into resources/images.cpp.

Run from the repository root after changing a drawing:
    python3 scripts/make-resource-images.py
Needs ImageMagick's `convert` and the DejaVu fonts (both in install-deps.sh).
"""
import os
import re
import subprocess
import sys
import tempfile

# Drawings on a 256 x 256 canvas, scaled down to 32 x 32.
REGISTRATION_CARD = """
fill '#00000040' stroke none roundrectangle 22,50 222,210 14,14
fill white stroke '#2a4a7a' stroke-width 6 roundrectangle 14,40 214,200 14,14
fill '#2f6fc0' stroke none roundrectangle 17,43 211,84 11,11
fill '#2f6fc0' stroke none rectangle 17,70 211,84
fill '#ffffff' stroke none rectangle 36,56 120,66
fill '#9fb4d0' stroke none rectangle 36,104 190,112
fill '#9fb4d0' stroke none rectangle 36,128 190,136
fill '#9fb4d0' stroke none rectangle 36,152 150,160
fill none stroke '#2a4a7a' stroke-width 5 rectangle 160,150 190,176
push graphic-context
translate 150,150 rotate -45
fill '#f2b81c' stroke '#7a4e00' stroke-width 5 rectangle -14,-118 14,40
fill '#c24a1c' stroke '#7a4e00' stroke-width 5 rectangle -14,-136 14,-110
fill '#f6deb0' stroke '#7a4e00' stroke-width 5 polygon -14,40 14,40 0,78
fill '#303030' stroke none polygon -5,62 5,62 0,78
fill '#ffe27a' stroke none rectangle -6,-104 -1,34
pop graphic-context
"""

MODEM = """
fill '#00000040' stroke none roundrectangle 20,132 246,236 18,18
fill '#5a6270' stroke '#22262e' stroke-width 6 roundrectangle 12,122 238,226 18,18
fill '#7d8696' stroke none roundrectangle 18,128 232,160 12,12
fill '#2fd04a' stroke '#10601c' stroke-width 3 circle 48,196 48,208
fill '#2fd04a' stroke '#10601c' stroke-width 3 circle 84,196 84,208
fill '#f0c020' stroke '#806000' stroke-width 3 circle 120,196 120,208
fill '#303640' stroke none roundrectangle 150,186 216,206 6,6
fill '#303640' stroke '#15181e' stroke-width 6 path 'M 40,110 C 40,40 216,40 216,110 L 186,110 C 180,78 76,78 70,110 Z'
fill '#303640' stroke '#15181e' stroke-width 6 roundrectangle 22,96 88,126 10,10
fill '#303640' stroke '#15181e' stroke-width 6 roundrectangle 168,96 234,126 10,10
"""

GLOBE = """
fill '#00000040' stroke none circle 136,136 136,246
fill '#2f7fe0' stroke '#143c78' stroke-width 6 circle 128,128 128,236
fill '#4caf50' stroke '#1e6b22' stroke-width 4 path 'M 70,50 C 100,40 130,60 120,84 C 112,104 86,96 84,120 C 82,142 104,150 96,176 C 90,196 70,190 62,170 C 52,146 40,128 36,108 C 40,84 52,60 70,50 Z'
fill '#4caf50' stroke '#1e6b22' stroke-width 4 path 'M 150,34 C 184,40 210,64 222,96 C 206,100 196,88 180,96 C 166,104 176,124 160,132 C 146,140 138,120 142,100 C 146,80 132,64 150,34 Z'
fill '#4caf50' stroke '#1e6b22' stroke-width 4 path 'M 168,156 C 188,150 206,160 204,182 C 196,204 176,214 164,200 C 154,186 156,164 168,156 Z'
fill none stroke '#d8ecff' stroke-width 3 ellipse 128,128 50,108 0,360
fill none stroke '#d8ecff' stroke-width 3 line 128,20 128,236
fill none stroke '#d8ecff' stroke-width 3 line 20,128 236,128
fill none stroke '#d8ecff' stroke-width 3 path 'M 34,80 Q 128,100 222,80'
fill none stroke '#d8ecff' stroke-width 3 path 'M 34,176 Q 128,156 222,176'
fill '#ffffff70' stroke none ellipse 90,70 30,16 0,360
"""

ICONS = [
    (201, "kRegistrationCard", "registration card with a pen: the program", REGISTRATION_CARD),
    (202, "kModem", "modem with handset: registration by modem", MODEM),
    (203, "kGlobe", "globe: registration over the Internet", GLOBE),
]

BANNER_ID = 301
BANNER_SIZE = (400, 76)


def run(*args):
    subprocess.run(["convert", *args], check=True)


def draw_large(drawing, path):
    run("-size", "256x256", "xc:none", "-draw", drawing, path)


def draw_icon(drawing, work, name):
    large = os.path.join(work, name + "_large.png")
    xpm = os.path.join(work, name + ".xpm")
    draw_large(drawing, large)
    run(large, "-resize", "32x32", "-channel", "A", "-threshold", "50%", "+channel",
        "-depth", "8", "-colors", "48", xpm)
    return xpm


def draw_banner(work):
    card = os.path.join(work, "banner_card.png")
    globe = os.path.join(work, "banner_globe.png")
    xpm = os.path.join(work, "banner.xpm")
    draw_large(REGISTRATION_CARD, os.path.join(work, "card_large.png"))
    run(os.path.join(work, "card_large.png"), "-resize", "60x60", card)
    draw_large(GLOBE, os.path.join(work, "globe_large.png"))
    run(os.path.join(work, "globe_large.png"), "-resize", "120x120", "-channel", "A",
        "-evaluate", "multiply", "0.18", "+channel", globe)
    width, height = BANNER_SIZE
    run("-size", f"{height}x{width}", "gradient:#17386e-#2f80c8", "-rotate", "-90",
        "-fill", "none", "-stroke", "#ffffff26", "-strokewidth", "2",
        "-draw", "path 'M 0,68 C 120,44 260,92 400,54'",
        "-draw", "path 'M 0,74 C 140,56 280,98 400,64'",
        globe, "-geometry", "+296-22", "-composite",
        card, "-geometry", "+16+8", "-composite",
        "-stroke", "none", "-fill", "white", "-font", "DejaVu-Sans-Bold", "-pointsize", "24",
        "-density", "72", "-annotate", "+90+37", "Product Registration",
        "-fill", "#d6e8ff", "-font", "DejaVu-Sans", "-pointsize", "12",
        "-annotate", "+91+57", "Free technical support and news of updates",
        "-alpha", "off", "-depth", "8", "-colors", "96", xpm)
    return xpm


def read_xpm(path):
    """The quoted lines of an XPM file, colours rewritten as #rrggbb."""
    lines = re.findall(r'"((?:[^"\\]|\\.)*)"', open(path).read())
    width, height, colors, cpp = (int(v) for v in lines[0].split()[:4])
    out = [f"{width} {height} {colors} {cpp}"]
    for entry in lines[1:1 + colors]:
        key, rest = entry[:cpp], entry[cpp:]
        match = re.search(r"c\s+(\S+)", rest)
        value = match.group(1)
        if value.startswith("#") and len(value) == 13:  # 16 bits per channel
            value = "#" + value[1:3] + value[5:7] + value[9:11]
        if value.lower() == "none":
            value = "None"
        out.append(f"{key} c {value}")
    out.extend(lines[1 + colors:1 + colors + height])
    assert len(out) == 1 + colors + height
    return width, height, out


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, "resources", "images.cpp")
    parts = []
    table = []
    with tempfile.TemporaryDirectory() as work:
        images = [(id_, name, note, draw_icon(drawing, work, name)) for id_, name, note, drawing in ICONS]
        images.append((BANNER_ID, "kProductBanner", "product banner of the welcome page",
                       draw_banner(work)))
        for id_, name, note, xpm in images:
            width, height, lines = read_xpm(xpm)
            body = ",\n".join("    " + c_string(line) for line in lines)
            parts.append(f"// {id_}: {note}.\nconstexpr const char* {name}[] = {{\n{body},\n}};\n")
            table.append(f"    {{{id_}, {width}, {height}, {name}}},")
    with open(target, "w") as out:
        out.write("// Generated by scripts/make-resource-images.py; edit the drawings there.\n")
        out.write('#include "resources/images.h"\n\n#include <iterator>\n\nnamespace {\n\n')
        out.write("// clang-format off\n")
        out.write("\n".join(parts))
        out.write("// clang-format on\n")
        out.write("\nconstexpr ImageResource kImages[] = {\n" + "\n".join(table) + "\n};\n\n")
        out.write("}  // namespace\n\n")
        out.write(
            "const ImageResource* FindImageResource(int id) {\n"
            "  for (const ImageResource& image : kImages) {\n"
            "    if (image.id == id) return &image;\n"
            "  }\n"
            "  return nullptr;\n"
            "}\n\n"
            "const ImageResource* AllImageResources(std::size_t* count) {\n"
            "  if (count != nullptr) *count = std::size(kImages);\n"
            "  return kImages;\n"
            "}\n")
    print("wrote", target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
