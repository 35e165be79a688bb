"""pytest's side of the end-to-end tests: the make_desktop fixture, which stops every process a
test started and keeps a screenshot of a failing test's screen in $TILVARA_BUILD/e2e-failures."""

import os
import signal

import pytest

from harness import Desktop
from processes import build_dir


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


@pytest.fixture
def make_desktop(request):
    """make_desktop(name, screen=..., wm=..., depth=...) opens a Desktop (its own X server and
    window manager); desktop_class= opens another kind. All are closed after the test."""
    opened = []

    def make(name, desktop_class=Desktop, **kwargs):
        desk = desktop_class(name, **kwargs)
        opened.append(desk)
        return desk.open()

    yield make
    report = getattr(request.node, "report_call", None)
    failed = report is None or report.failed
    for desk in reversed(opened):
        if failed and desk.session.procs:
            desk.save_failure_shot(os.path.join(build_dir(), "e2e-failures"))
        desk.close()
