"""The stand-in file manager of the drop case: a small Qt program
(drag_source.cpp) that starts a real X drag-and-drop of its files when
pressed, and prints how each drag ended."""

import os
import select
import subprocess
import time

import xsession as xs
from xsession import Failure


class DragSource:
    def __init__(self, program, files, x, y, artifacts, move_only=False):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        self.log = open(os.path.join(artifacts, "drag-source.log"), "wb")
        offer = ["--move-only"] if move_only else []
        self.process = subprocess.Popen([program, str(x), str(y), *offer, *files], env=env,
                                        stdout=subprocess.PIPE, stderr=self.log)
        self.window = xs.find_window("drag source", pid=self.process.pid)
        xs.wait_drawn(self.window, "the drag source")
        left, top, width, height = xs.geometry(self.window)
        self.centre = (left + width // 2, top + height // 2)

    def drag_to(self, target, shift=False):
        """Presses on the source, moves to `target` in small steps (each one
        awaited, so the two programs exchange their drag messages on the
        way) and releases there; with Shift held throughout when asked, as
        a person asks a file manager to move a file. Returns the outcome
        the source was told: "copy", "move", "link" or "ignore"."""
        (x0, y0), (x1, y1) = self.centre, target
        points = [(x0 + (x1 - x0) * k // 12, y0 + (y1 - y0) * k // 12) for k in range(13)]
        # Lingering over the target: a few moves there before the release.
        points += [(x1 + dx, y1 + dy) for dx, dy in ((2, 1), (4, 2), (2, 3), (0, 0))]
        if shift:
            xs.xdotool("keydown", "shift")
        try:
            xs.drag(points)
        finally:
            if shift:
                xs.xdotool("keyup", "shift")
        return self._outcome()

    def _outcome(self):
        deadline = time.monotonic() + xs.STEP_TIMEOUT
        line = b""
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                raise Failure("the drag source did not report how its drag ended")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                line += os.read(self.process.stdout.fileno(), 1)
        return line.decode().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.log.close()
