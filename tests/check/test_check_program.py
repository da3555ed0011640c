"""The command-line check as a script runs it: its counts of Freedoom's levels against a count made
here from the file, its exit status on hostile files (the fuzz corpus), and that it writes nothing."""

import collections
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
FREEDOOM = {"E1M1": "/usr/share/games/doom/freedoom1.wad", "MAP01": "/usr/share/games/doom/freedoom2.wad"}

# The engine's counted types, written down here apart from the program's table.
COUNTED_MONSTERS = {7, 9, 16, 58, 64, 65, 66, 67, 68, 69, 71, 72, 84, 3001, 3002, 3003, 3004, 3005}
COUNTED_ITEMS = {83, 2013, 2014, 2015, 2022, 2023, 2024, 2026, 2045}
REFUSED_IN_DOOM = {64, 65, 66, 67, 68, 69, 71, 84, 88, 89}
SKILLS = ["1-2", "3", "4-5"]
MODES = ["single", "coop", "deathmatch"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(arguments, cwd=None):
    return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, timeout=60, cwd=cwd,
                          stdin=subprocess.DEVNULL)


def level_things(path, marker):
    data = open(path, "rb").read()
    count, offset = struct.unpack_from("<ii", data, 4)
    entries = [struct.unpack_from("<ii8s", data, offset + 16 * i) for i in range(count)]
    names = [name.rstrip(b"\0").decode() for _, _, name in entries]
    position, size, _ = entries[names.index("THINGS", names.index(marker))]
    return [struct.unpack_from("<hhhHH", data, position + 10 * i) for i in range(size // 10)]


def expected_counts(path, marker):
    counts = collections.Counter()
    for _, _, _, kind, flags in level_things(path, marker):
        if marker.startswith("E") and kind in REFUSED_IN_DOOM:
            break
        port = 0 if flags & 0x100 else flags
        if kind in COUNTED_MONSTERS and not port & 0x80:
            what = "monsters"
        elif kind in COUNTED_ITEMS:
            what = "items"
        else:
            continue
        modes = [not flags & 0x10, not port & 0x40, not port & 0x20]
        for group in range(3):
            for mode in range(3):
                if flags & (1 << group) and modes[mode]:
                    counts[(what, SKILLS[group], MODES[mode])] += 1
    return counts


def reported_counts(output, marker):
    counts = collections.Counter()
    types = collections.Counter()
    for line in output.splitlines():
        fields = line.split()
        if fields[0] != marker:
            continue
        values = dict(field.split("=", 1) for field in fields[2:] if "=" in field)
        if fields[1] in ("monsters", "items"):
            for mode in MODES:
                counts[(fields[1], values["skill"], mode)] = int(values[mode])
        elif fields[1] == "things":
            types[int(values["type"])] = int(values["count"])
    return counts, types


def check_freedoom(work):
    for marker, source in FREEDOOM.items():
        if not os.path.exists(source):
            print(f"skipped {marker}: {source} is not installed")
            continue
        copy = os.path.join(work, os.path.basename(source))
        shutil.copyfile(source, copy)
        os.chmod(copy, 0o444)
        before = hashlib.sha256(open(copy, "rb").read()).hexdigest()
        result = run([copy, marker], cwd=work)
        if result.returncode not in (0, 1) or result.stderr:
            fail(f"{marker}: exit {result.returncode}: {result.stderr}")
        counts, types = reported_counts(result.stdout, marker)
        expected = expected_counts(copy, marker)
        for key in set(counts) | set(expected):
            if counts[key] != expected[key]:
                fail(f"{marker} {key}: reported {counts[key]}, counted here {expected[key]}")
        if types != collections.Counter(kind for _, _, _, kind, _ in level_things(copy, marker)):
            fail(f"{marker}: the counts of each type differ from the file's")
        if hashlib.sha256(open(copy, "rb").read()).hexdigest() != before:
            fail(f"{marker}: the check changed the file")


def check_hostile(work):
    # The other targets' inputs are no game files (the wad target's begin with five bytes of their own);
    # the check's own are whole game files, which must end in order too.
    corpus = os.path.join(SOURCE, "tests", "fuzz", "corpus")
    inputs = sorted(os.path.join(corpus, target, name) for target in ("catalogue", "wad", "journal")
                    for name in os.listdir(os.path.join(corpus, target)))
    for name in sorted(os.listdir(os.path.join(corpus, "check"))):
        result = run([os.path.join(corpus, "check", name)])
        if result.returncode not in (0, 1):
            fail(f"check seed {name}: exit {result.returncode}:\n{result.stderr}")
    if not inputs:
        fail("no fuzz corpus")
    for path in inputs + [work, os.path.join(work, "missing.wad")]:
        result = run([path])
        if result.returncode != 2 or not result.stderr.startswith("quillmap-check: "):
            fail(f"{path}: exit {result.returncode}, expected 2 with a message:\n{result.stdout}{result.stderr}")


def room_wad(path, things):
    """A PWAD of one E1M1: a square room of one sector, its walls one-sided and facing in."""
    vertexes = b"".join(struct.pack("<hh", x, y) for x, y in [(0, 0), (0, 512), (512, 512), (512, 0)])
    linedefs = b"".join(struct.pack("<HHHHHHH", a, b, 0, 0, 0, 0, 0xFFFF) for a, b in [(0, 1), (1, 2), (2, 3), (3, 0)])
    lumps = [("E1M1", b""), ("THINGS", b"".join(struct.pack("<hhhHH", *t) for t in things)), ("LINEDEFS", linedefs),
             ("SIDEDEFS", bytes(28) + struct.pack("<H", 0)), ("VERTEXES", vertexes), ("SECTORS", bytes(26))]
    data, entries = b"", b""
    for name, body in lumps:
        entries += struct.pack("<ii8s", 12 + len(data), len(body), name.encode())
        data += body
    with open(path, "wb") as file:
        file.write(b"PWAD" + struct.pack("<ii", len(lumps), 12 + len(data)) + data + entries)


def check_exit_status(work):
    starts = [(60 * p, 60, 90, p, 7) for p in (1, 2, 3, 4)] + [(60 * i, 450, 270, 11, 7) for i in (1, 2, 3, 4)]
    path = os.path.join(work, "room.wad")
    for what, things, status in [("clean", starts, 0), ("a warning only", starts + [(10, 256, 0, 3001, 7)], 0),
                                 ("no player 1 start", starts[1:], 1)]:
        room_wad(path, things)
        result = run([path])
        if result.returncode != status or result.stderr:
            fail(f"{what}: exit {result.returncode}, expected {status}:\n{result.stdout}{result.stderr}")


def check_usage():
    if run([]).returncode != 2 or run(["--help"]).returncode != 0:
        fail("no argument must end with 2, --help with 0")
    if os.path.exists(FREEDOOM["E1M1"]) and run([FREEDOOM["E1M1"], "E9M9"]).returncode != 2:
        fail("a level the file lacks must end with 2")


def main():
    with tempfile.TemporaryDirectory(prefix="quillmap-check-") as work:
        check_usage()
        check_hostile(work)
        check_exit_status(work)
        check_freedoom(work)
    print("counts, hostile files and exit status as expected")


main()
