// The keyword arguments of the Python module's render(), checked for their
// JavaScript types: unknown names and wrong types throw TypeError with the
// Python module's wording. Values are checked later, by the WebAssembly
// module itself, with the messages every other build gives (RangeError).

export const DEFAULTS = Object.freeze({
  anchor: null,
  distance: 100.0,
  direction: 90.0,
  scale: 100.0,
  rotation: 0.0,
  weights: [100.0, 0.0, -100.0],
  hue: 0.0,
  blend: 'add',
  tiling: 'mirror',
  downsample: [1, 1],
  region: null,
  render: 'smart',
  depth: null,
});

const CHOICES = {
  blend: ['add', 'negative-add'],
  tiling: ['off', 'repeat', 'mirror', 'slide'],
  render: ['smart', 'legacy'],
};

// The name Python would give the value's type, as its messages show it.
export function pythonTypeName(value) {
  if (value === null || value === undefined) return 'NoneType';
  switch (typeof value) {
    case 'string': return 'str';
    case 'boolean': return 'bool';
    case 'number': return Number.isInteger(value) ? 'int' : 'float';
    case 'bigint': return 'int';
    case 'function': return 'function';
  }
  if (Array.isArray(value)) return 'list';
  return value.constructor?.name ?? 'object';
}

function pythonRepr(value) {
  return typeof value === 'string' ? `'${value}'` : String(value);
}

function real(name, value) {
  if (typeof value !== 'number') {
    throw new TypeError(`${name}: expected a real number, got ${pythonTypeName(value)}`);
  }
  return value;
}

function integer(name, value) {
  if (typeof value !== 'number' || !Number.isInteger(value)) {
    throw new TypeError(`${name}: expected an integer, got ${pythonTypeName(value)}`);
  }
  return value;
}

function sequence(name, value, length, element, what) {
  if (!Array.isArray(value) && !ArrayBuffer.isView(value)) {
    throw new TypeError(`${name}: expected a sequence of ${length} ${what}, got ${pythonTypeName(value)}`);
  }
  if (value.length !== length) {
    throw new TypeError(`${name}: expected a sequence of ${length} ${what}, got ${value.length} items`);
  }
  return Array.from(value, (item, i) => element(`${name}[${i}]`, item));
}

// A string is handed on as it is: one outside the choices is a value error,
// with the message of every other build.
function choice(name, value) {
  if (typeof value !== 'string') {
    const names = CHOICES[name].map((c) => `'${c}'`).join(', ');
    throw new TypeError(`${name}: expected one of ${names}, got ${pythonRepr(value)}`);
  }
  return value;
}

const CHECKS = {
  anchor: (v) => (v === null ? null : sequence('anchor', v, 2, real, 'real numbers')),
  distance: (v) => real('distance', v),
  direction: (v) => real('direction', v),
  scale: (v) => real('scale', v),
  rotation: (v) => real('rotation', v),
  weights: (v) => sequence('weights', v, 3, real, 'real numbers'),
  hue: (v) => real('hue', v),
  blend: (v) => choice('blend', v),
  tiling: (v) => choice('tiling', v),
  downsample: (v) => sequence('downsample', v, 2, integer, 'integers'),
  region: (v) => (v === null ? null : sequence('region', v, 4, integer, 'integers')),
  render: (v) => choice('render', v),
  depth: (v) => (v === null ? null : integer('depth', v)),
};

// Every argument, defaults filled in for those left out (or undefined).
export function renderArguments(options) {
  if (options === null || typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`render() options: expected an object, got ${pythonTypeName(options)}`);
  }
  for (const name of Object.keys(options)) {
    if (!Object.hasOwn(CHECKS, name)) {
      throw new TypeError(`render() got an unexpected keyword argument '${name}'`);
    }
  }
  const checked = {};
  for (const [name, check] of Object.entries(CHECKS)) {
    const value = options[name];
    checked[name] = value === undefined ? DEFAULTS[name] : check(value);
  }
  return checked;
}
