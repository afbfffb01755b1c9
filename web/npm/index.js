// RQ Velbrin for JavaScript: the effect's WebAssembly build, the same bits as
// `velbrin render` and the Python module.

import createVelbrinWasm from './velbrin-wasm.cjs';
import { checkImage } from './image.js';
import { renderArguments } from './options.js';

const wasm = await createVelbrinWasm();

/**
 * Renders the effect on `image` ({data, width, height}, straight RGBA) and
 * resolves to a new image of the same array type.
 */
export async function render(image, options = {}) {
  const layer = checkImage(image);
  const args = renderArguments(options);
  const bytes = new Uint8Array(layer.data.buffer, layer.data.byteOffset, layer.data.byteLength);
  const pixels = wasm._malloc(bytes.length);
  if (pixels === 0) throw new RangeError('image: not enough memory for the layer');
  let result;
  try {
    wasm.HEAPU8.set(bytes, pixels);
    result = wasm.render(pixels, layer.width, layer.height, layer.sampleType, args);
  } finally {
    wasm._free(pixels);
  }
  if (result.error === 'range') throw new RangeError(result.message);
  if (result.error) throw new Error(result.message);
  const Type = layer.data.constructor;
  const data = new Type(result.data.buffer, 0, result.data.byteLength / Type.BYTES_PER_ELEMENT);
  return { data, width: result.width, height: result.height };
}

/** What `velbrin info` shows, as plain data (the Python module's info()). */
export function info() {
  return wasm.info();
}

export const version = info().version;

export default { render, info, version };
