"""The cases: what a person does with Prismule, from starting it to the
files it writes. Each case starts its own copy of the program."""

import os
import re
import shlex
import shutil
import subprocess

import expected
import xsession as xs
from pictures import Picture, read_bmp, read_png, write_bmp
from prismule_window import DESIGN_CLIENT, WORKSPACE, write_script
from xsession import Failure


def source_picture():
    """Every pixel a colour of its own, and none of the window's greys, so
    the picture can be found on the screen and every copied pixel traced
    back to where it came from."""
    return Picture.from_function(96, 80,
                                 lambda x, y: (40 + 2 * x, 30 + 2 * y, (7 * x + 13 * y) % 256))


def edited_picture():
    """What the fake editor saves: another size and other colours."""
    return Picture.from_function(64, 48, lambda x, y: (250 - 3 * x, 10 + 4 * y, 200))


def expect_equal(what, actual, wanted):
    difference = wanted.first_difference(actual)
    if difference:
        raise Failure(f"{what} differs from the expected picture: {difference} "
                      "(expected against actual)")


def expect_layout(panes, bar_left, client_width, when):
    wanted = {"source": (0, bar_left), "bar": (bar_left, bar_left + 5),
              "work": (bar_left + 5, client_width)}
    if panes != wanted:
        raise Failure(f"{when}: panes at {panes}, expected {wanted}")


def read_saved(path, reader=read_bmp):
    """The picture in a file the program saved, or None while it is not
    there or not complete yet."""
    try:
        return reader(path)
    except (OSError, ValueError):
        return None


def open_picture(ctx, app, picture, name):
    path = os.path.join(ctx.folder, name)
    write_bmp(path, picture)
    app.choose("mnuFile", "mnuFileOpen")
    app.answer_file_dialog("ファイルを開く", path)
    origin = xs.wait_until(lambda: app.find_picture(picture, "source"),
                           f"{name} to show pixel for pixel in the source pane")
    app.has_source = True
    return origin


def save_work_picture(ctx, app, name, as_png=False):
    """Saves through the save dialog, under its first file type (BMP) or
    its second (PNG)."""
    path = os.path.join(ctx.folder, name)
    app.choose("mnuFile", "mnuFileSaveas")
    app.answer_file_dialog("名前をつけて保存", path, file_type=1 if as_png else 0)
    reader, form = (read_png, "PNG") if as_png else (read_bmp, "BMP")
    return xs.wait_until(lambda: read_saved(path, reader), f"{name} to be written as a {form} file")


def drag_selection(app, origin, start, end):
    """A left-button drag over the source picture, from start to end in the
    picture's pixels, passing through a few points on the way."""
    (ox, oy), (x0, y0), (x1, y1) = origin, start, end
    steps = [(x0 + (x1 - x0) * k // 4, y0 + (y1 - y0) * k // 4) for k in range(5)]
    xs.drag([(ox + x, oy + y) for x, y in steps])
    app.has_work = True


def exit_through_menu(app):
    app.choose("mnuFile", "mnuFileExit")
    code = app.wait_exit("choosing 終了")
    if code != 0:
        raise Failure(f"the program ended with exit code {code} after 終了")


# --- the cases ----------------------------------------------------------------

def startup_and_image_menu(ctx):
    """The window as it opens: its size, its panes, its icon, and the image
    menu with its Japanese captions, kept as a screenshot."""
    fonts = subprocess.run(["fc-list", ":charset=ff8c", "family"], capture_output=True, text=True)
    if not fonts.stdout.strip():
        raise Failure("no installed font has the halfwidth katakana (fc-list ':charset=ff8c' "
                      "is empty): every caption would be boxes; install fonts-ipafont-gothic")
    app = ctx.start()
    if app.client_size() != DESIGN_CLIENT:
        raise Failure(f"client area {app.client_size()}, expected {DESIGN_CLIENT}")
    expect_layout(app.panes(app.shot("startup.png")), 305, DESIGN_CLIENT[0], "at startup")
    check_window_icon(app)
    popup = app.open_menu("mnuChange")
    screen = app.shot("image-menu.png")
    check_captions_drawn(screen, popup)
    xs.keys("Escape")
    xs.wait_until(lambda: popup not in xs.visible_windows(app.pid), "the image menu to close")
    exit_through_menu(app)


def check_window_icon(app):
    if not shutil.which("xprop"):
        raise Failure("xprop is not installed (x11-utils): cannot read the window icon")
    out = subprocess.run(["xprop", "-id", str(app.window), "_NET_WM_ICON"],
                         capture_output=True, text=True).stdout
    sizes = set(re.findall(r"Icon \((\d+) x (\d+)\)", out))
    drawn = {(str(n), str(n)) for n in (16, 32, 48, 64, 128)}
    if sizes != drawn:
        raise Failure(f"the window's icon has the sizes {sorted(sizes)}, expected the drawn "
                      f"{sorted(drawn)}")


def check_captions_drawn(screen, popup):
    """The open menu holds text: enough pixels far from its background."""
    left, top, width, height = xs.geometry(popup)
    background = screen.at(left + width // 2, top + 2)
    inked = sum(1 for y in range(top, top + height) for x in range(left, left + width)
                if sum(abs(a - b) for a, b in zip(screen.at(x, y), background)) > 60)
    # Eight captions, each several glyphs of dozens of pixels.
    if inked < 8 * 40:
        raise Failure(f"the image menu shows almost nothing ({inked} drawn pixels): "
                      "are its captions rendered?")


def splitter_drag(ctx):
    """The bar dragged for real, left over the source pane and then right
    over the work pane; both panes follow it each time."""
    app = ctx.start()
    width, _ = app.client_size()
    before = app.panes()
    expect_layout(before, 305, width, "before the drag")
    y = app.client_top + 150
    for target, name in ((150, "splitter-left.png"), (450, "splitter-right.png")):
        bar_x = app.left + before["bar"][0] + 2
        goal = app.left + target
        xs.drag([(bar_x, y)] + [(bar_x + (goal - bar_x) * k // 6, y + k) for k in range(1, 7)])
        after = xs.wait_until(lambda: (p := app.panes()) and p["bar"] != before["bar"] and p,
                              f"the bar to move to x = {target}")
        app.shot(name)
        expect_layout(after, target, width, f"after dropping the bar at x = {target}")
        before = after
    exit_through_menu(app)


def mirror_road(ctx):
    """Open a picture, drag a square over it, make the mirror pattern and
    save it; the file holds exactly the pattern of the selected square."""
    app = ctx.start()
    source = source_picture()
    origin = open_picture(ctx, app, source, "source.bmp")
    # 50 across and 40 down: the square mode keeps the smaller side.
    drag_selection(app, origin, (10, 12), (60, 52))
    selected = expected.crop(source, 10, 12, 40, 40)
    xs.wait_until(lambda: app.find_picture(selected, "work"),
                  "the 40 x 40 square to show in the work pane")
    app.choose("mnuChange", "mnuChangePrismule")
    pattern = expected.mirror_pattern(selected)
    xs.wait_until(lambda: app.find_picture(pattern, "work"),
                  "the mirror pattern to show in the work pane")
    app.shot("mirror-road.png")
    saved = save_work_picture(ctx, app, "mirror.bmp")
    expect_equal("the saved mirror pattern", saved, pattern)
    exit_through_menu(app)


def tile_turn_road(ctx):
    """The same road with a free rectangle, a quarter turn and the tile
    pattern before saving. The turn comes first: a tile is its own mirror
    image both ways, so a turn after it could not tell 90 from 270 degrees."""
    app = ctx.start()
    source = source_picture()
    origin = open_picture(ctx, app, source, "source.bmp")
    app.choose("mnuEdit", "mnuEditRectangle")
    drag_selection(app, origin, (5, 7), (35, 27))
    selected = expected.crop(source, 5, 7, 30, 20)
    xs.wait_until(lambda: app.find_picture(selected, "work"),
                  "the 30 x 20 rectangle to show in the work pane")
    app.choose("mnuChange", "mnuTurnChild0")
    turned = expected.turn_clockwise(selected)
    xs.wait_until(lambda: app.find_picture(turned, "work"),
                  "the rectangle turned clockwise to show in the work pane")
    app.choose("mnuChange", "mnuChangeTile")
    tile = expected.tile_pattern(turned)
    xs.wait_until(lambda: app.find_picture(tile, "work"), "the tile to show in the work pane")
    app.shot("tile-turn-road.png")
    saved = save_work_picture(ctx, app, "turned-tile.bmp")
    expect_equal("the saved tile of the turned rectangle", saved, tile)
    exit_through_menu(app)


def set_editor_by_keyboard(app, editor):
    """Names `editor` in the options dialog, reached from the keyboard: F10
    opens the first menu, Right moves on to the fifth, ｵﾌﾟｼｮﾝ, whose first
    item is 設定."""
    xs.focus(app.window)
    xs.keys("F10", "Right", "Right", "Right", "Right", "Return")
    dialog = app.dialog("ｵﾌﾟｼｮﾝ")
    expect_tool_window(dialog)
    xs.keys("ctrl+a")
    xs.type_text(editor)
    xs.keys("Tab", "space")  # the focus moves from the path field to OK
    xs.wait_until(lambda: dialog not in xs.visible_windows(app.pid), "the options dialog to close")


def painter_round_trip(ctx):
    """A fake editor set in the options dialog receives the source picture,
    saves another in its place, and the source pane shows that one."""
    app = ctx.start()
    editor_folder = os.path.join(ctx.folder, "fake editor")  # a blank in the path on purpose
    os.makedirs(editor_folder)
    editor = os.path.join(editor_folder, "paint.sh")
    replacement = os.path.join(editor_folder, "edited.bmp")
    handed = os.path.join(editor_folder, "handed.bmp")
    arguments = os.path.join(editor_folder, "arguments.txt")
    edited = edited_picture()
    write_bmp(replacement, edited)
    q = shlex.quote
    write_script(editor, f"""#!/bin/sh
# Stands in for an image editor: keeps what it was handed and saves another
# picture in its place, two seconds ahead, since the program compares whole
# seconds. The argument list is written last: it tells the test it is done.
cp "$1" {q(handed)}
cp {q(replacement)} "$1"
touch -d "@$(( $(date +%s) + 2 ))" "$1"
printf '%s\\n' "$@" > {q(arguments)}.part && mv {q(arguments)}.part {q(arguments)}
""")

    set_editor_by_keyboard(app, editor)
    stored = read_setting(app.settings_file)
    if stored != editor:
        raise Failure(f"the settings file holds BMPExe = {stored!r}, expected {editor!r}")

    source = source_picture()
    open_picture(ctx, app, source, "source.bmp")
    app.choose("mnuFile", "mnuFilePaint")
    xs.wait_until(lambda: os.path.exists(arguments), "the configured editor to run")
    with open(arguments) as f:
        given = f.read().splitlines()
    temp_file = given[0] if given else ""
    if len(given) != 1 or os.path.basename(temp_file) != "prismuletmp.bmp" \
            or not temp_file.startswith(app.temp + os.sep):
        raise Failure(f"the editor was started with {given}, expected one path to "
                      f"prismuletmp.bmp inside the temporary folder {app.temp}")
    expect_equal("the picture handed to the editor", read_bmp(handed), source)
    xs.wait_until(lambda: app.find_picture(edited, "source"),
                  "the edited picture to show in the source pane")
    xs.wait_until(lambda: not os.path.exists(temp_file), "the temporary file to be deleted")
    app.shot("painter-round-trip.png")

    app.choose("mnuEdit", "mnuEditAll")
    app.has_work = True
    saved = save_work_picture(ctx, app, "edited-copy.bmp")
    expect_equal("the saved copy of the edited source picture", saved, edited)
    exit_through_menu(app)


def painter_late_save(ctx):
    """An editor that hands the file to a copy of itself already running
    ends at once and saves later. Meanwhile the title says the edit is open;
    the user opens another picture; the late save then replaces nothing but
    is asked about, and declined it stays in the temporary folder."""
    app = ctx.start()
    editor_folder = os.path.join(ctx.folder, "handing on editor")
    os.makedirs(editor_folder)
    editor = os.path.join(editor_folder, "paint.sh")
    replacement = os.path.join(editor_folder, "edited.bmp")
    arguments = os.path.join(editor_folder, "arguments.txt")
    go = os.path.join(editor_folder, "go")
    saved = os.path.join(editor_folder, "saved")
    edited = edited_picture()
    write_bmp(replacement, edited)
    q = shlex.quote
    write_script(editor, f"""#!/bin/sh
# Ends at once; a child saves once the test says so (a minute at most).
(
i=0
while [ ! -e {q(go)} ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done
cp {q(replacement)} "$1" && touch {q(saved)}
) >/dev/null 2>&1 &
printf '%s\\n' "$@" > {q(arguments)}.part && mv {q(arguments)}.part {q(arguments)}
""")
    set_editor_by_keyboard(app, editor)

    open_picture(ctx, app, source_picture(), "source.bmp")
    app.choose("mnuFile", "mnuFilePaint")
    xs.wait_until(lambda: os.path.exists(arguments), "the configured editor to run")
    with open(arguments) as f:
        temp_file = f.read().strip()
    xs.find_window("Prismule — 編集中", app.pid)

    opened = Picture.from_function(72, 56, lambda x, y: (20 + 3 * x, 200 - 3 * y, 90))
    open_picture(ctx, app, opened, "opened.bmp")
    with open(go, "w") as f:
        f.write("go")
    xs.wait_until(lambda: os.path.exists(saved), "the editor's late save")
    question = app.dialog("Prismule")  # the main window's title has the suffix
    app.shot("painter-late-save-question.png")
    xs.keys("n")  # いいえ(N): keep the file and the picture; a box with OK alone stays
    xs.wait_until(lambda: question not in xs.visible_windows(app.pid), "the question to close")
    xs.wait_until(lambda: app.find_picture(opened, "source"),
                  "the opened picture to stay in the source pane")
    expect_equal("the declined save, kept", read_bmp(temp_file), edited)
    exit_through_menu(app)
    expect_equal("the declined save after the exit", read_bmp(temp_file), edited)


def expect_tool_window(window):
    """The window asks the window manager for a tool window's frame: the
    utility type, and in its Motif hints neither a minimise nor a maximise
    button or function (0x08, 0x10 of the functions; 0x20, 0x40 of the
    decorations)."""
    said = subprocess.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS"],
                          capture_output=True, text=True, check=True).stdout
    if "_NET_WM_WINDOW_TYPE_UTILITY" not in said.split("=", 1)[-1].split("\n")[0]:
        raise Failure(f"the options dialog is not a tool window: {said!r}")
    hints = [int(v, 16) for v in said.split("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ")[1].split(", ")]
    flags, functions, decorations = hints[0], hints[1], hints[2]
    if not flags & 1 or functions & 0x18 or not flags & 2 or decorations & 0x60:
        raise Failure(f"the options dialog offers to minimise or maximise: {said!r}")


def file_drop(ctx):
    """Files dragged from another program in a real X drag-and-drop. With
    Shift held the file manager proposes to move the file; dropped on the
    empty source frame, the first file opens and is taken as a copy, so it
    stays where it was. A drag offered as a move only (a GTK file manager
    with Shift held) is refused, so the file stays, and a message says why.
    Dropped on the work pane, the drag is refused."""
    app = ctx.start()
    picture = source_picture()
    path = os.path.join(ctx.folder, "dragged.bmp")
    second = os.path.join(ctx.folder, "second.bmp")
    write_bmp(path, picture)
    write_bmp(second, edited_picture())
    source = ctx.start_drag_source([path, second], app.left + app.width + 40, app.top + 40)
    y = app.client_top + 250  # below the empty 1 x 1 picture, on the frame

    first, last = app.layout["source"]
    outcome = source.drag_to((app.left + (first + last) // 2, y), shift=True)
    if outcome != "copy":
        raise Failure(f"the drop on the source frame ended as {outcome!r}, expected a copy")
    xs.wait_until(lambda: app.find_picture(picture, "source"),
                  "the dropped file to show in the source pane")
    app.has_source = True
    if not (os.path.exists(path) and os.path.exists(second)):
        raise Failure("a dropped file is gone from its folder")
    app.shot("file-drop.png")

    mover = ctx.start_drag_source([second], app.left + app.width + 40, app.top + 200,
                                  move_only=True)
    # The drop is refused with XdndFinished unaccepted; this stand-in, a Qt
    # program, still reports the move it was answered while it hovered (a
    # GTK file manager, which offers such drags, honours the refusal). What
    # counts here is the file left in place and the message.
    mover.drag_to((app.left + (first + last) // 2, y), shift=True)
    told = xs.wait_until(lambda: [w for w in xs.windows_titled("Prismule", app.pid)
                                  if w != app.window], "the message on the refused move")
    app.shot("file-drop-move-refused.png")
    xs.focus(told[0])
    xs.keys("Return")
    xs.wait_until(lambda: told[0] not in xs.visible_windows(app.pid), "the message to close")
    if not os.path.exists(second) or not app.find_picture(picture, "source"):
        raise Failure("the refused move changed the file or the source pane")

    first, last = app.layout["work"]
    outcome = source.drag_to((app.left + (first + last) // 2, y))
    if outcome != "ignore":
        raise Failure(f"the drop on the work pane ended as {outcome!r}; it should be refused")
    if app.find_picture(picture, "work") or not app.find_picture(picture, "source"):
        raise Failure("the refused drop changed a pane")
    exit_through_menu(app)


def turn_and_scroll(ctx):
    """The keys and the wheel on a result taller than the pane: a 400 x 100
    picture opened with Ctrl+O, taken whole with Ctrl+A and turned with
    Ctrl+R is 100 x 400. The work pane gets its vertical bar at once, and
    the wheel over the picture scrolls down to its last rows."""
    app = ctx.start()
    wide = Picture.from_function(400, 100, lambda x, y: (x % 200 + 30, 2 * y + 20, (x * 7 + y) % 256))
    path = os.path.join(ctx.folder, "wide.bmp")
    write_bmp(path, wide)
    xs.focus(app.window)
    xs.keys("ctrl+o")
    app.answer_file_dialog("ファイルを開く", path)
    shown = expected.crop(wide, 0, 0, 290, 100)  # the pane is narrower than the picture
    xs.wait_until(lambda: app.find_picture(shown, "source"), "the picture in the source pane")
    xs.focus(app.window)
    xs.keys("ctrl+a")
    xs.wait_until(lambda: app.find_picture(shown, "work"), "the whole picture in the work pane")
    xs.keys("ctrl+r")
    turned = expected.turn_clockwise(wide)
    top = expected.crop(turned, 0, 0, 100, 300)
    origin = xs.wait_until(lambda: app.find_picture(top, "work"),
                           "the turned picture in the work pane")
    bottom = expected.crop(turned, 0, 370, 100, 30)
    if app.find_picture(bottom, "work"):
        raise Failure("the last rows of the turned picture show before any scrolling; "
                      "the test cannot tell whether the wheel scrolled")
    xs.move(origin[0] + 50, origin[1] + 100)

    def scrolled_to_bottom():
        found = app.find_picture(bottom, "work")
        if not found:
            xs.xdotool("click", 5)  # one notch of the wheel, down
        return found

    xs.wait_until(scrolled_to_bottom, "the wheel to scroll the turned picture to its bottom")
    app.shot("turn-and-scroll.png")
    xs.keys("ctrl+q")
    if app.wait_exit("Ctrl+Q") != 0:
        raise Failure("the program did not end cleanly after Ctrl+Q")


def start_with_file(ctx):
    """`prismule FILE`, as a terminal or a file manager's "Open with" starts
    it: a picture opens in the source pane; a file that is no picture, or
    is not there, gives a message, and the window opens empty. Then the
    same through the Exec line of the installed menu entry."""
    picture = source_picture()
    good = os.path.join(ctx.folder, "a picture.bmp")  # a blank in the name on purpose
    write_bmp(good, picture)
    bad = os.path.join(ctx.folder, "notes.bmp")
    with open(bad, "w") as f:
        f.write("these are notes, not a picture\n")
    missing = os.path.join(ctx.folder, "missing.bmp")

    app = ctx.start([good])
    xs.wait_until(lambda: app.find_picture(picture, "source"), "the named picture to show")
    app.has_source = True
    app.shot("start-with-file.png")
    exit_through_menu(app)

    for name, path in (("no picture", bad), ("missing", missing)):
        app = ctx.start([path], on_start=lambda pid, name=name: dismiss_message(ctx, pid, name))
        expect_empty_source(app, f"after the message for a file that is {name}")
        exit_through_menu(app)

    command = installed_command(ctx)
    app = ctx.start(command=[good if part == "%f" else part for part in command])
    xs.wait_until(lambda: app.find_picture(picture, "source"),
                  "the picture named through the menu entry's Exec line to show")
    app.has_source = True
    exit_through_menu(app)


def dismiss_message(ctx, pid, what):
    """Waits for the message the program shows over its new main window
    (the smaller of its two windows titled Prismule) and confirms it."""
    def both():
        windows = xs.windows_titled("Prismule", pid)
        return windows if len(windows) == 2 else None

    windows = xs.wait_until(both, f"a message beside the main window (file that is {what})")
    message = min(windows, key=lambda w: xs.geometry(w)[2] * xs.geometry(w)[3])
    xs.wait_drawn(message, "the message")
    xs.capture().save_png(os.path.join(ctx.artifacts, f"start-message-{what.replace(' ', '-')}.png"))
    xs.focus(message)
    xs.keys("Return")
    xs.wait_until(lambda: message not in xs.visible_windows(pid), "the message to close")


def expect_empty_source(app, when):
    first, last = app.layout["source"]
    screen = app.shot()
    row = app.client_top + 150
    shown = {screen.at(app.left + x, row) for x in range(first + 10, last - 10)}
    if shown != {WORKSPACE}:
        raise Failure(f"{when}: the source pane shows more than its frame")


def installed_command(ctx):
    """Installs the build into a prefix of the case's own and returns the
    Exec line of the installed menu entry as a list, its program found on
    the PATH as a desktop finds it."""
    if not (ctx.build_dir and ctx.cmake):
        raise Failure("no --build-dir and --cmake were given to install with")
    prefix = os.path.join(ctx.folder, "prefix")
    done = subprocess.run([ctx.cmake, "--install", ctx.build_dir, "--prefix", prefix],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise Failure(f"cmake --install failed: {done.stderr.strip()}")
    entry = os.path.join(prefix, "share", "applications", "prismule.desktop")
    with open(entry, encoding="utf-8") as f:
        execs = [line[5:] for line in f.read().splitlines() if line.startswith("Exec=")]
    if len(execs) != 1:
        raise Failure(f"the installed menu entry has {len(execs)} Exec lines")
    command = shlex.split(execs[0])
    if "%f" not in command:
        raise Failure(f"the Exec line {execs[0]!r} passes no file (%f)")
    program = shutil.which(command[0], path=os.path.join(prefix, "bin"))
    if not program:
        raise Failure(f"{command[0]!r} of the Exec line is not in the installed bin folder")
    return [program] + command[1:]


def read_setting(path):
    """BMPExe of the section Path, read as plainly as a person reads the
    file; None when it is not there."""
def read_setting(path, wanted_section="path", wanted_key="bmpexe"):
    """A value of the settings file (BMPExe of the section Path unless
    told), read as plainly as a person reads the file; None when it is not
    there."""
    section = None
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            section = stripped[1:-1].strip().lower()
        elif section == wanted_section and "=" in stripped:
            key, _, value = stripped.partition("=")
            if key.strip().lower() == wanted_key:
                return value.strip()
    return None


def repeated_view_road(ctx):
    """A tile seen repeated: its copies side by side and one below the
    other from the work pane's corner; saving and the undo still see the
    single picture, and the choice is kept in the settings file."""
    app = ctx.start()
    source = source_picture()
    origin = open_picture(ctx, app, source, "source.bmp")
    app.choose("mnuEdit", "mnuEditRectangle")
    drag_selection(app, origin, (5, 7), (25, 17))
    app.can_undo = True
    selected = expected.crop(source, 5, 7, 20, 10)
    xs.wait_until(lambda: app.find_picture(selected, "work"),
                  "the 20 x 10 rectangle to show in the work pane")
    app.choose("mnuChange", "mnuChangeTile")
    tile = expected.tile_pattern(selected)
    corner = xs.wait_until(lambda: app.find_picture(tile, "work"), "the tile to show in the work pane")

    app.choose("mnuView", "mnuViewRepeat")
    wall = expected.repeated(tile, 3, 3)
    at = xs.wait_until(lambda: app.find_picture(wall, "work"),
                       "three by three copies of the tile in the work pane")
    app.shot("repeated-view.png")
    if at != corner:
        raise Failure(f"the copies start at {at}, the single tile stood at {corner}")
    if read_setting(app.settings_file, "view", "repeat") != "1":
        raise Failure("the settings file does not keep the repeated view: "
                      f"Repeat = {read_setting(app.settings_file, 'view', 'repeat')!r} in [View]")
    if read_setting(app.settings_file) is not None:
        raise Failure("the repeated view wrote an editor path into the settings file")

    saved = save_work_picture(ctx, app, "tile.bmp")
    expect_equal("the tile saved with the repeated view on", saved, tile)

    xs.focus(app.window)
    xs.keys("ctrl+z")
    xs.wait_until(lambda: app.find_picture(expected.repeated(selected, 3, 3), "work"),
                  "the rectangle before the tile, repeated, after Ctrl+Z")
    xs.keys("ctrl+shift+z")
    xs.wait_until(lambda: app.find_picture(wall, "work"), "the tile repeated again after Ctrl+Shift+Z")

    app.choose("mnuView", "mnuViewRepeat")
    xs.wait_until(lambda: app.find_picture(tile, "work") == corner
                  and not app.find_picture(expected.repeated(tile, 2, 1), "work"),
                  "the single tile once the view is off")
    if read_setting(app.settings_file, "view", "repeat") != "0":
        raise Failure("the settings file does not keep that the repeated view is off")
    exit_through_menu(app)


def live_view_road(ctx):
    """With the live view on, the work pane shows the pattern of the
    rectangle under the mouse while the button is still held, follows the
    mouse, and keeps that pattern once the button is let go; an arrow key
    moves the selection a pixel and the pattern follows; the undo takes the
    pattern back to the copy. The choice is kept in the settings file."""
    app = ctx.start()
    source = source_picture()
    origin = open_picture(ctx, app, source, "source.bmp")
    app.choose("mnuView", "mnuViewLive")
    ox, oy = origin
    xs.move(ox + 10, oy + 12)
    xs.press()
    try:
        for x, y in [(20, 22), (35, 37), (50, 52)]:
            xs.move(ox + x, oy + y)
        first = expected.mirror_pattern(expected.crop(source, 10, 12, 40, 40))
        xs.wait_until(lambda: app.find_picture(first, "work"),
                      "the mirror pattern of the 40 x 40 square while the button is held")
        app.shot("live-view-drag.png")
        xs.move(ox + 60, oy + 62)
        second = expected.mirror_pattern(expected.crop(source, 10, 12, 50, 50))
        xs.wait_until(lambda: app.find_picture(second, "work"),
                      "the pattern to follow the mouse to the 50 x 50 square")
    finally:
        xs.release()
    app.has_work = True
    app.can_undo = True
    corner = xs.wait_until(lambda: app.find_picture(second, "work"),
                           "the pattern of the 50 x 50 square once the button is let go")
    if read_setting(app.settings_file, "view", "live") != "1":
        raise Failure("the settings file does not keep the live view: "
                      f"Live = {read_setting(app.settings_file, 'view', 'live')!r} in [View]")

    xs.focus(app.window)
    xs.keys("Right")
    moved = expected.crop(source, 11, 12, 50, 50)
    xs.wait_until(lambda: app.find_picture(expected.mirror_pattern(moved), "work") == corner,
                  "the pattern of the square moved a pixel right, after the Right key")
    app.shot("live-view-moved.png")
    xs.keys("ctrl+z")
    xs.wait_until(lambda: app.find_picture(moved, "work") == corner,
                  "the copy of the moved square after Ctrl+Z")
    exit_through_menu(app)


def undo_clipboard_png_road(ctx):
    """The mirror pattern taken back and made again with the keys, copied
    and pasted through the system clipboard into the source pane, and
    saved as a PNG file under the save dialog's second file type."""
    app = ctx.start()
    source = source_picture()
    origin = open_picture(ctx, app, source, "source.bmp")
    drag_selection(app, origin, (10, 12), (40, 42))
    app.can_undo = True
    selected = expected.crop(source, 10, 12, 30, 30)
    xs.wait_until(lambda: app.find_picture(selected, "work"),
                  "the 30 x 30 square to show in the work pane")
    app.choose("mnuChange", "mnuChangePrismule")
    pattern = expected.mirror_pattern(selected)
    xs.wait_until(lambda: app.find_picture(pattern, "work"), "the mirror pattern to show")

    xs.focus(app.window)
    xs.keys("ctrl+z")
    xs.wait_until(lambda: app.find_picture(selected, "work") and not app.find_picture(pattern, "work"),
                  "the square again after Ctrl+Z")
    xs.keys("ctrl+y")
    xs.wait_until(lambda: app.find_picture(pattern, "work"), "the mirror pattern again after Ctrl+Y")

    xs.keys("ctrl+c")
    xs.keys("ctrl+v")
    app.has_clipboard_picture = True
    # The selection's outline stays over the source pane, as after opening
    # a file: the part of the pasted picture beyond it shows there, and
    # selecting all of it copies the whole back into the work pane.
    beyond = expected.crop(pattern, 41, 43, 19, 17)
    xs.wait_until(lambda: app.find_picture(beyond, "source") == (origin[0] + 41, origin[1] + 43),
                  "the pattern pasted from the clipboard into the source pane")
    app.shot("pasted-pattern.png")
    app.choose("mnuEdit", "mnuEditAll")
    xs.wait_until(lambda: app.find_picture(pattern, "work"),
                  "the whole pasted picture copied into the work pane")

    saved = save_work_picture(ctx, app, "pattern.png", as_png=True)
    expect_equal("the pattern saved as PNG", saved, pattern)
    exit_through_menu(app)


def repeated_turn_keys(ctx):
    """Ctrl+R pressed again and again on a 4000 x 3000 work picture, each
    press arriving while the turn before may still run, as a quick double
    press or the key's auto-repeat delivers them. No turn may run inside
    another: the work picture is always the source turned by the number of
    steps the undo can take back, and Ctrl+Z walks back through them one
    quarter turn at a time to the picture selected, and then to the empty
    pane before it. No message shows on the way."""
    convert = shutil.which("convert")
    if not convert:
        raise Failure("ImageMagick's convert is needed to make the large picture")
    scale = 40
    small = Picture.from_function(100, 75,
                                  lambda x, y: (40 + 2 * x, 30 + 2 * y, (7 * x + 13 * y) % 256))
    small_path = os.path.join(ctx.folder, "small.bmp")
    big_path = os.path.join(ctx.folder, "large.bmp")
    write_bmp(small_path, small)
    subprocess.run([convert, small_path, "-sample", f"{scale * 100}%", f"BMP3:{big_path}"],
                   check=True, timeout=120)
    width, height = small.width * scale, small.height * scale

    def big_at(x, y):
        return small.at(x // scale, y // scale)

    def corner(quarter_turns):
        """The top-left 120 x 120 of the large picture turned clockwise."""
        def colour(x, y):
            # Pixel (x, y) of a picture turned once is (y, h - 1 - x) of the
            # picture before, h being that picture's height.
            for before in reversed(range(quarter_turns % 4)):
                x, y = y, (height if before % 2 == 0 else width) - 1 - x
            return big_at(x, y)
        return Picture.from_function(120, 120, colour)

    corners = [corner(k) for k in range(4)]
    app = ctx.start()
    xs.focus(app.window)
    xs.keys("ctrl+o")
    app.answer_file_dialog("ファイルを開く", big_path)
    xs.wait_until(lambda: app.find_picture(corners[0], "source"), "the large picture to open",
                  timeout=60)
    xs.focus(app.window)
    xs.keys("ctrl+a")
    xs.wait_until(lambda: app.find_picture(corners[0], "work"),
                  "the whole large picture in the work pane", timeout=60)

    presses = 8
    xs.xdotool("key", "--clearmodifiers", "--delay", 5, *["ctrl+r"] * presses)

    def shown_turns():
        """The quarter turns the work pane shows, as a one-element list;
        None while it shows none of them."""
        shown = [k for k in range(4) if app.find_picture(corners[k], "work")]
        return shown if len(shown) == 1 else None

    # The keys may still be arriving: the count is read once it holds still.
    previous = None

    def settled():
        nonlocal previous
        now = shown_turns()
        done = now is not None and now == previous
        previous = now
        return now if done else None

    turned = xs.wait_until(settled, "the work pane to show the large picture turned",
                           timeout=60)[0]
    app.shot("after-repeated-turns.png")
    if len(xs.visible_windows(app.pid)) != 1:
        raise Failure("a window besides the main window showed after the repeated keys")

    # Back through the steps: each Ctrl+Z takes one quarter turn back until
    # the picture as selected shows; the next one empties the work pane.
    undone = 0
    current = turned
    for _ in range(presses + 1):
        xs.keys("ctrl+z")
        undone += 1
        wanted = (current - 1) % 4
        try:
            xs.wait_until(lambda: app.find_picture(corners[wanted], "work"),
                          f"Ctrl+Z number {undone} to show the picture turned {wanted} times",
                          timeout=20)
        except Failure:
            if current == 0 and not any(app.find_picture(c, "work") for c in corners):
                break  # the selection itself was undone: the turns are all back
            raise
        current = wanted
    else:
        raise Failure(f"{undone} undos still showed a turned picture after {presses} presses")
    if undone - 1 < 1 or undone - 1 > presses or (undone - 1) % 4 != turned % 4:
        raise Failure(f"{undone - 1} turns undone, the picture showed {turned} quarter turns "
                      f"after {presses} presses")
    if len(xs.visible_windows(app.pid)) != 1:
        raise Failure("a message showed while undoing the turns")
    print(f"{presses} presses of Ctrl+R made {undone - 1} turns")
    xs.keys("ctrl+q")
    if app.wait_exit("Ctrl+Q") != 0:
        raise Failure("the program did not end cleanly after Ctrl+Q")


def find_anywhere(picture):
    """Screen position of the picture's top-left pixel wherever the screen
    shows it whole, pixel for pixel, else None."""
    screen = xs.capture()
    rows = [b"".join(bytes(c) for c in row) for row in picture.rows]
    stride = screen.width * 3
    at = screen.rgb.find(rows[0])
    while at >= 0:
        y, offset = divmod(at, stride)
        x, misaligned = divmod(offset, 3)
        if (not misaligned and x + picture.width <= screen.width
                and y + picture.height <= screen.height
                and all(screen.rgb[at + k * stride:at + k * stride + len(rows[k])] == rows[k]
                        for k in range(1, picture.height))):
            return x, y
        at = screen.rgb.find(rows[0], at + 1)
    return None


def pattern_gallery_road(ctx):
    """表示 → 模様の一覧 in the real window: a panel beside the work pane shows
    every kind's top-left window made from the work picture, drawn pixel for
    pixel; a click on the tile's thumbnail makes the tile as one undo step,
    and the thumbnails follow the new work picture."""
    app = ctx.start()
    source = source_picture()
    origin = open_picture(ctx, app, source, "source.bmp")
    app.choose("mnuEdit", "mnuEditRectangle")
    drag_selection(app, origin, (5, 7), (25, 23))
    app.can_undo = True
    selected = expected.crop(source, 5, 7, 20, 16)
    xs.wait_until(lambda: app.find_picture(selected, "work"),
                  "the 20 x 16 rectangle to show in the work pane")
    app.choose("mnuView", "mnuViewGallery")

    side = 72  # the thumbnails' side: the results laid side by side, cut
    w, h = selected.width, selected.height
    square = expected.crop(selected, 0, 0, h, h)
    thumbnails = {
        "p1": selected,
        "pm": Picture.from_function(
            2 * w, h, lambda x, y: selected.at(x if x < w else 2 * w - 1 - x, y)),
        "p2": Picture.from_function(
            2 * w, h, lambda x, y: selected.at(x, y) if x < w
            else selected.at(2 * w - 1 - x, h - 1 - y)),
        "pmm": expected.tile_pattern(selected),
        "p4m": expected.mirror_pattern(square),
    }
    found = {}
    for kind, result in thumbnails.items():
        window = expected.crop(expected.repeated(result, side // result.width + 1,
                                                 side // result.height + 1), 0, 0, side, side)
        found[kind] = xs.wait_until(lambda: find_anywhere(window),
                                    f"the {kind} thumbnail in the gallery")
    work_left = app.find_picture(selected, "work")[0]
    if min(x for x, _ in found.values()) <= work_left:
        raise Failure(f"the gallery does not stand right of the work pane: {found}")
    app.shot("pattern-gallery.png")

    x, y = found["pmm"]
    xs.click_at(x + side // 2, y + side // 2)
    tile = expected.tile_pattern(selected)
    xs.wait_until(lambda: app.find_picture(tile, "work"), "the tile after a click on its thumbnail")
    # The thumbnails now show the tile's patterns: its own p1 is the tile.
    tiled = expected.crop(expected.repeated(tile, 2, 3), 0, 0, side, side)
    xs.wait_until(lambda: find_anywhere(tiled), "the gallery made from the tile")
    xs.focus(app.window)
    xs.keys("ctrl+z")
    xs.wait_until(lambda: app.find_picture(selected, "work")
                  and not app.find_picture(tile, "work"), "the rectangle back after Ctrl+Z")
    exit_through_menu(app)


CASES = {
    "startup_and_image_menu": startup_and_image_menu,
    "splitter_drag": splitter_drag,
    "mirror_road": mirror_road,
    "tile_turn_road": tile_turn_road,
    "painter_round_trip": painter_round_trip,
    "painter_late_save": painter_late_save,
    "file_drop": file_drop,
    "turn_and_scroll": turn_and_scroll,
    "start_with_file": start_with_file,
    "repeated_view_road": repeated_view_road,
    "undo_clipboard_png_road": undo_clipboard_png_road,
    "live_view_road": live_view_road,
    "repeated_turn_keys": repeated_turn_keys,
    "pattern_gallery_road": pattern_gallery_road,
}
