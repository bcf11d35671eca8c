#!/usr/bin/python3
"""Writes a copy of an OpenType face with TrueType (quadratic) outlines.

usage: truetype-outlines.py <source.otf> <target.ttf> <family> <style>

A face drawn in PostScript outlines costs several times more to load, glyph
by glyph, than the same glyphs in TrueType outlines, and a window's first
frame loads hundreds of them. The copy keeps everything else of the face
(metrics, kerning, features, copyright and credits); each cubic curve becomes
quadratic ones within a thousandth of the em, which no size on screen can
show.

The copy is a modified version of the face, which its licence (the SIL Open
Font License) lets no one publish under the face's reserved names: every name
that says which face it is becomes one of ours, <family> and <style> (as
"Zozodadi Serif" and "Bold"), and none of the original's is left in them. Its
own name also keeps it from being mistaken for the face it came from, should
that be installed too.
"""
import os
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


# The names that say which face it is: family and style, unique, full and
# PostScript names, the typographic family and style, and the rest of the
# ways of naming a face (Macintosh full name, PostScript CID and variations
# prefix, WWS family and style). The copy writes the first ones anew and drops
# the others. The rest of the table (copyright, trademark, designer, licence,
# the names of features) speaks of the face it came from and stays.
FAMILY, STYLE, UNIQUE, FULL, POSTSCRIPT, TYPOGRAPHIC_FAMILY, TYPOGRAPHIC_STYLE = 1, 2, 3, 4, 6, 16, 17
DESCRIPTION = 10
DROPPED_IDS = {18, 20, 21, 22, 25}

# The four styles a family may hold under one legacy family name; any other
# (as "Medium") makes a legacy family of its own, the typographic family
# gathering them all.
LEGACY_STYLES = {"Regular", "Bold", "Italic", "Bold Italic"}


def face_names(font, family, style):
    if style in LEGACY_STYLES:
        legacy_family, legacy_style = family, style
    elif style.endswith(" Italic"):
        legacy_family, legacy_style = f"{family} {style[:-len(' Italic')]}", "Italic"
    else:
        legacy_family, legacy_style = f"{family} {style}", "Regular"
    postscript = f"{family}-{style}".replace(" ", "")
    return {
        FAMILY: legacy_family,
        STYLE: legacy_style,
        UNIQUE: f"{font['head'].fontRevision:.3f};{postscript}",
        FULL: f"{family} {style}",
        POSTSCRIPT: postscript,
        TYPOGRAPHIC_FAMILY: family,
        TYPOGRAPHIC_STYLE: style,
    }


def rename(font, family, style):
    table = font["name"]
    original = table.getDebugName(FULL) or table.getDebugName(FAMILY)
    names = face_names(font, family, style)
    # The credit: which face this one was made from, before the original's
    # own description if it had one.
    described = table.getDebugName(DESCRIPTION)
    names[DESCRIPTION] = f"A modified version of {original}." + (f" {described}" if described else "")
    # Written on every platform and language the face named itself in.
    places = {(r.platformID, r.platEncID, r.langID) for r in table.names if r.nameID == FAMILY}
    table.names = [r for r in table.names if r.nameID not in DROPPED_IDS and r.nameID not in names]
    for place in sorted(places):
        for name_id, text in names.items():
            table.setName(text, name_id, *place)


def main(source, target, family, style):
    font = TTFont(source)
    if font.sfntVersion != "OTTO":
        sys.exit(f"{source}: not a face with PostScript outlines")
    to_truetype(font)
    rename(font, family, style)
    # Written beside the target and moved over it whole, so a failed write
    # leaves no half a face in the bundle.
    part = target + ".part"
    font.save(part)
    os.replace(part, target)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
