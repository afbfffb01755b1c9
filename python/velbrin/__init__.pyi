"""RQ Velbrin on NumPy arrays, bit-identical to `velbrin render`."""

from typing import Any, Literal, Optional, Sequence, Tuple, TypedDict, TypeVar, Union, overload

import numpy
import numpy.typing

__version__: str

# The sample types returned as they came in; float64 renders in float32.
_Sample = TypeVar("_Sample", numpy.uint8, numpy.uint16, numpy.float32, numpy.float64)
_Real = Union[float, int, numpy.floating[Any], numpy.integer[Any]]
_Integer = Union[int, numpy.integer[Any]]

@overload
def render(
    image: numpy.ndarray[Any, numpy.dtype[_Sample]],
    /,
    *,
    anchor: Optional[Sequence[_Real]] = None,
    distance: _Real = 100.0,
    direction: _Real = 90.0,
    scale: _Real = 100.0,
    rotation: _Real = 0.0,
    weights: Sequence[_Real] = (100.0, 0.0, -100.0),
    hue: _Real = 0.0,
    blend: Literal["add", "negative-add"] = "add",
    tiling: Literal["off", "repeat", "mirror", "slide"] = "mirror",
    downsample: Sequence[_Integer] = (1, 1),
    region: Optional[Sequence[_Integer]] = None,
    render: Literal["smart", "legacy"] = "smart",
    depth: Optional[Literal[8, 16, 32]] = None,
    threads: Optional[_Integer] = None,
    out: Optional[numpy.ndarray[Any, numpy.dtype[_Sample]]] = None,
) -> numpy.ndarray[Any, numpy.dtype[_Sample]]:
    """Renders the effect on an image array (H x W x 4, H x W x 3, H x W x 1,
    H x W, or an N x H x W x C stack of them; uint8, uint16, float32 or
    float64) and returns a new H' x W' x 4 array of the same dtype with
    straight alpha. See help(velbrin.render) for every argument."""

@overload
def render(
    image: numpy.typing.ArrayLike,
    /,
    *,
    anchor: Optional[Sequence[_Real]] = None,
    distance: _Real = 100.0,
    direction: _Real = 90.0,
    scale: _Real = 100.0,
    rotation: _Real = 0.0,
    weights: Sequence[_Real] = (100.0, 0.0, -100.0),
    hue: _Real = 0.0,
    blend: Literal["add", "negative-add"] = "add",
    tiling: Literal["off", "repeat", "mirror", "slide"] = "mirror",
    downsample: Sequence[_Integer] = (1, 1),
    region: Optional[Sequence[_Integer]] = None,
    render: Literal["smart", "legacy"] = "smart",
    depth: Optional[Literal[8, 16, 32]] = None,
    threads: Optional[_Integer] = None,
    out: Optional[numpy.ndarray[Any, Any]] = None,
) -> numpy.ndarray[Any, Any]:
    """Anything numpy.asarray turns into one of the accepted arrays (a PIL
    image, nested lists); the result has the dtype of that array."""

class _Parameter(TypedDict, total=False):
    index: int
    name: str
    id: int
    type: str
    collapsed: bool
    default: Any
    default_1_based: int
    valid: Tuple[float, float]
    slider: Tuple[float, float]
    decimals: int
    percent: bool
    entries: list[str]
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
    about_lines: list[str]
    version: str
    version_text: str
    out_flags: int
    out_flags2: int
    out_flag_names: list[str]
    out_flag2_names: list[str]
    parameters: list[_Parameter]

def info() -> _Info:
    """What `velbrin info` shows: the module's registration, about text,
    global setup and parameter table, as plain data."""
