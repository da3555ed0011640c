"""A journal folder the user may not write, in a real window: run as the user
nobody when the test runs as root (root writes anywhere), else as the user
itself under a read-only folder. Editing goes on, undo works for the run, the
terminal says once that the journal was not saved, and nothing is written
where the journal would have been."""

import os
import subprocess
import sys

import harness
import test_torn_writes as torn
from test_undo_crash import Runs

NOBODY = 65534
NOTICE = "UNDO JOURNAL NOT SAVED, UNDO COVERED THIS RUN ONLY ("


def main(program, root):
    harness.require_tools("Xvfb", "xdotool", *(("setpriv",) if os.geteuid() == 0 else ()))
    session = harness.Session(program, root)
    try:
        original, old, new = torn.fixture()
        session.original = original
        runs = Runs(session)
        locked = os.path.join(session.home, "locked")
        os.mkdir(locked, 0o555)
        os.chmod(locked, 0o555)
        session.env["XDG_STATE_HOME"] = locked
        command = [program]
        if os.geteuid() == 0:
            # The game folder and its file are the user's own; the journal's folder is not.
            for folder in (session.work, runs.folder):
                os.chmod(folder, 0o755)
            os.chown(runs.folder, NOBODY, NOBODY)
            os.chown(runs.folder + "/doom.wad", NOBODY, NOBODY)
            os.chmod(session.home, 0o755)
            command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", program]
        if not runs.start(command):
            harness.fail("the program ended before its window: %r" % (runs.proc.communicate(),))
        if not (runs.move(1, new[0]) and runs.undo(1, old[0]) and runs.move(2, new[1])):
            harness.fail("an edit or its undo did not reach the file")
        code = runs.finish()
        out = runs.out.decode("latin-1")
        if code != 0 or out.count(NOTICE) != 1 or "Thank you" not in out:
            harness.fail("exit code %d, output %r" % (code, out))
        expected = original[:torn.record_at(2)] + new[1] + original[torn.record_at(2) + 10:]
        if runs.wad() != expected:
            harness.fail("the file is not the first file with edit 2: %r" % harness.changed_offsets(expected, runs.wad()))
        if os.listdir(locked) or sorted(os.listdir(runs.folder)) != ["EDITOR.DAT", "doom.wad"]:
            harness.fail("something was written for the journal: %r %r" % (os.listdir(locked), os.listdir(runs.folder)))
        print("as %s: %s" % ("nobody" if os.geteuid() == 0 else "the user", out[out.index(NOTICE):].splitlines()[0]))
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
