"""Undo history lost when two instances edit one game file.

Usage: python3 bench/two_instances.py build/quillmap [EDITS]
(for another program than build/quillmap, QUILLMAP_PROGRAM_VIEWS names build/tests/program_views)

Two instances, A and B, on one small E1M1 in real windows under Xvfb, take
EDITS moves in turn (20 by default): A moves things 1 and 3, B thing 2, each
back and forth between its place and a spot below it. Both end; a third run
then presses u once for every edit. Printed: the steps the journal holds, and
the records that still differ from the first file (0: nothing lost)."""

import os
import struct
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402
import test_torn_writes as torn  # noqa: E402
from test_two_instances import Instance  # noqa: E402
from test_undo_crash import STEP_BYTES, journal_header  # noqa: E402


def main(program, edits):
    program = os.path.abspath(program)
    session = harness.Session(program, ROOT, size="1400x1000")
    try:
        original, old, new = torn.fixture()
        folder = harness.game_folder(session.work + "/shared", original, ROOT)
        a, b = Instance(session, folder, 0), Instance(session, folder, 720)
        back = []  # a thing moved back is stored where its place unprojects to
        for n in (1, 2, 3):
            _, _, angle, kind, flags = struct.unpack("<hhHHH", old[n - 1])
            back.append(torn.thing(*harness.unproject(torn.view(), *torn.source(n)), angle, kind, flags))
        at_target = {1: False, 2: False, 3: False}
        turns = [(a, 1), (b, 2), (a, 3), (b, 2)]
        for i in range(edits):
            who, n = turns[i % len(turns)]
            there = at_target[n]
            who.move(n, back[n - 1] if there else new[n - 1], back=there)
            at_target[n] = not there
        a.finish()
        b.finish()
        game = os.path.realpath(folder + "/doom.wad")
        state = os.path.join(session.state, "quillmap")
        journal = [name for name in os.listdir(state) if name.endswith(".journal")][0]
        size = os.path.getsize(os.path.join(state, journal))
        steps = (size - len(journal_header(game.encode()))) // STEP_BYTES
        c = Instance(session, folder, 0)
        for _ in range(edits):
            c.use()
            session.key("u")
            time.sleep(0.3)  # each u read by a pass of its own
        c.finish()
        data = c.wad()
        lost = sum(1 for n in (1, 2, 3) if data[torn.record_at(n):torn.record_at(n) + 10] != old[n - 1])
        other = [i for i in harness.changed_offsets(original, data)
                 if not any(torn.record_at(n) <= i < torn.record_at(n) + 10 for n in (1, 2, 3))]
        print("%s: %d edits, journal %d steps, %d of 3 records not given back by undo-all, %d other bytes changed" %
              (program, edits, steps, lost, len(other)))
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 20)
