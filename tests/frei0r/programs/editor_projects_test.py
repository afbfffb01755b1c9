"""Projects shaped as Kdenlive and Shotcut save them, rendered with melt.

Each editor stores the filter's frei0r values by name, keyframes as MLT
animations (Kdenlive in clock time, Shotcut in frames here) and the
project's width as the reference width. The first, middle and last frames
equal `velbrin render --depth 8` at the interpolated values; the keyframes
are dyadic, so that MLT's interpolation is exact.

Then the preview: at consumer scale=0.5, with the reference width set, the
render equals the full render scaled down by melt within one level, for
whole-pixel moves of an opaque photograph of even size (and nothing like it
without the reference width); a reference width
of 0, or the frame's own, changes nothing at all."""

from xml.sax.saxutils import escape

from frei0r_programs import Setup

WIDTH, HEIGHT = 320, 240
FRAMES = 25  # at 25 frames per second: 00:00:00.000 to 00:00:00.960

PROFILE = (f'<profile description="test" width="{WIDTH}" height="{HEIGHT}" progressive="1" '
           f'sample_aspect_num="1" sample_aspect_den="1" display_aspect_num="{WIDTH}" '
           f'display_aspect_den="{HEIGHT}" frame_rate_num="25" frame_rate_den="1" colorspace="709"/>')

# Kdenlive: keyframes in clock time, kdenlive_id beside the service.
KDENLIVE = {
    "kdenlive_id": "frei0r.rq_velbrin",
    "distance": "00:00:00.000=0.125;00:00:00.480=0.25;00:00:00.960=0.375",
    "direction": "00:00:00.000=0.25;00:00:00.960=0.5",
    "weight_red": "0.875",
    "tiling": "0.33",
    "negative_add": "1",
    "reference_width": str(WIDTH),
}
# Shotcut: keyframes in frames, its own name for the filter.
SHOTCUT = {
    "shotcut:filter": "rq_velbrin",
    "distance": "0=0.125;24=0.375",
    "direction": "0=0.25;24=0.5",
    "weight_red": "0.875",
    "tiling": "0.33",
    "negative_add": "1",
    "reference_width": str(WIDTH),
}
# velbrin's options at frames 0, 12 and 24 of both projects.
EXPECTED = {
    0: {"distance": 62.5, "direction": 90.0},
    12: {"distance": 125.0, "direction": 135.0},
    24: {"distance": 187.5, "direction": 180.0},
}
COMMON = {"weights": [150.0, 0.0, -100.0], "tiling": "repeat", "blend": "negative-add"}


def project(image, properties):
    """An MLT project as the editors save one: a playlist on a tractor, the
    filter on the clip."""
    props = "".join(f'<property name="{escape(n)}">{escape(v)}</property>' for n, v in properties.items())
    return (f'<?xml version="1.0" encoding="utf-8"?>\n<mlt LC_NUMERIC="C" version="7.12.0">{PROFILE}'
            f'<producer id="clip" in="0" out="{FRAMES - 1}"><property name="resource">{escape(str(image))}</property>'
            f'<property name="mlt_service">avformat</property>'
            f'<filter id="velbrin"><property name="mlt_service">frei0r.rq_velbrin</property>{props}</filter>'
            f'</producer><playlist id="main"><entry producer="clip" in="0" out="{FRAMES - 1}"/></playlist>'
            f'<tractor id="tractor" in="0" out="{FRAMES - 1}"><track producer="main"/></tractor></mlt>\n')


def melt(setup, source, name, *consumer):
    """Every frame of `source` (a project file or melt's own words) as PNG
    files NAME-NN.png, numbered from 1; returns them in order."""
    frames = setup.work / f"{name}-%02d.png"
    source = source if isinstance(source, list) else [source]
    setup.run(["melt", "-silent", *source, "-consumer", f"avformat:{frames}", "vcodec=png", "pix_fmt=rgba",
               "real_time=-1", *consumer])
    return sorted(setup.work.glob(f"{name}-*.png"))


def check_project(setup, image, editor, properties):
    path = setup.work / f"{editor}.mlt"
    path.write_text(project(image, properties))
    written = melt(setup, path, editor)
    if len(written) != FRAMES:
        setup.failures += 1
        print(f"FAIL {editor}: melt wrote {len(written)} frames instead of {FRAMES}")
        return
    for frame, options in EXPECTED.items():
        reference = setup.reference(image, {**COMMON, **options}, setup.work / f"velbrin-{editor}-{frame}.png")
        setup.expect_same(written[frame], reference, f"{editor} frame {frame}, {options}")


def largest_difference(setup, actual, expected, margin):
    """The largest difference of a channel, but in `margin` columns at each
    side; None for images of different sizes."""
    (actual_size, _), (expected_size, _) = setup.digests(actual, expected)
    if actual_size != expected_size:
        return None
    width, a = setup.pixels(actual, actual_size)
    _, e = setup.pixels(expected, expected_size)
    inside = range(margin * 4, (width - margin) * 4)
    return max(abs(x - y) for i, (x, y) in enumerate(zip(a, e)) if i % (width * 4) in inside)


def expect(setup, condition, what):
    print(f"{'ok  ' if condition else 'FAIL'} {what}")
    setup.failures += 0 if condition else 1


# Where scaling down and the effect commute: Off and Repeat under MLT's
# nearest scaler exactly; Mirror under the bilinear one, whose outermost
# columns clamp at the frame's edge where the mirror reflects.
PREVIEWS = (
    ("off", "0", "nearest", 0),
    ("repeat", "0.33", "nearest", 0),
    ("mirror", "0.67", "bilinear", 1),
)


def check_preview(setup, image, profile):
    clip = ["-profile", profile, f"avformat:{image}", "out=0"]
    for tiling, v, rescale, margin in PREVIEWS:
        # 40 pixels to the right at full size: 20 in the half-size preview.
        params = ["distance=0.08", "direction=0.25", f"tiling={v}"]
        full = melt(setup, clip + ["-attach", "frei0r.rq_velbrin", *params, f"reference_width={WIDTH}"],
                    f"full-{tiling}")[0]
        preview = melt(setup, clip + ["-attach", "frei0r.rq_velbrin", *params, f"reference_width={WIDTH}"],
                       f"preview-{tiling}", "scale=0.5", f"rescale={rescale}")[0]
        downscaled = melt(setup, ["-profile", profile, f"avformat:{full}", "out=0"], f"downscaled-{tiling}",
                          "scale=0.5", f"rescale={rescale}")[0]
        worst = largest_difference(setup, preview, downscaled, margin)
        expect(setup, worst is not None and worst <= 1, f"half-size preview, tiling {tiling}: {worst} levels apart")
        # Without the reference width the copies move twice as far.
        unscaled = melt(setup, clip + ["-attach", "frei0r.rq_velbrin", *params], f"unscaled-{tiling}", "scale=0.5",
                        f"rescale={rescale}")[0]
        worst = largest_difference(setup, unscaled, downscaled, margin)
        expect(setup, worst is not None and worst > 1, f"half-size preview without it, tiling {tiling}: {worst} apart")

        # Unset, 0 and the frame's own width: the bits of velbrin, which has no
        # reference width, at the same distance in pixels.
        reference = setup.reference(image, {"distance": 40.0, "direction": 90.0, "tiling": tiling},
                                    setup.work / f"velbrin-{tiling}.png")
        plain = melt(setup, clip + ["-attach", "frei0r.rq_velbrin", *params], f"plain-{tiling}")[0]
        zero = melt(setup, clip + ["-attach", "frei0r.rq_velbrin", *params, "reference_width=0"],
                    f"zero-{tiling}")[0]
        setup.expect_same(plain, reference, f"reference width unset, tiling {tiling}")
        setup.expect_same(zero, reference, f"reference width 0, tiling {tiling}")
        setup.expect_same(full, reference, f"reference width {WIDTH} at full size, tiling {tiling}")


def main():
    setup = Setup()
    image = setup.photo("chelsea.png", WIDTH, HEIGHT)
    check_project(setup, image, "kdenlive", KDENLIVE)
    check_project(setup, image, "shotcut", SHOTCUT)

    profile = setup.work / "profile"
    profile.write_text(f"description=test\nframe_rate_num=25\nframe_rate_den=1\nwidth={WIDTH}\nheight={HEIGHT}\n"
                       f"progressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                       f"display_aspect_num={WIDTH}\ndisplay_aspect_den={HEIGHT}\ncolorspace=709\n")
    check_preview(setup, image, profile)
    setup.finish()


if __name__ == "__main__":
    main()
