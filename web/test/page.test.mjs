// The playground in Debian's chromium, headless, opened from disk: settings
// from the URL fragment and from the controls, the anchor dragged, the copied
// command run for real and the download, each compared with `velbrin render`
// on a real (opaque) photograph at 8 bits: 0 pixels may differ.

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import * as esbuild from 'esbuild';

import { cliArguments } from '../shared/settings.js';
import { launchChromium } from './chromium.mjs';
import { differingPixels, photoDir, readPixels, renderWithVelbrin, velbrinExe } from './fixtures.mjs';

const pagePath = process.env.VELBRIN_PAGE;
const photo = path.join(photoDir, 'chelsea.png');
const work = mkdtempSync(path.join(os.tmpdir(), 'velbrin-page-'));
const problems = [];
let browser;
let page;
let server;  // a static web server of the page alone

before(async () => {
  server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' }).end(readFileSync(pagePath));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  browser = await launchChromium();
  page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('request', (request) => {
    const local = /^(file|data|blob):/.test(request.url()) || request.url().startsWith(`http://127.0.0.1:${server.address().port}/`);
    if (!local) problems.push(`network request: ${request.url()}`);
  });
});

after(async () => {
  await browser?.close();
  server.close();
});

// Waits for the page to finish what `change` starts: the full-resolution
// result drawn and nothing pending.
async function settle(change) {
  await page.evaluate(() => { document.body.dataset.state = 'changing'; });
  await change();
  await page.waitForFunction(() => document.body.dataset.state === 'idle', { timeout: 60000 });
}

async function canvasPixels() {
  const { data, width, height } = await page.evaluate(() => {
    const canvas = document.getElementById('output');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { data: pixels.join(','), width: canvas.width, height: canvas.height };
  });
  return { data: Uint8Array.from(data.split(','), Number), width, height };
}

const commandText = (id) => page.$eval(`#${id}`, (element) => element.textContent);

// The page's `velbrin render` command, run for real on the photograph.
async function runCopiedCommand(name, input = photo) {
  const words = (await commandText('cmd-cli')).split(' ').map((w) => w.replace(/^'(.*)'$/, '$1'));
  assert.deepEqual(words.slice(0, 4), ['velbrin', 'render', path.basename(input), 'velbrin.png']);
  return renderWithVelbrin(input, path.join(work, `${name}.png`), words.slice(4));
}

async function inputByLabel(text) {
  const id = await page.$$eval('label', (labels, text) => labels.find((l) => l.textContent === text)?.htmlFor, text);
  assert.ok(id, `a control labelled "${text}"`);
  return page.$(`#${id}`);
}

test('the test chart, from a static web server', async () => {
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html#tiling=slide`);
  await page.waitForFunction(() => document.body.dataset.state === 'idle', { timeout: 60000 });
  const { width, height } = await canvasPixels();
  assert.deepEqual([width, height], [640, 480]);
  assert.equal(await commandText('cmd-cli'), 'velbrin render chart.png velbrin.png --tiling slide');
});

test('settings from the URL fragment, on a photograph from the file input', async () => {
  const fragment = '#distance=40&direction=64.27&weights=100,0,-100&tiling=repeat';
  await page.goto(`file://${pagePath}${fragment}`);
  await page.waitForFunction(() => document.body.dataset.state === 'idle', { timeout: 60000 });
  await settle(async () => {
    const input = await page.$('input[type=file]');
    await input.uploadFile(photo);
    await page.waitForFunction(() => document.getElementById('cmd-cli').textContent.includes('chelsea.png'));
  });
  assert.equal(await (await inputByLabel('Distance')).evaluate((e) => e.value), '40');
  const expected = renderWithVelbrin(photo, path.join(work, 'fragment.png'),
                                     cliArguments({ distance: 40, direction: 64.27, tiling: 'repeat' }));
  assert.equal(differingPixels(await canvasPixels(), expected), 0);
});

test('settings through the controls; the copied command gives the same picture', async () => {
  await settle(async () => {
    for (const [label, value] of [['Distance', '250.5'], ['Scale', '137'], ['Weight Green', '-45'], ['Direction', '301.7']]) {
      const input = await inputByLabel(label);
      await input.click({ clickCount: 3 });
      await input.type(value);
      await input.press('Tab');
    }
    await page.select(`#${await (await inputByLabel('Tiling')).evaluate((e) => e.id)}`, 'mirror');
  });
  const cli = await commandText('cmd-cli');
  for (const option of ['--distance 250.5', '--scale 137', '--weights 100,-45,-100', '--direction 301.7']) {
    assert.ok(cli.includes(option), `${cli} has ${option}`);
  }
  assert.ok(!cli.includes('--tiling'), 'mirror is the default');
  assert.equal(differingPixels(await canvasPixels(), await runCopiedCommand('controls')), 0);
  assert.match(page.url(), /#distance=250\.5&direction=301\.7&scale=137&weights=100%2C-45%2C-100$/);
  assert.match(await commandText('cmd-ffmpeg'), /filter_params=0\.5\|0\.5\|0\.501\|/);
  assert.match(await commandText('cmd-python'), /^velbrin\.render\(image, distance=250\.5, /);
  assert.match(await commandText('cmd-melt'), / -attach frei0r\.rq_velbrin anchor_x=0\.5 /);
});

test('the anchor dragged on the picture', async () => {
  const box = await (await page.$('#handle')).boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  await settle(async () => {
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let step = 1; step <= 5; ++step) await page.mouse.move(x - 12 * step, y + 7 * step);
    await page.mouse.up();
  });
  const anchorX = Number(await (await inputByLabel('Anchor X')).evaluate((e) => e.value));
  const anchorY = Number(await (await inputByLabel('Anchor Y')).evaluate((e) => e.value));
  assert.ok(anchorX < 451 / 2 - 20 && anchorY > 300 / 2 + 10, `anchor moved to ${anchorX}, ${anchorY}`);
  assert.ok((await commandText('cmd-cli')).includes(`--anchor ${anchorX},${anchorY}`));
  assert.equal(differingPixels(await canvasPixels(), await runCopiedCommand('anchor')), 0);
});

test('a slider pressed and let go without moving, then a typed value', async () => {
  await page.$eval('[aria-label="Rotation slider"]', (slider) => {
    slider.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    slider.dispatchEvent(new PointerEvent('pointerup', { bubbles: true }));
  });
  await settle(async () => {
    const input = await inputByLabel('Rotation');
    await input.click({ clickCount: 3 });
    await input.type('-17.25');
    await input.press('Tab');
  });
  assert.ok((await commandText('cmd-cli')).includes('--rotation -17.25'));
  assert.equal(differingPixels(await canvasPixels(), await runCopiedCommand('rotation')), 0);
});

test('16-bit and float worlds, shown as 8 bits as velbrin render writes them', async () => {
  for (const depth of ['32', '16']) {
    await settle(() => page.select('#depth', depth));
    assert.ok((await commandText('cmd-cli')).endsWith(`--depth ${depth}`));
    assert.equal(differingPixels(await canvasPixels(), await runCopiedCommand(`depth-${depth}`)), 0);
  }
});

test('the download is the picture shown', async () => {
  const downloads = mkdtempSync(path.join(work, 'downloads-'));
  const session = await page.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download');
  const file = path.join(downloads, 'velbrin.png');
  for (let i = 0; i < 100 && !existsSync(file); ++i) await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(readdirSync(downloads), ['velbrin.png']);
  assert.equal(differingPixels(readPixels(file), await canvasPixels()), 0);
  if (process.env.VELBRIN_SCREENSHOT) await page.screenshot({ path: process.env.VELBRIN_SCREENSHOT });
});

// A file handed over as a drop on the picture or a paste anywhere on the page.
async function handOver(how, file, type) {
  await settle(() => page.evaluate((how, name, type, base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name, { type }));
    if (how === 'drop') {
      document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    } else {
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true }));
    }
  }, how, path.basename(file), type, readFileSync(file).toString('base64')));
}

test('a JPEG dropped on the picture, a PNG pasted', async () => {
  await handOver('drop', path.join(photoDir, 'rocket.jpg'), 'image/jpeg');
  const dropped = await canvasPixels();
  assert.deepEqual([dropped.width, dropped.height], [640, 427]);
  assert.ok((await commandText('cmd-cli')).startsWith('velbrin render rocket.jpg velbrin.png'));
  const coffee = path.join(photoDir, 'coffee.png');
  await handOver('paste', coffee, 'image/png');
  assert.equal(differingPixels(await canvasPixels(), await runCopiedCommand('pasted', coffee)), 0);
});

test('the npm package bundled for the browser by esbuild', async () => {
  const app = path.join(process.env.VELBRIN_NPM_DIR, 'bundle-app.js');
  writeFileSync(app, `import * as velbrin from 'velbrin';
    const data = new Uint8ClampedArray(4 * 3 * 4).fill(200);
    const out = await velbrin.render({ data, width: 4, height: 3 }, { direction: 30 });
    document.title = [velbrin.info().name, out.data.constructor.name, out.width, out.height].join(' ');`);
  const bundle = await esbuild.build({ entryPoints: [app], bundle: true, write: false, format: 'esm', platform: 'browser' });
  const html = path.join(work, 'bundle.html');
  writeFileSync(html, `<!doctype html><title>-</title><script type="module">${bundle.outputFiles[0].text}</script>`);
  await page.goto(`file://${html}`);
  await page.waitForFunction(() => document.title !== '-', { timeout: 60000 });
  assert.equal(await page.title(), 'RQ Velbrin Uint8ClampedArray 4 3');
});

test('no console errors and no network requests', () => {
  assert.deepEqual(problems, []);
});
