"""FFmpeg's frei0r filter with rq_velbrin on real photographs, one frame, PNG
in and out, against `velbrin render --depth 8` for a table of settings.

Debian's FFmpeg 5.1 garbles frames whose width is not a multiple of 16 in any
frei0r filter, so the photographs are cut to such widths."""

from frei0r_programs import Setup

# Each setting: FFmpeg's filter_params (values in parameter order, "|"
# between them, y/n for the bool; a shorter list leaves the rest at their
# defaults) and the same settings as velbrin's options, given the frame size.
SETTINGS = [
    ("defaults", None, lambda w, h: {}),
    ("inside [0, 1]", "0.3|0.6|0.3|0.1|0.15|0.05|0.9|0.4|0.1|0.2|y|0",
     lambda w, h: {"anchor": [0.3 * w, 0.6 * h], "distance": 150.0, "direction": 36.0, "scale": 150.0,
                   "rotation": 18.0, "weights": [160.0, -40.0, -160.0], "hue": 72.0, "blend": "negative-add",
                   "tiling": "off"}),
    ("beyond [0, 1], clamped high", "1.5|-0.25|61|2.5|1.7|-0.5|3|2|-0.6|1.25|y|1.4",
     lambda w, h: {"anchor": [1.5 * w, -0.25 * h], "distance": 30000.0, "direction": 900.0, "scale": 1000.0,
                   "rotation": -180.0, "weights": [1000.0, 600.0, -440.0], "hue": 450.0, "blend": "negative-add",
                   "tiling": "slide"}),
    ("beyond [0, 1], clamped low", "-0.5|2|-0.1|0.25|-1|0.25|-3|-0.2|4|-0.5|n|-1",
     lambda w, h: {"anchor": [-0.5 * w, 2.0 * h], "distance": -50.0, "direction": 90.0, "scale": 10.0,
                   "rotation": 90.0, "weights": [-1000.0, -280.0, 1000.0], "hue": -180.0, "tiling": "off"}),
    ("the first three only", "0.25|0.75|0.4",
     lambda w, h: {"anchor": [0.25 * w, 0.75 * h], "distance": 200.0}),
]

PHOTOS = [("astronaut.png", 512, 512), ("coffee.png", 592, 400), ("chelsea.png", 448, 300),
          ("rocket.jpg", 640, 427)]


def main():
    setup = Setup()
    images = [(setup.photo(name, width, height), width, height) for name, width, height in PHOTOS]
    # The defaults on every photograph, every other setting on one of them:
    # the in-process tests already cross every setting with every photograph.
    cases = [(image, SETTINGS[0]) for image in images]
    cases += [(images[i % len(images)], setting) for i, setting in enumerate(SETTINGS[1:])]
    for index, ((image, width, height), (name, params, options)) in enumerate(cases):
        out = setup.work / f"{index}-ffmpeg.png"
        expected = setup.work / f"{index}-velbrin.png"
        filter_text = "frei0r=filter_name=rq_velbrin" + (f":filter_params={params}" if params else "")
        setup.run(["ffmpeg", "-v", "error", "-y", "-i", image, "-vf", filter_text, "-frames:v", "1", out])
        setup.reference(image, options(width, height), expected)
        setup.expect_same(out, expected, f"{image.name}, {name}")
    setup.finish()


if __name__ == "__main__":
    main()
