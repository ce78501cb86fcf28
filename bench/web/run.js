#!/usr/bin/env node
// Measures the browser edition in Debian's headless chromium (puppeteer-core from
// tests/browser/, `make deps-web`), for BENCHMARKS.md's section "Browser edition":
// - transfer size: every file the page loads, raw and gzip -9, for each program,
//   and the single self-contained page;
// - first frame from navigation: the page's mark 'tz-first-frame' (set when the
//   model is first painted into the <canvas>), unthrottled and with the CPU
//   slowed 4x (Emulation.setCPUThrottlingRate);
// - timer wake-ups while idle: setTimeout, setInterval and requestAnimationFrame
//   callbacks counted by a wrapper injected before the page's scripts, over an
//   idle stretch while the program waits for input, with the main thread's task
//   time over the same stretch (Performance.getMetrics TaskDuration);
// - peak memory: the JS heap (JSHeapUsedSize), the wasm memory, and the peak RSS
//   (VmHWM) and anonymous memory of the renderer process that holds the tab (in a
//   browser of its own), beside a page of a few words.
//
//   node bench/web/run.js [--runs N] [--idle-seconds S] [--out FILE.json]
// The page is taken from TZ_WEB_DIR (default build/web); results are printed as
// JSON and as the Markdown table rows of BENCHMARKS.md.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const s = require('../../tests/browser/support');

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : fallback;
};
const runs = Number(option('--runs', 15));
const idleSeconds = Number(option('--idle-seconds', 5));
const outFile = option('--out', null);

const median = (xs) => {
  const v = [...xs].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

/// Bytes of every file the page of PROGRAM requested, raw and gzip -9.
async function transfer(browser, url, program) {
  const page = await browser.newPage();
  const urls = new Set();
  page.on('response', (r) => { if (r.ok()) urls.add(new URL(r.url()).pathname); });
  await page.goto(`${url}/program.html?program=${program}`);
  await page.waitForFunction(() => document.documentElement.dataset.waiting === 'yes' ||
                             document.querySelector('.dialog'), { timeout: 60000 });
  await page.close();
  const files = [...urls].map((name) => {
    const bytes = fs.readFileSync(path.join(s.webDir, name));
    return { name, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
  return { files, raw: files.reduce((t, f) => t + f.raw, 0),
           gzip: files.reduce((t, f) => t + f.gzip, 0) };
}

/// The first frame's mark in ms from navigation, in a fresh context each run.
async function firstFrames(browser, url, program, throttle) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(s.viewports[program]);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.goto(`${url}/program.html?program=${program}`);
    const mark = await page.waitForFunction(() => {
      const entry = performance.getEntriesByName('tz-first-frame')[0];
      return entry ? entry.startTime : null;
    }, { timeout: 60000 });
    times.push(await mark.jsonValue());
    await context.close();
  }
  return { runs, median: median(times), min: Math.min(...times), max: Math.max(...times) };
}

// Counts every timer and animation-frame callback the page's scripts are called back by.
function countTimers() {
  window.tzTimerCallbacks = 0;
  const wrap = (name) => {
    const original = window[name];
    window[name] = function (callback, ...rest) {
      if (typeof callback !== 'function') return original.call(window, callback, ...rest);
      return original.call(window, function (...args) {
        ++window.tzTimerCallbacks;
        return callback.apply(this, args);
      }, ...rest);
    };
  };
  wrap('setTimeout');
  wrap('setInterval');
  wrap('requestAnimationFrame');
}

async function metric(cdp, name) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === name).value;
}

/// The renderer process of BROWSER with the largest peak RSS: { hwm, anon } in kB,
/// its peak RSS (VmHWM) and its anonymous memory now (RssAnon: without the
/// mapped files of chromium itself, which every renderer shares).
function rendererPeakKb(browser) {
  const root = browser.process().pid;
  const parent = (pid) => {
    try {
      return Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
    } catch {
      return 0;
    }
  };
  let peak = { hwm: 0, anon: 0 };
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    let cmdline = '';
    try {
      cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch {
      continue;
    }
    if (!cmdline.includes('--type=renderer')) continue;
    let up = Number(pid);
    while (up > 1 && up !== root) up = parent(up);
    if (up !== root) continue;
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number((new RegExp(`${name}:\\s+(\\d+)`).exec(status) || [0, 0])[1]);
    if (field('VmHWM') > peak.hwm) peak = { hwm: field('VmHWM'), anon: field('RssAnon') };
  }
  return peak;
}

// What each program does before its idle stretch: the README's sessions.
const sessions = {
  'tealwave start screen': ['tealwave', async () => {}],
  'tealwave after the README session': ['tealwave', async (page) => {
    await s.click(page, 500, 300);
    await s.typeFileName(page, 'quake.sig');
    await s.click(page, 500, 300);
    await s.click(page, 600, 100);
    for (const line of ['lp2', '12', '0.7']) await s.typeLine(page, line);
  }],
  // The counter's own check: Ctrl+S's notice leaves the status line after 4 s,
  // one timer callback inside the stretch.
  'tealwave after Ctrl+S (a notice of 4 s)': ['tealwave', async (page) => {
    await s.click(page, 500, 300);
    await s.typeFileName(page, 'quake.sig');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Control');
  }],
  'zephran file dialogue': ['zephran', async () => {}],
  'zephran graph': ['zephran', async (page) => {
    await s.typeFileName(page, 'RESP.XX.STS2..BHZ');
    for (let i = 0; i < 4; ++i) await s.typeLine(page, '');
  }],
};

/// Idle wake-ups, main-thread task time and memory after a session, in a
/// browser of its own (so that its one page's renderer is the largest).
async function idleAndMemory(url, name) {
  const chromium = await s.launch();
  try {
    // The blank tab the browser starts with has a renderer of its own.
    for (const tab of await chromium.browser.pages()) await tab.close();
    return await idleAndMemoryIn(chromium.browser, url, name);
  } finally {
    await chromium.close();
  }
}

async function idleAndMemoryIn(browser, url, name) {
  const [program, act] = sessions[name];
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(countTimers);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  await page.setViewport(s.viewports[program]);
  await page.goto(`${url}/program.html?program=${program}`);
  await page.waitForFunction(() => document.documentElement.dataset.waiting === 'yes' ||
                             document.querySelector('.dialog'), { timeout: 60000 });
  await act(page);
  await new Promise((r) => setTimeout(r, 500)); // what the last input started settles
  const before = await page.evaluate(() => window.tzTimerCallbacks);
  const taskBefore = await metric(cdp, 'TaskDuration');
  await new Promise((r) => setTimeout(r, idleSeconds * 1000));
  const wakeUps = (await page.evaluate(() => window.tzTimerCallbacks)) - before;
  const taskMs = ((await metric(cdp, 'TaskDuration')) - taskBefore) * 1000;
  const heap = await metric(cdp, 'JSHeapUsedSize');
  const wasm = await page.evaluate(() => Module.HEAP8.buffer.byteLength);
  const renderer = rendererPeakKb(browser);
  await context.close();
  return { program, state: name, idle_seconds: idleSeconds, wake_ups: wakeUps,
           main_thread_task_ms: taskMs, js_heap_mb: heap / 1e6, wasm_memory_mb: wasm / 1e6,
           renderer_peak_rss_mb: renderer.hwm / 1024, renderer_anon_mb: renderer.anon / 1024 };
}

/// The floor of the renderer's memory: a page of a few words, in a browser of its own.
async function blankRenderer(url) {
  const chromium = await s.launch();
  try {
    const first = await chromium.browser.pages();
    const page = await chromium.browser.newPage();
    for (const tab of first) await tab.close();
    await page.goto(`${url}/blank.html`);
    await new Promise((r) => setTimeout(r, 1000));
    const renderer = rendererPeakKb(chromium.browser);
    return { peak_rss_mb: renderer.hwm / 1024, anon_mb: renderer.anon / 1024 };
  } finally {
    await chromium.close();
  }
}

async function main() {
  s.requireFile(path.join(s.webDir, 'program.html'), 'the page (make web)');
  const server = await s.serve(s.webDir);
  const chromium = await s.launch();
  const results = { chromium: await chromium.browser.version(), web_dir: s.webDir,
                    transfer: {}, first_frame: {}, idle: [] };
  try {
    for (const program of ['tealwave', 'zephran'])
      results.transfer[program] = await transfer(chromium.browser, server.url, program);
    const single = path.join(s.webDir, 'tealwave-zephran.html');
    if (fs.existsSync(single)) {
      const bytes = fs.readFileSync(single);
      results.transfer.single_file = { raw: bytes.length,
                                       gzip: zlib.gzipSync(bytes, { level: 9 }).length };
    }
    for (const program of ['tealwave', 'zephran']) {
      for (const throttle of [1, 4]) {
        results.first_frame[`${program} x${throttle}`] =
          await firstFrames(chromium.browser, server.url, program, throttle);
      }
    }
    for (const name of Object.keys(sessions))
      results.idle.push(await idleAndMemory(server.url, name));
    results.blank_renderer = await blankRenderer(server.url);
  } finally {
    await chromium.close();
    await server.close();
  }
  const json = JSON.stringify(results, null, 2);
  if (outFile) fs.writeFileSync(outFile, json + '\n');
  console.log(json);
  console.log(table(results));
}

function table(r) {
  const kB = (n) => (n / 1000).toFixed(1);
  const ms = (n) => n.toFixed(1);
  const out = ['| program | files | raw kB | gzip kB |', '|---|---|---|---|'];
  for (const [program, t] of Object.entries(r.transfer)) {
    const names = t.files ? t.files.map((f) => `${f.name.slice(1)} ${kB(f.gzip)}`).join(', ') : '';
    out.push(`| ${program} | ${names} | ${kB(t.raw)} | ${kB(t.gzip)} |`);
  }
  out.push('', '| program | CPU | first frame, median ms (min to max) |', '|---|---|---|');
  for (const [key, f] of Object.entries(r.first_frame))
    out.push(`| ${key.split(' ')[0]} | ${key.split(' ')[1]} | ${ms(f.median)} (${ms(f.min)} to ${ms(f.max)}) |`);
  out.push('', '| waiting in | wake-ups in ' + r.idle[0]?.idle_seconds +
           ' s | main-thread tasks ms | JS heap MB | wasm memory MB | renderer peak RSS MB | renderer anonymous MB |',
           '|---|---|---|---|---|---|---|');
  for (const i of r.idle) {
    out.push(`| ${i.state} | ${i.wake_ups} | ${ms(i.main_thread_task_ms)} | ` +
             `${i.js_heap_mb.toFixed(1)} | ${i.wasm_memory_mb.toFixed(1)} | ${i.renderer_peak_rss_mb.toFixed(1)} | ` +
             `${i.renderer_anon_mb.toFixed(1)} |`);
  }
  out.push('', `A page of a few words in a browser of its own: renderer peak RSS ` +
           `${r.blank_renderer.peak_rss_mb.toFixed(1)} MB, anonymous ${r.blank_renderer.anon_mb.toFixed(1)} MB.`);
  return out.join('\n');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
