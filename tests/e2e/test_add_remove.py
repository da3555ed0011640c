"""Things added, removed and pasted in a real window on freedoom1.wad E1M1 and
freedoom2.wad MAP01: after each edit the level's THINGS list is the one
expected; Debian's deutex extracts every level, the edited one with exactly that
list and every other lump as it was; Chocolate Doom runs the edited levels."""

import os
import struct
import sys

import harness
import test_engine_loads as engine


def things_list(data, level):
    """The level's THINGS records, the lump read to its own size when the next entry lies before it."""
    count, directory = struct.unpack_from("<ii", data, 4)
    entries = [struct.unpack_from("<ii8s", data, directory + 16 * i) for i in range(count)]
    marker = next(i for i, e in enumerate(entries) if e[2].rstrip(b"\0") == level.encode())
    at = next(i for i in range(marker + 1, count) if entries[i][2].rstrip(b"\0") == b"THINGS")
    position, size, _ = entries[at]
    following = entries[at + 1][0]
    end = following if following > position else position + size
    return [data[i:i + 10] for i in range(position, end - 9, 10)]


def edit_level(session, level, imp_index):
    """An imp inserted, a carried thing deleted, a thing copied and pasted; the list expected after them."""
    original = session.original
    view = harness.level_view(original, level)
    answers = "%d\n" % int(level[3:]) if level.startswith("MAP") else "%s\n%s\n" % (level[1], level[3])
    session.start(answers, "Quillmap - " + level)
    expected = things_list(original, level)
    (_, at_a), (gone, at_b), (copied, at_c) = engine.pick_things(engine.editable_points(original, level), 3)

    def control(letter):
        session.xdotool("keydown", "Control_L", "key", letter, "keyup", "Control_L")

    def wait(what):
        harness.wait_until(lambda: things_list(session.wad(), level) == expected, 15, what + " in the file")

    point = engine.right_of(at_a)
    session.move(*point)
    session.choose(imp_index, point, lambda: session.key("Insert"))
    mx, my = harness.unproject(view, *point)
    expected = expected + [struct.pack("<hhHHH", mx, my, 0, 3001, 7)]
    wait("the insert")

    # Carried, so the key surely acts on it: the carry label shows it once the program has it.
    session.pick_up(*at_b)
    session.key("Delete")
    expected = [r for r in expected if r != original[gone["offset"]:gone["offset"] + 10]]
    wait("the delete")

    # Copied while carried, then put back with u: keys are read one a pass, and
    # the first line empty again says both were read before the pointer moves on.
    session.pick_up(*at_c)
    control("c")
    session.key("u")
    harness.wait_until(lambda: not any(session.pixels(0, 0, 640, 8)), 10, "the carry put back")
    point = engine.right_of(at_c)
    session.move(*point)
    control("v")
    mx, my = harness.unproject(view, *point)
    expected = expected + [struct.pack("<hhHHH", mx, my, copied["angle"], copied["type"], copied["flags"])]
    wait("the paste")

    session.key("Escape")
    code, out, _ = session.finish()
    if code != 0 or "Thank you" not in out:
        harness.fail("%s: exit code %d, output %r" % (level, code, out))
    print("%s: an imp inserted, a thing deleted, one pasted: %d records" % (level, len(expected)))
    return expected


def check(session, level, expected, chocolate, deutex, engine_name):
    original, edited = session.original, session.wad()
    _, old_levels = engine.deutex_view(deutex, os.path.join(session.work, "deutex-original"), original)
    listing, new_levels = engine.deutex_view(deutex, os.path.join(session.work, "deutex-edited"), edited)
    if "THINGS" not in listing or sorted(old_levels) != sorted(new_levels):
        harness.fail("deutex lists or extracts other levels after the edits")
    for name in old_levels:
        old_lumps, new_lumps = engine.lumps(old_levels[name]), engine.lumps(new_levels[name])
        if [n for n, _ in old_lumps] != [n for n, _ in new_lumps]:
            harness.fail("%s: deutex extracts other lumps" % name)
        for (lump, old), (_, new) in zip(old_lumps, new_lumps):
            want = b"".join(expected) if name == level and lump == "THINGS" else old
            if new != want:
                harness.fail("%s: deutex extracts %s other than expected" % (name, lump))
    print("deutex: %s THINGS hold the %d records expected; every other lump and level as it was" %
          (level, len(expected)))
    os.makedirs(os.path.join(session.work, "engine"))
    wad = os.path.join(session.work, "engine", engine_name)
    with open(wad, "wb") as f:
        f.write(edited)
    engine.expect_level_runs(chocolate, session, wad, level)


def main(program, root):
    chocolate, deutex = engine.tool("chocolate-doom"), engine.tool("deutex")
    for game, level, catalogue, engine_name in ((harness.FREEDOOM, "E1M1", "EDITOR.DAT", "freedoom1.wad"),
                                                (harness.FREEDOOM2, "MAP01", "EDITOR2.DAT", "freedoom2.wad")):
        session = harness.Session(program, root, game)
        try:
            expected = edit_level(session, level, engine.catalogue_index(root, 3001, catalogue))
            check(session, level, expected, chocolate, deutex, engine_name)
        finally:
            session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
