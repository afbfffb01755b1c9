"""RQ Velbrin on NumPy arrays: three moved, scaled and turned copies of the
image, one per colour channel, bit-identical to `velbrin render`."""

import numbers
import os
import sys
from concurrent.futures import ThreadPoolExecutor

try:
    import numpy
except ImportError:  # pragma: no cover - depends on the interpreter
    raise ImportError(f"velbrin needs NumPy, which {sys.executable} cannot import; install numpy for it") from None

try:
    from . import _velbrin
except ImportError as error:  # pragma: no cover - depends on the interpreter
    raise ImportError(f"velbrin's extension does not load in {sys.executable} (Python "
                      f"{sys.version_info.major}.{sys.version_info.minor}): {error}; "
                      f"build it for this Python with `pip install ./python`") from None

__all__ = ["render", "info"]
__version__ = _velbrin.__version__

_BLENDS = ("add", "negative-add")
_TILINGS = ("off", "repeat", "mirror", "slide")
_RENDERS = ("smart", "legacy")
_DEPTHS = (8, 16, 32)
# Sample types the effect takes as they are, and those it takes through one of them.
_NATIVE_DTYPES = (numpy.uint8, numpy.uint16, numpy.float32)
_RENDERED_AS = {numpy.dtype(numpy.float64): numpy.float32}


def _type_name(value):
    return type(value).__name__


def _real(name, value):
    # bool is an int to Python, but distance=True is never meant as 1.
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name}: expected a real number, got {_type_name(value)}")
    return float(value)


def _integer(name, value, least=-2**31, most=2**31 - 1):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name}: expected an integer, got {_type_name(value)}")
    if not least <= value <= most:
        raise ValueError(f"{name}: {value} is outside the range {least} to {most}")
    return int(value)


def _threads(name, value):
    return _integer(name, value, 1, 1024)


def _sequence(name, value, count, item, kind):
    if isinstance(value, (str, bytes)) or not hasattr(value, "__len__") or not hasattr(value, "__iter__"):
        raise TypeError(f"{name}: expected a sequence of {count} {kind}, got {_type_name(value)}")
    if len(value) != count:
        raise ValueError(f"{name}: expected a sequence of {count} {kind}, got one of length {len(value)}")
    return tuple(item(f"{name}[{i}]", v) for i, v in enumerate(value))


def _choice(name, value, choices):
    kind = str if isinstance(choices[0], str) else numbers.Integral
    fits = isinstance(value, kind) and not isinstance(value, bool)
    if fits and value in choices:
        return choices[choices.index(value)]
    error = ValueError if fits else TypeError
    raise error(f"{name}: expected one of {', '.join(repr(c) for c in choices)}, got {value!r}")


def _optional(check, name, value, *extra):
    return None if value is None else check(name, value, *extra)


def _layers(image):
    """The array the extension renders for `image`, how many frames it holds
    (None: not a stack) and the dtype of the result."""
    array = numpy.asarray(image)
    dtype = array.dtype
    if not dtype.isnative:
        dtype = dtype.newbyteorder("=")
        array = array.astype(dtype)
    if dtype not in _NATIVE_DTYPES and dtype not in _RENDERED_AS:
        raise TypeError(f"image: expected an array of uint8, uint16, float32 or float64, got {array.dtype}")
    if dtype in _RENDERED_AS:
        array = array.astype(_RENDERED_AS[dtype])
    stacked = array.ndim == 4
    frame_shape = array.shape[1:] if stacked else array.shape
    if not (len(frame_shape) == 2 or (len(frame_shape) == 3 and frame_shape[2] in (1, 3, 4))):
        raise ValueError("image: expected an H x W (grey), H x W x 1 (grey), H x W x 3 (RGB) or H x W x 4 (RGBA) "
                         f"array or an N x H x W x C stack of them, got shape {array.shape}")
    if len(frame_shape) == 3 and frame_shape[2] == 1:
        array = array[..., 0]
    if stacked and array.shape[0] == 0:
        raise ValueError(f"image: expected at least one frame, got shape {numpy.shape(image)}")
    return array, stacked, dtype


def render(image, /, *, anchor=None, distance=100.0, direction=90.0, scale=100.0, rotation=0.0,
           weights=(100.0, 0.0, -100.0), hue=0.0, blend="add", tiling="mirror", downsample=(1, 1), region=None,
           render="smart", depth=None, threads=None, out=None):
    """Renders the effect on an image array and returns a new array.

    The same bits as `velbrin render` on a file holding the same pixels with
    the same options: the arguments have the options' meanings, units,
    defaults and ranges.

    image: H x W x 4 (straight RGBA), H x W x 3 (RGB, full alpha), H x W x 1 or
        H x W (grey) array of uint8, uint16, float32 or float64, any strides and
        byte order, or anything numpy.asarray turns into one; or an N x H x W x C
        stack of such frames, each rendered with the same arguments, frames
        spread over the threads. Never modified.
    anchor: (x, y) in full-resolution layer pixels, y down; None: the layer centre.
    distance: in full-resolution pixels (-30000 to 30000).
    direction: degrees, 0 up, 90 right.
    scale: percent (10 to 1000).
    rotation: degrees.
    weights: red, green and blue weights in percent (-1000 to 1000 each).
    hue: hue shift in degrees.
    blend: 'add' or 'negative-add'.
    tiling: 'off', 'repeat', 'mirror' or 'slide': what fills positions outside the layer.
    downsample: (N, D), 1 <= N <= D: render at N/D resolution on both axes.
    region: (left, top, right, bottom) output request in render-resolution
        pixels, right and bottom exclusive (smart render only); the output is
        the request clipped to the layer. None: the whole layer.
    render: 'smart' (pre-render then render) or 'legacy' (the single-call render).
    depth: 8, 16 or 32 bits per channel of the host's worlds; None: 8 for
        uint8, 16 for uint16, 32 for float32 and float64.
        16 is the host's own 16-bit depth, whose full scale is 32768: a uint16
        image rendered at it comes back on that 15-bit scale, so even
        distance=0 changes about a third of its values by one (40000 becomes
        39999). depth=32 renders in float and keeps every uint16 value.
    threads: render threads, 1 to 1024; None: all cores.
    out: an array of the result's shape and dtype to write the result into;
        it is also what render returns.

    Returns an array of the input's dtype, H' x W' x 4 with straight alpha
    (N x H' x W' x 4 for a stack), H' x W' the render-resolution layer or the
    clipped region. float64 images render in float32 and come back as float64.

    Raises TypeError for an argument of the wrong type, ValueError for a value
    `velbrin render` refuses (with its message, the argument named as here) or
    an image of another shape, RuntimeError if the effect fails to render.
    The GIL is released while the effect renders.
    """
    options = dict(
        anchor=_optional(_sequence, "anchor", anchor, 2, _real, "real numbers"),
        distance=_real("distance", distance),
        direction=_real("direction", direction),
        scale=_real("scale", scale),
        rotation=_real("rotation", rotation),
        weights=_sequence("weights", weights, 3, _real, "real numbers"),
        hue=_real("hue", hue),
        blend=_choice("blend", blend, _BLENDS),
        tiling=_choice("tiling", tiling, _TILINGS),
        downsample=_sequence("downsample", downsample, 2, _integer, "integers"),
        region=_optional(_sequence, "region", region, 4, _integer, "integers"),
        render=_choice("render", render, _RENDERS),
        depth=_optional(_choice, "depth", depth, _DEPTHS),
        threads=_optional(_threads, "threads", threads),
    )
    if out is not None and not isinstance(out, numpy.ndarray):
        raise TypeError(f"out: expected a numpy.ndarray, got {_type_name(out)}")
    layers, stacked, dtype = _layers(image)
    if out is not None:
        # The result's shape follows from the layer and the options alone, so
        # a wrong out= is refused before anything renders.
        frames = (len(layers),) if stacked else ()
        shape = frames + _velbrin.result_shape(layers[0] if stacked else layers, **options) + (4,)
        if out.shape != shape or out.dtype != dtype:
            raise ValueError(f"out: expected an array of shape {shape} and dtype {dtype}, "
                             f"got shape {out.shape} and dtype {out.dtype}")
    if not stacked:
        result = _velbrin.render(layers, **options)
    else:
        # Frames are the parallel work: each renders on its share of the threads.
        total = options["threads"] or os.cpu_count() or 1
        workers = max(1, min(len(layers), total))
        options["threads"] = min(1024, max(1, total // workers))
        with ThreadPoolExecutor(max_workers=workers) as pool:
            result = numpy.stack(list(pool.map(lambda frame: _velbrin.render(frame, **options), layers)))
    if out is None:
        return result.astype(dtype, copy=False)
    if result.shape != out.shape:  # pragma: no cover - the shape is the module's to keep
        raise RuntimeError(f"the effect rendered shape {result.shape}, not the {out.shape} it announced")
    out[...] = result
    return out


def info():
    """What `velbrin info` shows, as plain data.

    A dict: name, match_name, category, entry_point, kind, api_version and
    support_url (what the module registers); about (its about text, lines
    joined by newlines) and about_lines; version, version_text, out_flags and
    out_flags2 (global setup) with out_flag_names and out_flag2_names; and
    parameters: one dict per parameter after the input layer, with index,
    name, id, type, collapsed (whether it starts collapsed) and, by type,
    default, valid and slider ranges, decimals, percent, popup entries. A
    popup's default is the name of its default entry; default_1_based is the
    host's 1-based number of that entry.
    """
    return _velbrin.info()
