"""Builds the velbrin extension from the repository's own C++ sources, with
the compiler settings of the CMake build that matter to the bits: C++20,
-ffp-contract=off, no fast-math, no -march."""

import os
import pathlib
import re
import shutil

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent

# The parts the CMake build links into the extension (python/CMakeLists.txt):
# core, effect, host, our in-process host and the image-file-free part of the
# command-line renderer (velbrin_cli_render in cli/CMakeLists.txt).
CLI_RENDER = ["TextValues.cpp", "RenderOptions.cpp", "RawValues.cpp", "Effect.cpp", "InfoCommand.cpp"]
SOURCES = [
    *sorted((ROOT / "core").glob("*.cpp")),
    *sorted((ROOT / "effect").glob("*.cpp")),
    *sorted((ROOT / "host").glob("*.cpp")),
    *sorted((ROOT / "testhost").glob("*.cpp")),
    *(ROOT / "cli" / name for name in CLI_RENDER),
    *sorted((HERE / "binding").glob("*.cpp")),
]


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", text).group(1)


class BuildWithStubs(build_ext):
    """The type stubs go beside the extension, where editors look for them."""

    def run(self):
        super().run()
        shutil.copy(HERE / "velbrin.pyi", pathlib.Path(self.build_lib) / "velbrin.pyi")


ParallelCompile("VELBRIN_BUILD_JOBS", default=2).install()

setup(
    version=project_version(),
    ext_modules=[
        Pybind11Extension(
            "velbrin",
            # setuptools takes sources relative to this folder.
            [os.path.relpath(path, HERE) for path in SOURCES],
            include_dirs=[str(ROOT)],
            cxx_std=20,
            extra_compile_args=["-O2", "-ffp-contract=off", "-Wall", "-Wextra"],
            extra_link_args=[f"-Wl,--version-script={HERE / 'exports.map'}"],
        )
    ],
    cmdclass={"build_ext": BuildWithStubs},
    # One extension module and its stubs; no Python packages to discover.
    packages=[],
    py_modules=[],
    zip_safe=False,
)
