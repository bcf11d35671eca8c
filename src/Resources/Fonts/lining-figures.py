#!/usr/bin/python3
"""Writes a copy of an OpenType face whose plain digits are its lining figures.

usage: lining-figures.py <source.otf> <target.otf>

The title face draws old-style figures unless the lining-figures feature is
asked for, which the toolkit cannot do: "c-1" would read "c-I". The copy maps
each digit's code point straight to the glyph that feature would choose. It
is only a step on the way: truetype-outlines.py makes the face bundled from
it, and gives it a name of ours.
"""
import sys

from fontTools.ttLib import TTFont


def lining_map(font):
    gsub = font["GSUB"].table
    wanted = set()
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag == "lnum":
            wanted.update(record.Feature.LookupListIndex)
    mapping = {}
    for index in sorted(wanted):
        lookup = gsub.LookupList.Lookup[index]
        for table in lookup.SubTable:
            if lookup.LookupType == 7:  # extension: the real subtable inside
                table = table.ExtSubTable
            mapping.update(getattr(table, "mapping", {}) or {})
    return mapping


def main(source, target):
    font = TTFont(source)
    mapping = lining_map(font)
    digits = [ord(c) for c in "0123456789"]
    for table in font["cmap"].tables:
        for code in digits:
            glyph = table.cmap.get(code)
            if glyph in mapping:
                table.cmap[code] = mapping[glyph]
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
