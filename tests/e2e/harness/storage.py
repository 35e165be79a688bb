"""Slow and stalled storage: the picture served by a FUSE file system of the tests' own
(tests/support/slow_storage.py), in a mount of its own in the desktop's folder, let go of and
unmounted when the test leaves it; and the progress bar the game shows while it waits."""

import contextlib
import os
import shutil
import subprocess

import pytest

from .processes import source_dir
from .waits import poll_until, wait_until

SERVER = os.path.join("tests", "support", "slow_storage.py")

# The game's progress bar on its 1024 x 768 screen: an outline of 400 x 24 in the middle, filled
# inside from its left, two pixels in.
BAR_X, BAR_Y, BAR_W, BAR_H = 312, 372, 400, 24


def fuse_usable():
    """Why FUSE mounts cannot be made here, or '' when they can."""
    if not os.access("/dev/fuse", os.R_OK | os.W_OK):
        return "no /dev/fuse"
    if shutil.which("fusermount") is None and shutil.which("fusermount3") is None:
        return "no fusermount"
    try:
        import fusepy  # noqa: F401  (only whether it is there)
    except ImportError:
        return "no python3-fusepy"
    return ""


@contextlib.contextmanager
def served_slowly(desk, source, name, step_bytes=4096, step_seconds=0.5, stall_after=None):
    """Serves the file source as MOUNT/name, step_bytes every step_seconds, never answering from
    offset stall_after on until the test leaves; yields the path the game is to open."""
    lack = fuse_usable()
    if lack:
        pytest.skip(f"FUSE cannot be used here: {lack}")
    mount = desk.path(f"mount-{name}")
    release = desk.path(f"mount-{name}.release")
    os.makedirs(mount)
    args = ["/usr/bin/python3", os.path.join(source_dir(), SERVER), mount, source, "--name", name,
            "--step-bytes", str(step_bytes), "--step-seconds", str(step_seconds),
            "--release", release]
    if stall_after is not None:
        args += ["--stall-after", str(stall_after)]
    server = desk.session.start(args, stderr=f"storage-{name}.log")
    path = os.path.join(mount, name)
    try:
        wait_until(lambda: server.poll() is None and os.path.ismount(mount) and os.path.exists(path),
                   "the slow storage to be mounted", timeout=15)
        yield path
    finally:
        with open(release, "w"):
            pass
        fusermount = shutil.which("fusermount") or shutil.which("fusermount3")
        subprocess.run([fusermount, "-u", "-z", mount], stderr=subprocess.DEVNULL, timeout=30)
        if not poll_until(lambda: server.poll() is not None, timeout=15):
            server.kill()
            server.wait(timeout=15)


def bar_fill(shot):
    """How much of the progress bar the screenshot of the game window shows filled, from 0 to 1;
    None when it shows no bar (no outline)."""
    sx, sy = shot.width / 1024, shot.height / 768
    px = shot.convert("RGB").load()
    y = int((BAR_Y + BAR_H // 2) * sy)

    def light(x):
        return min(px[int(x * sx), y]) > 150

    if not (light(BAR_X) and light(BAR_X + BAR_W - 1)) or light(BAR_X + 1):
        return None
    inside = range(BAR_X + 2, BAR_X + BAR_W - 2)
    return sum(1 for x in inside if light(x)) / len(inside)
