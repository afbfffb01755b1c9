// The page's render thread: the WebAssembly module (createVelbrinWasm, defined
// by the script placed before this one) renders here, so the page never
// freezes. Messages: {id, kind: 'info' | 'chart' | 'render', ...}.
/* global createVelbrinWasm */
const ready = createVelbrinWasm();

function render(wasm, { pixels, width, height, options }) {
  const bytes = new Uint8Array(pixels);
  const at = wasm._malloc(bytes.length);
  try {
    wasm.HEAPU8.set(bytes, at);
    const start = performance.now();
    const result = wasm.render(at, width, height, 0, options);
    const ms = performance.now() - start;
    if (result.error) return { error: result.message };
    return { pixels: result.data.buffer, width: result.width, height: result.height, ms };
  } finally {
    wasm._free(at);
  }
}

self.onmessage = async ({ data: request }) => {
  const wasm = await ready;
  let reply;
  if (request.kind === 'info') reply = { info: wasm.info() };
  else if (request.kind === 'chart') reply = { pixels: wasm.testChart(request.width, request.height).buffer };
  else reply = render(wasm, request);
  reply.id = request.id;
  self.postMessage(reply, reply.pixels ? [reply.pixels] : []);
};
