#!/usr/bin/python3
"""Writes a face's licence file: its copyright and licence notices, then the
licence's text.

usage: licence-file.py <face> <licence text> <target>

For a face whose package states another licence than the face itself does
(the face's name table is what its authors released it with): the file
carries the face's own copyright line, as the licence asks of every copy,
and the licence the face names.
"""
import os
import sys

from fontTools.ttLib import TTFont

COPYRIGHT, LICENCE_NOTICE = 0, 13


def main(face, licence, target):
    names = TTFont(face)["name"]
    notices = [names.getDebugName(name_id) for name_id in (COPYRIGHT, LICENCE_NOTICE)]
    if not all(notices):
        sys.exit(f"{face}: no copyright or licence notice in its names")
    with open(licence, encoding="utf-8") as text:
        body = text.read()
    # Written beside the target and moved over it whole, so a failed write
    # leaves no half a licence in the bundle.
    part = target + ".part"
    with open(part, "w", encoding="utf-8") as out:
        out.write("\n\n".join(notices) + "\n\n\n" + body)
    os.replace(part, target)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
