"""What the tests of the velbrin module share: the velbrin program, the test
photographs, and image files written and read as velbrin writes and reads them."""

import os
import pathlib
import subprocess

import numpy as np
import OpenImageIO as oiio
import pytest

import velbrin

_OIIO_TYPES = {np.dtype(np.uint8): oiio.UINT8, np.dtype(np.uint16): oiio.UINT16, np.dtype(np.float32): oiio.FLOAT}


def _needs(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.fail(f"{variable} is not set; ctest sets it (tests/python/CMakeLists.txt)")
    return value


@pytest.fixture(scope="session")
def velbrin_exe():
    return _needs("VELBRIN_EXE")


@pytest.fixture(scope="session")
def photo():
    """photo(name, height, width): the top-left crop of a test photograph as
    uint8 RGB, small where the size does not matter."""
    directory = pathlib.Path(_needs("VELBRIN_PHOTO_DIR"))

    def crop(name, height, width):
        return read_image(directory / name)[:height, :width, :3].copy()

    return crop


def is_exr(path):
    return pathlib.Path(path).suffix == ".exr"


def write_image(path, array):
    """Writes `array` (H x W, H x W x 3 or H x W x 4) as it is: straight alpha
    except in EXR, whose alpha is associated (the caller premultiplies)."""
    channels = 1 if array.ndim == 2 else array.shape[2]
    spec = oiio.ImageSpec(array.shape[1], array.shape[0], channels, _OIIO_TYPES[array.dtype])
    if channels == 4:
        spec.alpha_channel = 3
        if not is_exr(path):
            spec.attribute("oiio:UnassociatedAlpha", 1)
    out = oiio.ImageOutput.create(str(path))
    assert out.open(str(path), spec), out.geterror()
    assert out.write_image(np.ascontiguousarray(array).reshape(array.shape[0], array.shape[1], channels))
    out.close()


def read_image(path, dtype=None):
    """The file's samples as stored, in the file's own sample type unless `dtype` is given."""
    config = oiio.ImageSpec()
    config.attribute("oiio:UnassociatedAlpha", 1)
    image = oiio.ImageInput.open(str(path), config)
    assert image, oiio.geterror()
    fmt = image.spec().format if dtype is None else _OIIO_TYPES[np.dtype(dtype)]
    data = image.read_image(format=fmt)
    image.close()
    return data


def unpremultiplied(rgba):
    """Straight float RGBA from associated, as velbrin reads EXR: colour / alpha
    in double where alpha > 0."""
    out = rgba.copy()
    alpha = rgba[..., 3:4].astype(np.float64)
    straight = (rgba[..., :3].astype(np.float64) / np.where(alpha > 0, alpha, 1)).astype(np.float32)
    out[..., :3] = np.where(alpha > 0, straight, rgba[..., :3])
    return out


def premultiplied(rgba):
    """Associated float RGBA from straight, as velbrin writes EXR."""
    out = rgba.copy()
    out[..., :3] = (rgba[..., :3].astype(np.float64) * rgba[..., 3:4]).astype(np.float32)
    return out


def command_line(options):
    """velbrin render's options for velbrin.render's keyword arguments."""
    args = []
    for name, value in options.items():
        if name in ("anchor", "weights", "region"):
            value = ",".join(str(v) for v in value)
        elif name == "downsample":
            value = f"{value[0]}/{value[1]}"
        args += [f"--{name}", str(value)]
    return args


def render_file(velbrin_exe, source, target, options):
    subprocess.run([velbrin_exe, "render", str(source), str(target), *command_line(options)], check=True,
                   capture_output=True)


def same_bits(a, b):
    """Equal shapes, dtypes and bits (so NaN payloads and the sign of zero count)."""
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()
