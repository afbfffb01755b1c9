// The WebAssembly build against the native one on one thread, on the frames of
// bench/python_bench.py (1920x1080, 8 bits, default settings):
//
//   node bench/web_bench.mjs TIMER MODULE NPM_DIR PAGE [ROUNDS]
//
// TIMER is velbrin_effect_frame_timer, MODULE the RQ_Velbrin.so it loads,
// NPM_DIR the staged npm package (build/wasm/web/npm), PAGE dist/web/index.html.
// The npm package under Node and the native path render in turn, one frame
// each per round, so that other load meets both alike; then the page in
// Debian's chromium: a preview at the effect's 1/4 downsample while a slider
// moves and the full frame once it stops, as the render thread times them.

import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const [timer, module, npmDir, pagePath, roundsText = '12'] = process.argv.slice(2);
const rounds = Number(roundsText);
const WIDTH = 1920, HEIGHT = 1080, WARM_UP = 2;

// As python_bench.py: smooth colour ramps with a soft alpha edge.
function frame() {
  const data = new Uint8Array(WIDTH * HEIGHT * 4);
  const q = (v) => Math.floor(v * 255 + 0.5);
  for (let y = 0; y < HEIGHT; ++y) {
    for (let x = 0; x < WIDTH; ++x) {
      const i = (y * WIDTH + x) * 4;
      data.set([q(x / WIDTH), q(y / HEIGHT), q((x + y) / (WIDTH + HEIGHT)), q(Math.min(Math.max(x / 64, 0), 1))], i);
    }
  }
  return data;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function nodeAgainstNative(data) {
  const velbrin = await import(path.join(path.resolve(npmDir), 'index.js'));
  const raw = path.join(mkdtempSync(path.join(os.tmpdir(), 'velbrin-bench-')), 'frame.rgba');
  writeFileSync(raw, data);
  const peer = spawn(timer, [module, raw, String(WIDTH), String(HEIGHT), '1'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: peer.stdout })[Symbol.asyncIterator]();
  const native = async () => {
    peer.stdin.write('render\n');
    return Number((await lines.next()).value.split(' ')[0]) * 1e3;
  };
  const wasm = async () => {
    const start = performance.now();
    await velbrin.render({ data, width: WIDTH, height: HEIGHT });
    return performance.now() - start;
  };
  const pairs = [];
  for (let i = 0; i < WARM_UP + rounds; ++i) {
    const [first, second] = i % 2 ? [native, wasm] : [wasm, native];
    const a = await first();
    const b = await second();
    if (i >= WARM_UP) pairs.push(i % 2 ? [a, b] : [b, a]);
  }
  peer.stdin.end();
  return pairs;  // [native ms, wasm ms]
}

async function inThePage(data) {
  const { launchChromium } = await import('../web/test/chromium.mjs');
  const browser = await launchChromium();
  const page = await browser.newPage();
  await page.goto(`file://${path.resolve(pagePath)}`);
  const idle = () => page.waitForFunction(() => document.body.dataset.state === 'idle', { timeout: 120000 });
  await idle();
  // The frame as a PNG through the file input.
  await page.evaluate(async (pixels, width, height) => {
    const canvas = new OffscreenCanvas(width, height);
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
    const transfer = new DataTransfer();
    transfer.items.add(new File([await canvas.convertToBlob()], 'frame.png', { type: 'image/png' }));
    const input = document.querySelector('input[type=file]');
    input.files = transfer.files;
    document.body.dataset.state = 'loading';
    input.dispatchEvent(new Event('change'));
  }, Array.from(data), WIDTH, HEIGHT);
  await idle();
  const timeText = () => page.$eval('#time', (e) => e.textContent);
  const previews = [], fulls = [];
  for (let i = 0; i < WARM_UP + rounds; ++i) {
    await page.evaluate((value) => {
      const slider = document.querySelector('[aria-label="Distance slider"]');
      slider.dispatchEvent(new PointerEvent('pointerdown'));
      slider.value = String(value);
      slider.dispatchEvent(new Event('input'));
    }, 100 + i);
    await page.waitForFunction(() => document.getElementById('time').textContent.startsWith('preview'));
    const preview = await timeText();
    await page.evaluate(() => {
      document.body.dataset.state = 'rendering';
      document.querySelector('[aria-label="Distance slider"]').dispatchEvent(new Event('change'));
    });
    await idle();
    const full = await timeText();
    if (i >= WARM_UP) {
      previews.push(Number(preview.match(/([\d.]+) ms/)[1]));
      fulls.push(Number(full.match(/([\d.]+) ms/)[1]));
    }
  }
  await browser.close();
  return { previews, fulls };
}

const data = frame();
const pairs = await nodeAgainstNative(data);
const nativeMs = median(pairs.map(([n]) => n));
const wasmMs = median(pairs.map(([, w]) => w));
const ratios = pairs.map(([n, w]) => w / n);
console.log(`WebAssembly against native, 1920x1080 8 bits, default settings, one thread, ${rounds} paired rounds`);
console.log(`  native (cli::Effect)          median ${nativeMs.toFixed(1)} ms`);
console.log(`  npm package under Node        median ${wasmMs.toFixed(1)} ms`);
console.log(`  WebAssembly / native          median ${median(ratios).toFixed(3)}  ` +
            `range ${Math.min(...ratios).toFixed(3)} to ${Math.max(...ratios).toFixed(3)}  (target 2.5)`);
const { previews, fulls } = await inThePage(data);
console.log(`  page, preview at 1/4          median ${median(previews).toFixed(1)} ms  (target 40)`);
console.log(`  page, full frame              median ${median(fulls).toFixed(1)} ms = ` +
            `${(median(fulls) / nativeMs).toFixed(3)} x native  (target 2.5)`);
