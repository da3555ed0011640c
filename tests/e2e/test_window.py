"""The program in a real window: the map, the crosshair at the first THINGS record, ESC.

E1M6 keeps the level table's view; E1M1, which that view leaves black, is fitted to the window."""

import sys

import harness


def check_level(program, root, level, fitted):
    session = harness.Session(program, root)
    try:
        name = "E1M%d" % level
        session.start("1\n%d\n" % level, "Quillmap - " + name)
        data = session.original
        spans = harness.lumps_of(data, name)
        things = harness.things_of(data, spans["THINGS"])
        view = harness.level_view(data, name)
        if (view != harness.table_view(name)) != fitted:
            harness.fail("%s: expected the %s view" % (name, "fitted" if fitted else "table's"))
        px, py = harness.project(view, things[0]["x"], things[0]["y"])
        if not (0 <= px < 640 and 0 <= py < 480):
            harness.fail("%s: the first THINGS record is off the screen at (%d, %d)" % (name, px, py))
        harness.wait_until(lambda: session.crosshair_at(px, py), 10,
                           "%s: the crosshair at the first THINGS record (%d, %d)" % (name, px, py))
        shot = session.screen()
        lit = sum(1 for i in range(0, len(shot[2]), 3) if shot[2][i:i + 3] != b"\0\0\0")
        if lit < 2000:
            harness.fail("%s: the map is not drawn (%d lit pixels)" % (name, lit))
        session.key("Escape")
        code, out, _ = session.finish()
        if code != 0:
            harness.fail("%s: exit code %d after ESC" % (name, code))
        if "Enter which Zone ? " not in out or "Thank you" not in out:
            harness.fail("%s: unexpected console output: %s" % (name, out))
        if session.wad() != session.original:
            harness.fail("%s: doom.wad changed without an edit" % name)
    finally:
        session.close()


def check_scale_lowered(program, root):
    """QUILLMAP_SCALE=3 on the 1024 x 768 screen: the window opens at scale 1, and says so."""
    session = harness.Session(program, root)
    try:
        session.env["QUILLMAP_SCALE"] = "3"
        session.start("1\n6\n", "Quillmap - E1M6")
        size = session.take_window(session.window)
        if size != (640, 480):
            harness.fail("QUILLMAP_SCALE=3: the window is %dx%d, not 640x480" % size)
        session.key("Escape")
        code, out, err = session.finish()
        line = "QUILLMAP_SCALE=3 does not fit the desktop; scale 1 is used.\n"
        if code != 0 or out.count(line) != 1 or err:
            harness.fail("QUILLMAP_SCALE=3: exit code %d, console %r, stderr %r" % (code, out, err))
    finally:
        session.close()


def main(program, root):
    check_level(program, root, 6, False)
    check_level(program, root, 1, True)
    check_scale_lowered(program, root)
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
