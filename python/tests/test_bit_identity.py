"""velbrin.render gives the very bits `velbrin render` writes for the same
pixels and options, through PNG files (8 and 16 bits) and EXR files (float)."""

import numpy as np
import pytest

import velbrin
from conftest import (is_exr, premultiplied, read_image, render_file, same_bits, unpremultiplied,
                      write_image)


def layer(photo, dtype, channels):
    """A small crop of a photograph in `dtype` with `channels` channels; RGBA
    gets an alpha ramp that includes fully transparent pixels."""
    rgb = photo("astronaut.png", 24, 31).astype(np.float64) / 255.0
    height, width = rgb.shape[:2]
    alpha = np.clip(np.linspace(-0.2, 1.0, width)[None, :] + np.linspace(0, 0.3, height)[:, None], 0, 1)
    rgba = np.concatenate([rgb, alpha[..., None]], axis=2)
    if dtype == np.float32:
        # Float layers hold what integer files cannot: values above full scale and below zero.
        rgba[..., :3] = rgba[..., :3] * 1.5 - 0.1
    picked = {1: rgba[..., 0], 3: rgba[..., :3], 4: rgba}[channels]
    if dtype == np.float32:
        return picked.astype(np.float32)
    full = np.iinfo(dtype).max
    return np.floor(picked * full + 0.5).astype(dtype)


CASES = [
    # (dtype, channels, suffix, options)
    (np.uint8, 4, ".png", {}),
    (np.uint8, 4, ".png", {"distance": 7.5, "direction": 30, "tiling": "repeat", "hue": 45}),
    (np.uint8, 4, ".png", {"downsample": (1, 2), "anchor": (3.25, 20), "scale": 130, "rotation": 12}),
    (np.uint8, 4, ".png", {"region": (-3, 5, 20, 40), "blend": "negative-add", "tiling": "off"}),
    (np.uint8, 4, ".png", {"render": "legacy", "weights": (50, -120, 300), "tiling": "slide"}),
    (np.uint8, 4, ".png", {"depth": 16, "distance": 3}),
    (np.uint8, 4, ".png", {"depth": 32, "rotation": -40, "threads": 3}),
    (np.uint8, 1, ".png", {"distance": 4}),
    (np.uint8, 3, ".png", {"downsample": (2, 3), "render": "legacy"}),
    (np.uint16, 4, ".png", {"distance": 5, "hue": 200}),
    (np.uint16, 4, ".png", {"region": (2, 2, 9, 30), "downsample": (1, 3), "scale": 80}),
    (np.uint16, 3, ".png", {"depth": 8, "tiling": "mirror", "rotation": 90}),
    (np.uint16, 1, ".png", {"render": "legacy", "blend": "negative-add"}),
    (np.float32, 4, ".exr", {"distance": 6.5, "direction": 200}),
    (np.float32, 4, ".exr", {"downsample": (1, 2), "region": (1, 0, 10, 7), "hue": 90, "tiling": "slide"}),
    (np.float32, 4, ".exr", {"render": "legacy", "depth": 16, "scale": 250}),
    (np.float32, 3, ".exr", {"depth": 8, "weights": (100, 100, 100)}),
]


@pytest.mark.parametrize("dtype, channels, suffix, options", CASES,
                         ids=[f"{np.dtype(c[0]).name}-{c[1]}ch-{i}" for i, c in enumerate(CASES)])
def test_render_matches_velbrin_render(tmp_path, velbrin_exe, photo, dtype, channels, suffix, options):
    source = layer(photo, dtype, channels)
    source_file, output_file = tmp_path / f"in{suffix}", tmp_path / f"out{suffix}"
    associated = is_exr(source_file) and channels == 4
    write_image(source_file, premultiplied(source) if associated else source)
    render_file(velbrin_exe, source_file, output_file, options)

    # The layer velbrin reads from the file (EXR alpha comes back out of association).
    read = read_image(source_file)
    if associated:
        read = unpremultiplied(read)
    rendered = velbrin.render(read if channels > 1 else read[..., 0], **options)

    expected = read_image(output_file)
    assert same_bits(premultiplied(rendered) if is_exr(output_file) else rendered, expected)


@pytest.mark.parametrize("view", [
    pytest.param(lambda a: a[1::2, 2:-3:3], id="strided-slice"),
    pytest.param(lambda a: a.transpose(1, 0, 2), id="transposed"),
    pytest.param(lambda a: a[::-1, :, [2, 1, 0, 3]], id="flipped-swizzled"),
])
def test_views_render_as_their_contiguous_copies(tmp_path, velbrin_exe, photo, view):
    base = layer(photo, np.uint8, 4)
    viewed = view(base)
    write_image(tmp_path / "in.png", viewed)
    render_file(velbrin_exe, tmp_path / "in.png", tmp_path / "out.png", {"distance": 5, "rotation": 20})
    assert same_bits(velbrin.render(viewed, distance=5, rotation=20), read_image(tmp_path / "out.png"))


def test_real_photograph(tmp_path, velbrin_exe, photo):
    source = photo("coffee.png", 60, 90)
    write_image(tmp_path / "in.png", source)
    render_file(velbrin_exe, tmp_path / "in.png", tmp_path / "out.png", {})
    assert same_bits(velbrin.render(source), read_image(tmp_path / "out.png"))
