"""`pip install --no-build-isolation ./python` into a virtual environment with
Debian's packages builds a module that renders the bits of the one `make`
builds, with its stubs beside it. The slow test: it compiles every source."""

import os
import pathlib
import shutil
import subprocess
import sys

import numpy as np

import velbrin

SOURCE_DIR = pathlib.Path(os.environ.get("VELBRIN_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

RENDER_CASES = """
import sys
import numpy as np
import velbrin
rng = np.random.default_rng(11)
layers = [rng.integers(0, 256, (21, 34, 4), dtype=np.uint8), rng.integers(0, 65536, (21, 34, 3), dtype=np.uint16),
          rng.random((21, 34), dtype=np.float32) * 1.5]
options = [dict(), dict(distance=9, rotation=30, hue=120, tiling="slide"), dict(downsample=(2, 3), render="legacy")]
np.savez(sys.argv[1], velbrin.__file__,
         *[velbrin.render(layer, **o) for layer in layers for o in options])
"""


def test_pip_install_into_a_venv(tmp_path):
    # A copy of what the build reads, so that the build leaves nothing in the tree.
    source = tmp_path / "source"
    for part in ("core", "effect", "host", "testhost", "cli", "python"):
        shutil.copytree(SOURCE_DIR / part, source / part, ignore=shutil.ignore_patterns("__pycache__", "build"))
    shutil.copy(SOURCE_DIR / "CMakeLists.txt", source)
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)], check=True)

    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    installed = subprocess.run([str(venv / "bin" / "pip"), "install", "--no-build-isolation", "--no-index",
                                "--no-cache-dir", str(source / "python")], env=env, capture_output=True, text=True)
    assert installed.returncode == 0, installed.stdout + installed.stderr

    def renders(python, env, name):
        subprocess.run([python, "-c", RENDER_CASES, str(tmp_path / name)], env=env, check=True, cwd=tmp_path)
        with np.load(tmp_path / name) as data:
            return pathlib.Path(str(data["arr_0"])), [data[f"arr_{i}"] for i in range(1, len(data.files))]

    module, theirs = renders(str(venv / "bin" / "python"), env, "installed.npz")
    assert module.is_relative_to(venv) and (module.parent / "velbrin.pyi").is_file()
    assert not (module.parent / "binding").exists()
    built, ours = renders(sys.executable, os.environ, "built.npz")
    assert built.resolve() == pathlib.Path(velbrin.__file__).resolve()
    assert len(theirs) == len(ours) == 9
    for one, other in zip(ours, theirs):
        assert one.dtype == other.dtype and one.tobytes() == other.tobytes()
