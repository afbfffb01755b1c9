/** RQ Velbrin on RGBA pixel arrays, the same bits as `velbrin render`. */

/** Straight RGBA rows, top to bottom: 8-bit, 16-bit file values (0-65535) or float. */
export type Samples = Uint8Array | Uint8ClampedArray | Uint16Array | Float32Array;

export interface Image<Data extends Samples = Samples> {
  data: Data;
  width: number;
  height: number;
}

/** The Python module's keyword arguments: same names, units, defaults and ranges. */
export interface RenderOptions {
  /** [x, y] in full-resolution layer pixels, y down; null: the layer centre. */
  anchor?: readonly [number, number] | null;
  /** Full-resolution pixels, -30000 to 30000. Default 100. */
  distance?: number;
  /** Degrees, 0 up, 90 right. Default 90. */
  direction?: number;
  /** Percent, 10 to 1000. Default 100. */
  scale?: number;
  /** Degrees. Default 0. */
  rotation?: number;
  /** Red, green and blue weights in percent, -1000 to 1000 each. Default [100, 0, -100]. */
  weights?: readonly [number, number, number];
  /** Hue shift in degrees. Default 0. */
  hue?: number;
  blend?: 'add' | 'negative-add';
  /** What fills positions outside the layer. Default 'mirror'. */
  tiling?: 'off' | 'repeat' | 'mirror' | 'slide';
  /** [N, D], 1 <= N <= D: render at N/D resolution. Default [1, 1]. */
  downsample?: readonly [number, number];
  /** [left, top, right, bottom] in render-resolution pixels, right and bottom exclusive (smart render only). */
  region?: readonly [number, number, number, number] | null;
  render?: 'smart' | 'legacy';
  /** Bits per channel of the host's worlds; null: from the array type. */
  depth?: 8 | 16 | 32 | null;
}

/**
 * Renders the effect. Throws TypeError for an argument of the wrong type,
 * RangeError for a value out of range, with the Python module's messages.
 */
export function render<Data extends Samples>(image: Image<Data>, options?: RenderOptions): Promise<Image<Data>>;

/** One parameter after the input layer; the fields after `collapsed` by type. */
export interface Parameter {
  index: number;
  name: string;
  id: number;
  type: string;
  /** Whether the control starts collapsed. */
  collapsed: boolean;
  /** Point: [x, y] percent of the layer; slider: the value; angle: degrees; popup: the entry's name. */
  default?: unknown;
  /** Popup: the host's 1-based number of the default entry. */
  default_1_based?: number;
  valid?: [number, number];
  slider?: [number, number];
  decimals?: number;
  percent?: boolean;
  entries?: string[];
  kept_inside_layer?: boolean;
}

export interface Info {
  name: string;
  match_name: string;
  category: string;
  entry_point: string;
  kind: string;
  api_version: [number, number];
  support_url: string;
  /** The about text, lines joined by newlines. */
  about: string;
  about_lines: string[];
  version: string;
  version_text: string;
  out_flags: number;
  out_flags2: number;
  /** The names of the set bits; a bit without a name as "0x..." */
  out_flag_names: string[];
  out_flag2_names: string[];
  parameters: Parameter[];
}

/** What `velbrin info` shows: registration, about text, global setup and parameters. */
export function info(): Info;

export const version: string;

declare const velbrin: { render: typeof render; info: typeof info; version: string };
export default velbrin;
