#!/usr/bin/python3
"""Checks what `make web` built for serving:
    tests/web/check_page.py WEB_DIR
- every served file is there and not empty;
- every file index.html and program.html refer to is there;
- the single-file page refers to nothing outside itself (no src, href or
  other reference of an element, style url() or @import naming another file:
  only "?program=...", "#...", data: or the page itself), and what it holds is what is served: the same WebAssembly,
  byte for byte, and the same scripts.
Prints each problem and exits 1 if there is any."""
import base64
import html.parser
import pathlib
import re
import sys

SERVED = ["index.html", "program.html", "page.js", "page.css", "help.js",
          "tealwave-zephran.js", "tealwave-zephran.wasm", "tealwave-zephran.html"]
SINGLE = "tealwave-zephran.html"
# The single file's inert scripts and the served files they must hold.
INLINED = {"tz-help": "help.js", "tz-page": "page.js", "tz-program": "tealwave-zephran.js"}
REFERRING = {"src", "href", "srcset", "data", "poster", "action", "formaction", "background"}


class Page(html.parser.HTMLParser):
    """The tags, attribute values and script and style texts of one page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.references = []  # (tag, attribute, value)
        self.scripts = {}  # id -> text
        self.styles = []
        self._open = None

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in REFERRING:
                self.references.append((tag, name, value or ""))
        if tag in ("script", "style"):
            self._open = (tag, dict(attrs).get("id"), [])

    def handle_data(self, data):
        if self._open:
            self._open[2].append(data)

    def handle_endtag(self, tag):
        if self._open and tag == self._open[0]:
            kind, element_id, parts = self._open
            text = "".join(parts)
            if kind == "style":
                self.styles.append(text)
            elif element_id:
                self.scripts[element_id] = text
            self._open = None


def parsed(path):
    page = Page()
    page.feed(path.read_text(encoding="utf-8"))
    page.close()
    return page


def local_file(value):
    """The file a reference names, or None for the page itself (and for data:,
    which holds what it refers to)."""
    if value.startswith("data:"):
        return None
    value = value.split("#")[0].split("?")[0]
    return value or None


def check_served(web, problems):
    for name in SERVED:
        path = web / name
        if not path.is_file() or path.stat().st_size == 0:
            problems.append(f"{name}: missing or empty")
    for name in ("index.html", "program.html"):
        if not (web / name).is_file():
            continue
        for tag, attribute, value in parsed(web / name).references:
            target = local_file(value)
            if target and not (web / target).is_file():
                problems.append(f"{name}: <{tag} {attribute}=\"{value}\"> names a file not built")


def check_single(web, problems):
    path = web / SINGLE
    if not path.is_file():
        return
    page = parsed(path)
    for tag, attribute, value in page.references:
        if local_file(value):
            problems.append(f"{SINGLE}: <{tag} {attribute}=\"{value}\"> refers outside the file")
    for style in page.styles:
        for found in re.findall(r"url\(\s*['\"]?([^'\")]*)", style) + re.findall(r"@import", style):
            if not found.startswith(("data:", "#")):
                problems.append(f"{SINGLE}: its style refers to {found!r}")
    for element_id, name in INLINED.items():
        held = page.scripts.get(element_id)
        served = (web / name).read_text(encoding="utf-8") if (web / name).is_file() else None
        if held is None or served is None or held.strip() != served.replace(
                "</script", "<\\/script").strip():
            problems.append(f"{SINGLE}: its script {element_id} is not the served {name}")
    wasm = web / "tealwave-zephran.wasm"
    try:
        held = base64.b64decode(page.scripts.get("tz-wasm", "").strip(), validate=True)
    except ValueError:
        held = None
    if not wasm.is_file() or held != wasm.read_bytes():
        problems.append(f"{SINGLE}: its WebAssembly is not the served tealwave-zephran.wasm")


def main(web_dir):
    web = pathlib.Path(web_dir)
    problems = []
    check_served(web, problems)
    check_single(web, problems)
    for problem in problems:
        print(f"check_page: {web}/{problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_page.py WEB_DIR")
    sys.exit(main(sys.argv[1]))
