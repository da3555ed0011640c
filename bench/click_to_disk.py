"""Time from a click that completes an edit to the thing's record on disk.

Usage: python3 bench/click_to_disk.py build/quillmap [EDITS]

Runs the built program under Xvfb on a small E1M1 (the fixture of the
end-to-end fault test), in a folder on this machine's disk (under the current
folder) and in one on tmpfs (/dev/shm), each twice: with the undo journal, and
without it (its folder made impossible, so the program edits as it did before
the journal: one flush per edit instead of two). Each run moves one thing back
and forth EDITS times (40 by default).

A click is sent with XTest from our own X connection, and its time taken as
the button is released (the drop is written once the release is seen). The
record is on disk when the program's fdatasync of the game file returns:
strace, stopping only at fdatasync (seccomp filter), gives that moment on the
same clock. Printed: median, 90th percentile and maximum per case, and the
target (median under 20 ms)."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402
import sync_clock  # noqa: E402
import test_torn_writes as torn  # noqa: E402

def run(session, clicker, folder, journal, edits):
    """Click-to-disk times in ms of EDITS edits, in a fresh folder under folder."""
    work = tempfile.mkdtemp(prefix="quillmap-click-", dir=folder)
    home = os.path.join(work, "home")
    game = os.path.join(work, "game")
    os.makedirs(home)
    os.makedirs(game)
    with open(game + "/doom.wad", "wb") as f:
        f.write(session.original)
    shutil.copyfile(ROOT + "/data/EDITOR.DAT", game + "/EDITOR.DAT")
    state = os.path.join(home, "state")
    if not journal:
        open(state, "w").close()  # a file where the folder should be: no journal
    env = dict(session.env, HOME=home, XDG_STATE_HOME=state)
    log = os.path.join(work, "sync.log")
    command = sync_clock.traced(session.program, log)
    session.xdotool("mousemove", "0", "0")
    proc = subprocess.Popen(command, cwd=game, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    session.watched = proc
    proc.stdin.write(b"1\n1\n")
    proc.stdin.flush()
    window = harness.wait_until(lambda: session.find_window("Quillmap - E1M1"), 30, "the window")
    session.take_window(window)
    session.wait_for_pointer_at(*torn.first_point())
    at = torn.record_at(1)
    handle = os.open(game + "/doom.wad", os.O_RDONLY)
    released = []
    here, there = torn.source(1), torn.target(1)
    session.move(*here)
    for _ in range(edits):
        # Picked up where the pointer stands, dropped at the other place.
        for drop in (False, True):
            if drop:
                session.move(*there)
                # The move's hover label pauses the program 100 ms, asleep as if idle: the click
                # comes after it, as a user's would, so that the figure is the drop's own.
                time.sleep(0.2)
            before = os.pread(handle, 10, at)
            clicker.button(True)
            time.sleep(0.05)
            clicker.button(False)
            if drop:
                released.append(time.time())
                harness.wait_until(lambda: os.pread(handle, 10, at) != before, 10, "the drop in the file")
            time.sleep(0.1)
        here, there = there, here
    os.close(handle)
    session.key("Escape")
    proc.communicate(timeout=30)
    synced = sync_clock.synced(log)
    journals = glob.glob(state + "/quillmap/*.journal") if journal else []
    shutil.rmtree(work, ignore_errors=True)
    if len(synced) != len(released):
        harness.fail("%d clicks but %d flushes of the game file" % (len(released), len(synced)))
    if journal and len(journals) != 1:
        harness.fail("no journal was kept")
    return [1000 * (s - r) for s, r in zip(synced, released)]


def main(program, edits):
    program = os.path.abspath(program)
    harness.require_tools("strace", "Xvfb", "xdotool")
    session = harness.Session(program, ROOT)
    session.original = torn.fixture()[0]
    clicker = sync_clock.Sender(session.env["DISPLAY"])
    rows = []
    try:
        for place, folder in (("disk", os.getcwd()), ("tmpfs", "/dev/shm")):
            kind = subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True).stdout.strip()
            for journal in (False, True):
                times = run(session, clicker, folder, journal, edits)
                rows.append(("%s (%s)" % (place, kind), "with journal" if journal else "without (as before)", times))
    finally:
        session.close()
    print("click to record on disk, %d edits each (ms)" % edits)
    print("%-18s %-22s %8s %8s %8s  target" % ("folder", "journal", "median", "90th", "max"))
    failed = False
    for place, journal, times in rows:
        line, met = sync_clock.figures(times)
        failed = failed or not met
        print("%-18s %-22s %s" % (place, journal, line))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print("usage: python3 bench/click_to_disk.py build/quillmap [EDITS]")
        sys.exit(2)
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 40))
