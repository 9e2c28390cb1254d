"""Which of the program's commands this build holds.

The program is one static library linked into the executable, so a
command's code is in the executable only when the main window reaches it.
A case whose command is not there yet is skipped, naming the command,
rather than failing at the first menu item that does nothing."""

import shutil
import subprocess

# feature: (what a reader of the skip line calls it, a name its code defines)
FEATURES = {
    "open": ("the open command \"開く\"", "mnuFileOpen"),
    "save": ("the save command \"名前をつけて保存\"", "mnuFileSaveas"),
    "selection": ("the selection drag over the source picture", "Picture1_MouseUp"),
    "select_all": ("the command \"全て選択\"", "mnuEditAll"),
    "rectangle": ("the free rectangle mode \"長方形\"", "mnuEditRectangle"),
    "mirror": ("the mirror pattern \"Prismule\"", "mnuChangePrismule"),
    "tile": ("the tile pattern \"ﾀｲﾙ\"", "mnuChangeTile"),
    "turn": ("the turns \"90度回転\"", "mnuTurnChild"),
    "options": ("the options dialog \"ｵﾌﾟｼｮﾝ\" / \"設定\"", "frmOption"),
    "painter": ("the command \"ﾍﾟｲﾝﾄで編集\"", "mnuFilePaint"),
}


class BuildProbe:
    def __init__(self, executable):
        self.symbols = None
        if shutil.which("nm"):
            done = subprocess.run(["nm", "--demangle", "--defined-only", executable],
                                  capture_output=True, text=True)
            if done.returncode == 0:
                self.symbols = done.stdout

    def missing(self, features):
        """Descriptions of the features the build lacks. Without a symbol
        table to read, nothing counts as missing: the case then runs and
        fails on its own if a command is absent."""
        if self.symbols is None:
            return []
        return [FEATURES[f][0] for f in features if FEATURES[f][1] not in self.symbols]
