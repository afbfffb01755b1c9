"""Bad arguments raise the documented exceptions with messages that say what
was expected, never crash the interpreter, and never touch the input."""

import re
import subprocess

import numpy as np
import pytest

import velbrin

LAYER = np.arange(8 * 8 * 4, dtype=np.uint8).reshape(8, 8, 4)

VALUE_ERRORS = [
    # (arguments, message, the velbrin render options that give the same message with --names)
    ({"distance": 40000}, "distance 40000 is outside the range of Distance: -30000 to 30000", ["--distance", "40000"]),
    ({"scale": 5}, "scale 5 is outside the range of Scale: 10 to 1000", ["--scale", "5"]),
    ({"weights": (0, 2000, 0)}, "weights[1] 2000 is outside the range of Weight Green: -1000 to 1000", None),
    ({"direction": 40000},
     "direction 40000 does not fit the host's 16.16 fixed point: it must lie within -32768 to 32767.99998474121",
     ["--direction", "40000"]),
    ({"anchor": (0, 70000), "downsample": (1, 2)},
     "anchor[1] 70000 does not fit the host's 16.16 fixed point at 1/2 resolution: it must lie within -65536 to "
     "65535.99996948242", None),
    ({"hue": float("nan")}, "hue: 'nan' is not a finite number", ["--hue", "nan"]),
    ({"rotation": float("-inf")}, "rotation: '-inf' is not a finite number", ["--rotation=-inf"]),
    ({"anchor": (float("inf"), 0)}, "anchor[0]: 'inf' is not a finite number", None),
    ({"blend": "screen"}, "blend: 'screen' is not one of add|negative-add", ["--blend", "screen"]),
    ({"tiling": "wrap"}, "tiling: 'wrap' is not one of off|repeat|mirror|slide", ["--tiling", "wrap"]),
    ({"render": "fast"}, "render: 'fast' is not one of smart|legacy", ["--render", "fast"]),
    ({"depth": 12}, "depth: '12' is not one of 8|16|32", ["--depth", "12"]),
    ({"downsample": (2, 1)}, "downsample: (2, 1) must satisfy 1 <= N <= D", None),
    ({"downsample": (0, 4)}, "downsample: (0, 4) must satisfy 1 <= N <= D", None),
    ({"region": (20, 0, 30, 4)}, "region 20,0,30,4 lies outside the 8x8 layer at the render resolution",
     ["--region", "20,0,30,4"]),
    ({"region": (3, 3, 5, 5), "downsample": (1, 4)},
     "region 3,3,5,5 lies outside the 2x2 layer at the render resolution", None),
    ({"region": (0, 0, 4, 4), "render": "legacy"},
     "region needs the smart render: the single-call render always renders the whole layer",
     ["--region", "0,0,4,4", "--render", "legacy"]),
    ({"threads": 0}, "threads: 0 is outside the range 1 to 1024", ["--threads", "0"]),
    ({"threads": 2000}, "threads: 2000 is outside the range 1 to 1024", ["--threads", "2000"]),
]


@pytest.mark.parametrize("arguments, message, cli", VALUE_ERRORS, ids=[str(c[0]) for c in VALUE_ERRORS])
def test_refused_values(arguments, message, cli):
    before = LAYER.copy()
    with pytest.raises(ValueError) as raised:
        velbrin.render(LAYER, **arguments)
    assert str(raised.value) == message
    assert np.array_equal(LAYER, before)


@pytest.mark.parametrize("arguments, message, cli", [c for c in VALUE_ERRORS if c[2]],
                         ids=[str(c[0]) for c in VALUE_ERRORS if c[2]])
def test_messages_are_those_of_velbrin_render(tmp_path, velbrin_exe, arguments, message, cli):
    """The same wording as the command line, an option's --name spelled as the argument."""
    from conftest import write_image
    write_image(tmp_path / "in.png", LAYER)
    done = subprocess.run([velbrin_exe, "render", str(tmp_path / "in.png"), str(tmp_path / "out.png"), *cli],
                          capture_output=True, text=True)
    assert done.returncode == 2
    cli_message = done.stderr.strip().removeprefix("velbrin: error: ")
    assert re.sub(r"--(?=\w)", "", cli_message, count=1) == message


IMAGE_ERRORS = [
    ([[1, 2], [3, 4]], TypeError, "image: expected a numpy.ndarray, got list"),
    (np.zeros((4, 4, 4), np.float64), TypeError,
     "image: expected an array of uint8, uint16 or float32 in native byte order, got float64"),
    (np.zeros((4, 4, 4), np.int16), TypeError, "got int16"),
    (np.zeros((4, 4, 4), ">u2"), TypeError, "got >u2"),
    (np.zeros((4, 4, 2), np.uint8), ValueError,
     "image: expected an H x W (grey), H x W x 3 (RGB) or H x W x 4 (RGBA) array, got shape (4, 4, 2)"),
    (np.zeros(16, np.uint8), ValueError, "got shape (16,)"),
    (np.zeros((2, 2, 2, 4), np.uint8), ValueError, "got shape (2, 2, 2, 4)"),
    (np.zeros((0, 5, 4), np.uint8), ValueError, "image: expected at least one pixel, got shape (0, 5, 4)"),
    (np.zeros((5, 0), np.float32), ValueError, "image: expected at least one pixel, got shape (5, 0)"),
]


@pytest.mark.parametrize("image, error, message", IMAGE_ERRORS, ids=[m for _, _, m in IMAGE_ERRORS])
def test_refused_images(image, error, message):
    with pytest.raises(error, match=re.escape(message)):
        velbrin.render(image)


@pytest.mark.parametrize("arguments", [{"distance": "far"}, {"weights": (1, 2)}, {"downsample": (1.5, 2)},
                                       {"region": (0, 0, 1)}, {"depth": "8"}, {"shift": 3}])
def test_arguments_of_the_wrong_type_or_name(arguments):
    with pytest.raises(TypeError, match="render"):
        velbrin.render(LAYER, **arguments)


def test_positional_options_are_refused():
    with pytest.raises(TypeError):
        velbrin.render(LAYER, None, 50.0)


def test_the_input_is_neither_modified_nor_shared():
    for image in (LAYER, LAYER[::2, ::-1, :3], (LAYER[..., 0] / 255).astype(np.float32)):
        before = image.copy()
        result = velbrin.render(image, distance=3, rotation=30)
        assert np.array_equal(image, before)
        assert not np.shares_memory(result, image)
        assert result.flags.writeable and result.flags.c_contiguous and result.dtype == image.dtype
