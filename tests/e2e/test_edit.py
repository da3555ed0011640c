"""Editing in a real window on a copy of freedoom1.wad E1M6: move, retype, close, kill."""

import struct
import sys

import harness


def editable_points(data, view):
    things = harness.things_of(data, harness.lumps_of(data, "E1M6")["THINGS"])
    points = {}
    for number, thing in enumerate(things[4:], start=1):
        point = harness.project(view, thing["x"], thing["y"])
        points.setdefault(point, (number, thing))
    return things, points


def pick_thing(points, avoid=()):
    """An editable thing drawn well inside the screen, found first at its point."""
    for (sx, sy), (number, thing) in sorted(points.items(), key=lambda item: item[1][0]):
        free = (sx + 25, sy) not in points and 20 < sx < 590 and 30 < sy < 460
        if number not in avoid and free:
            return number, thing, (sx, sy)
    harness.fail("no thing to edit")


def catalogue_entry(root, index):
    lines = open(root + "/data/EDITOR.DAT", "rb").read().split(b"\r\n")[1:]
    low, high = lines[2 * index].split()[:2]
    return int(low) + 256 * int(high)


def record_bytes(x, y, angle, kind, flags):
    return struct.pack("<hhHHH", x, y, angle, kind, flags)


def expect_only_record(session, old, new, offset, expected):
    offsets = harness.diff_regions(old, new)
    if any(o < offset or o >= offset + 10 for o in offsets):
        harness.fail("bytes outside the record changed: %s" % offsets[:20])
    if new[offset:offset + 10] != expected:
        harness.fail("record at %d is %s, expected %s" % (offset, new[offset:offset + 10].hex(), expected.hex()))


def moved_record(view, thing, target):
    """The record a move of the thing to the screen point writes: only the position changes."""
    mx, my = harness.unproject(view, *target)
    return record_bytes(mx, my, thing["angle"], thing["type"], thing["flags"])


def move_and_retype(program, root):
    session = harness.Session(program, root)
    try:
        session.start("1\n6\n", "Quillmap - E1M6")
        view = harness.level_view(session.original, "E1M6")
        _, points = editable_points(session.original, view)
        number, thing, (sx, sy) = pick_thing(points)
        target = (sx + 25, sy)
        session.pick_up(sx, sy)
        session.drop(*target)
        expected = moved_record(view, thing, target)
        harness.wait_until(lambda: session.wad() != session.original, 10, "the move in doom.wad")
        moved = session.wad()
        expect_only_record(session, session.original, moved, thing["offset"], expected)

        _, points = editable_points(moved, view)
        number2, thing2, (sx2, sy2) = pick_thing(points, avoid=(number,))
        session.move(sx2, sy2)
        session.choose(1, (sx2, sy2))
        nx, ny = harness.unproject(view, sx2, sy2)
        expected2 = record_bytes(nx, ny, thing2["angle"], catalogue_entry(root, 1), (thing2["flags"] & 0xFF00) | 7)
        harness.wait_until(lambda: session.wad() != moved, 10, "the retype in doom.wad")
        expect_only_record(session, moved, session.wad(), thing2["offset"], expected2)

        session.close_window()
        code, out, _ = session.finish()
        if code != 0 or "Thank you" not in out:
            harness.fail("closing the window: exit code %d, output %r" % (code, out))
    finally:
        session.close()


def killed_after_an_edit(program, root):
    session = harness.Session(program, root)
    try:
        session.start("1\n6\n", "Quillmap - E1M6")
        view = harness.level_view(session.original, "E1M6")
        _, points = editable_points(session.original, view)
        number, thing, (sx, sy) = pick_thing(points)
        session.pick_up(sx, sy)
        session.drop(sx + 25, sy)
        harness.wait_until(lambda: session.wad() != session.original, 10, "the move in doom.wad")
        session.kill()
        expected = moved_record(view, thing, (sx + 25, sy))
        expect_only_record(session, session.original, session.wad(), thing["offset"], expected)
    finally:
        session.close()


if __name__ == "__main__":
    move_and_retype(sys.argv[1], sys.argv[2])
    killed_after_an_edit(sys.argv[1], sys.argv[2])
    print("PASS")
