// The page of the browser edition: paints the canvas model's operations into
// the <canvas> at the device pixel ratio, turns pointer and key events into the
// program's events, and shows the status line, the dialogues, the help and the
// stored files as HTML beside and over the canvas. Every wait of the program
// is a promise here that an event resolves: nothing runs while it waits.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const program = params.get('program') === 'zephran' ? 'zephran' : 'tealwave';
  const programTitle = program === 'zephran' ? 'Zephran' : 'Tealwave';
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const ctx = canvas.getContext('2d');
  const families = ['TZ Serif', 'TZ Sans', 'TZ Mono'];
  const fontFiles = ['LiberationSerif-Regular.ttf', 'LiberationSans-Regular.ttf',
                     'LiberationMono-Regular.ttf'];

  // The display list as the program last sent it, in canvas pixels.
  let ops = [];
  let canvasWidth = 1000, canvasHeight = 760, background = 0xffffff;
  let scale = 1, cssWidth = 1000, cssHeight = 760;

  const rgb = (c) => '#' + c.toString(16).padStart(6, '0');

  function fillRects(g, s, op) {
    for (const [l, t, r, b] of op.r) {
      const x0 = Math.round(l * s), y0 = Math.round(t * s);
      g.fillRect(x0, y0, Math.round((r + 1) * s) - x0, Math.round((b + 1) * s) - y0);
    }
  }

  function drawOp(g, s, op) {
    if (op.k) {
      g.save();
      const [l, t, r, b] = op.k;
      const x0 = Math.round(l * s), y0 = Math.round(t * s);
      g.beginPath();
      g.rect(x0, y0, Math.round((r + 1) * s) - x0, Math.round((b + 1) * s) - y0);
      g.clip();
    }
    g.fillStyle = g.strokeStyle = rgb(op.c);
    if (op.r) {
      fillRects(g, s, op);
    } else if (op.l) {
      const [x1, y1, x2, y2, w] = op.l;
      g.lineWidth = s >= 2 ? w * s : Math.max(1, Math.round(w * s));
      g.lineCap = 'square';
      g.beginPath();
      g.moveTo((x1 + 0.5) * s, (y1 + 0.5) * s);
      g.lineTo((x2 + 0.5) * s, (y2 + 0.5) * s);
      g.stroke();
    } else if (op.t !== undefined) {
      g.font = op.p * s + 'px "' + families[op.f] + '"';
      g.textBaseline = 'alphabetic';
      g.fillText(op.t, op.x * s, op.y * s);
    }
    if (op.k) g.restore();
  }

  function paintArea(g, s, area) {
    g.save();
    if (area) {
      const [l, t, r, b] = area;
      const x0 = Math.round(l * s), y0 = Math.round(t * s);
      g.beginPath();
      g.rect(x0, y0, Math.round((r + 1) * s) - x0, Math.round((b + 1) * s) - y0);
      g.clip();
    }
    g.fillStyle = rgb(background);
    g.fillRect(0, 0, g.canvas.width, g.canvas.height);
    for (const op of ops) drawOp(g, s, op);
    g.restore();
  }

  // The canvas fits the space beside the status line with its aspect, at the
  // device pixel ratio, and is painted again whenever that changes.
  function layout() {
    const area = $('stage').getBoundingClientRect();
    const fit = Math.min(area.width / canvasWidth, area.height / canvasHeight);
    cssWidth = Math.max(1, Math.floor(canvasWidth * fit));
    cssHeight = Math.max(1, Math.floor(canvasHeight * fit));
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.width = Math.round(cssWidth * ratio);
    canvas.height = Math.round(cssHeight * ratio);
    scale = canvas.width / canvasWidth;
    paintArea(ctx, scale, null);
  }

  // The first frame of the model, marked for the benchmarks ('tz-first-frame').
  let painted = false;
  function markFirstFrame() {
    if (painted || ops.length === 0) return;
    painted = true;
    performance.mark('tz-first-frame');
  }

  function paint(json) {
    const changes = JSON.parse(json);
    paintChanges(changes);
    markFirstFrame();
  }

  function paintChanges(changes) {
    background = changes.bg;
    if (changes.w !== canvasWidth || changes.h !== canvasHeight) {
      canvasWidth = changes.w;
      canvasHeight = changes.h;
      ops = changes.ops;
      layout();
      return;
    }
    if (!changes.replace) {
      for (const op of changes.ops) {
        ops.push(op);
        drawOp(ctx, scale, op);
      }
      return;
    }
    ops = changes.ops;
    if (changes.all) paintArea(ctx, scale, null);
    else for (const area of changes.areas) paintArea(ctx, scale, area);
  }

  // Events, kept in order until the program takes them.
  const queue = [];
  let wake = null;
  let closed = false;
  let current = null;
  let modal = false;

  function push(event) {
    if (closed) return;
    const last = queue[queue.length - 1];
    if (event.kind === 1 && last && last.kind === 1 && last.buttons === event.buttons)
      queue[queue.length - 1] = event; // moves with the same buttons: the latest counts
    else queue.push(event);
    if (wake) wake();
  }

  // While the program waits for an event with no time limit, the page says so
  // (data-waiting on <html>, counted in data-waits): tests and benchmarks act
  // on a program that is at rest.
  const root = document.documentElement;
  let waits = 0;
  function waiting(on) {
    if (on) root.dataset.waits = String(++waits);
    root.dataset.waiting = on ? 'yes' : 'no';
  }

  async function nextEvent(timeout) {
    if (!closed && queue.length === 0 && timeout !== 0) {
      if (timeout < 0) waiting(true);
      await new Promise((resolve) => {
        const timer = timeout > 0 ? setTimeout(() => { wake = null; resolve(); }, timeout) : null;
        wake = () => { wake = null; if (timer !== null) clearTimeout(timer); resolve(); };
      });
      waiting(false);
    }
    if (closed) return 3;
    current = queue.shift() || null;
    return current ? current.kind : 0;
  }

  function eventNumber(which) {
    if (!current) return 0;
    return [current.x, current.y, current.buttons, current.ctrl ? 1 : 0][which] || 0;
  }

  function toCanvas(e) {
    const box = canvas.getBoundingClientRect();
    return { x: (e.clientX - box.left) * canvasWidth / box.width,
             y: (e.clientY - box.top) * canvasHeight / box.height };
  }

  function pointer(e) {
    if (modal || closed) return;
    e.preventDefault();
    const p = toCanvas(e);
    let buttons = (e.buttons & 1 ? 1 : 0) | (e.buttons & 2 ? 2 : 0);
    if (e.pointerType !== 'mouse' && e.type !== 'pointerup' && e.pressure > 0) buttons |= 1;
    if (e.type === 'pointerdown') canvas.setPointerCapture(e.pointerId);
    push({ kind: 1, x: p.x, y: p.y, buttons });
  }
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'])
    canvas.addEventListener(type, pointer);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  document.addEventListener('keydown', (e) => {
    if (closed) return;
    if (e.key === 'F1') { e.preventDefault(); toggleHelp(); return; }
    if (e.key === 'Escape' && !$('help').hidden) { toggleHelp(); return; }
    if (e.ctrlKey && (e.key === 's' || e.key === 'S')) {
      e.preventDefault();
      if (e.shiftKey) saveSvg(); else savePng();
      return;
    }
    if (modal || e.altKey || e.metaKey || e.key === 'Shift' || e.key === 'Control') return;
    if (e.target && e.target.tagName === 'INPUT') return;
    e.preventDefault();
    push({ kind: 2, key: e.key, ctrl: e.ctrlKey });
  });

  function dropKeys() {
    for (let i = queue.length - 1; i >= 0; --i) if (queue[i].kind === 2) queue.splice(i, 1);
  }

  function showCaret(x, top, bottom) {
    const caret = $('caret');
    caret.hidden = bottom < top;
    if (caret.hidden) return;
    const k = cssWidth / canvasWidth;
    const box = canvas.getBoundingClientRect(), stage = $('stage').getBoundingClientRect();
    caret.style.left = (box.left - stage.left + x * k) + 'px';
    caret.style.top = (box.top - stage.top + top * k) + 'px';
    caret.style.height = Math.max(1, (bottom - top + 1) * k) + 'px';
  }

  // Title and status line.
  let readout = '', notice = '', noticeTimer = null;
  function setTitle(title) { document.title = title; }
  function setStatus(hint, right) {
    $('hint').textContent = hint;
    readout = right;
    $('readout').textContent = notice || readout;
  }
  function showNotice(text) {
    notice = text;
    $('readout').textContent = notice;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice = ''; $('readout').textContent = readout; }, 4000);
  }

  // Dialogues: HTML over the canvas; the canvas takes no input meanwhile.
  let closeDialog = null;
  function dialog(build) {
    modal = true;
    return new Promise((resolve) => {
      const box = document.createElement('div');
      box.className = 'dialog';
      $('stage').appendChild(box);
      const finish = (value) => {
        modal = false;
        closeDialog = null;
        box.remove();
        queue.length = 0;
        resolve(value);
      };
      closeDialog = () => finish(null);
      build(box, finish);
    });
  }

  function placeAt(box, x, y) {
    const k = cssWidth / canvasWidth;
    const c = canvas.getBoundingClientRect(), stage = $('stage').getBoundingClientRect();
    box.style.left = Math.max(0, c.left - stage.left + x * k) + 'px';
    box.style.top = Math.max(0, c.top - stage.top + y * k) + 'px';
  }

  async function messageBox(text, x, y) {
    const parts = text.split('|');
    const captions = parts.length > 1 ? parts.slice(1) : ['OK'];
    const chosen = await dialog((box, finish) => {
      box.classList.add('message');
      placeAt(box, x, y);
      const question = document.createElement('p');
      question.textContent = parts[0];
      box.appendChild(question);
      const row = document.createElement('div');
      row.className = 'buttons';
      captions.forEach((caption, i) => {
        const button = document.createElement('button');
        button.textContent = caption;
        button.addEventListener('click', () => finish(i + 1));
        row.appendChild(button);
      });
      box.appendChild(row);
      box.addEventListener('keydown', (e) => { if (e.key === 'Escape') finish(1); });
      row.firstChild.focus();
    });
    return chosen === null ? 0 : chosen;
  }

  function patternOf(mask) {
    const text = mask.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
    return new RegExp('^' + text + '$', 'i');
  }

  function listFolder(folder, pattern) {
    const FS = Module.FS;
    const folders = [], files = [];
    for (const name of FS.readdir(folder).sort()) {
      if (name === '.' || name === '..') continue;
      const mode = FS.stat(folder + '/' + name).mode;
      if (FS.isDir(mode)) folders.push(name);
      else if (pattern.test(name)) files.push(name);
    }
    return { folders, files };
  }

  function joinPath(folder, name) {
    if (name.startsWith('/')) return name;
    const parts = (folder + '/' + name).split('/');
    const out = [];
    for (const part of parts) {
      if (part === '' || part === '.') continue;
      if (part === '..') out.pop(); else out.push(part);
    }
    return '/' + out.join('/');
  }

  async function selectFile(start, mask) {
    const pattern = patternOf(mask || '*');
    let folder = Module.FS.analyzePath(start).exists ? start : '/work';
    const chosen = await dialog((box, finish) => {
      box.classList.add('files');
      box.innerHTML = '<h2>Open a file</h2><div class="folder"></div><ul class="list"></ul>' +
        '<label>File name <input type="text" class="name" autocomplete="off"></label>' +
        '<div class="buttons"><button class="own">Open a file of your own…</button>' +
        '<input type="file" class="upload" hidden>' +
        '<button class="open">Open</button><button class="cancel">Cancel</button></div>';
      const name = box.querySelector('.name');
      const open = (typed) => {
        const path = joinPath(folder, typed);
        const info = Module.FS.analyzePath(path);
        if (info.exists && Module.FS.isDir(info.object.mode)) { folder = path; name.value = ''; fill(); return; }
        if (typed.trim() !== '') finish(path);
      };
      const fill = () => {
        box.querySelector('.folder').textContent = folder + '  (' + mask + ')';
        const list = box.querySelector('.list');
        list.textContent = '';
        const { folders, files } = listFolder(folder, pattern);
        const entries = (folder === '/' ? [] : ['..']).map((n) => [n, true])
          .concat(folders.map((n) => [n, true]), files.map((n) => [n, false]));
        for (const [entry, isFolder] of entries) {
          const item = document.createElement('li');
          item.textContent = isFolder ? entry + '/' : entry;
          item.className = isFolder ? 'dir' : 'file';
          item.addEventListener('click', () => { if (isFolder) open(entry); else name.value = entry; name.focus(); });
          item.addEventListener('dblclick', () => { if (!isFolder) open(entry); });
          list.appendChild(item);
        }
      };
      name.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') { e.preventDefault(); open(name.value); }
        if (e.key === 'Escape') finish('');
      });
      box.querySelector('.open').addEventListener('click', () => open(name.value));
      box.querySelector('.cancel').addEventListener('click', () => finish(''));
      const upload = box.querySelector('.upload');
      box.querySelector('.own').addEventListener('click', () => upload.click());
      upload.addEventListener('change', async () => {
        const file = upload.files[0];
        if (!file) return;
        const bytes = new Uint8Array(await file.arrayBuffer());
        Module.FS.writeFile(joinPath(folder, file.name), bytes);
        fill();
        name.value = file.name;
        name.focus();
      });
      fill();
      name.focus();
    });
    return chosen === null ? '\n' : chosen;
  }

  // Stored files: offered as downloads and kept in the page's store.
  const storeName = 'tealwave-zephran-files';
  function openStore() {
    return new Promise((resolve) => {
      if (!window.indexedDB) { resolve(null); return; }
      const request = indexedDB.open(storeName, 1);
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
    });
  }

  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = name;
    return a;
  }

  function listStored(path, bytes) {
    const name = path.split('/').pop();
    const list = $('stored');
    for (const item of list.querySelectorAll('li')) if (item.dataset.path === path) item.remove();
    const item = document.createElement('li');
    item.dataset.path = path;
    item.appendChild(download(name, new Blob([bytes])));
    list.appendChild(item);
    $('stored-panel').hidden = false;
  }

  async function storedFile(path) {
    const bytes = Module.FS.readFile(path);
    listStored(path, bytes);
    const db = await openStore();
    if (db) db.transaction('files', 'readwrite').objectStore('files').put(bytes, path);
  }

  async function restoreStored() {
    const db = await openStore();
    if (!db) return;
    const entries = await new Promise((resolve) => {
      const out = [];
      const request = db.transaction('files').objectStore('files').openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) { resolve(out); return; }
        out.push([cursor.key, cursor.value]);
        cursor.continue();
      };
      request.onerror = () => resolve(out);
    });
    for (const [path, bytes] of entries) {
      const folder = path.slice(0, path.lastIndexOf('/')) || '/';
      Module.FS.mkdirTree(folder);
      Module.FS.writeFile(path, bytes);
      listStored(path, bytes);
    }
  }

  // Ctrl+S and Ctrl+Shift+S: the canvas as a PNG or an SVG download.
  function stamp() {
    const d = new Date(), p = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + p(d.getMonth() + 1) + p(d.getDate()) + '-' + p(d.getHours()) +
      p(d.getMinutes()) + p(d.getSeconds());
  }

  function offer(name, blob) {
    const a = download(name, blob);
    document.body.appendChild(a);
    a.click();
    a.remove();
    showNotice('saved ' + name.split('.').pop().toUpperCase() + ' as ' + name);
  }

  function savePng() {
    const picture = document.createElement('canvas');
    picture.width = canvasWidth;
    picture.height = canvasHeight;
    paintArea(picture.getContext('2d'), 1, null);
    picture.toBlob((blob) => offer(program + '-' + stamp() + '.png', blob), 'image/png');
  }

  function saveSvg() {
    const esc = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    const out = ['<svg xmlns="http://www.w3.org/2000/svg" width="' + canvasWidth + '" height="' +
      canvasHeight + '" viewBox="0 0 ' + canvasWidth + ' ' + canvasHeight + '">',
      '<title>' + esc(document.title) + '</title>',
      '<rect width="100%" height="100%" fill="' + rgb(background) + '"/>'];
    const names = ['Liberation Serif', 'Liberation Sans', 'Liberation Mono'];
    ops.forEach((op, i) => {
      let shape = '';
      if (op.r) {
        shape = op.r.map(([l, t, r, b]) => '<rect x="' + l + '" y="' + t + '" width="' + (r - l + 1) +
          '" height="' + (b - t + 1) + '" fill="' + rgb(op.c) + '"/>').join('');
      } else if (op.l) {
        const [x1, y1, x2, y2, w] = op.l;
        shape = '<line x1="' + (x1 + 0.5) + '" y1="' + (y1 + 0.5) + '" x2="' + (x2 + 0.5) + '" y2="' +
          (y2 + 0.5) + '" stroke="' + rgb(op.c) + '" stroke-width="' + w + '" stroke-linecap="square"/>';
      } else if (op.t !== undefined) {
        shape = '<text x="' + op.x + '" y="' + op.y + '" font-family="' + names[op.f] + '" font-size="' +
          op.p + '" fill="' + rgb(op.c) + '" xml:space="preserve">' + esc(op.t) + '</text>';
      }
      if (op.k) {
        const [l, t, r, b] = op.k;
        out.push('<clipPath id="k' + i + '"><rect x="' + l + '" y="' + t + '" width="' + (r - l + 1) +
          '" height="' + (b - t + 1) + '"/></clipPath><g clip-path="url(#k' + i + ')">' + shape + '</g>');
      } else {
        out.push(shape);
      }
    });
    out.push('</svg>');
    offer(program + '-' + stamp() + '.svg', new Blob([out.join('\n')], { type: 'image/svg+xml' }));
  }

  // F1: the README's tour of the program, its files and its keys.
  function toggleHelp() {
    const help = $('help');
    if (help.hidden && !help.textContent) help.textContent = (window.tzHelp || {})[programTitle] || '';
    help.hidden = !help.hidden;
  }

  // Closing: the Quit button or the page's own close ends the program cleanly.
  function quit() {
    if (closed) return;
    closed = true;
    if (wake) wake();
    if (closeDialog) closeDialog();
  }
  $('quit').addEventListener('click', quit);
  window.addEventListener('pagehide', quit);

  function programEnded(status, message) {
    closed = true;
    $('caret').hidden = true;
    $('ended-text').textContent = status === 0 ? programTitle + ' has ended.'
      : programTitle + ' stopped: ' + message;
    $('ended').hidden = false;
  }

  function screen(which) {
    const area = $('stage').getBoundingClientRect();
    return Math.floor(which === 0 ? area.width : area.height);
  }

  window.addEventListener('resize', () => { layout(); });
  const ratioWatch = () => {
    matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)')
      .addEventListener('change', () => { layout(); ratioWatch(); }, { once: true });
  };
  ratioWatch();

  $('program-name').textContent = programTitle;
  document.title = programTitle;
  for (const link of document.querySelectorAll('a.switch'))
    link.hidden = link.dataset.program === program;

  window.Module = {
    noInitialRun: true,
    tzPage: { nextEvent, eventNumber, eventKey: () => (current && current.key) || '', dropKeys,
              paint, showCaret, screen, setTitle, setStatus, showNotice, messageBox, selectFile,
              storedFile, programName: () => program, programEnded,
              // A string for the program, in memory it frees.
              toC: (text) => {
                const size = Module.lengthBytesUTF8(text) + 1;
                const p = Module._malloc(size);
                Module.stringToUTF8(text, p, size);
                return p;
              } },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: async () => {
      // The fonts the canvas model measures, drawn from the same files.
      await Promise.all(fontFiles.map((file, i) => {
        const face = new FontFace(families[i], Module.FS.readFile('/fonts/' + file));
        document.fonts.add(face);
        return face.load();
      }));
      await restoreStored();
      layout();
      Module.callMain([]);
    },
  };
})();
