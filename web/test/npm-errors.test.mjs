// Wrong types throw TypeError and values out of range RangeError (where
// Python raises ValueError), with the Python module's messages; info() is the
// Python module's, field for field.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';

const velbrin = await import(path.join(process.env.VELBRIN_NPM_DIR, 'node_modules/velbrin/index.js'));

const layer = { data: new Uint8Array(8 * 8 * 4).map((_, i) => i % 256), width: 8, height: 8 };

const TYPE_ERRORS = [
  [{ distnace: 40 }, "render() got an unexpected keyword argument 'distnace'"],
  [{ threads: 2 }, "render() got an unexpected keyword argument 'threads'"],
  [{ distance: '40' }, 'distance: expected a real number, got str'],
  [{ hue: null }, 'hue: expected a real number, got NoneType'],
  [{ tiling: 2 }, "tiling: expected one of 'off', 'repeat', 'mirror', 'slide', got 2"],
  [{ blend: true }, "blend: expected one of 'add', 'negative-add', got True"],
  [{ weights: [1, 'a', 2] }, 'weights[1]: expected a real number, got str'],
  [{ weights: 3 }, 'weights: expected a sequence of 3 real numbers, got int'],
  [{ downsample: [1, 2.5] }, 'downsample[1]: expected an integer, got float'],
  [{ depth: '16' }, "depth: expected one of 8, 16, 32, got '16'"],
  [{ depth: 16.5 }, 'depth: expected one of 8, 16, 32, got 16.5'],
];

const RANGE_ERRORS = [
  [{ distance: 40000 }, 'distance 40000 is outside the range of Distance: -30000 to 30000'],
  [{ scale: 5 }, 'scale 5 is outside the range of Scale: 10 to 1000'],
  [{ weights: [0, 2000, 0] }, 'weights[1] 2000 is outside the range of Weight Green: -1000 to 1000'],
  [{ direction: 40000 },
   "direction 40000 does not fit the host's 16.16 fixed point: it must lie within -32768 to 32767.99998474121"],
  [{ hue: NaN }, "hue: 'nan' is not a finite number"],
  [{ tiling: 'wrap' }, "tiling: expected one of 'off', 'repeat', 'mirror', 'slide', got 'wrap'"],
  [{ depth: 12 }, 'depth: expected one of 8, 16, 32, got 12'],
  [{ weights: [1, 2] }, 'weights: expected a sequence of 3 real numbers, got one of length 2'],
  [{ downsample: [1, 2 ** 31] }, 'downsample[1]: 2147483648 is outside the range -2147483648 to 2147483647'],
  [{ region: [0, 0, 2 ** 33, 4] }, 'region[2]: 8589934592 is outside the range -2147483648 to 2147483647'],
  [{ downsample: [2, 1] }, 'downsample: (2, 1) must satisfy 1 <= N <= D'],
  [{ region: [20, 0, 30, 4] }, 'region 20,0,30,4 lies outside the 8x8 layer at the render resolution'],
  [{ region: [0, 0, 4, 4], render: 'legacy' },
   'region needs the smart render: the single-call render always renders the whole layer'],
];

test('arguments of the wrong type', async () => {
  for (const [options, message] of TYPE_ERRORS) {
    await assert.rejects(velbrin.render(layer, options), { name: 'TypeError', message });
  }
});

test('values out of range', async () => {
  for (const [options, message] of RANGE_ERRORS) {
    await assert.rejects(velbrin.render(layer, options), { name: 'RangeError', message });
  }
});

test('images it cannot take', async () => {
  await assert.rejects(velbrin.render([1, 2], {}), TypeError);
  await assert.rejects(velbrin.render({ data: new Int16Array(16), width: 2, height: 2 }),
                       { name: 'TypeError', message: /got Int16Array$/ });
  await assert.rejects(velbrin.render({ data: new Uint8Array(15), width: 2, height: 2 }),
                       { name: 'RangeError', message: 'image: expected 2 x 2 x 4 = 16 samples, got 15' });
  await assert.rejects(velbrin.render({ data: new Uint8Array(0), width: 0, height: 5 }),
                       { name: 'RangeError', message: 'image: expected at least one pixel, got 0 x 5' });
});

test("info() is the module's", () => {
  const info = velbrin.info();
  assert.equal(info.name, 'RQ Velbrin');
  assert.equal(info.version, velbrin.version);
  const distance = info.parameters.find((p) => p.name === 'Distance');
  assert.deepEqual([distance.default, distance.valid, distance.slider], [100, [-30000, 30000], [0, 500]]);
  assert.deepEqual(info.parameters.find((p) => p.name === 'Tiling').entries, ['Off', 'Repeat', 'Mirror', 'Slide']);
});

test("info() gives the Python module's info() field for field, in its order", () => {
  const pythonDir = process.env.VELBRIN_PYTHON_DIR;
  assert.ok(pythonDir, 'VELBRIN_PYTHON_DIR must name the built Python package (dist/python)');
  // JSON turns Python's tuples into arrays and None into null, as info() gives them.
  const python = JSON.parse(execFileSync('/usr/bin/python3', ['-c', 'import json, velbrin; print(json.dumps(velbrin.info()))'],
                                         { env: { ...process.env, PYTHONPATH: pythonDir } }));
  const info = velbrin.info();
  assert.deepStrictEqual(info, python);
  assert.equal(JSON.stringify(info), JSON.stringify(python));
});
