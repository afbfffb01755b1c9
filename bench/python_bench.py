#!/usr/bin/python3
"""velbrin.render of a 1920x1080 uint8 frame (default settings, all cores)
against the C++ path it wraps (cli::Effect, as `velbrin render` renders).

    PYTHONPATH=DIR_OF_velbrin python_bench.py TIMER MODULE [ROUNDS]

TIMER is velbrin_effect_frame_timer, MODULE the RQ_Velbrin.so it loads. The
two render in turn, one frame each per round, so that other load on the
machine meets both alike; the overhead is the median of the per-round ratios.
"""

import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import velbrin

WIDTH, HEIGHT = 1920, 1080
WARM_UP = 2


def frame():
    """Smooth colour ramps with a soft alpha edge: every pixel different, no
    region the effect could skip."""
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float64)
    rgba = np.stack([x / WIDTH, y / HEIGHT, (x + y) / (WIDTH + HEIGHT), np.clip(x / 64, 0, 1)], axis=2)
    return np.floor(rgba * 255 + 0.5).astype(np.uint8)


def main(timer, module, rounds=30):
    layer = frame()
    with tempfile.NamedTemporaryFile(suffix=".rgba") as raw:
        layer.tofile(raw.name)
        peer = subprocess.Popen([timer, module, raw.name, str(WIDTH), str(HEIGHT)], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)

        def cpp():
            peer.stdin.write("render\n")
            peer.stdin.flush()
            seconds, width = peer.stdout.readline().split()
            assert int(width) == WIDTH
            return float(seconds)

        def python():
            start = time.perf_counter()
            out = velbrin.render(layer)
            seconds = time.perf_counter() - start
            assert out.shape == (HEIGHT, WIDTH, 4)
            return seconds

        pairs = []
        for i in range(WARM_UP + rounds):
            # Who goes first swaps every round.
            if i % 2:
                c = cpp()
                p = python()
            else:
                p = python()
                c = cpp()
            if i >= WARM_UP:
                pairs.append((c, p))
        peer.stdin.close()
        peer.wait()

    cpp_ms = statistics.median(c for c, _ in pairs) * 1e3
    python_ms = statistics.median(p for _, p in pairs) * 1e3
    ratios = sorted(p / c for c, p in pairs)
    quartiles = statistics.quantiles(ratios, n=4)
    print(f"python overhead, 1920x1080 uint8, default settings, all cores, {rounds} paired rounds")
    print(f"  C++ path (cli::Effect)   median {cpp_ms:8.2f} ms")
    print(f"  velbrin.render           median {python_ms:8.2f} ms")
    print(f"  velbrin.render / C++     median {statistics.median(ratios):.4f}  "
          f"quartiles {quartiles[0]:.4f} {quartiles[2]:.4f}  (budget 1.05)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], *(int(a) for a in sys.argv[3:])))
