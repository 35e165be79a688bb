"""Starting and stopping the processes of a test: the one place that spawns them.

Each process gets its own session, so that stopping it stops whatever it started in turn; its
output goes to log files that the parent closes at once (the child keeps its own copies).
"""

import os
import re
import signal
import subprocess



def source_dir():
    here = os.path.abspath(__file__)  # tests/e2e/harness/processes.py
    return os.environ.get("TILVARA_SOURCE") or os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.dirname(here))))


def build_dir():
    return os.environ.get("TILVARA_BUILD", os.path.join(source_dir(), "build"))


def game_binary():
    # Absolute, as the game starts in a folder of its own.
    path = os.path.abspath(os.environ.get("TILVARA_BIN") or os.path.join(build_dir(), "tilvara"))
    assert os.access(path, os.X_OK), f"game binary not found or not executable: {path}"
    return path


def sanitized_build():
    """True when the binary under test was built with AddressSanitizer."""
    try:
        with open(os.path.join(build_dir(), "CMakeCache.txt")) as cache:
            setting = r"^TILVARA_SANITIZE:BOOL=(ON|1|TRUE|YES)$"
            return re.search(setting, cache.read(), re.M | re.I) is not None
    except OSError:
        return False


def start(args, env, stdout=None, stderr=None, cwd=None, pass_fds=(), preexec_fn=None):
    """Starts args in a new session. stdout and stderr name log files (None: discarded)."""
    def sink(path):
        return open(path, "w") if path else subprocess.DEVNULL

    out, err = sink(stdout), sink(stderr)
    try:
        return subprocess.Popen(list(args), cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=err, pass_fds=pass_fds,
                                start_new_session=True, preexec_fn=preexec_fn)
    finally:
        for f in (out, err):
            if f is not subprocess.DEVNULL:
                f.close()


def stop(proc):
    """Stops the process and its session: politely first, then for good."""
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            proc.kill()
        proc.wait(timeout=5)
