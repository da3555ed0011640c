"""The expected effects of the issues, measured as a user runs the program:
the built program in a real window (Xvfb), default signals, on a copy of
freedoom1.wad, its journal in a scratch home. Prints one line a figure.

Usage: python3 bench/expected_effects.py build/quillmap

- levels one run reaches: Page Down from E1M1 until the title names E1M1 again
  (or names no other level), the distinct titles counted;
- zooms onto a thing that keep it: on E1M1's shotgun, four wheel steps in and
  four out, each with the pointer on the shotgun's cross centre; after each the
  pointer leaves and the shotgun's cross must stand whole round that pixel;
- the first four records of E1M6 drawn: their crosses whole on the opening picture;
- bytes written by keys that name no command: Shift+1, Shift+2, _ and ! on a
  thing of E1M6, then ESC.
"""

import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402

AWAY = (630, 470)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def cross_whole(session, x, y):
    """The four pixels round (x, y) white, with the pointer away from them."""
    shot = session.screen()
    return all(session.pixel(shot, x + dx, y + dy) == WHITE for dx, dy in ((-1, 0), (1, 0), (0, 1), (0, -1)))


def opened(program, answers, marker):
    """A run on the level, with its view and its THINGS records as the file holds them."""
    session = harness.Session(program, ROOT)
    session.start(answers, "Quillmap - " + marker)
    view = harness.level_view(session.original, marker)
    things = harness.things_of(session.original, harness.lumps_of(session.original, marker)["THINGS"])
    return session, view, things


def levels_reachable(program):
    session = harness.Session(program, ROOT)
    try:
        session.start("1\n1\n", "Quillmap - E1M1")
        seen = ["E1M1"]
        for _ in range(60):
            before = seen[-1]
            session.key("Next")
            deadline = time.monotonic() + 5
            window = None
            while window is None and time.monotonic() < deadline:
                window = next((t for t in titles(session) if t != before), None)
                time.sleep(0.05)
            if window is None:
                break  # Page Down opens nothing
            seen.append(window)
            if window == "E1M1":
                break
        session.escape_unchanged()
        return len(set(seen)), seen
    finally:
        session.close()


def titles(session):
    result = subprocess.run(["xdotool", "search", "--name", "^Quillmap - "], env=session.env, capture_output=True,
                            text=True)
    names = []
    for window in result.stdout.split():
        name = subprocess.run(["xdotool", "getwindowname", window], env=session.env, capture_output=True, text=True)
        names.append(name.stdout.strip().split(" - ")[1])
    return names


def zooms_that_keep(program):
    session, view, things = opened(program, "1\n1\n", "E1M1")
    try:
        shotgun = next(t for t in things[4:] if t["type"] == 2001)
        at = harness.project(view, shotgun["x"], shotgun["y"])
        kept = 0
        for wheel in (4, 4, 4, 4, 5, 5, 5, 5):
            session.move(*at)
            time.sleep(0.3)
            session.click(wheel)
            time.sleep(0.5)
            session.move(*AWAY)
            time.sleep(0.3)
            kept += cross_whole(session, *at)
        session.escape_unchanged()
        return kept, 8
    finally:
        session.close()


def fixed_records_drawn(program):
    session, view, things = opened(program, "1\n6\n", "E1M6")
    try:
        session.move(*AWAY)
        time.sleep(0.5)
        drawn = sum(cross_whole(session, *harness.project(view, t["x"], t["y"])) for t in things[:4])
        session.escape_unchanged()
        return drawn, 4
    finally:
        session.close()


def unlisted_key_writes(program):
    session, view, things = opened(program, "1\n6\n", "E1M6")
    try:
        session.move(*harness.project(view, things[4]["x"], things[4]["y"]))
        time.sleep(0.3)
        for key in ("shift+1", "shift+2", "underscore", "exclam"):
            session.key(key)
            time.sleep(0.3)
        session.key("Escape")
        session.finish()
        now = session.wad()
        return sum(a != b for a, b in zip(now, session.original)) + abs(len(now) - len(session.original))
    finally:
        session.close()


def main(program):
    count, seen = levels_reachable(program)
    print("levels one run reaches: %d (%s)" % (count, ", ".join(seen[:3]) + " ... " + seen[-1]))
    kept, steps = zooms_that_keep(program)
    print("wheel steps onto E1M1's shotgun that keep it under the pointer: %d of %d" % (kept, steps))
    drawn, four = fixed_records_drawn(program)
    print("of E1M6's first four records, crosses drawn: %d of %d" % (drawn, four))
    print("bytes of doom.wad written by Shift+1, Shift+2, _ and ! on a thing: %d" % unlisted_key_writes(program))


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
