"""The program in a real window: the map, the crosshair at the first THINGS record, ESC."""

import sys

import harness


def main(program, root):
    session = harness.Session(program, root)
    try:
        session.start("1\n6\n", "Quillmap - E1M6")
        data = session.original
        things = harness.things_of(data, harness.lumps_of(data, "E1M6")["THINGS"])
        view = harness.VIEWS["E1M6"]
        px, py = harness.project(view, things[0]["x"], things[0]["y"])
        white = (255, 255, 255)
        # Over black map the crosshair's pixels show white; its arms reach 7 pixels out.
        arms = [(px - 6, py), (px + 6, py), (px, py - 6), (px, py + 6), (px - 3, py), (px + 3, py)]

        def crosshair_shown():
            shot = session.screen()
            return shot if sum(session.pixel(shot, x, y) == white for x, y in arms) >= 3 else None

        shot = harness.wait_until(crosshair_shown, 10, "the crosshair at the first THINGS record (%d, %d)" % (px, py))
        lit = sum(1 for i in range(0, len(shot[2]), 3) if shot[2][i:i + 3] != b"\0\0\0")
        if lit < 2000:
            harness.fail("the map is not drawn (%d lit pixels)" % lit)
        session.key("Escape")
        code, out, _ = session.finish()
        if code != 0:
            harness.fail("exit code %d after ESC" % code)
        if "Enter which Zone ? " not in out or "Thank you" not in out:
            harness.fail("unexpected console output: " + out)
        if session.wad() != session.original:
            harness.fail("doom.wad changed without an edit")
        print("PASS")
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
