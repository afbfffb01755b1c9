// What the Node and browser tests share: where the photographs and
// `velbrin` are, the installed package, and raw pixels through pixels.py.

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';

export const here = path.dirname(new URL(import.meta.url).pathname);
export const velbrinExe = process.env.VELBRIN_EXE;
export const photoDir = process.env.VELBRIN_PHOTO_DIR;
if (!velbrinExe || !photoDir) throw new Error('VELBRIN_EXE and VELBRIN_PHOTO_DIR must be set');

const ARRAYS = { uint8: Uint8Array, uint16: Uint16Array, float32: Float32Array };

function pixelsCall(...args) {
  const rawPath = args.at(-1);
  const info = JSON.parse(execFileSync('/usr/bin/python3', [path.join(here, 'pixels.py'), ...args]));
  const bytes = readFileSync(rawPath);
  const Type = ARRAYS[info.type];
  const data = new Type(bytes.buffer, bytes.byteOffset, bytes.byteLength / Type.BYTES_PER_ELEMENT);
  return { data, width: info.width, height: info.height };
}

// `photo` as a straight-alpha TIFF of `depth` bits at `tifPath`, and its samples.
export const preparePhoto = (photo, depth, tifPath) =>
  pixelsCall('prepare', path.join(photoDir, photo), String(depth), tifPath, `${tifPath}.raw`);

export const readPixels = (file) => pixelsCall('dump', file, `${file}.raw`);

export function renderWithVelbrin(input, output, args) {
  execFileSync(velbrinExe, ['render', input, output, '--threads', '1', ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
  return readPixels(output);
}

// How many pixels differ anywhere in their four samples (bits, for floats).
export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  const bitsA = new Uint32Array(a.data.buffer.slice(a.data.byteOffset, a.data.byteOffset + a.data.byteLength));
  const bitsB = new Uint32Array(b.data.buffer.slice(b.data.byteOffset, b.data.byteOffset + b.data.byteLength));
  const perPixel = bitsA.length / (a.width * a.height);
  let count = 0;
  for (let p = 0; p < bitsA.length; p += perPixel) {
    for (let i = 0; i < perPixel; ++i) {
      if (bitsA[p + i] !== bitsB[p + i]) { ++count; break; }
    }
  }
  return count;
}
