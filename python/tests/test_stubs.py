"""The shipped stubs tell a type checker (Debian's mypy) what render returns:
an array of the input's dtype, and which arguments it refuses."""

import os
import pathlib
import subprocess
import sys

import velbrin

USE = '''
import numpy as np
import numpy.typing as npt
import velbrin

a8: npt.NDArray[np.uint8] = np.zeros((4, 4, 4), np.uint8)
a16: npt.NDArray[np.uint16] = np.zeros((4, 4, 3), np.uint16)
f64: npt.NDArray[np.float64] = np.zeros((4, 4), np.float64)
reveal_type(velbrin.render(a8, distance=3))
reveal_type(velbrin.render(a16, out=np.empty((4, 4, 4), np.uint16)))
reveal_type(velbrin.render(f64, tiling="repeat", downsample=(1, 2)))
kept: npt.NDArray[np.uint8] = velbrin.render(a8)
r = velbrin.render(a8)
changed: npt.NDArray[np.float32] = r
velbrin.render(a8, tiling="wrap")
velbrin.render(a8, distnace=3)
reveal_type(velbrin.info()["parameters"][0]["default_1_based"])
'''


def test_mypy_reads_the_stubs(tmp_path):
    (tmp_path / "use.py").write_text(USE)
    env = dict(os.environ, MYPYPATH=str(pathlib.Path(velbrin.__file__).parents[1]))
    done = subprocess.run([sys.executable, "-m", "mypy", "--no-incremental", "--cache-dir", os.devnull,
                           "--no-error-summary", "--hide-error-context", "use.py"],
                          cwd=tmp_path, env=env, capture_output=True, text=True)
    lines = [line.split(": ", 1)[1] for line in done.stdout.splitlines() if line.startswith("use.py:")]
    notes = [line for line in lines if line.startswith("note: Revealed")]
    errors = [line.split("  [")[-1] for line in lines if line.startswith("error:")]
    assert notes == [
        'note: Revealed type is "numpy.ndarray[Any, numpy.dtype[numpy.unsignedinteger[numpy._typing._8Bit]]]"',
        'note: Revealed type is "numpy.ndarray[Any, numpy.dtype[numpy.unsignedinteger[numpy._typing._16Bit]]]"',
        'note: Revealed type is "numpy.ndarray[Any, numpy.dtype[numpy.floating[numpy._typing._64Bit]]]"',
        'note: Revealed type is "builtins.int"',
    ], done.stdout
    assert errors == ["assignment]", "call-overload]", "call-overload]"], done.stdout
