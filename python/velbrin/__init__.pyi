"""RQ Velbrin on NumPy arrays, bit-identical to `velbrin render`."""

from typing import Any, Literal, Optional, Tuple, TypedDict, Union

import numpy
import numpy.typing

__version__: str

_Image = Union[
    numpy.typing.NDArray[numpy.uint8],
    numpy.typing.NDArray[numpy.uint16],
    numpy.typing.NDArray[numpy.float32],
]

def render(
    image: _Image,
    *,
    anchor: Optional[Tuple[float, float]] = None,
    distance: float = 100.0,
    direction: float = 90.0,
    scale: float = 100.0,
    rotation: float = 0.0,
    weights: Tuple[float, float, float] = (100.0, 0.0, -100.0),
    hue: float = 0.0,
    blend: Literal["add", "negative-add"] = "add",
    tiling: Literal["off", "repeat", "mirror", "slide"] = "mirror",
    downsample: Tuple[int, int] = (1, 1),
    region: Optional[Tuple[int, int, int, int]] = None,
    render: Literal["smart", "legacy"] = "smart",
    depth: Optional[Literal[8, 16, 32]] = None,
    threads: Optional[int] = None,
) -> _Image:
    """Renders the effect on an H x W x 4 (straight RGBA), H x W x 3 (RGB) or
    H x W (grey) array of uint8, uint16 or float32 and returns a new H' x W' x 4
    array of the same dtype with straight alpha.

    The arguments mean what the options of `velbrin render` mean, in the same
    units and ranges: anchor in full-resolution pixels (None: the centre),
    distance in pixels, direction, rotation and hue in degrees, scale and
    weights in percent; downsample (N, D) with 1 <= N <= D; region
    (left, top, right, bottom) in render-resolution pixels (smart render only);
    depth the bits of the host's worlds (None: from the dtype); threads 1 to
    1024 (None: all cores). Raises ValueError for a value `velbrin render`
    refuses, TypeError or ValueError for an image it cannot take. Releases the
    GIL while rendering; the input array is never modified.
    """

class _Parameter(TypedDict, total=False):
    index: int
    name: str
    id: int
    type: str
    default: Any
    valid: Tuple[float, float]
    slider: Tuple[float, float]
    decimals: int
    percent: bool
    entries: list[str]
    collapsed: bool
    kept_inside_layer: bool

class _Info(TypedDict):
    name: str
    match_name: str
    category: str
    entry_point: str
    kind: str
    api_version: Tuple[int, int]
    support_url: str
    about: str
    version: str
    version_text: str
    out_flags: int
    out_flags2: int
    parameters: list[_Parameter]

def info() -> _Info:
    """What `velbrin info` shows: the module's registration, about text,
    global setup and parameter table, as plain data."""
