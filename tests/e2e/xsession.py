"""The X session as a person at the screen meets it: xdotool for the mouse,
the keyboard and the windows, ImageMagick's import for what the screen
shows. Every wait polls a condition with a deadline; nothing sleeps for a
guessed time."""

import subprocess
import time

from pictures import write_png

STEP_TIMEOUT = 20.0  # seconds for any one awaited condition
POLL_INTERVAL = 0.05


class Failure(Exception):
    """The program did not do what a person would see it do."""


def wait_until(condition, what, timeout=STEP_TIMEOUT):
    """Polls condition() until it returns something true and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


def xdotool(*args, timeout=STEP_TIMEOUT, check=True):
    try:
        done = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"xdotool {' '.join(map(str, args))} did not finish in {timeout:.0f} s")
    if check and done.returncode != 0:
        raise Failure(f"xdotool {' '.join(map(str, args))} failed: {done.stderr.strip()}")
    return done.stdout


def visible_windows(pid):
    out = xdotool("search", "--onlyvisible", "--pid", pid, check=False)
    return [int(w) for w in out.split()]


def windows_titled(title, pid):
    out = xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name", f"^{title}$",
                  check=False)
    return [int(w) for w in out.split()]


def find_window(title, pid, timeout=STEP_TIMEOUT):
    """Waits until the program shows a window of exactly that title."""
    return wait_until(lambda: windows_titled(title, pid),
                      f"a window titled {title!r}", timeout)[0]


def geometry(window):
    """(x, y, width, height) of a window on the screen."""
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def wait_drawn(window, what):
    """Waits until the window's area shows more than the black of a window
    that is mapped but not painted yet: keys sent before the toolkit has
    shown its content may reach no widget."""
    left, top, width, height = geometry(window)

    def painted():
        screen = capture()
        points = [(x, y) for y in range(top, top + height, 7) for x in range(left, left + width, 7)
                  if x < screen.width and y < screen.height]
        black = sum(1 for x, y in points if screen.at(x, y) == (0, 0, 0))
        return points and black < len(points) // 5

    wait_until(painted, f"{what} to be drawn")


def focus(window):
    # No window manager runs under Xvfb, so activation requests go nowhere;
    # setting the input focus directly works.
    xdotool("windowfocus", "--sync", window)


def pointer():
    values = {}
    for line in xdotool("getmouselocation", "--shell").splitlines():
        key, _, value = line.partition("=")
        values[key] = value
    return int(values["X"]), int(values["Y"])


def move(x, y):
    # --sync waits for the pointer to move, so it would hang on a move to
    # where the pointer already is.
    if pointer() != (x, y):
        xdotool("mousemove", "--sync", x, y)


def press(button=1):
    xdotool("mousedown", button)


def release(button=1):
    xdotool("mouseup", button)


def click_at(x, y, button=1):
    move(x, y)
    xdotool("click", button)


def drag(points, button=1):
    """Presses at the first point, moves through the others, releases at
    the last. Intermediate points give the program the motion a hand makes."""
    move(*points[0])
    press(button)
    for point in points[1:]:
        move(*point)
    release(button)


def keys(*names):
    xdotool("key", "--clearmodifiers", *names)


def type_text(text):
    xdotool("type", "--clearmodifiers", "--delay", 5, text, timeout=60)


class Screenshot:
    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def save_png(self, path):
        write_png(path, self.width, self.height, self.rgb)


def capture():
    """The whole screen, popups and dialogs included."""
    done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                          capture_output=True, timeout=STEP_TIMEOUT)
    if done.returncode != 0:
        raise Failure(f"screenshot failed: {done.stderr.decode(errors='replace').strip()}")
    return _parse_ppm(done.stdout)


def _parse_ppm(data):
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure("screenshot is not an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pos += 1  # the single whitespace before the pixels
    return Screenshot(width, height, data[pos:pos + width * height * 3])
