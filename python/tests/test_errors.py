"""Bad arguments raise the documented exceptions with messages that say what
was expected, never crash the interpreter, and never touch the input."""

import inspect
import pydoc
import re
import subprocess

import numpy as np
import pytest

import velbrin

LAYER = np.arange(8 * 8 * 4, dtype=np.uint8).reshape(8, 8, 4)

VALUE_ERRORS = [
    # (arguments, message, the velbrin render options of the same cause: alone where they give the same
    #  message with --names, else with velbrin render's own message)
    ({"distance": 40000}, "distance 40000 is outside the range of Distance: -30000 to 30000", ["--distance", "40000"]),
    ({"scale": 5}, "scale 5 is outside the range of Scale: 10 to 1000", ["--scale", "5"]),
    ({"weights": (0, 2000, 0)}, "weights[1] 2000 is outside the range of Weight Green: -1000 to 1000",
     (["--weights", "0,2000,0"], "--weights G 2000 is outside the range of Weight Green: -1000 to 1000")),
    ({"direction": 40000},
     "direction 40000 does not fit the host's 16.16 fixed point: it must lie within -32768 to 32767.99998474121",
     ["--direction", "40000"]),
    ({"anchor": (0, 70000), "downsample": (1, 2)},
     "anchor[1] 70000 does not fit the host's 16.16 fixed point at 1/2 resolution: it must lie within -65536 to "
     "65535.99996948242", None),
    ({"hue": float("nan")}, "hue: 'nan' is not a finite number", ["--hue", "nan"]),
    ({"rotation": float("-inf")}, "rotation: '-inf' is not a finite number", ["--rotation=-inf"]),
    ({"anchor": (float("inf"), 0)}, "anchor[0]: 'inf' is not a finite number", None),
    ({"blend": "screen"}, "blend: expected one of 'add', 'negative-add', got 'screen'",
     (["--blend", "screen"], "--blend: 'screen' is not one of add|negative-add")),
    ({"tiling": "wrap"}, "tiling: expected one of 'off', 'repeat', 'mirror', 'slide', got 'wrap'",
     (["--tiling", "wrap"], "--tiling: 'wrap' is not one of off|repeat|mirror|slide")),
    ({"render": "fast"}, "render: expected one of 'smart', 'legacy', got 'fast'",
     (["--render", "fast"], "--render: 'fast' is not one of smart|legacy")),
    ({"depth": 12}, "depth: expected one of 8, 16, 32, got 12", (["--depth", "12"], "--depth: '12' is not one of 8|16|32")),
    ({"weights": (1, 2)}, "weights: expected a sequence of 3 real numbers, got one of length 2",
     (["--weights", "1,2"], "--weights: '1,2' is not of the form R,G,B")),
    ({"region": (0, 0, 1)}, "region: expected a sequence of 4 integers, got one of length 3", None),
    ({"downsample": (1, 2**31)}, "downsample[1]: 2147483648 is outside the range -2147483648 to 2147483647", None),
    ({"downsample": (2, 1)}, "downsample: (2, 1) must satisfy 1 <= N <= D",
     (["--downsample", "2/1"], "--downsample: '2/1' must satisfy 1 <= N <= D")),
    ({"downsample": (0, 4)}, "downsample: (0, 4) must satisfy 1 <= N <= D", None),
    ({"region": (20, 0, 30, 4)}, "region 20,0,30,4 lies outside the 8x8 layer at the render resolution",
     ["--region", "20,0,30,4"]),
    ({"region": (3, 3, 5, 5), "downsample": (1, 4)},
     "region 3,3,5,5 lies outside the 2x2 layer at the render resolution", None),
    ({"region": (10, 10, 0, 0)}, "region 10,10,0,0 is inverted: the form is L,T,R,B with R > L and B > T",
     ["--region", "10,10,0,0"]),
    ({"region": (0, 0, 4, 4), "render": "legacy"},
     "region needs the smart render: the single-call render always renders the whole layer",
     ["--region", "0,0,4,4", "--render", "legacy"]),
    ({"threads": 0}, "threads: 0 is outside the range 1 to 1024", ["--threads", "0"]),
    ({"threads": 2000}, "threads: 2000 is outside the range 1 to 1024", ["--threads", "2000"]),
    ({"threads": 2**40}, "threads: 1099511627776 is outside the range 1 to 1024", None),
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
def test_velbrin_render_refuses_the_same(tmp_path, velbrin_exe, arguments, message, cli):
    """The same wording as the command line, an option's --name spelled as the
    argument, except where Python's own forms of message differ."""
    from conftest import write_image
    options, cli_message = cli if isinstance(cli, tuple) else (cli, None)
    write_image(tmp_path / "in.png", LAYER)
    done = subprocess.run([velbrin_exe, "render", str(tmp_path / "in.png"), str(tmp_path / "out.png"), *options],
                          capture_output=True, text=True)
    assert (done.returncode, done.stderr.count("\n")) == (2, 1)
    shown = done.stderr.strip().removeprefix("velbrin: error: ")
    if cli_message is None:
        assert re.sub(r"--(?=\w)", "", shown, count=1) == message
    else:
        assert shown == cli_message


IMAGE_ERRORS = [
    ([[1, 2], [3, 4]], TypeError, "image: expected an array of uint8, uint16, float32 or float64, got int64"),
    (np.zeros((4, 4, 4), np.int16), TypeError, "got int16"),
    (None, TypeError, "got object"),
    (np.zeros((4, 4, 2), np.uint8), ValueError,
     "image: expected an H x W (grey), H x W x 1 (grey), H x W x 3 (RGB) or H x W x 4 (RGBA) array or an "
     "N x H x W x C stack of them, got shape (4, 4, 2)"),
    (np.zeros(16, np.uint8), ValueError, "got shape (16,)"),
    (np.zeros((2, 2, 2, 2, 4), np.uint8), ValueError, "got shape (2, 2, 2, 2, 4)"),
    (np.zeros((0, 5, 4), np.uint8), ValueError, "image: expected at least one pixel, got shape (0, 5, 4)"),
    (np.zeros((5, 0), np.float32), ValueError, "image: expected at least one pixel, got shape (5, 0)"),
    (np.zeros((0, 5, 5, 4), np.uint8), ValueError, "image: expected at least one frame, got shape (0, 5, 5, 4)"),
]


@pytest.mark.parametrize("image, error, message", IMAGE_ERRORS, ids=[m for _, _, m in IMAGE_ERRORS])
def test_refused_images(image, error, message):
    with pytest.raises(error, match=re.escape(message)):
        velbrin.render(image)


# Calls of the wrong form or with arguments of the wrong type: the messages
# Python's own functions give, naming the argument and never the array.
WRONG_CALLS = [
    ((LAYER, 40), {}, "render() takes 1 positional argument but 2 were given"),
    ((), {}, "render() missing 1 required positional argument: 'image'"),
    ((LAYER,), {"distnace": 40}, "render() got an unexpected keyword argument 'distnace'"),
    ((LAYER,), {"distance": "40"}, "distance: expected a real number, got str"),
    ((LAYER,), {"hue": True}, "hue: expected a real number, got bool"),
    ((LAYER,), {"tiling": 2}, "tiling: expected one of 'off', 'repeat', 'mirror', 'slide', got 2"),
    ((LAYER,), {"depth": "8"}, "depth: expected one of 8, 16, 32, got '8'"),
    ((LAYER,), {"downsample": 2}, "downsample: expected a sequence of 2 integers, got int"),
    ((LAYER,), {"downsample": (1.5, 2)}, "downsample[0]: expected an integer, got float"),
    ((LAYER,), {"threads": 1.5}, "threads: expected an integer, got float"),
    ((LAYER,), {"anchor": "centre"}, "anchor: expected a sequence of 2 real numbers, got str"),
    ((LAYER,), {"weights": (1, None, 2)}, "weights[1]: expected a real number, got NoneType"),
    ((LAYER,), {"out": [0]}, "out: expected a numpy.ndarray, got list"),
]


@pytest.mark.parametrize("args, kwargs, message", WRONG_CALLS, ids=[m for _, _, m in WRONG_CALLS])
def test_wrong_calls(args, kwargs, message):
    with pytest.raises(TypeError) as raised:
        velbrin.render(*args, **kwargs)
    assert str(raised.value) == message


def test_numpy_scalars_are_numbers():
    plain = velbrin.render(LAYER, distance=3, downsample=(1, 2), depth=16)
    scalars = velbrin.render(LAYER, distance=np.float32(3), downsample=np.array([1, 2]), depth=np.int64(16))
    assert np.array_equal(plain, scalars)


def test_the_signature_and_help_are_pythons():
    signature = inspect.signature(velbrin.render)
    assert list(signature.parameters)[:3] == ["image", "anchor", "distance"]
    assert signature.parameters["image"].kind is inspect.Parameter.POSITIONAL_ONLY
    assert signature.parameters["tiling"].default == "mirror"
    text = pydoc.render_doc(velbrin.render, renderer=pydoc.plaintext)
    assert "PyCapsule" not in text and "render(image, /, *, anchor=None" in text
    assert "depth=32" in text  # where the lossless depth is pointed out


def test_the_input_is_neither_modified_nor_shared():
    for image in (LAYER, LAYER[::2, ::-1, :3], (LAYER[..., 0] / 255).astype(np.float32)):
        before = image.copy()
        result = velbrin.render(image, distance=3, rotation=30)
        assert np.array_equal(image, before)
        assert not np.shares_memory(result, image)
        assert result.flags.writeable and result.flags.c_contiguous and result.dtype == image.dtype
