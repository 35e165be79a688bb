"""Failing, waiting and reporting: what every end-to-end test uses to say what went wrong.

A test fails by raising TestFailure with a sentence a person can act on; main() runs a script's
test functions one after another and sets the exit status.
"""

import signal
import sys
import time
import traceback

from PIL import ImageChops, ImageStat

POLL = 0.03
WAIT = 45.0


class TestFailure(Exception):
    pass


def fail(message):
    raise TestFailure(message)


def check(condition, message):
    if not condition:
        fail(message)


def log(message):
    print(message, flush=True)


def wait_until(condition, what, timeout=WAIT, interval=POLL):
    """Polls condition() until it returns something truthy; fails naming `what` after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def mean_diff(a, b):
    """Mean absolute difference per channel value between two same-sized RGB images."""
    stat = ImageStat.Stat(ImageChops.difference(a, b))
    return sum(stat.mean) / len(stat.mean)


def region_differs(img, rect, background, min_fraction=0.02):
    """True when some of rect's pixels differ clearly from the background colour."""
    x, y, w, h = rect
    crop = img.crop((x, y, x + w, y + h))
    total = 0
    for px in crop.getdata():
        if max(abs(px[i] - background[i]) for i in range(3)) > 40:
            total += 1
    return total >= min_fraction * w * h


def main(test_functions):
    """Runs each test function; prints a clear verdict and sets the exit status."""
    # A time-out kill from the test runner still unwinds the Desktop and stops its processes.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    failures = 0
    for fn in test_functions:
        start = time.monotonic()
        log(f"--- {fn.__name__}")
        try:
            fn()
            log(f"ok   {fn.__name__} ({time.monotonic() - start:.1f} s)")
        except TestFailure as exc:
            failures += 1
            log(f"FAIL {fn.__name__}: {exc}")
        except Exception as exc:
            failures += 1
            traceback.print_exc()
            log(f"FAIL {fn.__name__}: {type(exc).__name__}: {exc}")
    if failures:
        log(f"{failures} of {len(test_functions)} failed")
        sys.exit(1)
    log(f"all {len(test_functions)} passed")
