// The keyword arguments of the Python module's render(), checked as it checks
// them, with its messages: unknown names and wrong types throw TypeError;
// integers beyond 32 bits, sequences of the wrong length and strings or
// numbers outside the choices throw RangeError where Python raises
// ValueError. Every other value is checked by the WebAssembly module itself,
// with the messages every other build gives (RangeError).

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
  depth: [8, 16, 32],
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

// What Python's repr() shows for the value that stands for this one there.
function pythonRepr(value) {
  if (value === null || value === undefined) return 'None';
  if (typeof value === 'string') return `'${value}'`;
  if (typeof value === 'boolean') return value ? 'True' : 'False';
  if (Array.isArray(value)) return `[${value.map(pythonRepr).join(', ')}]`;
  return String(value);
}

function real(name, value) {
  if (typeof value !== 'number') {
    throw new TypeError(`${name}: expected a real number, got ${pythonTypeName(value)}`);
  }
  return value;
}

function integer(name, value, least = -(2 ** 31), most = 2 ** 31 - 1) {
  if (typeof value !== 'number' || !Number.isInteger(value)) {
    throw new TypeError(`${name}: expected an integer, got ${pythonTypeName(value)}`);
  }
  if (value < least || value > most) {
    throw new RangeError(`${name}: ${value} is outside the range ${least} to ${most}`);
  }
  return value;
}

function sequence(name, value, length, element, what) {
  if (!Array.isArray(value) && !ArrayBuffer.isView(value)) {
    throw new TypeError(`${name}: expected a sequence of ${length} ${what}, got ${pythonTypeName(value)}`);
  }
  if (value.length !== length) {
    throw new RangeError(`${name}: expected a sequence of ${length} ${what}, got one of length ${value.length}`);
  }
  return Array.from(value, (item, i) => element(`${name}[${i}]`, item));
}

// A value of the choices' type that is none of them is a value error, any
// other a type error.
function choice(name, value) {
  const choices = CHOICES[name];
  const fits = typeof choices[0] === 'string' ? typeof value === 'string' : Number.isInteger(value);
  if (fits && choices.includes(value)) return value;
  const Failure = fits ? RangeError : TypeError;
  throw new Failure(`${name}: expected one of ${choices.map(pythonRepr).join(', ')}, got ${pythonRepr(value)}`);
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
  depth: (v) => (v === null ? null : choice('depth', v)),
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
