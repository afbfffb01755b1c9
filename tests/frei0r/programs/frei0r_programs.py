"""What the tests of rq_velbrin.so in real programs share: the command line,
a private plug-in folder, photographs cut to size, the reference render of
`velbrin render --depth 8`, and a pixel-for-pixel comparison of PNG files.

Every program finds frei0r plug-ins through FREI0R_PATH, which names a folder
holding our plug-in alone, so that no other frei0r effect can be picked up.
"""

import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path


class Setup:
    def __init__(self):
        parser = argparse.ArgumentParser()
        parser.add_argument("--plugin", required=True, type=Path, help="the built rq_velbrin.so")
        parser.add_argument("--velbrin", required=True, type=Path, help="the built velbrin program")
        parser.add_argument("--photos", required=True, type=Path, help="folder of the test photographs")
        parser.add_argument("--work", required=True, type=Path, help="scratch folder, emptied first")
        parser.add_argument("--kdenlive", type=Path, help="the built Kdenlive effect file")
        parser.add_argument("--shotcut", type=Path, help="the built Shotcut filter folder")
        args = parser.parse_args()
        self.kdenlive = args.kdenlive
        self.shotcut = args.shotcut
        self.velbrin = args.velbrin
        self.photos = args.photos
        self.work = args.work
        shutil.rmtree(self.work, ignore_errors=True)
        self.plugins = self.work / "frei0r"
        self.plugins.mkdir(parents=True)
        shutil.copy(args.plugin, self.plugins / "rq_velbrin.so")
        self.env = dict(os.environ, FREI0R_PATH=str(self.plugins))
        self.failures = 0

    def run(self, command, env=None, text=True):
        result = subprocess.run([str(part) for part in command], env=env or self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=text)
        if result.returncode != 0:
            sys.exit(f"{' '.join(map(str, command))}\nfailed with status {result.returncode}:\n{result.stderr}")
        return result

    def photo(self, name, width, height):
        """The photograph `name` cut to width x height from its top left
        corner, as straight RGBA 8-bit PNG; returns its path."""
        out = self.work / f"{Path(name).stem}-{width}x{height}.png"
        self.run(["ffmpeg", "-v", "error", "-y", "-i", self.photos / name, "-vf",
                  f"crop={width}:{height}:0:0,format=rgba", "-frames:v", "1", out])
        return out

    def reference(self, image, options, out):
        """`velbrin render IMAGE OUT --depth 8` with `options`, a dict of
        option names to values (numbers or texts; lists join with commas)."""
        command = [self.velbrin, "render", image, out, "--depth", "8"]
        for name, value in options.items():
            values = value if isinstance(value, (list, tuple)) else [value]
            text = ",".join(repr(v) if isinstance(v, float) else str(v) for v in values)
            command.append(f"--{name}={text}")  # one word, so that a leading minus reads as a number
        self.run(command)
        return out

    def digests(self, first, second):
        """The size and an MD5 digest of the RGBA pixels of each of two PNG
        files, decoded by one FFmpeg run."""
        lines = self.run(["ffmpeg", "-v", "error", "-i", first, "-i", second, "-map", "0:v", "-map", "1:v",
                          "-pix_fmt", "rgba", "-f", "framemd5", "-"]).stdout.splitlines()
        sizes = [line.split(":")[1].strip() for line in lines if line.startswith("#dimensions")]
        digests = [line.split(",")[-1].strip() for line in lines if line and not line.startswith("#")]
        return list(zip(sizes, digests))

    def pixels(self, png, size):
        width, height = (int(v) for v in size.split("x"))
        raw = self.run(["ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
                       text=False).stdout
        return width, raw

    def expect_same(self, actual, expected, what):
        """Counts a failure unless the two PNG files hold the same pixels."""
        (actual_size, actual_digest), (expected_size, expected_digest) = self.digests(actual, expected)
        if actual_size != expected_size:
            print(f"FAIL {what}: {actual_size} instead of {expected_size}")
            self.failures += 1
        elif actual_digest != expected_digest:
            width, a = self.pixels(actual, actual_size)
            _, e = self.pixels(expected, expected_size)
            differing = [i for i in range(0, len(a), 4) if a[i:i + 4] != e[i:i + 4]]
            first = differing[0] // 4 if differing else 0
            print(f"FAIL {what}: {len(differing)} pixels differ, the first at ({first % width}, {first // width}): "
                  f"{tuple(a[first * 4:first * 4 + 4])} instead of {tuple(e[first * 4:first * 4 + 4])}")
            self.failures += 1
        else:
            print(f"ok   {what}")

    def finish(self):
        if self.failures:
            sys.exit(f"{self.failures} comparison(s) failed")
