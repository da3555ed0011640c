"""Keys from the keyboard's own layout, in a real window on a copy of freedoom1.wad
E1M6. On a German layout (setxkbmap de on the display): ? (Shift with ß) shows the
key list; with the pointer on a thing, Shift+1 (!), Shift+2 ("), _ (Shift with -) and
Ctrl+1 write nothing, and > (Shift with the key beside the left Shift) turns the thing:
the only bytes changed are its angle's; Ctrl+Z (Z where Y is on a US keyboard) undoes
the turn. The layout changed to French while the program runs: ? (Shift with the
comma) shows the list."""

import subprocess
import sys
import time

import harness

BLUE = (0, 0, 170)
AWAY = (630, 470)


def set_layout(session, layout):
    result = subprocess.run(["setxkbmap", "-display", session.env["DISPLAY"], layout],
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        harness.fail("setxkbmap %s: %s" % (layout, result.stderr))


def panel_shown(session):
    """Most of the middle of the window is the list's blue."""
    data = session.pixels(220, 190, 200, 100)
    blue = sum(1 for i in range(0, len(data), 3) if tuple(data[i:i + 3]) == BLUE)
    return blue > len(data) // 3 // 2


def steady(session):
    """The screen with the pointer away, the same at two looks."""
    if session.pointer_at() != AWAY:
        return None
    first = session.screen()
    time.sleep(0.3)
    return first if session.screen() == first else None


def show_and_close_the_list(session, layout):
    before = harness.wait_until(lambda: steady(session), 10, "a still screen with the pointer away")
    session.key("question")
    harness.wait_until(lambda: panel_shown(session), 10, "the key list after ? on the %s layout" % layout)
    session.key("x")
    harness.wait_until(lambda: session.screen() == before, 10, "the screen as it was after the list")


def turned_clockwise(angle):
    """The facing > gives: the next multiple of 45 degrees clockwise."""
    return ((angle + 44) // 45 - 1) % 8 * 45


def pick_thing(session, view):
    """An editable thing drawn well inside the screen, the first found at its point."""
    things = harness.things_of(session.original, harness.lumps_of(session.original, "E1M6")["THINGS"])
    seen = set()
    for thing in things[4:]:
        point = harness.project(view, thing["x"], thing["y"])
        if point not in seen and 20 < point[0] < 620 and 30 < point[1] < 460 and thing["angle"] % 45 == 0:
            return thing, point
        seen.add(point)
    harness.fail("no thing to turn")


def main(program, root):
    harness.require_tools("setxkbmap")
    session = harness.Session(program, root)
    try:
        set_layout(session, "de")
        session.start("1\n6\n", "Quillmap - E1M6")
        session.move(*AWAY)
        show_and_close_the_list(session, "de")

        view = harness.level_view(session.original, "E1M6")
        thing, point = pick_thing(session, view)
        session.move(*point)
        for key in ("shift+1", "shift+2", "underscore", "ctrl+1", "greater"):
            session.key(key)
        harness.wait_until(lambda: session.wad() != session.original, 10, "the turn of > in doom.wad")
        turned = session.wad()
        angle_at = thing["offset"] + 4
        changed = harness.changed_offsets(session.original, turned)
        if any(o not in (angle_at, angle_at + 1) for o in changed):
            harness.fail("bytes other than the thing's angle changed: %s" % changed[:20])
        angle = turned[angle_at] | turned[angle_at + 1] << 8
        if angle != turned_clockwise(thing["angle"]):
            harness.fail("the thing faces %d after >, not %d" % (angle, turned_clockwise(thing["angle"])))

        session.key("ctrl+z")
        harness.wait_until(lambda: session.wad() == session.original, 10, "the turn undone by Ctrl+Z")

        set_layout(session, "fr")
        session.move(*AWAY)
        show_and_close_the_list(session, "fr")

        session.escape_unchanged()
    finally:
        session.close()
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
