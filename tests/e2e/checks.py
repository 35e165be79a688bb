"""Failing and waiting in the harness: a failure says, in a sentence a person can act on, what
went wrong; a wait polls a state until a time-out."""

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
