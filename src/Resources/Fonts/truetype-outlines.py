#!/usr/bin/python3
"""Writes a copy of an OpenType face with TrueType (quadratic) outlines.

usage: truetype-outlines.py <source.otf> <target.ttf> [<old family> <new family>]

A face drawn in PostScript outlines costs several times more to load, glyph
by glyph, than the same glyphs in TrueType outlines, and a window's first
frame loads hundreds of them. The copy keeps everything else of the face
(metrics, kerning, features, names); each cubic curve becomes quadratic ones
within a thousandth of the em, which no size on screen can show. Given two
family names, the copy takes the new one, so that it is never mistaken for
the face it came from should that be installed too.
"""
import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

# The most a quadratic curve may stray from the cubic one, in ems.
TOLERANCE = 0.001


def quadratic_glyphs(font):
    glyphs = font.getGlyphSet()
    tolerance = TOLERANCE * font["head"].unitsPerEm
    outlines = {}
    for name in font.getGlyphOrder():
        pen = TTGlyphPen(glyphs)
        # PostScript contours run counter-clockwise, TrueType ones clockwise.
        glyphs[name].draw(Cu2QuPen(pen, tolerance, reverse_direction=True))
        outlines[name] = pen.glyph()
    return outlines


def to_truetype(font):
    order = font.getGlyphOrder()
    outlines = quadratic_glyphs(font)
    for tag in ("CFF ", "VORG"):
        if tag in font:
            del font[tag]
    font["loca"] = newTable("loca")
    glyf = font["glyf"] = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = outlines
    glyf.compile(font)
    # Each glyph's left side bearing is its outline's left edge.
    metrics = font["hmtx"].metrics
    for name, glyph in outlines.items():
        metrics[name] = (metrics[name][0], getattr(glyph, "xMin", 0))
    maxp = font["maxp"] = newTable("maxp")
    maxp.tableVersion = 0x00010000
    maxp.maxZones = 1
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maxp, field, 0)
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order
    font.sfntVersion = "\000\001\000\000"


# The names that say which face it is: family, unique, full and PostScript
# names, and the typographic and WWS families. The others (copyright,
# licence, designer) speak of the face it came from and stay as they are.
NAMING_IDS = {1, 3, 4, 6, 16, 21}


def rename(font, old, new):
    for record in font["name"].names:
        if record.nameID not in NAMING_IDS:
            continue
        text = record.toUnicode()
        # A PostScript name has no spaces.
        if record.nameID == 6:
            renamed = text.replace(old.replace(" ", ""), new.replace(" ", ""))
        else:
            renamed = text.replace(old, new)
        if renamed != text:
            record.string = renamed


def main(source, target, old=None, new=None):
    font = TTFont(source)
    if font.sfntVersion != "OTTO":
        sys.exit(f"{source}: not a face with PostScript outlines")
    to_truetype(font)
    if old and new:
        rename(font, old, new)
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__)
    main(*sys.argv[1:])
