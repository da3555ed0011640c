"""Many things at once, timed in the real window: a box over every thing shown,
then a move, a turn and a delete of all of them and the undo of each, on a
level of 10,000 things made here and on freedoom2's MAP12.

Usage: python3 bench/group_edits.py build/quillmap [ROUNDS]

Runs the built program under Xvfb, with its undo journal, on a copy of the
game file in a folder under the current one (this machine's disk). Each round
(5 by default): a drag with the left button over every thing the view shows,
timed from the release to the first capture of the screen (through our own X
connection) in which the first and the last of them are drawn selected
(target 50 ms); the group picked up and dropped 8 rows lower, `u`, `.` (a
clockwise turn of all), `u`, Delete, `u`, each timed from its click or key to
the return of the program's last fdatasync of the game file before the next
input (strace, stopping only at fdatasync; target median 20 ms). At the end
the file must be the original again, byte for byte. Printed: median, 90th
percentile and maximum per map and edit, and the number of things boxed.
Eureka, which the issue compares against, is not installed here: its column
reads so."""

import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import group_input  # noqa: E402
import harness  # noqa: E402
import sync_clock  # noqa: E402

BOX_TARGET_MS = 50.0
DROP_ROWS = 8
EDITS = ("move", "undo move", "turn", "undo turn", "delete", "undo delete")


def grid_level(count=10000):
    """A PWAD whose E1M1 holds the four reserved records and count imps in a square grid 32 units apart."""
    side = int(count ** 0.5)
    records = [struct.pack("<hhHHH", -64 - 16 * i, -64, 0, i + 1, 7) for i in range(4)]
    records += [struct.pack("<hhHHH", 32 * (n % side), 32 * (n // side), 90, 3001, 7) for n in range(count)]
    span = 32 * side
    vertexes = struct.pack("<8h", -128, -128, span + 96, -128, span + 96, span + 96, -128, span + 96)
    linedefs = b"".join(struct.pack("<HHhhhhh", a, (a + 1) % 4, 1, 0, 0, 0, -1) for a in range(4))
    data = bytearray(12)
    lumps = []
    for name, body in (("E1M1", b""), ("THINGS", b"".join(records)), ("LINEDEFS", linedefs),
                       ("SIDEDEFS", b"\0" * 30), ("VERTEXES", vertexes), ("SEGS", b"\0" * 12)):
        lumps.append((len(data), len(body), name))
        data += body
    directory = len(data)
    for position, size, name in lumps:
        data += struct.pack("<ii8s", position, size, name.encode())
    data[0:12] = b"PWAD" + struct.pack("<ii", len(lumps), directory)
    return bytes(data)


class Picture:
    """Where the things of the level are drawn, and which of them show their colour."""

    def __init__(self, data, level):
        self.view = harness.level_view(data, level)
        things = harness.things_of(data, harness.lumps_of(data, level)["THINGS"])
        points = [harness.project(self.view, t["x"], t["y"]) for t in things[4:]]
        on_screen = [p for p in points if 0 <= p[0] < 640 and 30 <= p[1] < 480]
        taken = set(harness.project(self.view, t["x"], t["y"]) for t in things)
        left, top = min(x for x, _ in on_screen), min(y for _, y in on_screen)
        right, bottom = max(x for x, _ in on_screen), max(y for _, y in on_screen)
        self.corner = next((x, y) for x in range(left - 1, -1, -1) for y in [max(top - 1, 30)] if (x, y) not in taken)
        self.other = next((x, y) for x in range(right + 1, 640) for y in [min(bottom + 1, 479)] if (x, y) not in taken)
        self.boxed = sum(1 for x, y in points if self.corner[0] <= x <= self.other[0] and
                         self.corner[1] <= y <= self.other[1])

        def clear(p):
            return all(abs(q[0] - p[0]) > 2 or abs(q[1] - p[1]) > 2 for q in taken if q != p)
        # Drawn first and last among those boxed, each alone; away from the box's corners and the crosshair.
        inside = [p for p in points if self.corner[0] < p[0] < self.other[0] and self.corner[1] < p[1] < self.other[1]
                  and p[1] + DROP_ROWS < 470]
        self.first = next(p for p in inside if clear(p))
        self.last = next(p for p in reversed(inside) if clear(p) and abs(p[0] - self.first[0]) > 10)
        self.free = next((x, y) for y in range(470, 30, -3) for x in range(630, 10, -3)
                         if all(abs(q[0] - x) > 10 or abs(q[1] - y) > 10 for q in taken))


def run(session, sender, data, level, answers, rounds):
    work = tempfile.mkdtemp(prefix="quillmap-group-", dir=os.getcwd())
    home, game = os.path.join(work, "home"), os.path.join(work, "game")
    os.makedirs(home)
    os.makedirs(game)
    wad = game + "/doom.wad"
    with open(wad, "wb") as f:
        f.write(data)
    for name in ("EDITOR.DAT", "EDITOR2.DAT"):
        shutil.copyfile(ROOT + "/data/" + name, game + "/" + name)
    env = dict(session.env, HOME=home, XDG_STATE_HOME=os.path.join(home, "state"))
    log = os.path.join(work, "sync.log")
    picture = Picture(data, level)
    session.xdotool("mousemove", "0", "0")
    proc = subprocess.Popen(sync_clock.traced(session.program, log), cwd=game, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    session.watched = proc
    proc.stdin.write(answers.encode())
    proc.stdin.flush()
    session.take_window(harness.wait_until(lambda: session.find_window("Quillmap - " + level), 60, "the window"))
    first = harness.things_of(data, harness.lumps_of(data, level)["THINGS"])[0]
    session.wait_for_pointer_at(*harness.project(picture.view, first["x"], first["y"]))
    colour = bytes(harness.palette()[group_input.SELECTED])

    def selected(p):
        return session.pixels(p[0] + 1, p[1], 1, 1) == colour and session.pixels(p[0] - 1, p[1], 1, 1) == colour

    def settled():
        pid = session.program_pid()
        if not session.wait_for(lambda: group_input.idle(pid), "the program idle"):
            harness.fail("%s: the program ended" % level)

    boxes, sent = [], []
    for round_ in range(rounds):
        # The box, as group_input.box draws it, with its release timed.
        session.move(*picture.corner)
        group_input.taken(session, lambda: session.x.button(1, True))
        session.point(*picture.other)
        mid = ((picture.corner[0] + picture.other[0]) // 2, picture.other[1])
        harness.wait_until(lambda: session.pixels(mid[0], mid[1], 1, 1) == colour, 30, "the box drawn")
        settled()
        session.x.button(1, False)
        released = time.time()
        harness.wait_until(lambda: selected(picture.first) and selected(picture.last), 30, "the things selected")
        boxes.append(1000 * (time.time() - released))
        settled()

        def synced_after(moment, what):
            harness.wait_until(lambda: any(s > moment for s in sync_clock.synced(log)), 30,
                               "%s synced in round %d of %s" % (what, round_ + 1, level))
            settled()

        # The group carried 8 rows down, its crosses followed; the drop timed.
        at, to = picture.first, (picture.first[0], picture.first[1] + DROP_ROWS)
        if not group_input.carry(session, at, to, [picture.first, picture.last]):
            harness.fail("%s: the group was not carried" % level)
        settled()  # past the pause a new name under the pointer makes, as a user's click would come
        sent.append(("move", sender.click()))
        synced_after(sent[-1][1], "the move")
        for kind, key in (("undo move", "u"), ("turn", "period"), ("undo turn", "u"), ("delete", "Delete"),
                          ("undo delete", "u")):
            if kind == "turn":
                session.move(*picture.free)
                settled()
            sent.append((kind, sender.key(key)))
            synced_after(sent[-1][1], kind)
    same = open(wad, "rb").read() == data
    session.key("Escape")
    proc.communicate(timeout=60)
    synced = sync_clock.synced(log)
    shutil.rmtree(work, ignore_errors=True)
    times = {kind: [] for kind in EDITS}
    for n, (kind, moment) in enumerate(sent):
        following = sent[n + 1][1] if n + 1 < len(sent) else float("inf")
        done = [s for s in synced if moment < s < following]
        times[kind].append(1000 * (done[-1] - moment))
    return picture.boxed, boxes, times, same


def main(program, rounds):
    program = os.path.abspath(program)
    harness.require_tools("strace", "Xvfb", "xdotool")
    results = []
    for name, game, level, answers in (("grid", None, "E1M1", "1\n1\n"), ("MAP12", harness.FREEDOOM2, "MAP12", "12\n")):
        session = harness.Session(program, ROOT, game or harness.FREEDOOM)
        data = grid_level() if game is None else session.original
        try:
            results.append((name, *run(session, sync_clock.Sender(session.env["DISPLAY"]), data, level, answers,
                                       rounds)))
        finally:
            session.close()
    failed = False
    print("group edits in the real window, %d rounds, with the journal (ms); Eureka: not installed" % rounds)
    print("%-6s %-12s %8s %8s %8s  target" % ("map", "edit", "median", "90th", "max"))
    for name, boxed, boxes, times, same in results:
        median = statistics.median(boxes)
        met = median < BOX_TARGET_MS
        failed = failed or not met
        print("%-6s %-12s %8.2f %8.2f %8.2f  median < %g ms %s  (%d things)" % (
            name, "box", median, sync_clock.percentile(boxes, 0.9), max(boxes), BOX_TARGET_MS,
            "met" if met else "NOT MET", boxed))
        for kind in EDITS:
            line, met = sync_clock.figures(times[kind])
            failed = failed or not met
            print("%-6s %-12s %s" % (name, kind, line))
        print("%-6s the file after every undo: %s" % (name, "the original" if same else "DIFFERS"))
        failed = failed or not same
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print("usage: python3 bench/group_edits.py build/quillmap [ROUNDS]")
        sys.exit(2)
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 5))
