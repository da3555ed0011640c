"""Edits in a real window on freedoom1.wad E1M6, E1M5 and E3M4 and on
freedoom2.wad MAP07 and MAP12, read back by Debian's deutex and loaded by
Chocolate Doom: the directory is as it was, each level's THINGS differ from the
original in exactly the edited records, and the engine runs every edited level.
On E3M4 a record of a type the engine does not know, with no skill bit, and an
ambush monster are moved: only their positions change. A record of an unknown
type that the engine would spawn must make the check fail."""

import os
import signal
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import harness

ENGINE_SECONDS = 4
# Catalogue entries chosen in the picker.
IMP = 9
SHOTGUN = 29
# Former human, sergeant, imp, demon, spectre, cacodemon.
MONSTERS = {3004, 9, 3001, 3002, 58, 3005}


def tool(name):
    for folder in os.environ.get("PATH", "").split(os.pathsep) + ["/usr/games"]:
        path = os.path.join(folder, name)
        if os.access(path, os.X_OK):
            return path
    harness.skip(name + " is not installed")


def catalogue_type(root, index, catalogue="EDITOR.DAT"):
    lines = open(root + "/data/" + catalogue, "rb").read().split(b"\r\n")[1:]
    low, high = lines[2 * index].split()[:2]
    return int(low) + 256 * int(high)


def catalogue_index(root, kind, catalogue):
    """The entry that names the type."""
    lines = open(root + "/data/" + catalogue, "rb").read().split(b"\r\n")[1:]
    for index in range(1, len(lines) // 2):
        if catalogue_type(root, index, catalogue) == kind:
            return index
    harness.fail("%s does not name type %d" % (catalogue, kind))


def editable_points(data, level):
    view = harness.level_view(data, level)
    things = harness.things_of(data, harness.lumps_of(data, level)["THINGS"])
    points = {}
    for thing in things[4:]:
        points.setdefault(harness.project(view, thing["x"], thing["y"]), thing)
    return points


def pick_things(points, count, wanted=lambda thing: True):
    """Things drawn well inside the screen, each with a free point 25 pixels to
    its right to be dropped on; no two share a row."""
    chosen = []
    for (sx, sy), thing in sorted(points.items(), key=lambda item: item[1]["offset"]):
        if not wanted(thing):
            continue
        free = all((sx + dx, sy) not in points for dx in range(15, 36))
        if free and 20 < sx < 590 and 30 < sy < 460 and all(abs(sy - c[1][1]) > 3 for c in chosen):
            chosen.append((thing, (sx, sy)))
        if len(chosen) == count:
            return chosen
    harness.fail("not %d things to edit" % count)


def record(view, point, thing, kind=None):
    """The record an edit writes: the point's map position; a retype gives the
    type and all skills, a move keeps type and flags."""
    mx, my = harness.unproject(view, *point)
    if kind is None:
        return struct.pack("<hhHHH", mx, my, thing["angle"], thing["type"], thing["flags"])
    return struct.pack("<hhHHH", mx, my, thing["angle"], kind, (thing["flags"] & 0xFF00) | 7)


def right_of(point):
    return point[0] + 25, point[1]


class Editor:
    """The program on the session's copy; every edit waits until its record is in the file."""

    def __init__(self, session, level):
        self.session, self.level = session, level
        self.view = harness.level_view(session.original, level)
        answers = "%d\n" % int(level[3:]) if level.startswith("MAP") else "%s\n%s\n" % (level[1], level[3])
        session.start(answers, "Quillmap - " + level)
        self.edits = {}
        self.moves = []

    def wait_for(self, thing, expected):
        at = thing["offset"]
        self.edits[at] = expected
        harness.wait_until(lambda: self.session.wad()[at:at + 10] == expected, 10,
                           "the edit of the record at %d in doom.wad" % at)

    def move(self, thing, point):
        s = self.session
        s.pick_up(*point)
        s.drop(*right_of(point))
        self.moves.append(thing["offset"])
        self.wait_for(thing, record(self.view, right_of(point), thing))

    def retype_in_place(self, thing, point, index, kind):
        self.session.move(*point)
        self.session.choose(index, point)
        self.wait_for(thing, record(self.view, point, thing, kind))

    def carry_and_retype(self, thing, point, index, kind):
        s = self.session
        s.pick_up(*point)
        s.choose(index, point)
        s.drop(*right_of(point))
        self.wait_for(thing, record(self.view, right_of(point), thing, kind))

    def finish(self):
        self.session.key("Escape")
        code, out, _ = self.session.finish()
        if code != 0 or "Thank you" not in out:
            harness.fail("%s: exit code %d, output %r" % (self.level, code, out))
        return self.edits


def lumps(pwad):
    """The (name, bytes) of every entry of a WAD, as stored."""
    count, directory = struct.unpack_from("<ii", pwad, 4)
    entries = []
    for i in range(count):
        position, size, name = struct.unpack_from("<ii8s", pwad, directory + 16 * i)
        entries.append((name.split(b"\0")[0].decode("latin-1"), pwad[position:position + size]))
    return entries


def deutex_view(deutex, folder, data):
    """deutex's directory listing of the file and the levels it extracts from it."""
    os.makedirs(os.path.join(folder, "out"))
    with open(os.path.join(folder, "doom.wad"), "wb") as f:
        f.write(data)
    listing = subprocess.run([deutex, "-doom", ".", "-wadir", "doom.wad"], cwd=folder, capture_output=True,
                             text=True, timeout=60)
    extract = subprocess.run([deutex, "-doom", ".", "-dir", "out", "-levels", "-xtract", "doom.wad"], cwd=folder,
                             capture_output=True, text=True, timeout=60)
    if listing.returncode != 0 or extract.returncode != 0:
        harness.fail("deutex failed: %r %r" % (listing.stderr, extract.stderr))
    levels = {}
    for name in os.listdir(os.path.join(folder, "out", "levels")):
        with open(os.path.join(folder, "out", "levels", name), "rb") as f:
            levels[name[:-4].upper()] = f.read()
    return listing.stdout, levels


def check_with_deutex(deutex, work, original, edited, edits_by_level):
    old_listing, old_levels = deutex_view(deutex, os.path.join(work, "deutex-original"), original)
    new_listing, new_levels = deutex_view(deutex, os.path.join(work, "deutex-edited"), edited)
    if "THINGS" not in new_listing or new_listing != old_listing:
        harness.fail("deutex lists another directory after the edits")
    if sorted(old_levels) != sorted(new_levels) or len(old_levels) < 9:
        harness.fail("deutex extracts other levels: %s" % sorted(new_levels))
    for level in old_levels:
        old_lumps, new_lumps = lumps(old_levels[level]), lumps(new_levels[level])
        edits = edits_by_level.get(level, {})
        if [n for n, _ in old_lumps] != [n for n, _ in new_lumps]:
            harness.fail("%s: deutex extracts other lumps" % level)
        for (name, old), (_, new) in zip(old_lumps, new_lumps):
            if name != "THINGS":
                if old != new:
                    harness.fail("%s: %s changed" % (level, name))
                continue
            start = harness.lumps_of(original, level)["THINGS"][0]
            expected = bytearray(old)
            for offset, bytes_ in edits.items():
                expected[offset - start:offset - start + 10] = bytes_
            if new != bytes(expected):
                changed = [i for i in range(0, len(new), 10) if new[i:i + 10] != old[i:i + 10]]
                harness.fail("%s: THINGS is not the original plus the %d edits; records changed at %s"
                             % (level, len(edits), changed))
        if edits:
            print("deutex: %s THINGS equal the original plus %d edited records" % (level, len(edits)))


def engine_problems(chocolate, env, work, runs):
    """For each (wad, level), what went wrong when the engine ran the level for a
    few seconds: nothing, when it ran. The runs go side by side, each in a home of its own."""
    started = time.monotonic()
    procs = []
    for wad, level in runs:
        home = tempfile.mkdtemp(prefix="engine-home-", dir=work)
        run_env = dict(env, HOME=home, XDG_DATA_HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home,
                       XDG_STATE_HOME=home)
        # Line-buffered, so what it wrote before it is stopped is seen.
        warp = [str(int(level[3:]))] if level.startswith("MAP") else [level[1], level[3]]
        command = ["stdbuf", "-oL", chocolate, "-iwad", wad, "-warp", *warp, "-nosound"]
        # A group of its own: an error box the engine shows runs in a child that holds its pipes.
        procs.append(subprocess.Popen(command, env=run_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=home,
                                      start_new_session=True))
    results = []
    for proc in procs:
        problems = []
        try:
            out, err = proc.communicate(timeout=max(0, started + ENGINE_SECONDS - time.monotonic()))
            problems.append("ended after %.1f s with exit code %d" % (time.monotonic() - started, proc.returncode))
        except subprocess.TimeoutExpired:
            proc.terminate()
            try:
                out, err = proc.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                out, err = proc.communicate()
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        out, err = out.decode("latin-1"), err.decode("latin-1")
        # I_Error writes its text to the error stream; the only other lines there are warnings.
        errors = [line for line in err.splitlines() if line.strip() and "warning" not in line.lower()]
        if errors:
            problems.append("error text %r" % errors)
        if "ST_Init" not in out:
            problems.append("the game did not start: %r" % out[-300:])
        results.append(problems)
    return results


def expect_level_runs(chocolate, session, wad, level):
    """chocolate-doom plays the level of the edited game file at wad, or the test fails."""
    problems, = engine_problems(chocolate, session.env, session.work, [(wad, level)])
    if problems:
        harness.fail("chocolate-doom on the edited %s: %s" % (level, "; ".join(problems)))
    print("chocolate-doom: %s of the edited file runs for %d s" % (level, ENGINE_SECONDS))


def edit_two_maps(program, root, chocolate, deutex):
    """A move, a retype to a Doom II type on each page of the list and a carried
    retype on MAP07; a move on MAP12."""
    session = harness.Session(program, root, harness.FREEDOOM2)
    try:
        original = session.original
        edits = {}
        revenant = catalogue_index(root, 66, "EDITOR2.DAT")
        hanging = catalogue_index(root, 73, "EDITOR2.DAT")
        pages = harness.list_place(revenant)[0], harness.list_place(hanging)[0]
        if pages != (0, 1):
            harness.fail("the types chosen are not on pages 1 and 2: %d %d" % (revenant, hanging))

        editor = Editor(session, "MAP07")
        (mover, at1), (retyped, at2), (carried, at3) = pick_things(editable_points(original, "MAP07"), 3)
        editor.move(mover, at1)
        editor.retype_in_place(retyped, at2, revenant, 66)
        editor.carry_and_retype(carried, at3, hanging, 73)
        edits["MAP07"] = editor.finish()

        editor = Editor(session, "MAP12")
        (mover, at1), = pick_things(editable_points(original, "MAP12"), 1)
        editor.move(mover, at1)
        edits["MAP12"] = editor.finish()

        edited = session.wad()
        all_edits = {**edits["MAP07"], **edits["MAP12"]}
        outside = [o for o in harness.diff_regions(original, edited)
                   if not any(at <= o < at + 10 for at in all_edits)]
        if outside or any(edited[at:at + 10] != r for at, r in all_edits.items()):
            harness.fail("the file is not the original plus the four edited records: %s" % outside[:20])
        print("edits: 4 records in MAP07 and MAP12, no other byte changed")

        check_with_deutex(deutex, session.work, original, edited, edits)

        # The engine tells the game by the file's name.
        os.makedirs(os.path.join(session.work, "engine"))
        wad = os.path.join(session.work, "engine", "freedoom2.wad")
        with open(wad, "wb") as f:
            f.write(edited)
        levels = ("MAP07", "MAP12")
        for level, problems in zip(levels, engine_problems(chocolate, session.env, session.work,
                                                            [(wad, level) for level in levels])):
            if problems:
                harness.fail("chocolate-doom -warp %d on the edited file: %s" % (int(level[3:]), "; ".join(problems)))
            print("chocolate-doom: %s of the edited file runs for %d s" % (level, ENGINE_SECONDS))
    finally:
        session.close()


def main(program, root):
    chocolate, deutex = tool("chocolate-doom"), tool("deutex")
    if shutil.which("stdbuf") is None:
        harness.skip("stdbuf is not installed")
    session = harness.Session(program, root)
    try:
        original = session.original
        edits, moves = {}, {}

        editor = Editor(session, "E1M6")
        (mover, at1), (retyped, at2), (carried, at3) = pick_things(editable_points(original, "E1M6"), 3)
        editor.move(mover, at1)
        editor.retype_in_place(retyped, at2, IMP, catalogue_type(root, IMP))
        editor.carry_and_retype(carried, at3, SHOTGUN, catalogue_type(root, SHOTGUN))
        edits["E1M6"] = editor.finish()
        moves["E1M6"] = editor.moves

        editor = Editor(session, "E1M5")
        (mover, at1), = pick_things(editable_points(original, "E1M5"), 1)
        editor.move(mover, at1)
        edits["E1M5"] = editor.finish()
        moves["E1M5"] = editor.moves

        editor = Editor(session, "E3M4")
        points = editable_points(original, "E3M4")
        unknown = [(t, p) for p, t in points.items() if t["type"] == 32000 and t["flags"] & 7 == 0]
        if not unknown:
            harness.fail("E3M4 holds no unspawned record of type 32000")
        ambush = pick_things(points, 1, lambda t: t["flags"] & 8 and t["type"] in MONSTERS)
        for thing, point in (unknown[0], ambush[0]):
            editor.move(thing, point)
        edits["E3M4"] = editor.finish()
        moves["E3M4"] = editor.moves
        unknown_at = unknown[0][0]["offset"]

        edited = session.wad()
        all_edits = {**edits["E1M6"], **edits["E1M5"], **edits["E3M4"]}
        outside = [o for o in harness.diff_regions(original, edited)
                   if not any(at <= o < at + 10 for at in all_edits)]
        if outside or any(edited[at:at + 10] != r for at, r in all_edits.items()):
            harness.fail("the file is not the original plus the six edited records: %s" % outside[:20])
        moved = [at for level in ("E1M6", "E1M5", "E3M4") for at in moves[level]]
        if len(moved) != 4 or any(edited[at + 4:at + 10] != original[at + 4:at + 10] for at in moved):
            harness.fail("a move changed more than the position bytes")
        print("edits: 6 records in E1M6, E1M5 and E3M4, no other byte changed; the 4 moves changed positions only")

        check_with_deutex(deutex, session.work, original, edited, edits)

        wad = os.path.join(session.work, "doom.wad")
        # The check can fail: a record of a type the engine does not know, and the
        # unspawned type 32000 given every skill, as a move once wrote it.
        scratch = bytearray(edited)
        struct.pack_into("<H", scratch, min(edits["E1M6"]) + 6, 9999)
        scratch[unknown_at + 8] |= 7
        os.makedirs(os.path.join(session.work, "scratch"))
        scratch_wad = os.path.join(session.work, "scratch", "doom.wad")
        with open(scratch_wad, "wb") as f:
            f.write(scratch)
        levels = ("E1M6", "E1M5", "E3M4")
        faults = (("E1M6", "a record of type 9999"), ("E3M4", "type 32000 on every skill"))
        results = engine_problems(chocolate, session.env, session.work,
                                  [(wad, level) for level in levels] + [(scratch_wad, level) for level, _ in faults])
        for level, problems in zip(levels, results):
            if problems:
                harness.fail("chocolate-doom -warp %s %s on the edited file: %s" % (level[1], level[3], "; ".join(problems)))
            print("chocolate-doom: %s of the edited file runs for %d s" % (level, ENGINE_SECONDS))
        for (level, what), problems in zip(faults, results[len(levels):]):
            if not problems:
                harness.fail("the engine check passed %s" % what)
            print("chocolate-doom on %s: %s" % (what, "; ".join(problems)))
    finally:
        session.close()
    edit_two_maps(program, root, chocolate, deutex)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
