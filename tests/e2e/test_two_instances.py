"""Two instances on one game file in real windows, side by side: they edit, undo
and redo in turn, each u or r taking back or doing again the last step either
took. After both end the journal holds every step, and a third run that undoes
everything gives back the first file byte for byte."""

import os
import subprocess
import sys

import harness
import test_torn_writes as torn
from test_undo_crash import STEP_BYTES, journal_header, read_journal


class Instance(harness.FolderRun):
    """One run of the program on the shared folder, its window moved to left."""

    def __init__(self, session, folder, left):
        self.session, self.folder = session, folder
        others = set() if left == 0 else set(session.xdotool("search", "--name", "^Quillmap - E1M1$").split())
        self.proc = subprocess.Popen([session.program], cwd=folder, env=session.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.proc.stdin.write(b"1\n1\n")
        self.proc.stdin.flush()

        def window():
            found = subprocess.run(["xdotool", "search", "--name", "^Quillmap - E1M1$"], env=session.env,
                                   capture_output=True, text=True, timeout=30).stdout.split()
            return next((w for w in found if w not in others), None) or self.ended()
        self.window = harness.wait_until(window, 30, "the window")
        if self.window is True:
            harness.fail("the program ended before its window: %r" % (self.proc.communicate(),))
        self.use()
        # The pointer is placed on record 1 once the map and the crosses are drawn; then the window moves aside.
        harness.wait_until(lambda: self.ended() or session.pointer_at() == torn.first_point(), 30,
                           "the pointer on record 1")
        session.xdotool("windowmove", "--sync", self.window, str(left), "0")
        self.use()

    def use(self):
        """Makes this window the one that moves, clicks and keys go to."""
        self.session.take_window(self.window)
        self.session.watched = self.proc
        self.session.xdotool("windowfocus", "--sync", self.window)

    def expect(self, n, record, what):
        at = torn.record_at(n)
        harness.wait_until(lambda: self.wad()[at:at + 10] == record or self.ended(), 15, what)
        if self.ended():
            harness.fail("%s: the program ended: %r" % (what, self.proc.communicate()))

    def move(self, n, record, back=False):
        """Thing n from its place to below it (or back), until the file holds record."""
        self.use()
        points = (torn.target(n), torn.source(n)) if back else (torn.source(n), torn.target(n))
        if not (self.session.pick_up(*points[0]) and self.session.drop(*points[1])):
            harness.fail("the move of thing %d: the program ended" % n)
        self.expect(n, record, "the move of thing %d" % n)

    def key(self, name, n, record):
        self.use()
        self.session.key(name)
        self.expect(n, record, "%s, thing %d" % (name, n))

    def finish(self):
        self.use()
        self.session.key("Escape")
        out, err = self.proc.communicate(timeout=30)
        if self.proc.returncode != 0 or b"UNDO JOURNAL NOT SAVED" in out:
            harness.fail("exit code %d, output %r %r" % (self.proc.returncode, out[-300:], err[-300:]))


def main(program, root):
    session = harness.Session(program, root, size="1400x1000")
    try:
        original, old, new = torn.fixture()
        folder = harness.game_folder(session.work + "/shared", original, root)
        a = Instance(session, folder, 0)
        b = Instance(session, folder, 720)
        a.move(1, new[0])
        b.move(2, new[1])
        a.move(3, new[2])
        b.key("u", 3, old[2])  # A's last edit
        a.key("u", 2, old[1])  # B's edit
        b.key("r", 2, new[1])
        a.move(3, new[2])
        b.key("u", 3, old[2])
        a.finish()
        b.finish()

        game = os.path.realpath(folder + "/doom.wad")
        journal = os.path.join(session.state, "quillmap")
        found = [name for name in os.listdir(journal) if name.endswith(".journal")]
        with open(os.path.join(journal, found[0]), "rb") as f:
            data = f.read()
        steps = (len(data) - len(journal_header(game.encode()))) // STEP_BYTES
        reading = read_journal(data, game)
        print("journal: %d steps of 8 taken, %s" % (steps, "sound" if reading else "not sound"))
        if reading is None or steps != 8:
            harness.fail("the journal does not hold every step")
        edits, done = reading
        if done != 2 or [offset for offset, _, _ in edits] != [torn.record_at(n) for n in (1, 2, 3)]:
            harness.fail("the journal's history is %r, %d done" % (edits, done))

        c = Instance(session, folder, 0)
        c.key("u", 2, old[1])
        c.key("u", 1, old[0])
        c.finish()
        if c.wad() != original:
            harness.fail("undoing everything left %r" % harness.changed_offsets(original, c.wad()))
        print("undoing everything gave back the first file")
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
