#!/usr/bin/env python3
"""Runs one end-to-end case of Prismule in a virtual X screen.

    run_case.py --case NAME --program PATH/prismule --artifacts DIR
                [--drag-source PATH/e2e_drag_source] [--build-dir DIR --cmake PATH]

Exit status: 0 passed, 1 failed, 77 skipped (the tools for a real window
are missing). Screenshots and
the program's output are kept in DIR/NAME/.

A virtual screen that cannot be reached (xvfb-run -a can hand out a display
whose previous server is still going away) is no fault of the program: the
case is run again on a new screen, a few times at most."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xsession as xs  # noqa: E402
from cases import CASES  # noqa: E402
from drag_source import DragSource  # noqa: E402
from prismule_window import Prismule  # noqa: E402

SKIP = 77
SCREEN = "-screen 0 1280x1024x24"
TOOLS = {"xvfb-run": "xvfb", "Xvfb": "xvfb", "xauth": "xauth", "xdotool": "xdotool",
         "import": "imagemagick", "fc-list": "fontconfig"}
INSIDE = "PRISMULE_E2E_INSIDE_XVFB"
# Exit status of a run whose screen could not be reached, and how many runs
# a case gets.
NO_SCREEN = 75
RUNS = 3
UNREACHABLE = b"could not connect to display"


class Context:
    def __init__(self, program, folder, artifacts, drag_source=None, build_dir=None,
                 cmake=None):
        self.program = program
        self.build_dir = build_dir
        self.cmake = cmake
        self.folder = folder
        self.artifacts = artifacts
        self.drag_source_program = drag_source
        self.apps = []
        self.helpers = []

    def start(self, arguments=(), command=None, on_start=None):
        app_folder = os.path.join(self.folder, f"run{len(self.apps)}")
        os.makedirs(app_folder)
        app = Prismule(self.program, app_folder, self.artifacts, arguments, command, on_start)
        self.apps.append(app)
        return app

    def start_drag_source(self, files, x, y, move_only=False):
        """The stand-in file manager, its window at (x, y), offering `files`
        (as a move only, when asked)."""
        if not self.drag_source_program:
            raise xs.Failure("no --drag-source program was given")
        helper = DragSource(self.drag_source_program, files, x, y, self.artifacts, move_only)
        self.helpers.append(helper)
        return helper

    def ended_programs(self):
        """A note on every started program that is no longer running."""
        notes = []
        for app in self.apps:
            code = app.process.poll()
            if code is not None:
                notes.append(f"(the program had ended with exit status {code})")
        return " ".join(notes)

    def close(self):
        for app in self.apps:
            app.close()
        for helper in self.helpers:
            helper.close()


def report(artifacts, status, text):
    print(f"{status}: {text}")
    with open(os.path.join(artifacts, "result.txt"), "w") as f:
        f.write(f"{status}: {text}\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--program", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--drag-source")
    parser.add_argument("--build-dir")
    parser.add_argument("--cmake")
    args = parser.parse_args()
    artifacts = os.path.join(args.artifacts, args.case)

    if not os.environ.get(INSIDE):
        fresh_folder(artifacts)
        missing = sorted({package for tool, package in TOOLS.items() if not shutil.which(tool)})
        if missing:
            report(artifacts, "SKIP", "no virtual X screen to drive here; install "
                   + " ".join(missing))
            return SKIP
        env = dict(os.environ, **{INSIDE: "1"})
        for run in range(1, RUNS + 1):
            status = subprocess.run(["xvfb-run", "-a", "-s", SCREEN, sys.executable, "-B",
                                     os.path.abspath(__file__), *sys.argv[1:]],
                                    env=env).returncode
            if status != NO_SCREEN:
                return status
            print(f"run {run}: the virtual screen could not be reached")
            if run < RUNS:
                fresh_folder(artifacts)
        return 1

    if not screen_reachable():
        report(artifacts, "FAIL", "the virtual screen could not be reached")
        return NO_SCREEN

    function = CASES[args.case]
    with tempfile.TemporaryDirectory(prefix=f"prismule-e2e-{args.case}-") as folder:
        ctx = Context(args.program, folder, artifacts, args.drag_source, args.build_dir,
                      args.cmake)
        try:
            function(ctx)
        except xs.Failure as failure:
            _keep_failure_screen(artifacts)
            report(artifacts, "FAIL", f"{failure} {ctx.ended_programs()}".strip())
            return NO_SCREEN if program_found_no_screen(artifacts) else 1
        except Exception:
            _keep_failure_screen(artifacts)
            traceback.print_exc()
            report(artifacts, "FAIL", "the test itself broke (traceback above)")
            return 1
        finally:
            ctx.close()
    report(artifacts, "PASS", args.case)
    return 0


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def screen_reachable():
    """Waits a little for the virtual screen to take a client."""
    try:
        xs.wait_until(lambda: subprocess.run(["xdotool", "getdisplaygeometry"],
                                             capture_output=True).returncode == 0,
                      "the virtual screen", timeout=10)
        return True
    except xs.Failure:
        return False


def program_found_no_screen(artifacts):
    """The program said it could not reach the screen at all."""
    try:
        with open(os.path.join(artifacts, "prismule.log"), "rb") as log:
            return UNREACHABLE in log.read()
    except OSError:
        return False


def _keep_failure_screen(artifacts):
    try:
        xs.capture().save_png(os.path.join(artifacts, "failure.png"))
    except Exception as error:  # the screen may be gone with the program
        print(f"no failure screenshot: {error}")


if __name__ == "__main__":
    sys.exit(main())
