"""velbrin as people use it: what an unprivileged user sees for folders it
cannot write, and warnings for input it renders only in part. The tests run as
root, which writes anywhere, so the permission cases run as nobody."""

import os
import pathlib
import shutil
import subprocess
import tempfile

import numpy as np
import OpenImageIO as oiio
import pytest

from conftest import read_image, write_image

AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def run(*args, as_nobody=False):
    return subprocess.run([*(AS_NOBODY if as_nobody else []), *map(str, args)], capture_output=True, text=True)


@pytest.fixture
def locked():
    """A folder nobody may read and enter but not write, holding an image (not
    under pytest's own temporary folder, which only root may enter)."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        pytest.skip("needs root and setpriv to run velbrin as an unprivileged user")
    with tempfile.TemporaryDirectory(prefix="velbrin-locked-") as top:
        folder = pathlib.Path(top) / "locked"
        folder.mkdir()
        write_image(folder / "in.png", np.full((3, 4, 4), 100, np.uint8))
        os.chmod(top, 0o755)
        os.chmod(folder, 0o555)
        yield folder


def test_unwritable_folders_say_permission_denied(velbrin_exe, locked):
    cases = [
        (["render", locked / "in.png", locked / "out.png"], f"cannot write '{locked / 'out.png'}': permission denied"),
        (["demo", locked / "sheets"], f"cannot create '{locked / 'sheets'}': permission denied"),
        (["demo", locked], f"cannot write '{locked / 'contact-sheet.png'}': permission denied"),
    ]
    for args, message in cases:
        done = run(velbrin_exe, *args, as_nobody=True)
        assert (done.returncode, done.stderr) == (1, f"velbrin: error: {message}\n"), args
    assert sorted(p.name for p in locked.iterdir()) == ["in.png"]


def write_pages(path, pages):
    out = oiio.ImageOutput.create(str(path))
    specs = [oiio.ImageSpec(p.shape[1], p.shape[0], p.shape[2], oiio.UINT8) for p in pages]
    assert out.open(str(path), specs), out.geterror()
    for i, page in enumerate(pages):
        if i:
            assert out.open(str(path), specs[i], "AppendSubimage"), out.geterror()
        assert out.write_image(page), out.geterror()
    out.close()


@pytest.mark.parametrize("suffix", [".tif", ".gif"], ids=["multi-page TIFF", "animated GIF"])
def test_a_file_of_several_images_renders_its_first_with_a_warning(velbrin_exe, tmp_path, suffix):
    first, second = np.full((4, 5, 3), 30, np.uint8), np.full((6, 2, 3), 200, np.uint8)
    several, alone = tmp_path / f"several{suffix}", tmp_path / f"first{suffix}"
    write_pages(several, [first, second])
    write_pages(alone, [first])
    done = run(velbrin_exe, "render", several, tmp_path / "several.png", "--distance", "0")
    assert (done.returncode, done.stderr) == (
        0, f"velbrin: warning: '{several}' holds more than one image (pages or frames); only the first is rendered\n")
    done = run(velbrin_exe, "render", alone, tmp_path / "first.png", "--distance", "0")
    assert (done.returncode, done.stderr) == (0, "")
    # The first image as it is, its alpha too (GIF's reader misplaces it).
    assert (read_image(tmp_path / "first.png") == [30, 30, 30, 255]).all()
    assert (tmp_path / "several.png").read_bytes() == (tmp_path / "first.png").read_bytes()
