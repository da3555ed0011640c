"""Many things at once in a real window on freedoom1.wad E1M1 and freedoom2.wad
MAP01: a box over a few things, the group moved, turned clockwise, one of them
taken out with Shift and a click and the rest deleted, the delete undone. After
each edit THINGS holds the list it should and no other entry or lump changed;
deutex reads the edited file and Chocolate Doom runs the edited level."""

import os
import struct
import subprocess
import sys

import group_input
import harness
import test_engine_loads as engine

DROP = (0, 40)  # pixels the group is moved by


def records(data, level):
    start, end = harness.lumps_of(data, level)["THINGS"]
    return [data[i:i + 10] for i in range(start, end - 9, 10)]


def entries(data):
    count, directory = struct.unpack_from("<ii", data, 4)
    return [struct.unpack_from("<ii8s", data, directory + 16 * i) for i in range(count)]


def turned_clockwise(angle):
    degrees = (angle - 65536 if angle >= 32768 else angle) % 360
    return ((degrees + 44) // 45 - 1 + 8) % 8 * 45


class Plan:
    """A box on the level's picture and what the edits in it write."""

    def __init__(self, data, level):
        self.view = harness.level_view(data, level)
        self.things = harness.things_of(data, harness.lumps_of(data, level)["THINGS"])
        self.points = [harness.project(self.view, t["x"], t["y"]) for t in self.things]
        taken = {}
        for i, p in enumerate(self.points):
            taken.setdefault(p, []).append(i)
        self.taken = taken
        for top in range(60, 380, 10):
            for left in range(40, 520, 10):
                if self.try_box((left, top), (left + 70, top + 50)):
                    return
        harness.fail("%s: no box for the test" % level)

    def near(self, point, others, reach=2):
        return [q for q in others if q != point and abs(q[0] - point[0]) <= reach and abs(q[1] - point[1]) <= reach]

    def try_box(self, corner, other):
        inside = [i for i in range(4, len(self.things))
                  if corner[0] <= self.points[i][0] <= other[0] and corner[1] <= self.points[i][1] <= other[1]]
        if not 3 <= len(inside) <= 12 or corner in self.taken or other in self.taken:
            return False
        if any(i < 4 for p in {self.points[i] for i in inside} for i in self.taken[p]):
            return False  # a reserved record on a pixel of the box
        dx, dy = DROP
        moved = {i: (self.points[i][0] + dx, self.points[i][1] + dy) for i in inside}
        still = [p for i, p in enumerate(self.points) if i not in moved]
        now = still + list(moved.values())
        # Crosses whose colour shows: no other cross beside them, before and after the move.
        clear = [i for i in inside if not self.near(self.points[i], self.points) and not self.near(moved[i], now)]
        if len(clear) < 3 or not all(20 < x < 620 and 40 < y < 460 for x, y in moved.values()):
            return False
        self.box, self.inside, self.moved = (corner, other), inside, moved
        self.at = self.points[clear[0]]  # picked up there
        self.out = clear[1]  # taken out of the selection before the delete
        self.shown = [self.points[i] for i in clear]
        # Empty floor, far from every cross, where the keys are typed.
        self.free = next((x, y) for y in range(440, 40, -7) for x in range(600, 40, -7)
                         if not self.near((x, y), now, 10))
        return True

    def lists(self, data, level):
        """THINGS after the move, after the turn, after the delete."""
        old = records(data, level)
        moved, turned = list(old), list(old)
        for i in self.inside:
            t = self.things[i]
            mx, my = harness.unproject(self.view, *self.moved[i])
            moved[i] = struct.pack("<hh", mx, my) + old[i][4:]
            turned[i] = moved[i][:4] + struct.pack("<H", turned_clockwise(t["angle"])) + old[i][6:]
        deleted = [r for i, r in enumerate(turned) if i not in self.inside or i == self.out]
        return moved, turned, deleted


def edit(session, level, answers):
    data = session.original
    plan = Plan(data, level)
    moved, turned, deleted = plan.lists(data, level)
    session.start(answers, "Quillmap - " + level)

    def wait_list(expected, what):
        if not session.wait_for(lambda: records(session.wad(), level) == expected, what):
            harness.fail("%s: the program ended at %s" % (level, what))

    dx, dy = DROP
    if not group_input.box(session, *plan.box, plan.shown):
        harness.fail("%s: the box" % level)
    if not group_input.move_group(session, plan.at, (plan.at[0] + dx, plan.at[1] + dy), plan.shown):
        harness.fail("%s: the group move" % level)
    wait_list(moved, "the group move in the file")
    session.move(*plan.free)
    session.key("period")
    wait_list(turned, "the group turn in the file")
    if not group_input.shift_click(session, plan.moved[plan.out], plan.free, False):
        harness.fail("%s: Shift and a click" % level)
    session.key("Delete")
    wait_list(deleted, "the group delete in the file")
    session.key("u")
    wait_list(turned, "the delete undone in the file")
    session.key("Escape")
    code, out, _ = session.finish()
    if code != 0 or "Thank you" not in out:
        harness.fail("%s: exit code %d, output %r" % (level, code, out[-300:]))

    edited = session.wad()
    things_at = next(i for i, e in enumerate(entries(data)) if e[2].rstrip(b"\0") == b"THINGS" and
                     e[0] == harness.lumps_of(data, level)["THINGS"][0])
    for i, (new, old) in enumerate(zip(entries(edited), entries(data))):
        if i != things_at and (new != old or edited[new[0]:new[0] + new[1]] != data[old[0]:old[0] + old[1]]):
            harness.fail("%s: entry %d or its lump changed" % (level, i))
    if len(entries(edited)) != len(entries(data)):
        harness.fail("%s: the directory changed its length" % level)
    print("%s: %d things boxed, moved, turned; %d deleted and undone; no other entry changed" %
          (level, len(plan.inside), len(plan.inside) - 1))
    return edited


def check(session, level, edited, game_name, chocolate, deutex):
    folder = os.path.join(session.work, "check-" + level)
    os.makedirs(folder)
    wad = os.path.join(folder, game_name)
    with open(wad, "wb") as f:
        f.write(edited)
    # deutex wants a main game file by name in the folder -doom names: the edited file serves.
    with open(os.path.join(folder, "doom.wad"), "wb") as f:
        f.write(edited)
    listing = subprocess.run([deutex, "-doom", ".", "-wadir", "doom.wad"], cwd=folder, capture_output=True, text=True,
                             timeout=60)
    if listing.returncode != 0 or "THINGS" not in listing.stdout:
        harness.fail("%s: deutex -wadir failed: %r" % (level, (listing.stdout[-300:], listing.stderr[-300:])))
    print("deutex -wadir reads the edited %s" % game_name)
    engine.expect_level_runs(chocolate, session, wad, level)


def main(program, root):
    chocolate, deutex = engine.tool("chocolate-doom"), engine.tool("deutex")
    harness.require_tools("stdbuf")
    for game, level, answers in ((harness.FREEDOOM, "E1M1", "1\n1\n"), (harness.FREEDOOM2, "MAP01", "1\n")):
        session = harness.Session(program, root, game)
        try:
            edited = edit(session, level, answers)
            check(session, level, edited, os.path.basename(game), chocolate, deutex)
        finally:
            session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
