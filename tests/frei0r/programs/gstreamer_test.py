"""GStreamer's frei0r element for rq_velbrin, frei0r-filter-rq-velbrin, on
real photographs, PNG in and out, against `velbrin render --depth 8`.
GStreamer's properties take values inside [0, 1] only.

The plug-in registry is a private file in the scratch folder, so that the
user's registry is neither read nor changed."""

from frei0r_programs import Setup

# Each setting: element properties and the same settings as velbrin's options.
SETTINGS = [
    ("astronaut.png", 512, 512, "defaults", [], lambda w, h: {}),
    ("coffee.png", 600, 400, "inside [0, 1]",
     ["anchor-x=0.3", "anchor-y=0.6", "distance=0.3", "direction=0.1", "scale=0.15", "rotation=0.05",
      "weight-red=0.9", "weight-green=0.4", "weight-blue=0.1", "hue-shift=0.2", "negative-add=true", "tiling=0.3"],
     lambda w, h: {"anchor": [0.3 * w, 0.6 * h], "distance": 150.0, "direction": 36.0, "scale": 150.0,
                   "rotation": 18.0, "weights": [160.0, -40.0, -160.0], "hue": 72.0, "blend": "negative-add",
                   "tiling": "repeat"}),
    ("chelsea.png", 451, 300, "the edges of [0, 1]",
     ["distance=1", "direction=0", "scale=1", "weight-red=0", "weight-blue=1", "tiling=1"],
     lambda w, h: {"distance": 500.0, "direction": 0.0, "scale": 1000.0, "weights": [-200.0, 0.0, 200.0],
                   "tiling": "slide"}),
]


def main():
    setup = Setup()
    env = dict(setup.env, GST_REGISTRY=str(setup.work / "registry.bin"))
    for index, (photo, width, height, name, properties, options) in enumerate(SETTINGS):
        image = setup.photo(photo, width, height)
        out = setup.work / f"{index}-gstreamer.png"
        setup.run(["gst-launch-1.0", "-q", "filesrc", f"location={image}", "!", "pngdec", "!", "videoconvert", "!",
                   "frei0r-filter-rq-velbrin", *properties, "!", "videoconvert", "!", "pngenc", "!", "filesink",
                   f"location={out}"], env=env)
        expected = setup.reference(image, options(width, height), setup.work / f"{index}-velbrin.png")
        setup.expect_same(out, expected, f"{image.name}, {name}")
    setup.finish()


if __name__ == "__main__":
    main()
