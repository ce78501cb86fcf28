// A filter drawn on the canvas with the mouse and with a finger (touch pointer
// events), taken as minimum delay in the message box: the canvas is the
// scripted twin's of the same stroke.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { describe, test } = require('node:test');
const s = require('./support');

const env = s.usePage({ examples: true });

// The README's drawn low-pass: flat, a ramp down, then flat, in the filter
// spectrum panel (canvas pixels).
function stroke() {
  const points = [];
  for (let x = 540; x <= 600; x += 6) points.push([x, 300]);
  for (let x = 606; x <= 660; x += 6) points.push([x, 300 + Math.trunc((x - 600) * 160 / 60)]);
  for (let x = 666; x <= 930; x += 12) points.push([x, 470]);
  return points;
}

// Each way of drawing: press at the first point, move through the others
// (waiting for the program after each, as the twin takes one state a poll), lift.
const pointers = {
  mouse: {
    down: (page, p) => page.mouse.move(p.x, p.y).then(() => page.mouse.down()),
    move: (page, p) => page.mouse.move(p.x, p.y),
    up: (page) => page.mouse.up(),
  },
  finger: {
    down: (page, p) => page.touchscreen.touchStart(p.x, p.y),
    move: (page, p) => page.touchscreen.touchMove(p.x, p.y),
    up: (page) => page.touchscreen.touchEnd(),
  },
};

describe('drawing a filter', () => {
  for (const [name, pointer] of Object.entries(pointers)) {
    test(`with the ${name}: minimum delay shows the twin's canvas`, async () => {
      const page = await s.openProgram(env.chromium.browser, `${env.server.url}/program.html?program=tealwave`,
                                       { touch: name === 'finger' });
      await s.click(page, 500, 300);
      await s.typeFileName(page, 'twotones.sig');
      await s.click(page, 500, 300);
      await s.click(page, 600, 300);
      const points = stroke();
      await s.settle(page, async () => pointer.down(page, await s.pagePoint(page, ...points[0])));
      for (const point of points.slice(1))
        await s.settle(page, async () => pointer.move(page, await s.pagePoint(page, ...point)));
      await pointer.up(page);
      await page.waitForSelector('.dialog.message');
      const captions = await page.$$eval('.dialog.message button', (b) => b.map((e) => e.textContent));
      assert.equal(captions[2], 'YES, Minimum Delay');
      await s.clickElement(page, '.dialog.message button:nth-child(3)');
      assert.deepEqual(page.errors, []);
      const lines = ['click 500 300', 'file data/twotones.sig', 'click 500 300', 'click 600 300',
                     ...points.map(([x, y]) => `mouse ${x} ${y} 1`), 'release', 'answer 3'];
      const png = path.join(env.scratch, `drawn-${name}.png`);
      s.twin('tealwave', lines, env.work, await s.stageSize(page), png);
      const apart = s.pixelsApart(await s.canvasPixels(page), s.readPng(png));
      assert.ok(apart <= s.tolerance.fraction, `${name}: ${(apart * 100).toFixed(3)} % apart`);
      await s.closeProgram(page);
    });
  }
});
