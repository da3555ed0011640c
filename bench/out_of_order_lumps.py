"""Bytes written outside THINGS by a move, on a game file whose lumps are not
stored in directory order.

Usage: python3 bench/out_of_order_lumps.py build/quillmap
(for another program than build/quillmap, QUILLMAP_PROGRAM_VIEWS names build/tests/program_views)

The fixture of the end-to-end fault tests with its lumps stored THINGS,
SIDEDEFS, LINEDEFS, while the directory names LINEDEFS right after THINGS;
SIDEDEFS begins with bytes that read as an imp at column 80 of the row. Under
Xvfb each thing of the row, the imp included, is moved down in turn.
Printed: the bytes changed inside THINGS and outside it."""

import os
import shutil
import struct
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402
import test_torn_writes as torn  # noqa: E402

FAKE_COLUMN = 80


def fixture():
    records = [torn.thing(torn.map_x(i), torn.MAP_Y, 0, 1, 7) for i in range(4)]
    records += [torn.thing(*t) for t in torn.originals()]
    things = b"".join(records)
    sidedefs = torn.thing(torn.map_x(FAKE_COLUMN), torn.MAP_Y, 0, 3001, 7) + b"\x5A" * 20
    linedefs = struct.pack("<HHhhhhh", 0, 1, 4, 0, 0, 0, -1) + struct.pack("<HHhhhhh", 1, 2, 1, 0, 0, 0, -1)
    vertexes = struct.pack("<hhhhhh", -500, -3500, 1500, -3500, 1500, -2500)
    data = bytearray(b"\0" * 12) + b"\xA5" * (torn.THINGS_AT - 12)
    stored = {}
    for name, body in (("THINGS", things), ("SIDEDEFS", sidedefs), ("LINEDEFS", linedefs), ("VERTEXES", vertexes)):
        stored[name] = (len(data), len(body))
        data += body
    order = [("E1M1", (torn.THINGS_AT, 0))] + [(n, stored[n]) for n in ("THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES")]
    order.append(("SEGS", (len(data), 0)))
    directory = len(data)
    for name, (position, size) in order:
        data += torn.entry(position, size, name)
    data[0:12] = b"PWAD" + struct.pack("<ii", len(order), directory)
    return bytes(data), stored["THINGS"]


def main(program):
    program = os.path.abspath(program)
    session = harness.Session(program, ROOT)
    try:
        data, (things_at, things_size) = fixture()
        folder = session.work + "/lumps"
        os.mkdir(folder)
        with open(folder + "/doom.wad", "wb") as f:
            f.write(data)
        shutil.copyfile(ROOT + "/data/EDITOR.DAT", folder + "/EDITOR.DAT")
        proc = subprocess.Popen([program], cwd=folder, env=session.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        proc.stdin.write(b"1\n1\n")
        proc.stdin.flush()
        session.watched = proc
        session.take_window(harness.wait_until(lambda: session.find_window("Quillmap - E1M1"), 30, "the window"))
        view = harness.level_view(data, "E1M1")
        harness.wait_until(lambda: session.pointer_at() == harness.project(view, torn.map_x(0), torn.MAP_Y), 30,
                           "the pointer on record 1")
        for column in torn.COLUMNS + (FAKE_COLUMN,):
            x, y = harness.project(view, torn.map_x(column), torn.MAP_Y)
            for point in ((x, y), (x, 300)):
                session.move(*point)
                session.click(1)
                time.sleep(0.3)
        session.key("Escape")
        proc.communicate(timeout=30)
        with open(folder + "/doom.wad", "rb") as f:
            now = f.read()
        changed = harness.changed_offsets(data, now)
        outside = [i for i in changed if not things_at <= i < things_at + things_size]
        print("%s: %d bytes changed inside THINGS, %d outside it (at %s)" %
              (program, len(changed) - len(outside), len(outside), outside))
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1])
