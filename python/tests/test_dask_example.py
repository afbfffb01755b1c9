"""The dask example on a two-worker local cluster renders every frame as
`velbrin render` renders the file."""

import os
import pathlib
import subprocess
import sys

import numpy as np
import OpenImageIO as oiio

import velbrin
from conftest import render_file, same_bits, write_image

EXAMPLE = pathlib.Path(__file__).resolve().parents[1] / "examples" / "dask_render.py"
sys.path.insert(0, str(EXAMPLE.parent))
import dask_render  # noqa: E402  (the example's own frame reading and writing)


def write_associated_tiff(path, straight):
    """uint8 RGBA stored as a TIFF that declares its alpha associated."""
    spec = oiio.ImageSpec(straight.shape[1], straight.shape[0], 4, oiio.UINT8)
    spec.alpha_channel = 3
    stored = straight.astype(np.float64)
    stored[..., :3] = np.floor(stored[..., :3] * stored[..., 3:4] / 255 + 0.5)
    out = oiio.ImageOutput.create(str(path))
    assert out.open(str(path), spec) and out.write_image(stored.astype(np.uint8)) and out.close()


def test_frames_render_on_a_local_cluster_as_velbrin_render_renders_them(tmp_path, photo, velbrin_exe):
    frames, rendered, single = tmp_path / "frames", tmp_path / "rendered", tmp_path / "single"
    frames.mkdir()
    single.mkdir()
    rgb = photo("rocket.jpg", 40, 32)
    alpha = np.full(rgb.shape[:2] + (1,), 200, np.uint8)
    layers = {
        "f001.png": np.concatenate([rgb, alpha], axis=2),
        "f002.png": (rgb.astype(np.uint16) * 257)[::-1],
        "f003.exr": np.concatenate([rgb / 255.0, alpha / 255.0], axis=2).astype(np.float32),
        "f004.tif": rgb[..., 1].copy(),
        "f005.png": np.stack([rgb[..., 0], np.arange(rgb[..., 0].size).reshape(rgb.shape[:2]).astype(np.uint8)],
                             axis=2),  # grey and alpha
    }
    for name, layer in layers.items():
        write = dask_render.write_frame if layer.ndim == 3 and layer.shape[2] == 4 else write_image
        write(frames / name, layer)
    write_image(frames / "f006.jpg", rgb)  # written as PNG, which holds alpha
    write_associated_tiff(frames / "f007.tif", np.concatenate([rgb, alpha // 2], axis=2))
    (frames / "notes.txt").write_text("not a frame")
    outputs = {**{name: name for name in layers}, "f006.jpg": "f006.png", "f007.tif": "f007.tif"}
    options = {"distance": 12, "weights": (100, 50, -100), "tiling": "repeat"}
    done = run_example(frames, rendered, "--workers", "2", *(f"-o{k}={v}" for k, v in options.items()))
    assert done.returncode == 0, done.stderr
    assert done.stdout == f"rendered 7 frames into {rendered}\n"
    assert sorted(p.name for p in rendered.iterdir()) == sorted(outputs.values())
    for source, target in outputs.items():
        render_file(velbrin_exe, frames / source, single / target, options)
        ours, theirs = dask_render.read_frame(rendered / target), dask_render.read_frame(single / target)
        assert same_bits(ours, theirs), source


def run_example(*args):
    return subprocess.run([sys.executable, str(EXAMPLE), *map(str, args)], capture_output=True, text=True,
                          timeout=300, env=os.environ)


def test_a_wrong_option_fails_once_before_any_cluster(tmp_path):
    frames = tmp_path / "frames"
    frames.mkdir()
    for i in range(3):
        write_image(frames / f"f{i}.png", np.zeros((4, 4, 3), np.uint8))
    for option, message in [("distnace=40", "render() got an unexpected keyword argument 'distnace'"),
                            ("tiling=2", "tiling: expected one of 'off', 'repeat', 'mirror', 'slide', got 2")]:
        done = run_example(frames, tmp_path / "out", "-o", option)
        assert (done.returncode, done.stdout) == (2, "")
        assert done.stderr == f"dask_render.py: error: {message}\n"
        assert not (tmp_path / "out").exists()
    empty = tmp_path / "empty"
    empty.mkdir()
    done = run_example(empty, tmp_path / "out")
    assert (done.returncode, done.stderr) == (1, f"dask_render.py: no frames in {empty} that velbrin render reads\n")
    (empty / "a.png").write_text("not a PNG")
    done = run_example(empty, tmp_path / "out")
    assert (done.returncode, done.stderr) == (1, f"dask_render.py: error: cannot read {empty / 'a.png'}: Not a PNG file\n")
    assert not (tmp_path / "out").exists()
