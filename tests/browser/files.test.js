// Files in the page: stored outputs byte for byte the native ones and offered as
// downloads that arrive, kept across a reload; Ctrl+S and Ctrl+Shift+S
// downloads; a file of one's own opened through the page's file input; the one
// self-contained page from file://; closing with the Quit button.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const s = require('./support');

const env = s.usePage();

/// A fresh empty folder for the downloads of one test.
function downloadFolder(name) {
  const dir = path.join(env.scratch, name);
  fs.mkdirSync(dir);
  return dir;
}

// The README's Tealwave session, as page input and twin script lines.
const tealwave = [
  [(p) => s.click(p, 500, 300), 'click 500 300'],
  [(p) => s.typeFileName(p, 'quake.sig'), 'file data/quake.sig'],
  [(p) => s.click(p, 500, 300), 'click 500 300'],
  [(p) => s.click(p, 600, 100), 'click 600 100'],
  [(p) => s.typeLine(p, 'lp2'), 'type lp2'],
  [(p) => s.typeLine(p, '12'), 'type 12'],
  [(p) => s.typeLine(p, '0.7'), 'type 0.7'],
];
// Then the output view, and a right click stores quake.OUT.
const storeOutput = [
  [(p) => s.click(p, 100, 600), 'click 100 600'],
  [(p) => s.click(p, 500, 300, 'right'), 'click 500 300 right'],
];
const enter = (line = 'type') => [(p) => s.typeLine(p, ''), line];
// Zephran on an example RESP file through to its graph, then Enter for the end,
// which writes response.lst for the frequencies of frequencies.lst.
const zephran = [
  [(p) => s.typeFileName(p, 'RESP.XX.STS2..BHZ'), 'file RESPfiles/RESP.XX.STS2..BHZ'],
  enter(), enter(), enter(), enter(),
];

async function run(page, steps) {
  for (const [act] of steps) await act(page);
  assert.deepEqual(page.errors, [], 'no script error in the page');
}

/// The twin's run of STEPS in a fresh working copy inside the file's scratch
/// folder; { work, png } (the canvas).
function twinRun(program, steps, screen) {
  const work = s.workingCopy(env.scratch);
  const png = path.join(path.dirname(work), 'canvas.png');
  s.twin(program, steps.map(([, line]) => line), work, screen, png);
  return { work, png: s.readPng(png) };
}

function assertSamePicture(picture, twinPicture, what) {
  const apart = s.pixelsApart(picture, twinPicture);
  assert.ok(apart <= s.tolerance.fraction, `${what}: ${(apart * 100).toFixed(3)} % apart`);
}

/// Clicks the stored file NAME's download link and returns its path once it arrived.
async function downloadStored(page, name, dir) {
  const link = `#stored a[download="${name}"]`;
  await page.waitForSelector(link, { visible: true });
  await s.clickElement(page, link, false);
  return s.arrived(dir, new RegExp(`^${name.replace('.', '\\.')}$`));
}

describe('stored outputs', () => {
  test('Tealwave\'s quake.OUT is the native one byte for byte, downloaded, and kept across a reload',
       async () => {
    const page = await s.openProgram(env.chromium.browser, `${env.server.url}/program.html?program=tealwave`);
    const dir = downloadFolder('tealwave-out');
    await s.downloadsInto(page, dir);
    await run(page, [...tealwave, ...storeOutput]);
    const { work } = twinRun('tealwave', [...tealwave, ...storeOutput], await s.stageSize(page));
    const native = fs.readFileSync(path.join(work, 'quake.OUT'));
    assert.equal(native.toString().split('\n').length, 257, 'the native output has 256 lines');
    const downloaded = await downloadStored(page, 'quake.OUT', dir);
    assert.ok(fs.readFileSync(downloaded).equals(native), 'the download is the native output');
    // A reload keeps it (the browser's store) and offers it again.
    fs.rmSync(downloaded);
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.waiting === 'yes');
    const again = await downloadStored(page, 'quake.OUT', dir);
    assert.ok(fs.readFileSync(again).equals(native), 'after a reload the same bytes');
    await s.closeProgram(page);
  });

  test('Zephran\'s response.lst is the native one byte for byte', async () => {
    const page = await s.openProgram(env.chromium.browser, `${env.server.url}/program.html?program=zephran`);
    const dir = downloadFolder('zephran-lst');
    await s.downloadsInto(page, dir);
    const steps = [...zephran, enter()];
    await run(page, steps);
    const { work } = twinRun('zephran', steps, await s.stageSize(page));
    const native = fs.readFileSync(path.join(work, 'response.lst'));
    assert.ok(native.length > 0);
    const downloaded = await downloadStored(page, 'response.lst', dir);
    assert.ok(fs.readFileSync(downloaded).equals(native), 'the download is the native response.lst');
    await s.closeProgram(page);
  });
});

describe('downloads of the canvas', () => {
  test('Ctrl+S arrives as the twin\'s PNG, Ctrl+Shift+S as an SVG of the same canvas', async () => {
    const page = await s.openProgram(env.chromium.browser, `${env.server.url}/program.html?program=tealwave`);
    const dir = downloadFolder('pictures');
    await s.downloadsInto(page, dir);
    await run(page, tealwave);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Control');
    const png = await s.arrived(dir, /^tealwave-\d{8}-\d{6}\.png$/);
    const { png: twinPng } = twinRun('tealwave', tealwave, await s.stageSize(page));
    assertSamePicture(s.readPng(png), twinPng, 'the Ctrl+S picture');
    assert.match(await page.$eval('#readout', (e) => e.textContent), /saved PNG as tealwave-/);
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    const svg = fs.readFileSync(await s.arrived(dir, /^tealwave-\d{8}-\d{6}\.svg$/)).toString();
    assert.match(svg, /^<svg [^>]*width="978" height="738"/);
    assert.match(svg, /<text [^>]*>time domain<\/text>/);
    const title = await page.title();
    assert.ok(svg.includes(`<title>${title}</title>`), `the SVG's title is the page's: ${title}`);
    await s.closeProgram(page);
  });
});

describe('a file of one\'s own', () => {
  test('a RESP file chosen through the page\'s file input is copied in and evaluated', async () => {
    const page = await s.openProgram(env.chromium.browser, `${env.server.url}/program.html?program=zephran`);
    const own = s.requireFile(path.join(s.top, s.gs13), 'the GS-13 RESP file');
    const [chooser] = await Promise.all([page.waitForFileChooser(),
                                         s.clickElement(page, '.dialog.files .own', false)]);
    await chooser.accept([own]);
    const name = path.basename(own);
    await page.waitForFunction((n) => document.activeElement.value === n, {}, name);
    const listed = await page.$$eval('.dialog.files .list li', (items) => items.map((i) => i.textContent));
    assert.ok(listed.includes(name), 'the folder lists the copied file');
    const steps = [[(p) => s.settle(p, () => p.keyboard.press('Enter')), `file RESPfiles/${name}`],
                   enter(), enter(), enter(), enter()];
    await run(page, steps);
    const { png } = twinRun('zephran', steps, await s.stageSize(page));
    const canvas = await s.canvasPixels(page);
    assertSamePicture(canvas, png, 'the GS-13 graph');
    await s.closeProgram(page);
  });
});

describe('the self-contained page from file://', () => {
  const single = () => s.requireFile(path.join(s.webDir, 'tealwave-zephran.html'),
                                     'the single-file page (make web)');
  test('its start page\'s Tealwave link, then the README session shows the twin\'s canvas',
       async () => {
    const page = await s.openProgram(env.chromium.browser, `file://${single()}`,
                                     { program: 'tealwave', start: true });
    await Promise.all([page.waitForNavigation(), s.clickElement(page, 'a[href="?program=tealwave"]', false)]);
    assert.match(page.url(), /^file:.*tealwave-zephran\.html\?program=tealwave$/);
    await s.programReady(page);
    await run(page, tealwave);
    const { png } = twinRun('tealwave', tealwave, await s.stageSize(page));
    assertSamePicture(await s.canvasPixels(page), png, 'tealwave from file://');
    await s.closeProgram(page);
  });

  test('?program=zephran: the session to the graph shows the twin\'s canvas', async () => {
    const page = await s.openProgram(env.chromium.browser, `file://${single()}?program=zephran`);
    await run(page, zephran);
    const { png } = twinRun('zephran', zephran, await s.stageSize(page));
    assertSamePicture(await s.canvasPixels(page), png, 'zephran from file://');
    await s.closeProgram(page);
  });
});

describe('closing', () => {
  test('the Quit button ends the program cleanly while it waits for a line', async () => {
    const page = await s.openProgram(env.chromium.browser, `${env.server.url}/program.html?program=tealwave`);
    await run(page, tealwave.slice(0, 4));
    await s.clickElement(page, '#quit');
    await page.waitForSelector('#ended', { visible: true });
    assert.equal(await page.$eval('#ended-text', (e) => e.textContent), 'Tealwave has ended.');
    assert.deepEqual(page.errors, []);
    await s.closeProgram(page);
  });
});
