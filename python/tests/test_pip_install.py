"""`pip install ./python` into a virtual environment builds a package that
renders the bits of the one `make` builds, with its stubs beside it, from
Debian's CPython and from another CPython on PATH (a pyenv one here), with
nothing downloaded and nothing left in the source tree. The slow tests: each
install compiles every source."""

import os
import pathlib
import shutil
import subprocess
import sys

import numpy as np
import pytest

import velbrin

SOURCE_DIR = pathlib.Path(os.environ.get("VELBRIN_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
DEBIAN_PYTHON = "/usr/bin/python3"
DEBIAN_NUMPY = pathlib.Path("/usr/lib/python3/dist-packages")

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


def _python_facts(python):
    done = subprocess.run([python, "-c", "import os, sys; print(os.path.realpath(sys.executable)); "
                           "print(sys.implementation.name, *sys.version_info[:2])"],
                          capture_output=True, text=True)
    return done.stdout.split() if done.returncode == 0 else None


def other_python():
    """A CPython >= 3.9 on PATH that is not Debian's, or None."""
    debian = os.path.realpath(DEBIAN_PYTHON)
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        candidate = pathlib.Path(folder) / "python3"
        facts = candidate.is_file() and _python_facts(str(candidate))
        if facts and facts[0] != debian and facts[1] == "cpython" and (int(facts[2]), int(facts[3])) >= (3, 9):
            return facts[0]
    return None


def source_copy(tmp_path):
    """What the build reads, copied, so that what the build leaves behind shows."""
    source = tmp_path / "source"
    for part in ("core", "effect", "host", "testhost", "cli", "bindings", "python"):
        shutil.copytree(SOURCE_DIR / part, source / part, ignore=shutil.ignore_patterns("__pycache__", "build"))
    shutil.copy(SOURCE_DIR / "CMakeLists.txt", source)
    return source


def files_under(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))


def numpy_only(tmp_path):
    """A folder holding Debian's NumPy and its metadata alone, for a Python without NumPy."""
    folder = tmp_path / "numpy-only"
    folder.mkdir()
    for entry in [DEBIAN_NUMPY / "numpy", *DEBIAN_NUMPY.glob("numpy-*-info")]:
        (folder / entry.name).symlink_to(entry)
    return folder


def install_and_compare(tmp_path, python, system_site_packages):
    source = source_copy(tmp_path)
    before = files_under(source)
    venv = tmp_path / "venv"
    subprocess.run([python, "-m", "venv", *(["--system-site-packages"] if system_site_packages else []), str(venv)],
                   check=True)
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PIP_FIND_LINKS")}
    venv_python = str(venv / "bin" / "python")
    if subprocess.run([venv_python, "-c", "import numpy"], env=env, capture_output=True).returncode != 0:
        env["PYTHONPATH"] = str(numpy_only(tmp_path))

    installed = subprocess.run([venv_python, "-m", "pip", "install", "--no-index", "--no-cache-dir",
                                str(source / "python")], env=env, capture_output=True, text=True)
    assert installed.returncode == 0, installed.stdout + installed.stderr
    assert files_under(source) == before, "the build left files in the source tree"

    def renders(python, env, name):
        subprocess.run([python, "-c", RENDER_CASES, str(tmp_path / name)], env=env, check=True, cwd=tmp_path)
        with np.load(tmp_path / name) as data:
            return pathlib.Path(str(data["arr_0"])), [data[f"arr_{i}"] for i in range(1, len(data.files))]

    module, theirs = renders(venv_python, env, "installed.npz")
    assert module.is_relative_to(venv) and (module.parent / "__init__.pyi").is_file()
    assert (module.parent / "py.typed").is_file()
    built, ours = renders(sys.executable, os.environ, "built.npz")
    assert built.resolve() == pathlib.Path(velbrin.__file__).resolve()
    assert len(theirs) == len(ours) == 9
    for one, other in zip(ours, theirs):
        assert one.dtype == other.dtype and one.tobytes() == other.tobytes()


def test_pip_install_with_debians_python(tmp_path):
    install_and_compare(tmp_path, DEBIAN_PYTHON, system_site_packages=True)


def test_pip_install_with_another_python(tmp_path):
    python = other_python()
    if python is None:
        pytest.skip("no CPython >= 3.9 other than Debian's on PATH")
    install_and_compare(tmp_path, python, system_site_packages=False)


def test_a_missing_piece_is_named_in_one_line(tmp_path):
    alone = tmp_path / "alone" / "python"  # what pip before 21.3 builds: a copy of python/ alone
    shutil.copytree(SOURCE_DIR / "python" / "build_backend", alone / "build_backend")
    cases = [
        (SOURCE_DIR / "python", {"CXX": "no-such-c++"},
         "velbrin build: no C++ compiler: 'no-such-c++' is not on PATH (set CXX, or apt-get install g++)\n"),
        (alone, {}, f"velbrin build: the C++ sources are not beside {alone} (core/, effect/, ...): build from the "
                    "repository's python/ folder itself, with pip 21.3 or later\n"),
    ]
    for python_dir, env, message in cases:
        wheels = tmp_path / "wheels"
        wheels.mkdir()
        call = "import velbrin_build; velbrin_build.build_wheel(r'%s')" % wheels
        done = subprocess.run([sys.executable, "-B", "-c", call], capture_output=True, text=True,
                              env=dict(os.environ, PYTHONPATH=str(python_dir / "build_backend"), **env))
        assert (done.returncode, done.stderr) == (1, message)
        assert list(wheels.iterdir()) == []
        wheels.rmdir()
