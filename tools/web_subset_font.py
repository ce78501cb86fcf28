#!/usr/bin/python3
"""Cuts a pinned font down to the characters the browser edition can show, for
the page to load less:
    tools/web_subset_font.py SOURCE.ttf OUT.ttf
Kept: Latin (ASCII, Latin-1, Latin Extended-A), Greek, general punctuation,
super- and subscripts, the euro sign, arrows, mathematical operators,
geometric shapes and the replacement character. Every kept glyph keeps its
outline and advance width, and the legacy kerning table stays, so text measures
as it does with the whole font. The hinting instructions go (more than half of
what is left): the canvas model measures advances in font units, which hinting
does not touch, and Debian's chromium draws the page's canvas with the cut fonts
pixel for pixel as with the whole ones."""
import logging
import sys

from fontTools import subset

CHARACTERS = ("U+0020-007E,U+00A0-017F,U+0370-03FF,U+2000-206F,U+2070-209F,U+20AC,"
              "U+2190-21FF,U+2200-22FF,U+25A0-25FF,U+FFFD")


def main(source, out):
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.legacy_kern = True
    options.hinting = False
    options.drop_tables += ["FFTM"]  # the font editor's timestamps
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=subset.parse_unicodes(CHARACTERS))
    subsetter.subset(font)
    subset.save_font(font, out, options)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: web_subset_font.py SOURCE.ttf OUT.ttf")
    main(sys.argv[1], sys.argv[2])
