#!/usr/bin/python3
"""Slow or stalled storage for the tests: a read-only FUSE file system that serves one file,
step by step, at the pace of a slow network share, and that may stop answering part-way.

    slow_storage.py MOUNT SOURCE [--name NAME] [--step-bytes N] [--step-seconds S]
                    [--stall-after N] [--release FILE]

MOUNT shows SOURCE's bytes as MOUNT/NAME (SOURCE's own name by default). Each read answers after
S seconds with at most N bytes (direct I/O, so the reader gets the short reads as they come).
With --stall-after, a read from that offset on never answers until the file --release names
exists, and then fails. Runs in the foreground until MOUNT is unmounted (fusermount -u).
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
        self.release_file = args.release

    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_mtime=self.mtime)
        if path == self.name:
            return dict(st_mode=stat.S_IFREG | 0o444, st_nlink=1, st_size=len(self.data),
                        st_mtime=self.mtime, st_ctime=self.mtime)
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", self.name[1:]]

    def read(self, path, size, offset, fh):
        if self.stall_after is not None and offset >= self.stall_after:
            # Storage gone: nothing comes back until the test lets go.
            while not (self.release_file and os.path.exists(self.release_file)):
                time.sleep(0.05)
            raise fusepy.FuseOSError(errno.EIO)
        time.sleep(self.step_seconds)
        end = offset + min(size, self.step_bytes)
        if self.stall_after is not None:
            end = min(end, self.stall_after)
        return self.data[offset:end]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mount")
    parser.add_argument("source")
    parser.add_argument("--name")
    parser.add_argument("--step-bytes", type=int, default=4096)
    parser.add_argument("--step-seconds", type=float, default=0.5)
    parser.add_argument("--stall-after", type=int)
    parser.add_argument("--release")
    args = parser.parse_args()
    fusepy.FUSE(SlowFile(args), args.mount, foreground=True, ro=True, direct_io=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
