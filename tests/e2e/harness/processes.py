"""Starting and stopping the processes of a test: the one place that spawns them.

Each process gets its own session, so that stopping it stops whatever it started in turn; its
output goes to log files that the parent closes at once (the child keeps its own copies). A wait
that runs out can say where a process it waited on is stuck (where_it_waits).
"""

import os
import re
import shutil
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


def where_it_waits(pid, gdb_timeout=30):
    """What each thread of a running process is doing, for a failure message: its state and the
    kernel function it sleeps in, and, where gdb is installed, every thread's backtrace."""
    lines = []
    try:
        threads = sorted(os.listdir(f"/proc/{pid}/task"), key=int)
    except OSError:
        return f"process {pid} is gone"
    for tid in threads:
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                stat = f.read()
            with open(f"/proc/{pid}/task/{tid}/wchan") as f:
                wchan = f.read().strip() or "-"
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        state = stat[stat.rindex(")") + 2]
        lines.append(f"thread {tid} {name!r}: state {state}, sleeping in {wchan}")
    gdb = shutil.which("gdb")
    if gdb:
        try:
            trace = subprocess.run([gdb, "-batch", "-nx", "-p", str(pid), "-ex",
                                    "thread apply all bt 30"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   timeout=gdb_timeout).stdout
            lines.append("gdb:\n" + "\n".join(line for line in trace.splitlines()
                                               if line.startswith(("#", "Thread"))))
        except subprocess.TimeoutExpired:
            lines.append(f"(gdb did not answer within {gdb_timeout} s)")
    return "\n".join(lines)
