// The playground's settings (the npm package's render options) written out
// for the other ways to run the effect: `velbrin render`, the Python module,
// FFmpeg and melt through the frei0r filter's parameters, and the URL
// fragment, which uses the command line's option names and units.

import { DEFAULTS } from '../npm/options.js';

export { DEFAULTS };

const TILINGS = ['off', 'repeat', 'mirror', 'slide'];
const NUMBERS = ['distance', 'direction', 'scale', 'rotation', 'hue'];

// JavaScript's shortest text that reads back as the same double, which the
// command line's parser and Python's float() both read exactly.
const text = (n) => String(n);

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// The options that differ from the defaults, in the command line's order.
function changed(settings) {
  return Object.keys(DEFAULTS).filter((name) => settings[name] !== undefined && !same(settings[name], DEFAULTS[name]));
}

// `velbrin render` options, one value per option.
export function cliArguments(settings) {
  const args = [];
  for (const name of changed(settings)) {
    const value = settings[name];
    if (name === 'downsample') args.push('--downsample', `${value[0]}/${value[1]}`);
    else if (Array.isArray(value)) args.push(`--${name}`, value.map(text).join(','));
    else args.push(`--${name}`, typeof value === 'number' ? text(value) : value);
  }
  return args;
}

const shellWord = (word) => (/^[\w.,/:=+-]+$/.test(word) ? word : `'${word.replaceAll("'", "'\\''")}'`);

export function cliCommand(settings, input = 'in.png', output = 'out.png') {
  return ['velbrin', 'render', input, output, ...cliArguments(settings)].map(shellWord).join(' ');
}

const pythonValue = (value) => {
  if (typeof value === 'string') return `'${value}'`;
  if (Array.isArray(value)) return `(${value.map(pythonValue).join(', ')})`;
  return text(value);
};

export function pythonCall(settings) {
  const args = changed(settings).map((name) => `${name}=${pythonValue(settings[name])}`);
  return `velbrin.render(${['image', ...args].join(', ')})`;
}

// The frei0r filter's twelve values, in parameter order, for a frame of
// `width` x `height` pixels (README: the frei0r table).
export function frei0rValues(settings, width, height) {
  const s = { ...DEFAULTS, ...settings };
  const anchor = s.anchor ?? [width / 2, height / 2];
  return [
    anchor[0] / width,
    anchor[1] / height,
    s.distance / 500,
    s.direction / 360,
    s.scale / 1000,
    s.rotation / 360,
    ...s.weights.map((w) => (w + 200) / 400),
    s.hue / 360,
    s.blend === 'negative-add' ? 1 : 0,
    TILINGS.indexOf(s.tiling) / 3,
  ];
}

const FREI0R_NAMES = ['anchor_x', 'anchor_y', 'distance', 'direction', 'scale', 'rotation', 'weight_red',
                      'weight_green', 'weight_blue', 'hue_shift', 'negative_add', 'tiling'];

export function ffmpegCommand(settings, width, height, input = 'in.png', output = 'out.png') {
  const values = frei0rValues(settings, width, height).map((v, i) => (i === 10 ? (v ? 'y' : 'n') : text(v)));
  return `ffmpeg -i ${shellWord(input)} -vf "frei0r=filter_name=rq_velbrin:filter_params=${values.join('|')}" ` +
         `-frames:v 1 ${shellWord(output)}`;
}

export function meltCommand(settings, width, height, input = 'in.png', output = 'out.png') {
  const values = frei0rValues(settings, width, height);
  const params = values.map((v, i) => `${FREI0R_NAMES[i]}=${text(v)}`).join(' ');
  return `melt ${shellWord(input)} out=0 -attach frei0r.rq_velbrin ${params} -consumer avformat:${shellWord(output)}`;
}

// "#distance=40&direction=45&weights=100,0,-100&tiling=repeat": the
// command line's names and units, only what differs from the defaults.
export function toFragment(settings) {
  const args = cliArguments(settings);
  const pairs = [];
  for (let i = 0; i < args.length; i += 2) pairs.push(`${args[i].slice(2)}=${encodeURIComponent(args[i + 1])}`);
  return pairs.length ? `#${pairs.join('&')}` : '';
}

// The settings a fragment names; anything it cannot read is left at the
// default (the page checks values when it renders).
export function fromFragment(fragment) {
  const settings = structuredClone(DEFAULTS);
  const numbers = (v) => v.split(',').map(Number);
  for (const pair of fragment.replace(/^#/, '').split('&')) {
    const eq = pair.indexOf('=');
    if (eq < 0) continue;
    const name = pair.slice(0, eq);
    const value = decodeURIComponent(pair.slice(eq + 1));
    if (NUMBERS.includes(name) && Number.isFinite(Number(value))) settings[name] = Number(value);
    else if (name === 'weights' && numbers(value).length === 3 && numbers(value).every(Number.isFinite)) {
      settings.weights = numbers(value);
    } else if (name === 'anchor' && numbers(value).length === 2 && numbers(value).every(Number.isFinite)) {
      settings.anchor = numbers(value);
    } else if (name === 'downsample' && /^\d+\/\d+$/.test(value)) settings.downsample = value.split('/').map(Number);
    else if (name === 'depth' && ['8', '16', '32'].includes(value)) settings.depth = Number(value);
    else if (name === 'blend' && ['add', 'negative-add'].includes(value)) settings.blend = value;
    else if (name === 'tiling' && TILINGS.includes(value)) settings.tiling = value;
  }
  return settings;
}
