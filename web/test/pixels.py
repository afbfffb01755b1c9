"""Image files <-> raw RGBA samples for the Node tests, through OpenImageIO.

  pixels.py prepare PHOTO DEPTH OUT.tif OUT.raw   a photograph as a straight-alpha
      TIFF of 8-bit, 16-bit or float samples (alpha rising left to right), and
      the same samples raw
  pixels.py dump IMAGE OUT.raw                    the samples of IMAGE, RGBA, raw

Each prints {"width", "height", "type"} as JSON. Alpha is read and written
straight, as `velbrin render` reads and writes TIFF and PNG.
"""

import json
import sys

import numpy as np
import OpenImageIO as oiio

TYPES = {8: (oiio.UINT8, np.uint8, 255), 16: (oiio.UINT16, np.uint16, 65535), 32: (oiio.FLOAT, np.float32, 1)}
NAMES = {np.uint8: "uint8", np.uint16: "uint16", np.float32: "float32"}


def straight_input(path):
    config = oiio.ImageSpec()
    config.attribute("oiio:UnassociatedAlpha", 1)
    return oiio.ImageInput.open(path, config)


def rgba(pixels, full):
    if pixels.shape[2] == 4:
        return pixels
    alpha = np.full(pixels.shape[:2] + (1,), full, pixels.dtype)
    return np.concatenate([pixels[:, :, :3], alpha], axis=2)


def report(pixels, raw_path):
    pixels = np.ascontiguousarray(pixels)
    pixels.tofile(raw_path)
    print(json.dumps({"width": pixels.shape[1], "height": pixels.shape[0], "type": NAMES[pixels.dtype.type]}))


def prepare(photo, depth, tif_path, raw_path):
    source = oiio.ImageInput.open(photo)
    pixels = rgba(source.read_image(oiio.FLOAT), 1.0)
    source.close()
    height, width = pixels.shape[:2]
    pixels[:, :, 3] = 0.25 + 0.75 * np.linspace(0, 1, width, dtype=np.float32)[None, :]
    fmt, dtype, full = TYPES[depth]
    samples = pixels if depth == 32 else np.floor(pixels * full + 0.5).astype(dtype)
    spec = oiio.ImageSpec(width, height, 4, fmt)
    spec.attribute("oiio:UnassociatedAlpha", 1)
    out = oiio.ImageOutput.create(tif_path)
    out.open(tif_path, spec)
    out.write_image(samples)
    out.close()
    report(samples, raw_path)


def dump(path, raw_path):
    source = straight_input(path)
    fmt = source.spec().format
    dtype = np.uint8 if fmt == oiio.UINT8 else np.uint16 if fmt == oiio.UINT16 else np.float32
    pixels = source.read_image({np.uint8: oiio.UINT8, np.uint16: oiio.UINT16, np.float32: oiio.FLOAT}[dtype])
    source.close()
    report(rgba(pixels, np.iinfo(dtype).max if dtype != np.float32 else 1.0), raw_path)


if __name__ == "__main__":
    if sys.argv[1] == "prepare":
        prepare(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5])
    else:
        dump(sys.argv[2], sys.argv[3])
