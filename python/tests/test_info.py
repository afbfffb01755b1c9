"""velbrin.info() gives what `velbrin info` shows, in forms that cannot be
misread: popup defaults by name, the about text's lines, flags by name."""

import subprocess

import velbrin


def test_info_reads_as_velbrin_info_shows_it(velbrin_exe):
    info = velbrin.info()
    shown = subprocess.run([velbrin_exe, "info"], capture_output=True, text=True, check=True).stdout

    popups = {p["name"]: p for p in info["parameters"] if p["type"] == "popup"}
    assert popups["Blend Method"]["default"] == "Add" and popups["Blend Method"]["default_1_based"] == 1
    assert popups["Tiling"]["default"] == "Mirror" and popups["Tiling"]["default_1_based"] == 3
    for popup in popups.values():
        assert popup["entries"][popup["default_1_based"] - 1] == popup["default"]
        assert f"default {popup['default_1_based']} ({popup['default']})" in shown

    assert "\r" not in info["about"] and info["about"].split("\n") == info["about_lines"]
    assert all(f"  {line}\n" in shown for line in info["about_lines"])

    assert "SUPPORTS_SMART_RENDER" in info["out_flag2_names"] and info["out_flag_names"] == ["DEEP_COLOR_AWARE"]
    assert f"out_flags2     0x{info['out_flags2']:08X}: {', '.join(info['out_flag2_names'])}\n" in shown

    collapsed = [p["name"] for p in info["parameters"] if p["collapsed"]]
    assert collapsed == ["Direction", "Rotation", "Hue Shift"]
    assert shown.count("starts collapsed") == len(collapsed)
