"""The inputs NumPy users have render as the arrays velbrin takes natively:
float64, H x W x 1, anything numpy.asarray converts, either byte order,
N x H x W x C stacks and a preallocated out=; and layers up to the largest
the host can address."""

import numpy as np
import pytest

import velbrin
from conftest import same_bits

OPTIONS = {"distance": 4, "rotation": 20, "tiling": "repeat"}


@pytest.fixture(scope="module")
def rgba(photo):
    rgb = photo("astronaut.png", 18, 23)
    alpha = np.linspace(0, 255, rgb.shape[0] * rgb.shape[1]).reshape(rgb.shape[:2] + (1,)).astype(np.uint8)
    return np.concatenate([rgb, alpha], axis=2)


class ArrayLike:
    """What a PIL image offers NumPy: __array__ and nothing else."""

    def __init__(self, array):
        self._array = array

    def __array__(self, dtype=None, copy=None):
        return self._array if dtype is None else self._array.astype(dtype)


def test_float64_renders_in_float_and_comes_back_as_float64(rgba):
    as_float64 = rgba / 255.0
    rendered = velbrin.render(as_float64, **OPTIONS)
    assert rendered.dtype == np.float64
    assert same_bits(rendered, velbrin.render(as_float64.astype(np.float32), **OPTIONS).astype(np.float64))


@pytest.mark.parametrize("convert", [
    pytest.param(lambda a: a[..., :1], id="HxWx1"),
    pytest.param(lambda a: a.astype(">u2") * 257, id="big-endian"),
    pytest.param(ArrayLike, id="__array__"),
    pytest.param(lambda a: a.tolist(), id="nested-lists-of-int64-refused"),
])
def test_other_inputs_render_as_their_native_arrays(rgba, convert):
    image = convert(rgba)
    native = np.asarray(image)
    if native.dtype == np.int64:
        with pytest.raises(TypeError, match="got int64"):
            velbrin.render(image)
        return
    native = native.astype(native.dtype.newbyteorder("="))
    if native.ndim == 3 and native.shape[2] == 1:
        native = native[..., 0]
    assert same_bits(velbrin.render(image, **OPTIONS), velbrin.render(native, **OPTIONS))


@pytest.mark.parametrize("threads", [None, 1, 3])
def test_a_stack_renders_frame_by_frame(rgba, threads):
    frames = np.stack([rgba, rgba[::-1], rgba[:, ::-1], np.roll(rgba, 5, axis=1), rgba // 2])
    stacked = velbrin.render(frames, threads=threads, downsample=(2, 3), **OPTIONS)
    assert stacked.shape == (5, 12, 15, 4)
    for frame, rendered in zip(frames, stacked):
        assert same_bits(rendered, velbrin.render(frame, downsample=(2, 3), **OPTIONS))
    grey_stack = velbrin.render(frames[..., 0].astype(np.float32)[..., None], **OPTIONS)
    assert same_bits(grey_stack[2], velbrin.render(frames[2, ..., 0].astype(np.float32), **OPTIONS))


def test_a_stack_with_a_refused_value_raises_once(rgba):
    with pytest.raises(ValueError, match="^distance 40000 is outside"):
        velbrin.render(np.stack([rgba] * 3), distance=40000)


def test_out_receives_the_result(rgba):
    expected = velbrin.render(rgba, **OPTIONS)
    out = np.full_like(expected, 3)
    assert velbrin.render(rgba, out=out, **OPTIONS) is out
    assert same_bits(out, expected)

    stack_out = np.empty((2,) + expected.shape, expected.dtype)
    velbrin.render(np.stack([rgba, rgba]), out=stack_out, **OPTIONS)
    assert same_bits(stack_out[1], expected)

    # A region reaching past the layer, at a downsample: the clipped request.
    clipped = {"downsample": (1, 3), "region": (-2, 1, 30, 5), "depth": 16}
    expected = velbrin.render(rgba.astype(np.float64), **clipped)
    assert expected.shape == (4, 8, 4)
    out = np.empty_like(expected)
    assert same_bits(velbrin.render(rgba.astype(np.float64), out=out, **clipped), expected)


def test_a_wrong_out_is_refused_before_anything_renders(rgba, monkeypatch):
    def no_render(*args, **kwargs):
        raise AssertionError("rendered before checking out=")

    monkeypatch.setattr(velbrin._velbrin, "render", no_render)
    wrongs = [(rgba, np.empty((18, 23, 4), np.uint16), {}, r"\(18, 23, 4\) and dtype uint8, got shape \(18, 23, 4\)"),
              (rgba, np.empty((3, 3, 4), np.uint8), {}, r"\(18, 23, 4\) and dtype uint8, got shape \(3, 3, 4\)"),
              (rgba, np.empty((18, 23, 4), np.uint8), {"downsample": (1, 2)}, r"\(9, 12, 4\) and dtype uint8"),
              (np.stack([rgba] * 3), np.empty((2, 18, 23, 4), np.uint8), {}, r"\(3, 18, 23, 4\) and dtype uint8"),
              (rgba.astype(np.float64), np.empty((18, 23, 4), np.float32), {}, r"\(18, 23, 4\) and dtype float64")]
    for image, out, options, message in wrongs:
        with pytest.raises(ValueError, match=r"^out: expected an array of shape " + message):
            velbrin.render(image, out=out, **OPTIONS, **options)
    with pytest.raises(TypeError, match=r"^out: expected a numpy.ndarray, got list$"):
        velbrin.render(rgba, out=[0])
    # The options' own errors come first, as they would from the render.
    with pytest.raises(ValueError, match=r"^region 0,0,0,0 is empty"):
        velbrin.render(rgba, out=np.empty((1, 1, 4), np.uint8), region=(0, 0, 0, 0))


def test_the_largest_layer_renders_and_a_larger_one_is_refused_as_such():
    # The default anchor, the centre, is where 16.16 fixed point runs out first.
    widest = velbrin.render(np.full((1, 65535, 3), 9, np.uint8), tiling="off", distance=0)
    assert widest.shape == (1, 65535, 4) and (widest[..., :3] == 9).all()
    message = ("image is 65536x1 pixels, larger than the host's 16.16 fixed point can address: at most 65535 pixels "
               "a side at the render resolution")
    with pytest.raises(ValueError) as raised:
        velbrin.render(np.zeros((1, 65536, 3), np.uint8))
    assert str(raised.value) == message
    with pytest.raises(ValueError, match=r"^image is 65536x1 pixels, .* resolution$"):
        velbrin.render(np.zeros((1, 65536, 3), np.uint8), anchor=(5, 0))
    # At half resolution the same layer fits.
    assert velbrin.render(np.zeros((1, 65536, 3), np.uint8), downsample=(1, 2)).shape == (1, 32768, 4)
    with pytest.raises(ValueError, match=r"^image is 140000x1 pixels, .* resolution \(here 1/2\)$"):
        velbrin.render(np.zeros((1, 140000), np.uint8), downsample=(1, 2))


def test_sixteen_bits_default_to_the_hosts_scale_and_depth_32_keeps_them():
    image = np.full((4, 4, 4), 40000, np.uint16)
    assert velbrin.render(image, distance=0)[0, 0, 0] == 39999
    assert same_bits(velbrin.render(image, distance=0, depth=32), image)
