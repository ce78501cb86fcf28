#!/usr/bin/python3
"""Checks the fonts the page embeds (tools/web_subset_font.py) against the
pinned fonts they were cut from:
    tests/web/check_fonts.py FONT_DIR CUT_DIR SOURCE_DIR...
For each font of CUT_DIR, every character it keeps has the advance (font units)
of the whole font, every pair of kept characters the same kerning, and the
units per em and the horizontal header (ascender, descender, line gap) are the
same, so text measures alike on the desktop and in the page. Every character
the programs' sources in SOURCE_DIR write (.cpp and .h files) and every
printable ASCII character is kept. Prints each problem, exits 1 if any."""
import pathlib
import sys

from fontTools.ttLib import TTFont


def kerning(font):
    """Pairs of characters -> kerning in font units, from the legacy table."""
    if "kern" not in font:
        return {}
    chars_of = {}
    for code, glyph in font.getBestCmap().items():
        chars_of.setdefault(glyph, []).append(code)
    pairs = {}
    for table in font["kern"].kernTables:
        for (left, right), value in table.kernTable.items():
            for a in chars_of.get(left, []):
                for b in chars_of.get(right, []):
                    pairs[(a, b)] = value
    return pairs


def compare(name, whole, cut, problems):
    for table, fields in (("head", ["unitsPerEm"]), ("hhea", ["ascent", "descent", "lineGap"])):
        for field in fields:
            if getattr(whole[table], field) != getattr(cut[table], field):
                problems.append(f"{name}: {table}.{field} differs")
    whole_map, cut_map = whole.getBestCmap(), cut.getBestCmap()
    for code, glyph in cut_map.items():
        if code not in whole_map:
            problems.append(f"{name}: U+{code:04X} is not in the whole font")
        elif whole["hmtx"][whole_map[code]][0] != cut["hmtx"][glyph][0]:
            problems.append(f"{name}: the advance of U+{code:04X} differs")
    whole_kern, cut_kern = kerning(whole), kerning(cut)
    for (a, b), value in whole_kern.items():
        if a in cut_map and b in cut_map and cut_kern.get((a, b)) != value:
            problems.append(f"{name}: the kerning of U+{a:04X} U+{b:04X} differs")
    return cut_map


def written_characters(source_dirs):
    found = set(range(0x20, 0x7F))
    for folder in source_dirs:
        for path in pathlib.Path(folder).rglob("*"):
            if path.suffix in (".cpp", ".h"):
                found.update(ord(c) for c in path.read_text(encoding="utf-8") if ord(c) > 0x7F)
    return found


def main(font_dir, cut_dir, source_dirs):
    problems = []
    needed = written_characters(source_dirs)
    cut_fonts = sorted(pathlib.Path(cut_dir).glob("*.ttf"))
    if not cut_fonts:
        problems.append(f"{cut_dir}: no fonts")
    for cut_path in cut_fonts:
        kept = compare(cut_path.name, TTFont(pathlib.Path(font_dir) / cut_path.name),
                       TTFont(cut_path), problems)
        for code in sorted(needed - set(kept)):
            problems.append(f"{cut_path.name}: U+{code:04X}, which the programs write, is left out")
    for problem in problems:
        print(f"check_fonts: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit("usage: check_fonts.py FONT_DIR CUT_DIR SOURCE_DIR...")
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
