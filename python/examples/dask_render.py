#!/usr/bin/python3
"""Renders a folder of frames with velbrin on a dask.distributed cluster.

    dask_render.py INPUT_DIR OUTPUT_DIR [-o NAME=VALUE ...] [--scheduler ADDRESS | --workers N]

Every image in INPUT_DIR (PNG, TIFF or EXR; grey, RGB or RGBA) is rendered with
the velbrin.render arguments given as -o NAME=VALUE (Python literals:
-o distance=40 -o weights=(100,0,-100) -o tiling=repeat) and written under the
same name in OUTPUT_DIR. Without --scheduler the frames render on a local
cluster of N worker processes; with it, on the cluster behind that scheduler
(a render farm), whose workers must see both folders under the same paths and
import velbrin.

Files keep velbrin's conventions: integer frames stay integer, PNG and TIFF
alpha is straight, EXR alpha is associated (divided out on reading, multiplied
in on writing).
"""

import argparse
import ast
import contextlib
import os
import pathlib
import sys

import numpy as np
import OpenImageIO as oiio
from dask.distributed import Client, LocalCluster

import velbrin

FRAME_SUFFIXES = {".png", ".tif", ".tiff", ".exr"}


def associated(path):
    return pathlib.Path(path).suffix.lower() == ".exr"


def read_frame(path):
    """The frame as velbrin.render takes it: uint8, uint16 or float32, straight alpha."""
    config = oiio.ImageSpec()
    config.attribute("oiio:UnassociatedAlpha", 1)
    image = oiio.ImageInput.open(str(path), config)
    if image is None:
        raise OSError(f"cannot read {path}: {oiio.geterror()}")
    stored = image.spec().format
    integer = stored.basetype in (oiio.UINT8, oiio.UINT16)
    pixels = image.read_image(format=stored.basetype if integer else oiio.FLOAT)
    image.close()
    if pixels.shape[2] == 1:
        return pixels[..., 0]
    if associated(path) and pixels.shape[2] == 4:
        alpha = pixels[..., 3:4].astype(np.float64)
        straight = (pixels[..., :3] / np.where(alpha > 0, alpha, 1)).astype(np.float32)
        pixels[..., :3] = np.where(alpha > 0, straight, pixels[..., :3])
    return pixels


def write_frame(path, rgba):
    sample = {np.dtype(np.uint8): oiio.UINT8, np.dtype(np.uint16): oiio.UINT16}.get(rgba.dtype, oiio.FLOAT)
    spec = oiio.ImageSpec(rgba.shape[1], rgba.shape[0], 4, sample)
    spec.alpha_channel = 3
    if associated(path):
        rgba = rgba.copy()
        rgba[..., :3] = (rgba[..., :3].astype(np.float64) * rgba[..., 3:4]).astype(np.float32)
    else:
        spec.attribute("oiio:UnassociatedAlpha", 1)
    output = oiio.ImageOutput.create(str(path))
    if output is None or not output.open(str(path), spec) or not output.write_image(rgba) or not output.close():
        raise OSError(f"cannot write {path}: {oiio.geterror() if output is None else output.geterror()}")


def render_frame(source, target, options):
    """One frame, on whichever worker the scheduler picks."""
    write_frame(target, velbrin.render(read_frame(source), **options))
    return str(target)


def parse_options(pairs):
    options = {}
    for pair in pairs:
        name, _, text = pair.partition("=")
        try:
            options[name] = ast.literal_eval(text)
        except (ValueError, SyntaxError):
            options[name] = text  # a bare word: blend=add, tiling=repeat
    return options


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("input_dir", type=pathlib.Path)
    parser.add_argument("output_dir", type=pathlib.Path)
    parser.add_argument("-o", "--option", action="append", default=[], metavar="NAME=VALUE",
                        help="a velbrin.render argument, e.g. distance=40 or weights=(100,0,-100)")
    parser.add_argument("--scheduler", metavar="ADDRESS", help="a running scheduler, e.g. tcp://farm:8786")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="local worker processes")
    args = parser.parse_args(argv)

    options = parse_options(args.option)
    frames = sorted(p for p in args.input_dir.iterdir() if p.suffix.lower() in FRAME_SUFFIXES)
    args.output_dir.mkdir(parents=True, exist_ok=True)
    # Workers elsewhere open the files themselves, so they get absolute paths.
    sources = [str(p.resolve()) for p in frames]
    targets = [str((args.output_dir / p.name).resolve()) for p in frames]

    with contextlib.ExitStack() as stack:
        if args.scheduler:
            client = stack.enter_context(Client(args.scheduler))
        else:
            # One render thread per worker: the frames are the parallel work.
            options.setdefault("threads", 1)
            cluster = stack.enter_context(
                LocalCluster(n_workers=args.workers, threads_per_worker=1, dashboard_address=None))
            client = stack.enter_context(Client(cluster))
        futures = client.map(render_frame, sources, targets, options=options, pure=False)
        for done in client.gather(futures):
            print(done)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
