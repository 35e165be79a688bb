"""Failing and waiting: what every end-to-end test uses to say what went wrong."""

import time

POLL = 0.03
WAIT = 45.0


class TestFailure(AssertionError):
    __test__ = False  # not a test class for pytest to collect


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
