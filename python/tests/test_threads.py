"""Renders from many Python threads at once give what they give one at a time,
and other Python threads run while a render does."""

import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import velbrin


def jobs(photo):
    rgb = photo("chelsea.png", 36, 48)
    layers = [rgb, rgb[::-1], (rgb / 255.0).astype(np.float32), (rgb.astype(np.uint16) * 257)[..., 0]]
    settings = [{}, {"distance": 9, "rotation": 25, "threads": 2}, {"downsample": (1, 2), "tiling": "repeat"},
                {"render": "legacy", "hue": 70, "threads": 1}, {"region": (5, 5, 30, 20), "blend": "negative-add"},
                {"depth": 32, "scale": 140}]
    return [(layer, options) for layer in layers for options in settings]


def test_concurrent_renders_equal_serial_ones(photo):
    work = jobs(photo) * 2
    serial = [velbrin.render(layer, **options) for layer, options in work]
    with ThreadPoolExecutor(max_workers=8) as pool:
        concurrent = list(pool.map(lambda job: velbrin.render(job[0], **job[1]), work))
    for one, other in zip(serial, concurrent):
        assert one.dtype == other.dtype and one.tobytes() == other.tobytes()


def test_other_threads_run_python_while_a_render_runs():
    # With the GIL held through the render, no other thread could record a
    # moment from the middle of it; released, the ticker records hundreds.
    layer = np.ones((1200, 1200, 4), np.float32)
    ticks, done = [], threading.Event()

    def ticker():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        start = time.monotonic()
        velbrin.render(layer, threads=1, rotation=10)
        end = time.monotonic()
    finally:
        done.set()
        thread.join()
    middle = (start + (end - start) * 0.25, start + (end - start) * 0.75)
    assert any(middle[0] < tick < middle[1] for tick in ticks)
