"""The mouse wheel and the view keys in a real window on a copy of freedoom1.wad
E1M6: a wheel step zooms about the pointer and the step back gives the opening
picture again; the arrow keys and Home reach the program as the keyboard's
extended keys; s names the skill view in the title."""

import sys

import harness

POINTER = (320, 240)
WHITE = (255, 255, 255)


def crosses(data, view):
    """The cross centres of the editable things, away from the pointer's cell and the labels."""
    things = harness.things_of(data, harness.lumps_of(data, "E1M6")["THINGS"])[4:]
    points = set()
    for thing in things:
        sx, sy = harness.project(view, thing["x"], thing["y"])
        near_pointer = abs(sx - POINTER[0]) <= 9 and abs(sy - POINTER[1]) <= 9
        if 2 <= sx <= 637 and 20 <= sy <= 477 and not near_pointer:
            points.add((sx, sy))
    return points


def drawn(session, shot, points):
    """How many of the points have all four pixels of a cross white."""
    arms = ((-1, 0), (1, 0), (0, 1), (0, -1))
    return sum(all(session.pixel(shot, x + dx, y + dy) == WHITE for dx, dy in arms) for x, y in points)


def shows(session, expected, other):
    """A screen on which the crosses of the expected view are drawn and those only of the other are not."""
    only_other = other - expected
    shot = session.screen()
    if drawn(session, shot, expected) == len(expected) and drawn(session, shot, only_other) < len(only_other) // 4:
        return shot
    return None


def main(program, root):
    session = harness.Session(program, root)
    try:
        session.start("1\n6\n", "Quillmap - E1M6")
        session.move(*POINTER)
        view = harness.level_view(session.original, "E1M6")
        if view[0] != 11:
            harness.fail("the fixture: E1M6 opens at scale %d, not 11" % view[0])
        opening = crosses(session.original, view)
        zoomed_view = harness.zoomed_about(view, *POINTER, 8)  # one step in from 11
        zoomed = crosses(session.original, zoomed_view)
        if len(zoomed) < 20 or len(zoomed - opening) < 20:
            harness.fail("the fixture: too few crosses to tell the views apart")
        harness.wait_until(lambda: shows(session, opening, zoomed), 10, "the opening picture")
        session.click(4)  # the wheel turned away from the user
        harness.wait_until(lambda: shows(session, zoomed, opening), 10,
                           "the picture at scale 8 about (%d, %d)" % POINTER)
        session.click(5)
        harness.wait_until(lambda: shows(session, opening, zoomed), 10, "the opening picture after the step back")
        panned = crosses(session.original, harness.panned_by(view, 160, 0))
        session.key("Right")
        harness.wait_until(lambda: shows(session, panned, opening), 10, "the picture a quarter of the window further right")
        session.key("Home")
        harness.wait_until(lambda: shows(session, opening, panned), 10, "the opening picture after Home")
        session.key("s")
        harness.wait_until(lambda: session.find_window("Quillmap - E1M6 - skill 1-2"), 10, "the skill view's title")
        session.escape_unchanged()
    finally:
        session.close()
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
