#!/usr/bin/python3
"""Slow or stalled storage for the tests: a read-only FUSE file system that serves one file,
step by step, at the pace of a slow network share, and that may stop answering part-way.

    slow_storage.py MOUNT SOURCE [--name NAME] [--step-bytes N] [--step-seconds S]
                    [--stall-after N] [--fail-after N] [--silent-stat-after-end S]
                    [--release FILE]

MOUNT shows SOURCE's bytes as MOUNT/NAME (SOURCE's own name by default). Each read answers after
S seconds with at most N bytes (direct I/O, so the reader gets the short reads as they come).
With --stall-after, a read from that offset on never answers until the file --release names
exists, and then fails. With --fail-after, a read from that offset on fails at once (EIO). With
--silent-stat-after-end, once a read has reached the file's end, a look at the file's attributes
(stat) answers only after S seconds, or once the release file exists; the kernel then keeps no
attributes, so that every stat comes here. Runs in the foreground until MOUNT is unmounted
(fusermount -u).
"""

import argparse
import errno
import os
import stat
import sys
import time

import fusepy


class SlowFile(fusepy.Operations):
    def __init__(self, args):
        with open(args.source, "rb") as f:
            self.data = f.read()
        self.name = "/" + (args.name or os.path.basename(args.source))
        self.mtime = os.stat(args.source).st_mtime
        self.step_bytes = args.step_bytes
        self.step_seconds = args.step_seconds
        self.stall_after = args.stall_after
        self.fail_after = args.fail_after
        self.silent_stat = args.silent_stat_after_end
        self.read_to_end = False
        self.release_file = args.release

    def released(self):
        return self.release_file and os.path.exists(self.release_file)

    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_mtime=self.mtime)
        if path == self.name:
            if self.silent_stat is not None and self.read_to_end:
                end = time.monotonic() + self.silent_stat
                while time.monotonic() < end and not self.released():
                    time.sleep(0.02)
            return dict(st_mode=stat.S_IFREG | 0o444, st_nlink=1, st_size=len(self.data),
                        st_mtime=self.mtime, st_ctime=self.mtime)
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", self.name[1:]]

    def read(self, path, size, offset, fh):
        if self.stall_after is not None and offset >= self.stall_after:
            # Storage gone: nothing comes back until the test lets go.
            while not self.released():
                time.sleep(0.05)
            raise fusepy.FuseOSError(errno.EIO)
        if self.fail_after is not None and offset >= self.fail_after:
            raise fusepy.FuseOSError(errno.EIO)
        time.sleep(self.step_seconds)
        end = offset + min(size, self.step_bytes)
        for limit in (self.stall_after, self.fail_after):
            if limit is not None:
                end = min(end, limit)
        if end >= len(self.data):
            self.read_to_end = True
        return self.data[offset:end]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mount")
    parser.add_argument("source")
    parser.add_argument("--name")
    parser.add_argument("--step-bytes", type=int, default=4096)
    parser.add_argument("--step-seconds", type=float, default=0.5)
    parser.add_argument("--stall-after", type=int)
    parser.add_argument("--fail-after", type=int)
    parser.add_argument("--silent-stat-after-end", type=float)
    parser.add_argument("--release")
    args = parser.parse_args()
    options = dict(foreground=True, ro=True, direct_io=True)
    if args.silent_stat_after_end is not None:
        options.update(attr_timeout=0, entry_timeout=0)
    fusepy.FUSE(SlowFile(args), args.mount, **options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
