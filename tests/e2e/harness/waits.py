"""Waiting in the harness: a wait polls a state until a time-out, and a wait that runs out fails
the test with a sentence a person can act on (pytest.fail, also outside a pytest run)."""

import time

import pytest

POLL = 0.03
WAIT = 45.0


def log(message):
    print(message, flush=True)


def poll_until(condition, timeout=WAIT, interval=POLL):
    """Polls condition() until it returns something truthy and returns that; None after timeout,
    for a caller that says itself what went wrong."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)


def wait_until(condition, what, timeout=WAIT, interval=POLL):
    """Polls condition() until it returns something truthy; fails naming `what` after timeout."""
    value = poll_until(condition, timeout, interval)
    if not value:
        pytest.fail(f"timed out after {timeout:.0f} s waiting for {what}")
    return value
