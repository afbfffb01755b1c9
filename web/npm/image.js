// The image argument: {data, width, height}, data straight RGBA rows top to
// bottom in one of the three sample types the effect renders.

import { pythonTypeName } from './options.js';

// The sample types in the WebAssembly module's numbering (8-bit, 16-bit, float).
const SAMPLE_TYPES = [
  [Uint8Array, 0],
  [Uint8ClampedArray, 0],
  [Uint16Array, 1],
  [Float32Array, 2],
];

export function checkImage(image) {
  if (image === null || typeof image !== 'object' || !('data' in image)) {
    throw new TypeError(`image: expected an object {data, width, height}, got ${pythonTypeName(image)}`);
  }
  const { data, width, height } = image;
  const entry = SAMPLE_TYPES.find(([type]) => data instanceof type);
  if (!entry) {
    throw new TypeError('image: expected data of Uint8Array, Uint8ClampedArray, Uint16Array or Float32Array, got ' +
                        pythonTypeName(data));
  }
  for (const [name, value] of [['width', width], ['height', height]]) {
    if (typeof value !== 'number' || !Number.isInteger(value)) {
      throw new TypeError(`image: expected an integer ${name}, got ${pythonTypeName(value)}`);
    }
  }
  if (width < 1 || height < 1) {
    throw new RangeError(`image: expected at least one pixel, got ${width} x ${height}`);
  }
  if (width > 0x7fffffff || height > 0x7fffffff) {
    throw new RangeError(`image: expected at most 2147483647 rows and columns, got ${width} x ${height}`);
  }
  if (data.length !== width * height * 4) {
    throw new RangeError(`image: expected ${width} x ${height} x 4 = ${width * height * 4} samples, got ${data.length}`);
  }
  return { data, width, height, sampleType: entry[1] };
}
