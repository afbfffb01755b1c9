// The playground: controls built from the effect's own parameter table, a
// render thread, previews at reduced resolution while a control moves, the
// full-resolution result in <canvas id="output">, and the settings written
// out for the other ways to run the effect and kept in the URL fragment.

import { DEFAULTS, cliCommand, ffmpegCommand, fromFragment, meltCommand, pythonCall, toFragment } from '../shared/settings.js';

const $ = (id) => document.getElementById(id);
const output = $('output');
const original = $('original');
const stage = $('stage');
const handle = $('handle');

const CHART_SIZE = [640, 480];
const PREVIEW_PIXELS = 250000;  // above this a preview renders at 1/4, else at 1/2

// ---- the render thread ---------------------------------------------------

const workerUrl = URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' }));
const worker = new Worker(workerUrl);
const replies = new Map();
let nextId = 1;
worker.onmessage = ({ data }) => {
  replies.get(data.id)(data);
  replies.delete(data.id);
};
function ask(request, transfer = []) {
  const id = nextId++;
  return new Promise((resolve) => {
    replies.set(id, resolve);
    worker.postMessage({ ...request, id }, transfer);
  });
}

// ---- state ----------------------------------------------------------------

let settings = fromFragment(location.hash);
let source = null;        // {pixels: ImageData, name}
let controls = new Map(); // settings key -> function that shows its value
let wanted = null;        // the render asked for next: 'preview' or 'full'
let running = false;
let shown = null;         // the options of the full render the canvas shows, as JSON

function setState(state) { document.body.dataset.state = state; }

// ---- rendering --------------------------------------------------------------

function renderOptions(preview) {
  const options = { ...settings, downsample: [1, 1], region: null };
  if (preview) {
    const pixels = source.pixels.width * source.pixels.height;
    options.downsample = [1, pixels > PREVIEW_PIXELS ? 4 : 2];
  }
  return options;
}

function request(kind) {
  if (!source) return;
  // A full render asked for stays asked for, whatever preview comes after.
  wanted = kind === 'full' || wanted === 'full' ? 'full' : 'preview';
  setState('rendering');
  if (!running) pump();
}

async function pump() {
  running = true;
  while (wanted) {
    const preview = wanted === 'preview';
    wanted = null;
    const { width, height } = source.pixels;
    const options = renderOptions(preview);
    const key = JSON.stringify(options);
    if (!preview && key === shown) continue;  // asked twice as a drag ends
    const pixels = source.pixels.data.slice().buffer;
    const reply = await ask({ kind: 'render', pixels, width, height, options }, [pixels]);
    if (reply.error) {
      $('message').textContent = reply.error;
      shown = null;
      continue;
    }
    $('message').textContent = '';
    draw(reply, preview);
    shown = preview ? null : key;
    $('time').textContent = `${preview ? 'preview' : 'render'} ${reply.width}×${reply.height}: ${reply.ms.toFixed(1)} ms`;
    // The full-resolution render once the hand stops.
    if (preview && !wanted && !dragging) wanted = 'full';
  }
  running = false;
  if (!dragging) setState('idle');
}

function draw(reply, preview) {
  const image = new ImageData(new Uint8ClampedArray(reply.pixels), reply.width, reply.height);
  const context = output.getContext('2d');
  if (!preview) {
    context.putImageData(image, 0, 0);
    return;
  }
  const small = new OffscreenCanvas(reply.width, reply.height);
  small.getContext('2d').putImageData(image, 0, 0);
  context.clearRect(0, 0, output.width, output.height);
  context.imageSmoothingEnabled = true;
  context.drawImage(small, 0, 0, output.width, output.height);
}

// ---- the picture ------------------------------------------------------------

function useImage(pixels, name) {
  source = { pixels, name };
  shown = null;
  for (const canvas of [output, original]) {
    canvas.width = pixels.width;
    canvas.height = pixels.height;
  }
  original.getContext('2d').putImageData(pixels, 0, 0);
  showSettings();
  request('full');
}

async function loadFile(file) {
  if (!file) return;
  try {
    const bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    settings.anchor = null;
    useImage(context.getImageData(0, 0, bitmap.width, bitmap.height), file.name || 'pasted.png');
  } catch (error) {
    $('message').textContent = `This picture cannot be read: ${error.message}`;
  }
}

$('file').addEventListener('change', (e) => loadFile(e.target.files[0]));
stage.addEventListener('dragover', (e) => e.preventDefault());
stage.addEventListener('drop', (e) => { e.preventDefault(); loadFile(e.dataTransfer.files[0]); });
document.addEventListener('paste', (e) => {
  const item = [...e.clipboardData.items].find((i) => i.type.startsWith('image/'));
  if (item) loadFile(item.getAsFile());
});

// ---- controls -----------------------------------------------------------------

let dragging = false;

// A drag ends wherever the pointer is let go, whether or not the value moved
// (a slider sends no change event then), and the full-resolution render follows.
function endDrag() {
  if (!dragging) return;
  dragging = false;
  request('full');
}
window.addEventListener('pointerup', endDrag);
window.addEventListener('pointercancel', endDrag);

function changed(final) {
  showSettings();
  request(final ? 'full' : 'preview');
}

function numberControl(parent, { id, label, unit, min, max, sliderMin, sliderMax, get, set }) {
  const row = document.createElement('div');
  row.className = 'control';
  row.innerHTML = `<label for="${id}">${label}</label><input type="range" aria-label="${label} slider" step="any">` +
                  `<input type="number" id="${id}" step="any">`;
  const [, slider, box] = row.children;
  if (unit) box.title = unit;
  Object.assign(slider, { min: sliderMin, max: typeof sliderMax === 'function' ? sliderMax() : sliderMax });
  if (Number.isFinite(min)) Object.assign(box, { min, max });
  slider.addEventListener('pointerdown', () => { dragging = true; });
  slider.addEventListener('input', () => { set(Number(slider.value)); box.value = slider.value; changed(false); });
  slider.addEventListener('change', () => { dragging = false; set(Number(slider.value)); changed(true); });
  box.addEventListener('change', () => {
    if (box.value === '' || !box.checkValidity()) return;
    set(Number(box.value));
    changed(true);
  });
  parent.append(row);
  return () => {
    if (typeof sliderMax === 'function') slider.max = sliderMax();
    box.value = String(get());
    slider.value = String(get());
  };
}

function choiceControl(parent, { id, label, entries, get, set }) {
  const row = document.createElement('div');
  row.className = 'control';
  row.innerHTML = `<label for="${id}">${label}</label><select id="${id}"></select>`;
  const select = row.lastChild;
  for (const entry of entries) select.add(new Option(entry, entry.toLowerCase().replace(' ', '-')));
  select.addEventListener('change', () => { set(select.value); changed(true); });
  parent.append(row);
  return () => { select.value = get(); };
}

const anchorOf = () => settings.anchor ?? [source.pixels.width / 2, source.pixels.height / 2];
function setAnchor(axis, value) {
  const anchor = [...anchorOf()];
  anchor[axis] = value;
  settings.anchor = anchor;
}

// The settings key and the user's units of each of the module's parameters.
const KEYS = { Distance: 'distance', Direction: 'direction', Scale: 'scale', Rotation: 'rotation', 'Hue Shift': 'hue',
               'Blend Method': 'blend', Tiling: 'tiling' };
const WEIGHTS = ['Weight Red', 'Weight Green', 'Weight Blue'];

function buildControls(parameters) {
  const panel = $('controls');
  let parent = panel;
  const add = (key, show) => controls.set(key, [...(controls.get(key) ?? []), show]);
  for (const p of parameters) {
    const id = `control-${p.name.toLowerCase().replaceAll(' ', '-')}`;
    if (p.type === 'group start') {
      parent = document.createElement('fieldset');
      parent.innerHTML = `<legend>${p.name}</legend>`;
      panel.append(parent);
    } else if (p.type === 'group end') {
      parent = panel;
    } else if (p.type === 'point') {
      for (const [axis, name] of ['X', 'Y'].entries()) {
        add('anchor', numberControl(parent, {
          id: `${id}-${name.toLowerCase()}`, label: `${p.name} ${name}`, min: -Infinity, sliderMin: 0,
          sliderMax: () => (source ? [source.pixels.width, source.pixels.height][axis] : 1),
          get: () => (source ? anchorOf()[axis] : 0), set: (v) => setAnchor(axis, v),
        }));
      }
    } else if (p.type === 'float slider') {
      const weight = WEIGHTS.indexOf(p.name);
      const key = weight >= 0 ? 'weights' : KEYS[p.name];
      add(key, numberControl(parent, {
        id, label: p.name, min: p.valid[0], max: p.valid[1], sliderMin: p.slider[0], sliderMax: p.slider[1],
        get: () => (weight >= 0 ? settings.weights[weight] : settings[key]),
        set: (v) => { if (weight >= 0) settings.weights[weight] = v; else settings[key] = v; },
      }));
    } else if (p.type === 'angle') {
      const key = KEYS[p.name];
      add(key, numberControl(parent, {
        id, label: p.name, unit: 'degrees', min: -32768, max: 32767, sliderMin: 0, sliderMax: 360,
        get: () => settings[key], set: (v) => { settings[key] = v; },
      }));
    } else if (p.type === 'popup') {
      const key = KEYS[p.name];
      add(key, choiceControl(parent, { id, label: p.name, entries: p.entries, get: () => settings[key],
                                       set: (v) => { settings[key] = v; } }));
    }
  }
}

// ---- the anchor handle ----------------------------------------------------------

function imagePoint(event) {
  const box = output.getBoundingClientRect();
  return [(event.clientX - box.left) * output.width / box.width, (event.clientY - box.top) * output.height / box.height];
}
handle.addEventListener('pointerdown', (e) => { dragging = true; handle.setPointerCapture(e.pointerId); });
handle.addEventListener('pointermove', (e) => {
  if (!dragging || !handle.hasPointerCapture(e.pointerId)) return;
  settings.anchor = imagePoint(e).map((v) => Math.round(v * 100) / 100);
  changed(false);
});
handle.addEventListener('pointerup', (e) => {
  if (!handle.hasPointerCapture(e.pointerId)) return;
  handle.releasePointerCapture(e.pointerId);
  dragging = false;
  changed(true);
});
handle.addEventListener('keydown', (e) => {
  const step = e.shiftKey ? 10 : 1;
  const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
  if (!moves[e.key] || !source) return;
  e.preventDefault();
  settings.anchor = anchorOf().map((v, i) => v + moves[e.key][i]);
  changed(true);
});

function placeHandle() {
  if (!source) return;
  const box = output.getBoundingClientRect();
  const stageBox = stage.getBoundingClientRect();
  const [x, y] = anchorOf();
  handle.style.left = `${box.left - stageBox.left + stage.scrollLeft + x * box.width / output.width}px`;
  handle.style.top = `${box.top - stageBox.top + stage.scrollTop + y * box.height / output.height}px`;
  handle.setAttribute('aria-valuetext', `Anchor ${x}, ${y} pixels`);
}
new ResizeObserver(placeHandle).observe(output);

// ---- the settings written out ------------------------------------------------------

function showSettings() {
  for (const shows of controls.values()) shows.forEach((show) => show());
  $('depth').value = String(settings.depth ?? 8);
  placeHandle();
  if (!source) return;
  const { width, height } = source.pixels;
  const name = source.name;
  $('cmd-cli').textContent = cliCommand(settings, name, 'velbrin.png');
  $('cmd-python').textContent = pythonCall(settings);
  $('cmd-ffmpeg').textContent = ffmpegCommand(settings, width, height, name, 'velbrin.png');
  $('cmd-melt').textContent = meltCommand(settings, width, height, name, 'velbrin.png');
  const s = { ...DEFAULTS, ...settings };
  const [x, y] = anchorOf();
  const rows = [
    ['Anchor', `${x}, ${y} px`, `${x}, ${height - y} (y up)`],
    ['Distance', `${s.distance} px`], ['Direction', `${s.direction}°`], ['Scale', `${s.scale} %`],
    ['Rotation', `${s.rotation}°`], ['Weight Red', `${s.weights[0]} %`], ['Weight Green', `${s.weights[1]} %`],
    ['Weight Blue', `${s.weights[2]} %`], ['Hue Shift', `${s.hue}°`],
    ['Blend Method', s.blend === 'add' ? 'Add' : 'Negative Add'], ['Tiling', s.tiling[0].toUpperCase() + s.tiling.slice(1)],
  ];
  $('host-values').tBodies[0].replaceChildren(...rows.map(([label, host, ofx = host]) => {
    const tr = document.createElement('tr');
    for (const text of [label, host, ofx]) tr.insertCell().textContent = text;
    return tr;
  }));
  const fragment = toFragment(settings);
  if (fragment !== location.hash) history.replaceState(null, '', fragment || location.pathname);
}

window.addEventListener('hashchange', () => {
  settings = fromFragment(location.hash);
  showSettings();
  request('full');
});

// ---- toolbar ------------------------------------------------------------------------

$('before').addEventListener('change', (e) => { original.hidden = !e.target.checked; });
$('zoom-fit').addEventListener('click', () => { stage.classList.add('fit'); placeHandle(); });
$('zoom-1').addEventListener('click', () => { stage.classList.remove('fit'); placeHandle(); });
$('depth').addEventListener('change', (e) => {
  settings.depth = e.target.value === '8' ? null : Number(e.target.value);
  changed(true);
});
$('download').addEventListener('click', () => {
  output.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'velbrin.png';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, 'image/png');
});

// ---- start ---------------------------------------------------------------------------

const { info } = await ask({ kind: 'info' });
buildControls(info.parameters);
const chart = await ask({ kind: 'chart', width: CHART_SIZE[0], height: CHART_SIZE[1] });
if (!source) useImage(new ImageData(new Uint8ClampedArray(chart.pixels), ...CHART_SIZE), 'chart.png');
