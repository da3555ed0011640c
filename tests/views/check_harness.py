"""Holds the end-to-end harness's copy of the view, projection and unprojection
formulas to the program's own results (program_views) on every level of
Debian's freedoom1.wad and freedoom2.wad.

check_harness.py PROGRAM_VIEWS SOURCE_ROOT"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(sys.argv[2], "tests", "e2e"))
import harness  # noqa: E402

# Every level each file holds: E1M1-E4M9, MAP01-MAP32.
GAMES = {harness.FREEDOOM: 36, harness.FREEDOOM2: 32}


def program_results(tool, game):
    """marker -> (view, {offset: pixel}, {pixel: map point}), as the program works them out."""
    with tempfile.TemporaryDirectory() as folder:
        shutil.copyfile(game, os.path.join(folder, "doom.wad"))
        run = subprocess.run([tool], cwd=folder, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        harness.fail(f"program_views on {game}: {run.stderr}")
    levels = {}
    for line in run.stdout.splitlines():
        kind, *fields = line.split()
        if kind == "L":
            current = levels[fields[0]] = (tuple(int(f) for f in fields[1:]), {}, {})
            continue
        values = [int(f) for f in fields]
        if kind == "T":
            current[1][values[0]] = tuple(values[1:])
        else:
            current[2][tuple(values[:2])] = tuple(values[2:])
    return levels


def main():
    tool = sys.argv[1]
    faults = []
    for game, expected in GAMES.items():
        if not os.path.exists(game):
            harness.skip(game + " is not installed (Debian package freedoom)")
        with open(game, "rb") as f:
            data = f.read()
        levels = program_results(tool, game)
        if len(levels) != expected:
            faults.append(f"{game}: the program opened {len(levels)} levels, not {expected}")
        for marker, (view, pixels, points) in levels.items():
            mine = harness.level_view(data, marker)
            if mine != view:
                faults.append(f"{marker}: harness view {mine}, program's {view}")
                continue
            span = harness.lumps_of(data, marker)["THINGS"]
            things = harness.things_of(data, span)
            if sorted(t["offset"] for t in things) != sorted(pixels):
                faults.append(f"{marker}: the harness reads other THINGS records than the program")
            for thing in things:
                pixel = harness.project(view, thing["x"], thing["y"])
                if pixels.get(thing["offset"]) != pixel:
                    faults.append(f"{marker} record at {thing['offset']}: harness {pixel}, program's "
                                  f"{pixels.get(thing['offset'])}")
            for pixel, point in points.items():
                if harness.unproject(view, *pixel) != point:
                    faults.append(f"{marker} pixel {pixel}: harness {harness.unproject(view, *pixel)}, "
                                  f"program's {point}")
    if faults:
        harness.fail(f"{len(faults)} differences:\n" + "\n".join(faults[:40]))
    print("the harness agrees with the program on", sum(GAMES.values()), "levels")


main()
