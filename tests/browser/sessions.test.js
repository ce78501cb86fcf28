// The README's sessions of both programs typed into the page with the mouse and
// the keyboard, the canvas compared with the scripted twin's picture of the same
// script, and a file name that does not exist typed into the file dialogue.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { describe, test } = require('node:test');
const s = require('./support');

const env = s.usePage({ examples: true });

// The README's Tealwave session: the title, quake.sig typed and Enter, a click to
// the panels, then a recursive filter by name with its values. Each step is the
// page's input and the twin's script line.
function tealwaveSession(name, period, damping) {
  return [
    [(p) => s.click(p, 500, 300), 'click 500 300'],
    [(p) => s.typeFileName(p, 'quake.sig'), 'file data/quake.sig'],
    [(p) => s.click(p, 500, 300), 'click 500 300'],
    [(p) => s.click(p, 600, 100), 'click 600 100'],
    [(p) => s.typeLine(p, name), `type ${name}`],
    [(p) => s.typeLine(p, period), `type ${period}`],
    [(p) => s.typeLine(p, damping), `type ${damping}`],
  ];
}

// Zephran on an example RESP file through to its graph: the file typed, then
// Enter after the echo, the list of roots, the kind of sensitivity and the values.
const zephranSession = [
  [(p) => s.typeFileName(p, 'RESP.XX.STS2..BHZ'), 'file RESPfiles/RESP.XX.STS2..BHZ'],
  [(p) => s.typeLine(p, ''), 'type'],
  [(p) => s.typeLine(p, ''), 'type'],
  [(p) => s.typeLine(p, ''), 'type'],
  [(p) => s.typeLine(p, ''), 'type'],
];

async function runInPage(program, steps) {
  const page = await s.openProgram(env.chromium.browser, `${env.server.url}/program.html?program=${program}`);
  for (const [act] of steps) await act(page);
  assert.deepEqual(page.errors, [], 'no script error in the page');
  return page;
}

function twinPicture(program, steps, screen, name) {
  const png = path.join(env.scratch, name);
  s.twin(program, steps.map(([, line]) => line), env.work, screen, png);
  return s.readPng(png);
}

function assertSamePicture(canvas, picture, what) {
  assert.equal(`${canvas.width}x${canvas.height}`, `${picture.width}x${picture.height}`,
               `${what}: the canvas is drawn at the twin's size`);
  const apart = s.pixelsApart(canvas, picture);
  assert.ok(apart <= s.tolerance.fraction,
            `${what}: ${(apart * 100).toFixed(2)} % of the pixels differ by more than ` +
            `${s.tolerance.levels} levels (at most ${s.tolerance.fraction * 100} %)`);
  return apart;
}

describe('the README sessions typed into the page', () => {
  test('Tealwave: a second-order low-pass by name shows the twin\'s canvas', async () => {
    const steps = tealwaveSession('lp2', '12', '0.7');
    const page = await runInPage('tealwave', steps);
    const canvas = await s.canvasPixels(page);
    const screen = await s.stageSize(page);
    assertSamePicture(canvas, twinPicture('tealwave', steps, screen, 'lp2.png'), 'lp2');
    // The same comparison tells another filter's picture apart.
    const other = twinPicture('tealwave', tealwaveSession('hp2', '12', '0.7'), screen, 'hp2.png');
    const apart = s.pixelsApart(canvas, other);
    assert.ok(apart > s.tolerance.fraction * 2,
              `a high-pass's picture differs from the low-pass's canvas (${apart})`);
    assert.match(await page.title(), /^Tealwave/);
    await s.closeProgram(page);
  });

  test('Zephran: the response graph of an example RESP file is the twin\'s', async () => {
    const page = await runInPage('zephran', zephranSession);
    const canvas = await s.canvasPixels(page);
    const screen = await s.stageSize(page);
    assertSamePicture(canvas, twinPicture('zephran', zephranSession, screen, 'sts2.png'), 'STS-2');
    // The graph of another sensor (a geophone) is told apart.
    const l4c = zephranSession.map(([act, line], i) => i === 0
      ? [act, 'file RESPfiles/RESP.XX.L4C..EHZ'] : [act, line]);
    const apart = s.pixelsApart(canvas, twinPicture('zephran', l4c, screen, 'l4c.png'));
    assert.ok(apart > s.tolerance.fraction * 2, `another sensor's graph differs (${apart})`);
    await s.closeProgram(page);
  });
});

describe('bad input', () => {
  test('a file name that does not exist gets the window\'s message, and nothing is lost',
       async () => {
    const page = await s.openProgram(env.chromium.browser, `${env.server.url}/program.html?program=tealwave`);
    await s.click(page, 500, 300);
    await s.typeFileName(page, 'nowhere.sig');
    const shown = await page.$eval('.dialog.message p', (p) => p.textContent);
    // The twin's transcript holds the message box the window shows, with the
    // working directory's path where the page has /work.
    const transcript = s.twin('tealwave', ['click 500 300', 'file data/nowhere.sig'], env.work,
                              await s.stageSize(page));
    const box = transcript.split('\n').find((line) => line.startsWith('message_box '));
    assert.ok(box, 'the twin shows a message box');
    const text = JSON.parse(box.slice(box.indexOf('"'))).split('|')[0].replaceAll(env.work, '/work');
    assert.equal(shown, text);
    assert.match(shown, /nowhere\.sig.*does not exist/);
    // OK, then the file asked for again, and the session goes on as the README's.
    await s.clickElement(page, '.dialog.message button');
    await page.waitForSelector('.dialog.files');
    const rest = tealwaveSession('lp2', '12', '0.7').slice(1);
    for (const [act] of rest) await act(page);
    assert.deepEqual(page.errors, []);
    const lines = ['click 500 300', 'file data/nowhere.sig', 'answer 1',
                   ...rest.map(([, line]) => line)];
    const png = path.join(env.scratch, 'after-bad.png');
    s.twin('tealwave', lines, env.work, await s.stageSize(page), png);
    assertSamePicture(await s.canvasPixels(page), s.readPng(png), 'after the message');
    await s.closeProgram(page);
  });
});
