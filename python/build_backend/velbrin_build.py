"""Builds the velbrin wheel for the interpreter that runs it, from the
repository's own C++ sources, with nothing to download: the system's C++
compiler, the interpreter's headers, and pybind11's headers from its Python
package where the interpreter has one, else from the system (/usr/include).

The compiler settings are those of the CMake build that matter to the bits:
C++20, -ffp-contract=off, no fast-math, no -march. Objects are compiled in a
temporary folder, so the source tree stays as it was.

Environment: CXX (the compiler, default c++), VELBRIN_BUILD_JOBS (parallel
compiles, default 2)."""

import base64
import concurrent.futures
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

HERE = pathlib.Path(__file__).resolve().parents[1]  # python/
ROOT = HERE.parent

# What the CMake build links into the extension (python/CMakeLists.txt): core,
# effect, host, our in-process host, the image-file-free part of the
# command-line renderer (velbrin_cli_render in cli/CMakeLists.txt), what the
# library front ends share (bindings/) and the extension's own bindings.
CLI_RENDER = ["TextValues.cpp", "RenderOptions.cpp", "RawValues.cpp", "Effect.cpp", "InfoCommand.cpp"]
PACKAGE_FILES = ["__init__.py", "__init__.pyi", "py.typed"]


class BuildError(SystemExit):
    """One line for the user, without a backend traceback around it."""

    def __init__(self, message):
        super().__init__(f"velbrin build: {message}")


def _sources():
    if not all((ROOT / part).is_dir() for part in ("core", "effect", "host", "testhost", "cli", "bindings")):
        # pip before 21.3 builds a copy of python/ alone, away from the sources.
        raise BuildError(f"the C++ sources are not beside {HERE} (core/, effect/, ...): build from the "
                         "repository's python/ folder itself, with pip 21.3 or later")
    return [
        *sorted((ROOT / "core").glob("*.cpp")),
        *sorted((ROOT / "effect").glob("*.cpp")),
        *sorted((ROOT / "host").glob("*.cpp")),
        *sorted((ROOT / "testhost").glob("*.cpp")),
        *(ROOT / "cli" / name for name in CLI_RENDER),
        *sorted((ROOT / "bindings").glob("*.cpp")),
        *sorted((HERE / "binding").glob("*.cpp")),
    ]


def _version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", text).group(1)


def _pybind11_include():
    try:
        import pybind11
    except ImportError:
        pass
    else:
        return pybind11.get_include()
    if pathlib.Path("/usr/include/pybind11/pybind11.h").is_file():
        return "/usr/include"
    raise BuildError(f"pybind11's headers are missing: {sys.executable} has no pybind11 package and "
                     "/usr/include/pybind11 does not exist (Debian: apt-get install pybind11-dev)")


def _python_include():
    include = sysconfig.get_paths()["include"]
    if not (pathlib.Path(include) / "Python.h").is_file():
        raise BuildError(f"Python's headers are missing: no Python.h in {include} "
                         "(Debian's python3: apt-get install python3-dev)")
    return include


def _compiler():
    compiler = os.environ.get("CXX", "c++")
    if shutil.which(compiler) is None:
        raise BuildError(f"no C++ compiler: '{compiler}' is not on PATH (set CXX, or apt-get install g++)")
    return compiler


def _run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stdout + done.stderr)
        raise BuildError(f"'{' '.join(command[:2])} ...' failed (output above)")


def _build_extension(build_dir):
    compiler = _compiler()
    flags = ["-std=c++20", "-O2", "-fPIC", "-fvisibility=hidden", "-ffp-contract=off", "-Wall", "-Wextra",
             f"-I{ROOT}", f"-I{_python_include()}", f"-I{_pybind11_include()}"]
    sources = _sources()
    objects = [build_dir / f"{i:03d}-{source.stem}.o" for i, source in enumerate(sources)]
    jobs = max(1, int(os.environ.get("VELBRIN_BUILD_JOBS", "2")))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        list(pool.map(lambda pair: _run([compiler, *flags, "-c", str(pair[0]), "-o", str(pair[1])]),
                      zip(sources, objects)))
    extension = build_dir / f"_velbrin{sysconfig.get_config_var('EXT_SUFFIX')}"
    # CPython's own symbols resolve from the interpreter that loads the
    # extension; only its initialisation function is exported.
    _run([compiler, "-shared", "-pthread", "-o", str(extension), *map(str, objects),
          f"-Wl,--version-script={HERE / 'exports.map'}", "-Wl,--exclude-libs,ALL"])
    return extension


def _wheel_tag():
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{interpreter}-{interpreter}-{platform}"


def _metadata(version):
    readme = (HERE / "README.md").read_text()
    return (f"Metadata-Version: 2.1\nName: velbrin\nVersion: {version}\n"
            "Summary: RQ Velbrin on NumPy arrays: three moved, scaled and turned copies of an image, one per "
            "colour channel\nRequires-Python: >=3.9\nRequires-Dist: numpy\n"
            f"Description-Content-Type: text/markdown\n\n{readme}")


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _write_wheel(wheel_directory, extension):
    version, tag = _version(), _wheel_tag()
    dist_info = f"velbrin-{version}.dist-info"
    files = {f"velbrin/{name}": (HERE / "velbrin" / name).read_bytes() for name in PACKAGE_FILES}
    files[f"velbrin/{extension.name}"] = extension.read_bytes()
    files[f"{dist_info}/METADATA"] = _metadata(version).encode()
    files[f"{dist_info}/WHEEL"] = (f"Wheel-Version: 1.0\nGenerator: velbrin_build\nRoot-Is-Purelib: false\n"
                                   f"Tag: {tag}\n").encode()
    record = [_record_line(name, data) for name, data in files.items()] + [f"{dist_info}/RECORD,,"]
    files[f"{dist_info}/RECORD"] = ("\n".join(record) + "\n").encode()

    name = f"velbrin-{version}-{tag}.whl"
    with zipfile.ZipFile(pathlib.Path(wheel_directory) / name, "w", zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files.items():
            info = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if path.endswith(".so") else 0o644) << 16
            wheel.writestr(info, data, zipfile.ZIP_DEFLATED)
    return name


# PEP 517 hooks.

def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    with tempfile.TemporaryDirectory(prefix="velbrin-build-") as build_dir:
        return _write_wheel(wheel_directory, _build_extension(pathlib.Path(build_dir)))
