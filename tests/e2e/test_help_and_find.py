"""The keys list and find in a real window on a copy of freedoom1.wad E1M6: ?
(Shift with /), F1 and h show the list, a key or a click puts the screen back; N (Shift
with n) and n move the pointer to the last and the first record."""

import sys
import time

import harness

BLUE = (0, 0, 170)
AWAY = (630, 470)


def panel_shown(session):
    """Most of the middle of the window is the list's blue."""
    data = session.pixels(220, 190, 200, 100)
    blue = sum(1 for i in range(0, len(data), 3) if tuple(data[i:i + 3]) == BLUE)
    return blue > len(data) // 3 // 2


def steady(session):
    """The screen, once the pointer is away and the hover label has taken its new text:
    the same at two looks, with the program asleep and not woken between them."""
    if session.pointer_at() != AWAY:
        return None
    pid, last = session.program_pid(), [None]
    if pid is not None:
        session.asleep(pid, last)
    first = session.screen()
    time.sleep(0.3)
    if session.screen() != first or (pid is not None and not session.asleep(pid, last)):
        return None
    return first


def main(program, root):
    session = harness.Session(program, root)
    try:
        session.start("1\n6\n", "Quillmap - E1M6")
        session.move(*AWAY)
        view = harness.level_view(session.original, "E1M6")
        things = harness.things_of(session.original, harness.lumps_of(session.original, "E1M6")["THINGS"])
        before = harness.wait_until(lambda: steady(session), 10, "a still screen with the pointer at %d, %d" % AWAY)
        for key, close in (("question", "x"), ("F1", None), ("h", "Escape")):
            session.key(key)
            harness.wait_until(lambda: panel_shown(session), 10, "the list after " + key)
            if close is None:
                session.click(1)
            else:
                session.key(close)
            harness.wait_until(lambda: session.screen() == before, 10, "the screen as it was after " + key)
        session.key("N")
        session.wait_for_pointer_at(*harness.project(view, things[-1]["x"], things[-1]["y"]), "the pointer on the last thing")
        # Round to the first record: find reaches the four fixed records too.
        session.key("n")
        session.wait_for_pointer_at(*harness.project(view, things[0]["x"], things[0]["y"]), "the pointer on the first thing")
        session.escape_unchanged()
    finally:
        session.close()
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
