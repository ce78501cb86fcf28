#!/usr/bin/env node
// Makes the README's picture of the browser edition: the page of build/web (or
// TZ_WEB_DIR) in headless chromium after the README's Tealwave session, typed
// with the mouse and keyboard as in the browser tests (tests/browser/).
//   node tools/make_web_picture.js [OUT.png]   (default docs/pictures/web-tealwave.png)
'use strict';

const path = require('node:path');
const s = require('../tests/browser/support');

async function main() {
  const out = path.resolve(process.argv[2] || path.join(s.top, 'docs/pictures/web-tealwave.png'));
  s.requireFile(path.join(s.webDir, 'program.html'), 'the page (make web)');
  const server = await s.serve(s.webDir);
  const chromium = await s.launch();
  try {
    const page = await s.openProgram(chromium.browser, `${server.url}/program.html?program=tealwave`);
    await s.click(page, 500, 300);
    await s.typeFileName(page, 'quake.sig');
    await s.click(page, 500, 300);
    await s.click(page, 600, 100);
    for (const line of ['lp2', '12', '0.7']) await s.typeLine(page, line);
    await page.mouse.move(...Object.values(await pointAt(page, 700, 420)));
    await page.screenshot({ path: out });
    console.log(path.relative(s.top, out));
  } finally {
    await chromium.close();
    await server.close();
  }
}

// The pointer over the filter spectrum, so that the status line shows its readout.
function pointAt(page, x, y) {
  return page.evaluate((cx, cy) => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.left + cx, y: box.top + cy };
  }, x, y);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
