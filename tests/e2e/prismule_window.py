"""The Prismule main window as the e2e cases drive it: a fresh copy of the
program in its own folder, its menu bar found on the screen, its menus
walked with the keyboard, its dialogs answered by typing, and its panes
read back from screenshots."""

import os
import shutil
import signal
import stat
import subprocess

import xsession as xs
from xsession import Failure

WORKSPACE = (171, 171, 171)  # the frames' colour wherever no picture covers them
DESIGN_CLIENT = (615, 378)

# The menu bar from left to right; None is a separator. An item's state is
# decided when its menu opens, from whether the source picture (Picture1)
# and the work picture (Picture2) hold a picture, whether the clipboard
# holds one, and whether there is a step to undo or redo.
MENUS = [
    ("mnuFile", ["mnuFileOpen", "mnuFileSaveas", None, "mnuFilePaintnew", "mnuFilePaint",
                 None, "mnuFileExit"]),
    ("mnuEdit", ["mnuEditAll", None, "mnuEditSquare", "mnuEditRectangle", None,
                 "mnuEditCopy", "mnuEditPaste"]),
    ("mnuChange", ["mnuChangePrismule", "mnuChangeTile", "mnuChangePattern", None] +
     [f"mnuTurnChild{i}" for i in range(6)] + [None, "mnuChangeUndo", "mnuChangeRedo"]),
    ("mnuView", ["mnuViewRepeat", "mnuViewLive", "mnuViewGallery"]),
    ("mnuOption", ["mnuOptionSetting"]),
    ("mnuHelp", ["mnuHelpVersion"]),
]

NEEDS_SOURCE = {"mnuFilePaint", "mnuEditAll", "mnuEditSquare", "mnuEditRectangle"}
NEEDS_WORK = {"mnuFileSaveas", "mnuChangePrismule", "mnuChangeTile", "mnuChangePattern",
              "mnuEditCopy"} | {
    f"mnuTurnChild{i}" for i in range(6)}


class Prismule:
    """One run of the program, from a copy in `folder`, so that its
    settings file (beside the executable) and its temporary files stay in
    that folder. `command` replaces the copy with a command line of its own
    (an installed program); `arguments` follow the program. `on_start` is
    called with the process id before the main window is read, for what
    the program shows first."""

    def __init__(self, executable, folder, artifacts, arguments=(), command=None,
                 on_start=None):
        self.folder = folder
        self.artifacts = artifacts
        self.has_source = False
        self.has_work = False
        self.has_clipboard_picture = False
        self.can_undo = False
        self.can_redo = False
        app = os.path.join(folder, "app")
        os.makedirs(app)
        if command:
            self.executable = command[0]
            arguments = list(command[1:]) + list(arguments)
        else:
            self.executable = os.path.join(app, "prismule")
            shutil.copy2(executable, self.executable)
        self.settings_file = os.path.join(os.path.dirname(self.executable), "prismule.ini")
        self.temp = os.path.join(folder, "temp")
        os.makedirs(self.temp)
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(TMPDIR=self.temp, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   XDG_CACHE_HOME=os.path.join(folder, "cache"))
        self.log = open(os.path.join(artifacts, "prismule.log"), "wb")
        self.process = subprocess.Popen([self.executable, *arguments], env=env, cwd=folder,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        if on_start:
            on_start(self.pid)
        self.window = xs.find_window("Prismule", pid=self.pid)
        self.left, self.top, self.width, self.height = xs.geometry(self.window)
        self.menu_titles = xs.wait_until(self._read_menu_bar, "the menu bar to be drawn")
        self.layout = xs.wait_until(self.panes, "the panes to be drawn")

    # --- ending -----------------------------------------------------------

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def wait_exit(self, what):
        try:
            return self.process.wait(timeout=xs.STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running after {what}")

    # --- the screen -------------------------------------------------------

    def shot(self, name=None):
        screen = xs.capture()
        if name:
            screen.save_png(os.path.join(self.artifacts, name))
        return screen

    def _read_menu_bar(self):
        """Finds the menu titles as clusters of dark text pixels on the
        bar; returns their centres in screen x, or None until drawn."""
        screen = xs.capture()
        self.menu_bottom = self._menu_bar_bottom(screen)
        if self.menu_bottom is None:
            return None
        columns = []
        for x in range(self.left, self.left + self.width):
            if any(sum(screen.at(x, y)) < 3 * 140 for y in range(self.top, self.menu_bottom)):
                columns.append(x)
        clusters = []
        for x in columns:
            # Glyphs of one caption stand a few pixels apart; captions much further.
            if clusters and x - clusters[-1][1] < 9:
                clusters[-1][1] = x
            else:
                clusters.append([x, x])
        if len(clusters) != len(MENUS):
            return None
        self.menu_bar_y = (self.top + self.menu_bottom) // 2
        return [(a + b) // 2 for a, b in clusters]

    def _menu_bar_bottom(self, screen):
        """The first screen row below the menu bar, where the frames' top
        border begins; None until the frames are drawn. Read at the right
        edge of the work frame, which is empty at the start, while a
        picture named on the command line may cover the source frame's
        corner."""
        right = self.left + self.width - 1
        x = right - 10
        for y in range(self.top + 1, min(self.top + 80, self.top + self.height)):
            if screen.at(x, y) == WORKSPACE:
                # Measured a few rows down, clear of the border's corner.
                border = 0
                while border < 10 and screen.at(right - border, y + 5) != WORKSPACE:
                    border += 1
                return y - border
        return None

    @property
    def client_top(self):
        return self.menu_bottom

    def client_size(self):
        self.left, self.top, self.width, self.height = xs.geometry(self.window)
        return self.width, self.top + self.height - self.client_top

    # --- menus ------------------------------------------------------------

    def open_menu(self, menu):
        index = [name for name, _ in MENUS].index(menu)
        before = set(xs.visible_windows(self.pid))
        xs.click_at(self.menu_titles[index], self.menu_bar_y)
        popup = xs.wait_until(lambda: set(xs.visible_windows(self.pid)) - before,
                              f"the menu {menu} to open").pop()
        xs.wait_drawn(popup, f"the menu {menu}")
        return popup

    def choose(self, menu, item):
        """Opens the menu with the mouse, then walks to the item with the
        Down key (which passes over disabled items and separators) and
        presses Return, as a person without access keys would."""
        items = dict(MENUS)[menu]
        enabled = [name for name in items if name is not None and self._enabled(name)]
        if item not in enabled:
            raise Failure(f"{item} is expected disabled at this point; cannot choose it")
        popup = self.open_menu(menu)
        xs.keys(*["Down"] * (enabled.index(item) + 1))
        xs.keys("Return")
        xs.wait_until(lambda: popup not in xs.visible_windows(self.pid),
                      f"the menu {menu} to close after choosing {item}")

    def _enabled(self, item):
        if item == "mnuEditPaste":
            return self.has_clipboard_picture
        if item == "mnuChangeUndo":
            return self.can_undo
        if item == "mnuChangeRedo":
            return self.can_redo
        if item in NEEDS_SOURCE:
            return self.has_source
        if item in NEEDS_WORK:
            return self.has_work
        return True

    # --- dialogs ----------------------------------------------------------

    def dialog(self, title):
        """The dialog of that title, shown, drawn and holding the keyboard."""
        dialog = xs.find_window(title, pid=self.pid)
        xs.wait_drawn(dialog, f"the dialog {title!r}")
        xs.focus(dialog)
        return dialog

    def answer_file_dialog(self, title, path, file_type=0):
        """Types a full path into the file name field of Qt's own file
        dialog, chooses the file type `file_type` places below the first
        (Tab leads from the name to the types), and confirms. The field's
        completer may take the first Return; a second one then confirms."""
        dialog = self.dialog(title)
        xs.keys("ctrl+a")
        xs.type_text(path)
        if file_type:
            xs.keys("Tab", *["Down"] * file_type)
        for attempt in range(3):
            xs.keys("Return")
            try:
                xs.wait_until(lambda: dialog not in xs.visible_windows(self.pid),
                              f"the dialog {title!r} to close", timeout=3 if attempt < 2 else 10)
                return
            except Failure:
                continue
        self.shot("dialog-stuck.png")
        raise Failure(f"the dialog {title!r} did not accept {path}")

    # --- panes ------------------------------------------------------------

    def panes(self, screen=None):
        """The source frame, the splitter bar and the work frame along one
        row near the bottom of the client area, as (left, right) pairs in
        client pixels, right exclusive. Valid while no picture or scroll
        bar covers that row."""
        screen = screen or xs.capture()
        y = self.top + self.height - 10
        row = [screen.at(self.left + x, y) for x in range(self.width)]
        greys = []
        x = 0
        while x < len(row):
            if row[x] == WORKSPACE:
                start = x
                while x < len(row) and row[x] == WORKSPACE:
                    x += 1
                if x - start >= 3:
                    greys.append((start, x))
            else:
                x += 1
        if len(greys) != 2:
            return None
        border = greys[0][0]  # the frames' border thickness, left of the first grey
        source = (0, greys[0][1] + border)
        work = (greys[1][0] - border, greys[1][1] + border)
        return {"source": source, "bar": (source[1], work[0]), "work": work}

    def find_picture(self, picture, pane):
        """Screen position of the picture's top-left pixel when the pane
        ("source" or "work", as laid out at startup) shows the whole
        picture pixel for pixel, else None."""
        screen = xs.capture()
        first, last = self.layout[pane]
        x_range = range(self.left + first, self.left + last - picture.width + 1)
        rows = [b"".join(bytes(c) for c in row) for row in picture.rows]
        stride = screen.width * 3
        at = screen.rgb.find(rows[0])
        while at >= 0:
            y, offset = divmod(at, stride)
            x, misaligned = divmod(offset, 3)
            if (not misaligned and x in x_range and y + picture.height <= screen.height
                    and all(screen.rgb[at + k * stride:at + k * stride + len(rows[k])] == rows[k]
                            for k in range(1, picture.height))):
                return x, y
            at = screen.rgb.find(rows[0], at + 1)
        return None


def write_script(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
