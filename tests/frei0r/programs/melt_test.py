"""MLT's melt with rq_velbrin keyframed: a 25-frame clip of one photograph of
odd width with `distance="0=0.1;24=0.4"`. Its first and last frames equal
`velbrin render --depth 8` at the keyframes' distances (50 and 200 pixels);
the frames between lie between them."""

from frei0r_programs import Setup

WIDTH, HEIGHT = 451, 300  # the whole of chelsea.png: an odd width


def main():
    setup = Setup()
    image = setup.photo("chelsea.png", WIDTH, HEIGHT)

    # A profile of the photograph's own size and square pixels, so that MLT
    # neither scales nor pads the frame.
    profile = setup.work / "profile"
    profile.write_text(f"description=test\nframe_rate_num=25\nframe_rate_den=1\nwidth={WIDTH}\nheight={HEIGHT}\n"
                       f"progressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                       f"display_aspect_num={WIDTH}\ndisplay_aspect_den={HEIGHT}\ncolorspace=709\n")
    frames = setup.work / "melt-%02d.png"
    setup.run(["melt", "-silent", "-profile", profile, f"avformat:{image}", "out=24",
               "-attach", "frei0r.rq_velbrin", "distance=0=0.1;24=0.4",
               "-consumer", f"avformat:{frames}", "vcodec=png", "pix_fmt=rgba", "real_time=-1"])
    written = sorted(setup.work.glob("melt-*.png"))
    if len(written) != 25:
        setup.failures += 1
        print(f"FAIL melt wrote {len(written)} frames instead of 25")
        setup.finish()

    # The image file consumer numbers frames from 1.
    first, middle, last = written[0], written[12], written[24]
    setup.expect_same(first, setup.reference(image, {"distance": 50.0}, setup.work / "velbrin-50.png"),
                      "first frame, distance 0.1")
    setup.expect_same(last, setup.reference(image, {"distance": 200.0}, setup.work / "velbrin-200.png"),
                      "last frame, distance 0.4")
    # Half way: 0.25 by MLT's linear interpolation.
    setup.expect_same(middle, setup.reference(image, {"distance": 125.0}, setup.work / "velbrin-125.png"),
                      "frame 12, distance 0.25")
    setup.finish()


if __name__ == "__main__":
    main()
