#!/usr/bin/python3
"""Makes the browser edition's one self-contained page from the served files,
for opening from file:// where no server is:
    tools/web_single_file.py WEB_DIR OUT.html
The styles, F1's help, the page's script, the compiled program's script and its
WebAssembly (base64; the examples and fonts are inside it) all go into the one
file. Without ?program= in its address the file shows the start page, whose
links open the same file with ?program=tealwave or ?program=zephran."""
import base64
import pathlib
import re
import sys

PROGRAM = "tealwave-zephran"

# Runs in the file before anything else: the start page, or the program's
# scripts in the order program.html loads them, with the WebAssembly handed to
# the compiled script instead of fetched.
BOOTSTRAP = """
(function () {
  var program = new URLSearchParams(location.search).get('program');
  if (program !== 'tealwave' && program !== 'zephran') {
    document.body.className = 'start';
    document.body.innerHTML = document.getElementById('tz-start').innerHTML;
    return;
  }
  function run(id) {
    var script = document.createElement('script');
    script.textContent = document.getElementById(id).textContent;
    document.body.appendChild(script);
  }
  run('tz-help');
  run('tz-page');
  var text = atob(document.getElementById('tz-wasm').textContent.trim());
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  window.Module.wasmBinary = bytes;
  run('tz-program');
})();
"""


def body_of(html, name):
    found = re.search(r"<body[^>]*>(.*)</body>", html, re.S)
    if not found:
        sys.exit(f"web_single_file: {name} has no <body>")
    return found.group(1)


def inert_script(element_id, text):
    """A script element the browser keeps as text, to be run (or decoded) later."""
    # "</script" would end the element early; "<\\/" means the same in script.
    text = text.replace("</script", "<\\/script")
    return f'<script type="text/plain" id="{element_id}">\n{text}\n</script>\n'


def main(web_dir, out):
    web = pathlib.Path(web_dir)
    read = lambda name: (web / name).read_text(encoding="utf-8")
    program_html = read("program.html")
    head = re.search(r"<head>(.*)</head>", program_html, re.S).group(1)
    head = re.sub(r'<link rel="stylesheet" href="page.css">',
                  lambda _: "<style>\n" + read("page.css") + "</style>", head)
    body = re.sub(r'<script src="[^"]*"></script>\n?', "", body_of(program_html, "program.html"))
    start = body_of(read("index.html"), "index.html").replace('href="program.html?', 'href="?')
    wasm = base64.b64encode((web / f"{PROGRAM}.wasm").read_bytes()).decode("ascii")
    page = ["<!DOCTYPE html>\n<html lang=\"en\">\n<head>", head, "</head>\n<body>", body,
            f'<template id="tz-start">{start}</template>\n',
            inert_script("tz-help", read("help.js")),
            inert_script("tz-page", read("page.js")),
            inert_script("tz-program", read(f"{PROGRAM}.js")),
            f'<script type="text/plain" id="tz-wasm">\n{wasm}\n</script>\n',
            "<script>" + BOOTSTRAP + "</script>\n</body>\n</html>\n"]
    pathlib.Path(out).write_text("".join(page), encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: web_single_file.py WEB_DIR OUT.html")
    main(sys.argv[1], sys.argv[2])
