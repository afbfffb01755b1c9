"""The dask example on a two-worker local cluster renders every frame as a
single-process velbrin.render does."""

import os
import pathlib
import subprocess
import sys

import numpy as np

import velbrin
from conftest import same_bits, write_image

EXAMPLE = pathlib.Path(__file__).resolve().parents[1] / "examples" / "dask_render.py"
sys.path.insert(0, str(EXAMPLE.parent))
import dask_render  # noqa: E402  (the example's own frame reading and writing)


def test_frames_render_on_a_local_cluster(tmp_path, photo):
    frames, rendered = tmp_path / "frames", tmp_path / "rendered"
    frames.mkdir()
    rgb = photo("rocket.jpg", 40, 32)
    alpha = np.full(rgb.shape[:2] + (1,), 200, np.uint8)
    layers = {
        "f001.png": np.concatenate([rgb, alpha], axis=2),
        "f002.png": (rgb.astype(np.uint16) * 257)[::-1],
        "f003.exr": np.concatenate([rgb / 255.0, alpha / 255.0], axis=2).astype(np.float32),
        "f004.tif": rgb[..., 1].copy(),
    }
    for name, layer in layers.items():
        write = dask_render.write_frame if layer.ndim == 3 and layer.shape[2] == 4 else write_image
        write(frames / name, layer)
    write_image(frames / "f005.jpg", rgb)  # read as velbrin render reads it, written as PNG
    (frames / "notes.txt").write_text("not a frame")
    outputs = {**{name: name for name in layers}, "f005.jpg": "f005.png"}
    options = ["-o", "distance=12", "-o", "weights=(100, 50, -100)", "-o", "tiling=repeat"]
    done = run_example(frames, rendered, "--workers", "2", *options)
    assert done.returncode == 0, done.stderr
    assert done.stdout == f"rendered 5 frames into {rendered}\n"
    assert sorted(p.name for p in rendered.iterdir()) == sorted(outputs.values())
    for source, target in outputs.items():
        expected = velbrin.render(dask_render.read_frame(frames / source), distance=12, weights=(100, 50, -100),
                                  tiling="repeat")
        assert expected.dtype == layers.get(source, rgb).dtype
        assert same_bits(dask_render.read_frame(rendered / target), expected), source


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
