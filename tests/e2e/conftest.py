"""pytest's side of the end-to-end tests: the make_desktop fixture, which gives each desktop a
folder in the test's tmp_path (pytest keeps the last few runs' folders; --basetemp=DIR puts them
where you want them), stops every process a test started, and keeps a screenshot of a failing
test's screen in $TILVARA_BUILD/e2e-failures, named after the test."""

import os
import re
import signal

import pytest

pytest.register_assert_rewrite("harness")

from harness import Desktop, build_dir  # noqa: E402


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def pytest_configure(config):
    # A time-out kill from CTest still unwinds the fixtures and stops their processes.
    signal.signal(signal.SIGTERM, _interrupt)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, f"report_{report.when}", report)


def failure_shot_path(node_name, index):
    """$TILVARA_BUILD/e2e-failures/<test name>.png for a test's first desktop, -2, -3... for the
    others; characters a shell would trip over become '-'."""
    name = re.sub(r"[^\w.\[\]=-]+", "-", node_name) + (f"-{index + 1}" if index else "")
    return os.path.join(build_dir(), "e2e-failures", f"{name}.png")


@pytest.fixture
def make_desktop(request, tmp_path):
    """make_desktop(name, screen=..., wm=..., depth=...) opens a Desktop (its own X server and
    window manager) whose files are in tmp_path/name; folder=None gives it a fresh temporary
    folder instead, removed when it closes. desktop_class= opens another kind. All are closed
    after the test."""
    opened = []

    def make(name, desktop_class=Desktop, **kwargs):
        kwargs.setdefault("folder", tmp_path / name)
        desk = desktop_class(name, **kwargs)
        opened.append(desk)
        return desk.open()

    yield make
    report = getattr(request.node, "report_call", None)
    failed = report is None or report.failed
    for index, desk in reversed(list(enumerate(opened))):
        if failed and desk.session.procs:
            desk.save_failure_shot(failure_shot_path(request.node.name, index))
        desk.close()
