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
    options = ["-o", "distance=12", "-o", "weights=(100, 50, -100)", "-o", "tiling=repeat"]
    done = subprocess.run([sys.executable, str(EXAMPLE), str(frames), str(rendered), "--workers", "2", *options],
                          capture_output=True, text=True, timeout=300, env=os.environ)
    assert done.returncode == 0, done.stderr
    assert sorted(p.name for p in rendered.iterdir()) == sorted(layers)
    for name, layer in layers.items():
        expected = velbrin.render(dask_render.read_frame(frames / name), distance=12, weights=(100, 50, -100),
                                  tiling="repeat")
        assert expected.dtype == layer.dtype
        assert same_bits(dask_render.read_frame(rendered / name), expected), name
