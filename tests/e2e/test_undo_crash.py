"""The process killed (SIGKILL, as a crash) at every write and sync of two
edits and an undo, and at random moments of a run of edits; then started again
on the same file and journal. After the restart the journal is sound and the
file holds exactly its edits done; undoing them all gives back the first file,
so no undo ever writes a record that is neither before nor after."""

import glob
import os
import random
import signal
import struct
import sys
import threading
import time
import zlib

import crash_runs
import harness
import test_torn_writes as torn

STEP_BYTES = 29


def journal_header(path):
    header = b"QMJOURN1" + struct.pack("<I", len(path)) + path
    return header + struct.pack("<I", zlib.crc32(header))


def read_journal(data, game_path):
    """The edits and how many are done, as the program reads them; None when the
    journal is not this file's or not sound to its end."""
    header = journal_header(game_path.encode())
    if not data.startswith(header):
        return None
    seed = struct.unpack("<I", header[-4:])[0]
    edits, done, at = [], 0, len(header)
    while at < len(data):
        step = data[at:at + STEP_BYTES]
        if len(step) < STEP_BYTES or zlib.crc32(step[:-4], seed) != struct.unpack("<I", step[-4:])[0]:
            return None
        kind, offset, before, after = step[0:1], struct.unpack("<i", step[1:5])[0], step[5:15], step[15:25]
        if kind == b"E" and before != after:
            edits, done = edits[:done] + [(offset, before, after)], done + 1
        elif kind == b"U" and done > 0 and edits[done - 1] == (offset, after, before):
            done -= 1
        elif kind == b"R" and done < len(edits) and edits[done] == (offset, before, after):
            done += 1
        else:
            return None
        at += STEP_BYTES
    return edits, done


class Runs(crash_runs.Runs):
    def wait_record(self, n, record):
        at = torn.record_at(n)
        harness.wait_until(lambda: self.wad()[at:at + 10] == record or self.ended(), 15, "record %d or the end" % n)
        return not self.ended()

    def move(self, n, new):
        session = self.session
        if not (session.pick_up(*torn.source(n)) and session.drop(*torn.target(n))):
            return False
        return self.wait_record(n, new)

    def undo(self, n, old):
        if self.ended():
            return False
        self.session.key("u")
        return self.wait_record(n, old)

    def journal(self):
        found = glob.glob(self.session.state + "/quillmap/*.journal")
        if len(found) != 1:
            harness.fail("expected one journal, found %r" % found)
        with open(found[0], "rb") as f:
            return f.read()


def check_after_restart(runs, name, original):
    """Starts again; the journal and the file must agree, and undoing every edit
    done must give back the first file."""
    if not runs.start([runs.session.program]):
        harness.fail("%s: the restarted program ended early" % name)
    reading = read_journal(runs.journal(), os.path.realpath(runs.folder + "/doom.wad"))
    if reading is None:
        harness.fail("%s: the journal is not sound after the restart" % name)
    edits, done = reading
    expected = bytearray(original)
    for offset, _, after in edits[:done]:
        expected[offset:offset + 10] = after
    if runs.wad() != bytes(expected):
        harness.fail("%s: the file does not hold the journal's %d edits done: %r" %
                     (name, done, harness.changed_offsets(bytes(expected), runs.wad())))
    for offset, before, _ in reversed(edits[:done]):
        runs.session.key("u")
        harness.wait_until(lambda: runs.wad()[offset:offset + 10] == before, 15, "%s: the undo at %d" % (name, offset))
    runs.session.key("u")  # one more: nothing left to undo
    code = runs.finish()
    if code != 0:
        harness.fail("%s: the restarted program ended with %d" % (name, code))
    if runs.wad() != original:
        harness.fail("%s: undoing every edit did not give back the first file: %r" %
                     (name, harness.changed_offsets(original, runs.wad())))
    print("%-40s %d of %d edits done after the restart, all undone" % (name, done, len(edits)))


def main(program, root):
    harness.require_tools("strace", "Xvfb", "xdotool")
    started = time.monotonic()
    session = harness.Session(program, root)
    try:
        original, old, new = torn.fixture()
        session.original = original

        # Two moves and an undo make 7 writes and 7 syncs: the journal's creation,
        # then for each step its journal entry and its record.
        def edits(runs):
            if runs.move(1, new[0]) and runs.move(2, new[1]):
                runs.undo(2, old[1])
        crash_runs.kill_at_every(session, Runs, {"pwrite64": 7, "fdatasync": 7}, edits,
                                 lambda runs, name: check_after_restart(runs, name, original))

        # Killed at a moment chosen at random while three moves and their undos go on, over and over.
        seed = int(os.environ.get("QUILLMAP_CRASH_SEED", str(int(time.time()))))
        chance = random.Random(seed)
        print("random seed %d (QUILLMAP_CRASH_SEED repeats it)" % seed)
        for attempt in range(4):
            runs = Runs(session)
            if not runs.start([program]):
                harness.fail("the program ended before its window")
            delay = chance.uniform(0.1, 1.5)
            name = "killed at random after %.2f s" % delay
            timer = threading.Timer(delay, lambda proc=runs.proc: proc.poll() is None and proc.send_signal(signal.SIGKILL))
            timer.start()
            while not runs.ended():
                if all(runs.move(n, new[n - 1]) for n in (1, 2, 3)):
                    all(runs.undo(n, old[n - 1]) for n in (3, 2, 1))
            timer.join()
            runs.finish()
            check_after_restart(runs, name, original)
        print("time: %.0f s" % (time.monotonic() - started))
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
