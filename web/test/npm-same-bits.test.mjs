// The npm package under Node gives the very bits `velbrin render` gives, on
// real photographs at 8, 16 and 32 bits, with the command line the page
// writes out for the same settings.

import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { cliArguments } from '../shared/settings.js';
import { differingPixels, preparePhoto, renderWithVelbrin } from './fixtures.mjs';

const velbrin = await import(path.join(process.env.VELBRIN_NPM_DIR, 'node_modules/velbrin/index.js'));

const CASES = [
  {},
  // sin and cos of this angle are where the C libraries' last bits part.
  { direction: 64.27 },
  { direction: 64.27, distance: 37.5, scale: 87.5, rotation: 12.3, weights: [80, -35, 120], tiling: 'repeat' },
  { direction: 217.13, rotation: -33.3, hue: 47, blend: 'negative-add', tiling: 'off' },
  { direction: 301.7, distance: 120.25, scale: 250, tiling: 'slide', anchor: [100.5, 80.25] },
  { direction: 123.45, distance: -60, downsample: [1, 3], tiling: 'mirror' },
  { direction: 15.5, distance: 250, region: [40, 30, 200, 170], weights: [150, 60, -10] },
  { direction: 90.7, render: 'legacy', downsample: [2, 5], hue: -190.5 },
  { direction: 1.01, scale: 33, depth: 32, tiling: 'repeat' },
];

const work = mkdtempSync(path.join(os.tmpdir(), 'velbrin-npm-'));

for (const [depth, photo] of [[8, 'chelsea.png'], [16, 'coffee.png'], [32, 'rocket.jpg']]) {
  test(`${photo} at ${depth} bits`, async (t) => {
    const input = path.join(work, `${depth}.tif`);
    const image = preparePhoto(photo, depth, input);
    for (const [i, options] of CASES.entries()) {
      await t.test(JSON.stringify(options), async () => {
        const expected = renderWithVelbrin(input, path.join(work, `${depth}-${i}.tif`), cliArguments(options));
        const actual = await velbrin.render(image, options);
        assert.equal(actual.data.constructor, image.data.constructor);
        assert.deepEqual([actual.width, actual.height], [expected.width, expected.height]);
        assert.equal(differingPixels(actual, expected), 0);
      });
    }
  });
}

test('a Uint8ClampedArray comes back as one, and the input is left alone', async () => {
  const data = new Uint8ClampedArray(6 * 5 * 4).map((_, i) => (i * 53) % 256);
  const before = data.slice();
  const out = await velbrin.render({ data, width: 6, height: 5 }, { direction: 200 });
  assert.ok(out.data instanceof Uint8ClampedArray);
  assert.deepEqual(data, before);
});
