// Builds the playground as one self-contained page: the page's script bundled
// by esbuild, the render thread's script (the WebAssembly module's loader,
// with the module inlined, then worker.js) and the style sheet, all inside
// index.html, so that it opens from disk without any request.
//
//   node build.mjs VELBRIN_WASM_CJS OUTPUT_HTML

import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import * as esbuild from 'esbuild';

const [wasmLoader, outputPath] = process.argv.slice(2);
const here = path.dirname(new URL(import.meta.url).pathname);
const read = (name) => readFileSync(path.join(here, name), 'utf8');

const app = await esbuild.build({
  entryPoints: [path.join(here, 'app.js')], bundle: true, write: false, format: 'esm', target: 'chrome100',
});
// Inside a <script> element nothing may close it early.
const inScript = (code) => code.replaceAll('</script', '<\\/script');

// The application script is a module (top-level await); inline modules need
// no request, so they run from file:// too.
const html = read('index.html')
  .replace('/*STYLE*/', () => read('style.css'))
  .replace('/*WORKER*/', () => inScript(`${readFileSync(wasmLoader, 'utf8')}\n${read('worker.js')}`))
  .replace('<script>/*APP*/</script>', () => `<script type="module">${inScript(app.outputFiles[0].text)}</script>`);
mkdirSync(path.dirname(outputPath), { recursive: true });
writeFileSync(outputPath, html);
