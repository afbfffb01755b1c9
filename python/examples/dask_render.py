#!/usr/bin/python3
"""Renders a folder of frames with velbrin on a dask.distributed cluster.

    dask_render.py INPUT_DIR OUTPUT_DIR [-o NAME=VALUE ...] [--scheduler ADDRESS | --workers N]

Every image in INPUT_DIR that `velbrin render` reads (any format OpenImageIO
reads: PNG, TIFF, EXR, JPEG, ...; with the channels and alpha it reads) is
rendered with the
velbrin.render arguments given as -o NAME=VALUE (Python literals:
-o distance=40 -o weights=(100,0,-100) -o tiling=repeat) and written under the
same name in OUTPUT_DIR, or as PNG where its format cannot hold alpha (JPEG).
The arguments are checked once, on the first frame, before any cluster starts
or OUTPUT_DIR is made. Without --scheduler the frames render on a local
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



def readable_suffixes():
    """The file extensions OpenImageIO reads, as velbrin render does:
    "tiff:tif,tiff;jpeg:jpg,jpe,jpeg;..." taken apart."""
    suffixes = set()
    for entry in oiio.get_string_attribute("extension_list").split(";"):
        suffixes.update("." + extension for extension in entry.partition(":")[2].split(",") if extension)
    return suffixes


def target_name(source):
    """The frame's own name, or a PNG one where its format cannot hold alpha."""
    output = oiio.ImageOutput.create(source.name)
    return source.name if output is not None and output.supports("alpha") else source.stem + ".png"


def associated(path):
    return pathlib.Path(path).suffix.lower() == ".exr"


def read_frame(path):
    """The frame as `velbrin render` reads the file: straight RGBA of uint8 or
    uint16 where the file stores those, else float32. The colour channels are
    those that are not alpha (a single one spreads to grey), alpha is full
    where the file has none, and associated alpha (OpenEXR's, and TIFF's where
    the file says so) is divided out: in double, integers rounded to nearest."""
    config = oiio.ImageSpec()
    config.attribute("oiio:UnassociatedAlpha", 1)
    image = oiio.ImageInput.open(str(path), config)
    if image is None:
        raise OSError(f"cannot read {path}: {oiio.geterror()}")
    spec, format_name = image.spec(), image.format_name()
    integer = spec.format.basetype in (oiio.UINT8, oiio.UINT16)
    pixels = image.read_image(format=spec.format.basetype if integer else oiio.FLOAT)
    image.close()
    if pixels is None:
        raise OSError(f"cannot read {path}: {image.geterror()}")
    alpha = spec.alpha_channel
    if not 0 <= alpha < spec.nchannels:  # a reader's slip (GIF's alpha is said to be channel 4 of 4)
        alpha = next((c for c, name in enumerate(spec.channelnames) if name in ("A", "Alpha")), -1)
    colour = [c for c in range(spec.nchannels) if c != alpha]
    if not colour:
        raise OSError(f"cannot read {path}: the image has no colour pixels")
    full = np.iinfo(pixels.dtype).max if integer else 1.0
    rgba = np.empty(pixels.shape[:2] + (4,), pixels.dtype)
    rgba[..., :3] = pixels[..., colour[:3] if len(colour) >= 3 else colour[:1] * 3]
    rgba[..., 3] = pixels[..., alpha] if alpha >= 0 else full
    stored_associated = format_name == "openexr" or (
        format_name == "tiff" and alpha >= 0 and spec.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0)
    if stored_associated:
        a = rgba[..., 3:4].astype(np.float64)
        straight = rgba[..., :3] / np.where(a > 0, a, 1)
        if integer:
            straight = np.floor(np.minimum(straight, 1.0) * full + 0.5)
        rgba[..., :3] = np.where(a > 0, straight.astype(rgba.dtype), rgba[..., :3])
    return rgba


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
    suffixes = readable_suffixes()
    frames = sorted(p for p in args.input_dir.iterdir() if p.is_file() and p.suffix.lower() in suffixes)
    if not frames:
        parser.exit(1, f"{parser.prog}: no frames in {args.input_dir} that velbrin render reads\n")
    # The first frame renders here: a wrong argument fails once, before any
    # cluster starts or the output folder is made.
    try:
        layer = read_frame(frames[0])
    except OSError as error:
        parser.exit(1, f"{parser.prog}: error: {error}\n")
    try:
        first = velbrin.render(layer, **options)
    except (TypeError, ValueError) as error:
        parser.exit(2, f"{parser.prog}: error: {error}\n")
    args.output_dir.mkdir(parents=True, exist_ok=True)
    write_frame(args.output_dir / target_name(frames[0]), first)
    # Workers elsewhere open the files themselves, so they get absolute paths.
    sources = [str(p.resolve()) for p in frames[1:]]
    targets = [str((args.output_dir / target_name(p)).resolve()) for p in frames[1:]]

    if sources:
        with contextlib.ExitStack() as stack:
            if args.scheduler:
                client = stack.enter_context(Client(args.scheduler))
            else:
                # One render thread per worker: the frames are the parallel work.
                options.setdefault("threads", 1)
                cluster = stack.enter_context(
                    LocalCluster(n_workers=args.workers, threads_per_worker=1, dashboard_address=None))
                client = stack.enter_context(Client(cluster))
            client.gather(client.map(render_frame, sources, targets, options=options, pure=False))
    print(f"rendered {len(frames)} frame{'s' if len(frames) != 1 else ''} into {args.output_dir.resolve()}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
