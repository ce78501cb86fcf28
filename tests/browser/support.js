// What the browser sessions share: the built page served on 127.0.0.1, Debian's
// chromium started headless through puppeteer-core, the program driven with the
// mouse and keyboard in canvas pixels, and the scripted twin (build/bin/session)
// run on a working copy of the examples for the pictures and files to compare.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { PNG } = require('pngjs');

const top = path.resolve(__dirname, '../..');
// The served files of `make web` and the desktop build with the session tool.
const webDir = path.resolve(process.env.TZ_WEB_DIR || path.join(top, 'build/web'));
const buildDir = path.resolve(process.env.TZ_BUILD_DIR || path.join(top, 'build'));

/// The chromium to drive: TZ_CHROMIUM, else the first chromium on PATH.
function findChromium() {
  if (process.env.TZ_CHROMIUM) return process.env.TZ_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (packaging/packages-web.txt installs it), nor TZ_CHROMIUM');
}

function requireFile(file, what) {
  if (!fs.existsSync(file)) throw new Error(`${what} is missing: ${file}`);
  return file;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream',
                '.png': 'image/png', '.svg': 'image/svg+xml' };

/// Serves DIR on 127.0.0.1 at a free port; resolves to { url, close, requests }.
function serve(dir) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (name === '/blank.html') { // a page of a few words, for the benchmarks' floor
      res.writeHead(200, { 'Content-Type': 'text/html' }).end('<!DOCTYPE html><p>A page.</p>');
      return;
    }
    const file = path.join(dir, path.normalize(name === '/' ? '/index.html' : name));
    requests.push(name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}`;
      resolve({ url, requests, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

/// Headless chromium with a fresh profile; no sandbox only when running as root.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tz-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: false,
                                           userDataDir: profile, args, defaultViewport: null });
  return { browser, close: async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  } };
}

// Each program's canvas drawn at its own size (the comparisons need it): the
// stage (the viewport less 54 pixels of header and status line) is 768 pixels
// high, where Tealwave's canvas is 978x738 (scale 3), and as wide as the canvas,
// so that the canvas fits it at 1:1. Zephran's canvas is 1000x760 on any screen.
const viewports = { tealwave: { width: 978, height: 822, deviceScaleFactor: 1 },
                    zephran: { width: 1000, height: 822, deviceScaleFactor: 1 } };

/// Opens URL in a tab of its own browser context (its own store, as a fresh
/// browser's) and waits until the program waits for its first input. Options:
/// touch (the tab has a touch screen), program (whose viewport, when the URL
/// does not say), start (the URL is a start page: no program to wait for).
async function openProgram(browser, url, { touch = false, program, start = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const named = program || new URL(url).searchParams.get('program');
  await page.setViewport({ ...viewports[named === 'zephran' ? 'zephran' : 'tealwave'],
                           hasTouch: touch });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await page.goto(url);
  if (!start) await programReady(page);
  return page;
}

/// Waits until the program of PAGE waits for its first input.
async function programReady(page) {
  await page.waitForFunction(() => document.documentElement.dataset.waiting === 'yes' ||
                             document.querySelector('.dialog'), { timeout: 30000 });
}

/// Closes PAGE with its browser context.
async function closeProgram(page) { await page.browserContext().close(); }

/// The stage's size in CSS pixels: the screen the program was told of.
async function stageSize(page) {
  return page.evaluate(() => {
    const box = document.getElementById('stage').getBoundingClientRect();
    return { width: Math.floor(box.width), height: Math.floor(box.height) };
  });
}

/// Runs FN (which sends input) and waits until the program is at rest again:
/// waiting for an event with the queue empty, or showing a dialogue.
async function settle(page, fn) {
  const before = await page.evaluate(() => Number(document.documentElement.dataset.waits || 0));
  await fn();
  await page.waitForFunction((n) => {
    const root = document.documentElement;
    if (document.querySelector('.dialog')) return true;
    if (!document.getElementById('ended').hidden) return true;
    return Number(root.dataset.waits) > n && root.dataset.waiting === 'yes';
  }, { timeout: 30000 }, before);
}

/// Page coordinates of the canvas pixel (x, y).
async function pagePoint(page, x, y) {
  return page.evaluate((cx, cy) => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { x: box.left + (cx + 0.5) * box.width / canvas.width,
             y: box.top + (cy + 0.5) * box.height / canvas.height };
  }, x, y);
}

/// A real mouse click on the canvas pixel (x, y); BUTTON 'left' or 'right'.
async function click(page, x, y, button = 'left') {
  const p = await pagePoint(page, x, y);
  await settle(page, () => page.mouse.click(p.x, p.y, { button }));
}

/// Types TEXT and Enter as key presses.
async function typeLine(page, text) {
  await settle(page, async () => {
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
  });
}

/// In the open file dialogue, types NAME into the focused field and Enter.
async function typeFileName(page, name) {
  await page.waitForSelector('.dialog.files input.name');
  const focused = await page.evaluate(() => document.activeElement.className);
  assert.equal(focused, 'name', 'the file name field has the focus');
  await settle(page, async () => {
    await page.keyboard.type(name);
    await page.keyboard.press('Enter');
  });
}

/// A real mouse click in the middle of the element SELECTOR (a button, a link).
async function clickElement(page, selector, settles = true) {
  const element = await page.waitForSelector(selector);
  const box = await element.boundingBox();
  const press = () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  if (settles) await settle(page, press);
  else await press();
}

/// The canvas's pixels at their backing size: { width, height, data } (RGBA).
async function canvasPixels(page) {
  const url = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  return PNG.sync.read(Buffer.from(url.split(',')[1], 'base64'));
}

function readPng(file) { return PNG.sync.read(fs.readFileSync(file)); }

/// How far picture A is from B: the fraction of A's pixels of which no pixel of
/// B at most REACH pixels away (in x and y) has red, green and blue within
/// LEVELS (of 255). Pictures of different sizes are apart by 1.
function oneWay(a, b, levels, reach) {
  let differing = 0;
  const near = (i, j) => Math.abs(a.data[i] - b.data[j]) <= levels &&
    Math.abs(a.data[i + 1] - b.data[j + 1]) <= levels &&
    Math.abs(a.data[i + 2] - b.data[j + 2]) <= levels;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      const i = (y * a.width + x) * 4;
      let found = false;
      for (let dy = -reach; dy <= reach && !found; ++dy) {
        for (let dx = -reach; dx <= reach && !found; ++dx) {
          const u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < b.width && v < b.height) found = near(i, (v * b.width + u) * 4);
        }
      }
      if (!found) ++differing;
    }
  }
  return differing / (a.width * a.height);
}

/// How far two pictures are apart, the larger of the two ways.
function pixelsApart(a, b, levels = tolerance.levels, reach = tolerance.reach) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  return Math.max(oneWay(a, b, levels, reach), oneWay(b, a, levels, reach));
}

// Antialiasing: the browser smooths lines and glyph edges that the twin's
// renderer places a shade or a pixel apart, a half-covered pixel half-way
// between the line's colour and the background's. So a pixel counts as
// different when no pixel of the other picture within 1 pixel of it is within
// 128 levels (half the range) of it, and at most 0.1 % of the pixels may differ
// so. (Measured: 0.008 % for Tealwave, 0.001 % for Zephran; another filter's or
// another sensor's picture, 4.6 % and 1.1 %.)
const tolerance = { levels: 128, reach: 1, fraction: 0.001 };

/// A fresh working copy of the examples (with the GS-13 RESP file that the
/// README's Zephran session opens), in a new folder inside INSIDE (by default
/// the temporary directory).
function workingCopy(inside = os.tmpdir()) {
  const scratch = fs.mkdtempSync(path.join(inside, 'tz-twin-'));
  const work = path.join(scratch, 'examples');
  childProcess.execFileSync(path.join(top, 'tools/copy_examples.sh'),
                            [path.join(top, 'examples'), work]);
  fs.copyFileSync(requireFile(path.join(top, gs13), 'the GS-13 RESP file'),
                  path.join(work, 'RESPfiles', path.basename(gs13)));
  return work;
}
const gs13 = 'tests/data/real/resp/RESP.XX.NS306..SHZ.GS13.1.2180';

/// Runs the scripted twin: PROGRAM on SCRIPT (lines) in WORK with SCREEN; the
/// canvas at the end in PNG (a path) when asked. Returns the transcript.
function twin(program, lines, work, screen, png) {
  const session = requireFile(path.join(buildDir, 'bin/session'), 'the session tool');
  const args = [program, '-', '--dir', work, '--screen', `${screen.width}x${screen.height}`];
  if (png) args.push('--png', png);
  return childProcess.execFileSync(session, args, {
    input: lines.join('\n') + '\n', env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
    stdio: ['pipe', 'pipe', 'ignore'], maxBuffer: 64 << 20 }).toString();
}

/// Makes DIR the download folder of PAGE's browser.
async function downloadsInto(page, dir) {
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {
    behavior: 'allow', downloadPath: dir, browserContextId: page.browserContext().id });
  return cdp;
}

/// Waits until a file named like PATTERN has fully arrived in DIR; its path.
async function arrived(dir, pattern, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const done = fs.readdirSync(dir).filter((n) => pattern.test(n) && !n.endsWith('.crdownload'));
    if (done.length > 0 && !fs.readdirSync(dir).some((n) => n.endsWith('.crdownload')))
      return path.join(dir, done[0]);
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no download like ${pattern} arrived in ${dir}: ${fs.readdirSync(dir)}`);
}

/// The hooks of a test file of the page: before its tests the page is served,
/// chromium launched and a scratch folder of the file's own made (holding a
/// working copy of the examples, env.work, when EXAMPLES); after them all are
/// closed and the folder removed. Returns env, whose server, chromium, scratch
/// (and work) the hooks set.
function usePage({ examples = false } = {}) {
  const { after, before } = require('node:test');
  const env = {};
  before(async () => {
    requireFile(path.join(webDir, 'program.html'), 'the page (make web)');
    env.server = await serve(webDir);
    env.chromium = await launch();
    if (examples) {
      env.work = workingCopy();
      env.scratch = path.dirname(env.work);
    } else {
      env.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tz-page-'));
    }
  });
  after(async () => {
    await env.chromium?.close();
    await env.server?.close();
    if (env.scratch) fs.rmSync(env.scratch, { recursive: true, force: true });
  });
  return env;
}

module.exports = { top, webDir, buildDir, requireFile, serve, launch, usePage, viewports, openProgram, programReady,
                   closeProgram, stageSize, settle, pagePoint, click, clickElement, typeLine, typeFileName, canvasPixels, readPng,
                   pixelsApart, tolerance, workingCopy, gs13, twin, downloadsInto, arrived,
                   findChromium };
