#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: small catalogue files and small
game files, each a few hundred bytes, that reach the loaders' main paths.

Run from anywhere; the seeds land in tests/fuzz/corpus/. The wad target's
inputs start with five bytes: the level's row (0 = E1M1), then the pointer's
x and y, 16 bits each, low byte first."""

import pathlib
import shutil
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent

# The loader's integrity constants (src/catalogue/catalogue.cpp); tests/python_tables_test.cpp
# checks these and ROWS against the program's own.
INTEGRITY_INITIAL = 0x4D51
INTEGRITY_EXPECTED = 0xB412

# Rows of the level table used here, with their views (scale, xOffset, yOffset).
ROWS = {"E1M1": (0, 8, -1556, 984), "E1M2": (1, 9, 232, 5360), "E2M5": (13, 8, 1680, 5184)}
# The first byte's values after the table's 27 rows choose E4M1 to E4M9, fitted to the window.
E4M1_INPUT_ROW = 27


def catalogue(entries, line_end=b"\r\n", tail=b"", seal=True):
    """A catalogue text; with seal, one last entry makes the integrity sum hold."""
    running = INTEGRITY_INITIAL
    lines = [b"V1.2"]
    for low, high, name, low_text in entries:
        lines += [low_text if low_text is not None else b"%d %d" % (low, high), name]
        running = (low - running - high) & 0xFFFF
    if seal:
        low = (INTEGRITY_EXPECTED + running) & 0xFFFF
        lines += [b"$%X 0" % low, b"Sealed"]
    return line_end.join(lines) + line_end + tail


def catalogue_seeds():
    plain = [(1, 0, b"Player 1 start", None), (9, 0, b"Former sergeant", None), (188, 11, b"Former human", None)]
    long_name = [(2, 0, b"N" * 300, None), (3, 0, b"", None)]
    odd_numbers = [
        (0x7B, 0, b"hex low", b"$7b 0"),
        (-1 & 0xFFFF, 0, b"minus one", b"-1 +0 and words after"),
        (0xFFFF, 0, b"32-bit limits", b"2147483647 -2147483648"),
        (5, 6, b"on two lines", b"\t5\r\n  6"),
    ]
    many = [(i % 256, i // 256, b"T%d" % i, None) for i in range(120)]
    return {
        "editor-dat": (ROOT / "data" / "EDITOR.DAT").read_bytes(),
        "version-only": b"V1.2\r\n",
        "sealed-small": catalogue(plain),
        "sealed-text-end": catalogue(plain, tail=b"\x1atrailing bytes"),
        "unsealed-extra-entry": catalogue(plain, tail=b"\r\n"),
        "lf-only": catalogue(plain, line_end=b"\n"),
        "long-name": catalogue(long_name),
        "number-forms": catalogue(odd_numbers, seal=False),
        "many-entries": catalogue(many),
        "bad-number": b"V1.2\r\n1 x\r\nName\r\n",
    }


def thing(x, y, angle=0, kind=1, flags=7):
    return struct.pack("<hhhhh", x, y, angle, kind, flags)


def vertex(x, y):
    return struct.pack("<hh", x, y)


def linedef(start, end, flags):
    return struct.pack("<HHBBhhhh", start, end, flags, 0, 0, 0, 0, -1)


def map_position(row, sx, sy):
    """A stored position that projects exactly to the screen point."""
    _, scale, x_offset, y_offset = ROWS[row]
    return sx * scale - x_offset - 2560, y_offset - sy * scale - 2560


def level(row, screen_things, screen_vertices, lines, spare=b""):
    """The lumps of one level, as the game orders them; things on screen points.
    An entry follows VERTEXES: the walk can never find a directory's last entry."""
    starts = [thing(*map_position(row, 320, 240), kind=k) for k in (1, 2, 3, 4)]
    things = b"".join(starts) + b"".join(thing(*map_position(row, sx, sy), kind=9) for sx, sy in screen_things)
    vertexes = b"".join(vertex(*map_position(row, sx, sy)) for sx, sy in screen_vertices)
    linedefs = b"".join(linedef(*line) for line in lines)
    return [(row, b""), ("THINGS", things + spare), ("LINEDEFS", linedefs + spare), ("SIDEDEFS", b"\0" * 30),
            ("VERTEXES", vertexes), ("SEGS", b"\0" * 12)]


def wad(lumps, directory_first=False, iwad=False):
    """A PWAD (or IWAD) of the lumps; the directory after the data, or before it."""
    header_bytes, entry_bytes = 12, 16
    directory_bytes = entry_bytes * len(lumps)
    data_start = header_bytes + (directory_bytes if directory_first else 0)
    entries, data, at = [], b"", data_start
    for name, body in lumps:
        entries.append(struct.pack("<ii8s", at, len(body), name.encode()))
        data += body
        at += len(body)
    directory_offset = header_bytes if directory_first else data_start + len(data)
    header = (b"IWAD" if iwad else b"PWAD") + struct.pack("<ii", len(lumps), directory_offset)
    directory = b"".join(entries)
    return header + (directory + data if directory_first else data + directory)


def wad_input(row, point, file_bytes):
    return bytes([ROWS[row][0]]) + struct.pack("<HH", *point) + file_bytes


def wad_seeds():
    triangle = [(100, 100), (500, 120), (300, 400)]
    lines = [(0, 1, 1), (1, 2, 4), (2, 0, 33)]
    e1m1 = level("E1M1", [(250, 178), (0, 0), (639, 479)], triangle, lines)
    e2m5 = level("E2M5", [(300, 200)], triangle, lines)
    e1m2 = level("E1M2", [(10, 20)], triangle, lines)
    no_linedefs = [lump for lump in e1m1 if lump[0] != "LINEDEFS"]
    ragged = level("E1M1", [(250, 178)], triangle, lines, spare=b"\x05" * 5)
    return {
        "e1m1-hit": wad_input("E1M1", (250, 178), wad(e1m1)),
        "e1m1-miss": wad_input("E1M1", (1, 1), wad(e1m1)),
        "e1m1-directory-first": wad_input("E1M1", (250, 178), wad(e1m1, directory_first=True)),
        "e2m5-after-e1m1": wad_input("E2M5", (300, 200), wad(e1m1 + e2m5)),
        "e1m1-without-linedefs": wad_input("E1M1", (250, 178), wad(no_linedefs + e1m2)),
        "e1m1-ragged-lumps": wad_input("E1M1", (250, 178), wad(ragged)),
        "e1m1-no-vertex-table": wad_input("E1M1", (250, 178), wad(level("E1M1", [], [], [(0, 7, 2)]))),
        "e4m1-after-e1m1": bytes([E4M1_INPUT_ROW]) + struct.pack("<HH", 320, 240)
        + wad(e1m1 + [("E4M1", b"")] + e1m1[1:]),
    }


# The game file the journal target reads every input for (kFuzzJournalGame in fuzz_inputs.h).
JOURNAL_GAME = b"/fuzz/doom.wad"


def journal_header(path=JOURNAL_GAME):
    header = b"QMJOURN1" + struct.pack("<I", len(path)) + path
    return header + struct.pack("<I", zlib.crc32(header))


def journal_step(kind, offset, before, after, header=None):
    """One step; its check starts from the header's."""
    seed = struct.unpack("<I", (header or journal_header())[-4:])[0]
    body = kind + struct.pack("<i", offset) + before + after
    return body + struct.pack("<I", zlib.crc32(body, seed))


def journal_seeds():
    a, b, c = bytes(range(10)), bytes(range(10, 20)), bytes(range(20, 30))
    edits = journal_step(b"E", 1040, a, b) + journal_step(b"E", 1050, b, c) + journal_step(b"E", 1040, b, c)
    undo = journal_step(b"U", 1040, c, b)
    return {
        "header-only": journal_header(),
        "edits": journal_header() + edits,
        "edits-undo-redo": journal_header() + edits + undo + journal_step(b"R", 1040, b, c),
        "edits-undo-edit": journal_header() + edits + undo + journal_step(b"E", 1060, a, c),
        "cut-step": (journal_header() + edits)[:-7],
        "other-file": journal_header(b"/other/doom.wad") + journal_step(b"E", 1040, a, b, journal_header(b"/other/doom.wad")),
    }


def picture(width, height, columns, left=0, top=0, offsets=None):
    """A lump of the picture format: the header, a column table and the columns'
    posts, each column a list of (top row, pixels) ending in 0xFF."""
    table_end = 8 + 4 * width
    body = b""
    starts = []
    for posts in columns:
        starts.append(table_end + len(body))
        for row, pixels in posts:
            body += bytes([row, len(pixels), 0]) + bytes(pixels) + b"\0"
        body += b"\xff"
    if offsets is not None:
        starts = offsets
    return struct.pack("<hhhh", width, height, left, top) + b"".join(struct.pack("<I", s) for s in starts) + body


def sprite_wad(lumps):
    """A small IWAD: a palette of greys, then the sprite lumps between S_START and S_END."""
    palette = b"".join(bytes([i, i, i]) for i in range(256))
    return wad([("PLAYPAL", palette), ("S_START", b"")] + lumps + [("S_END", b"")], iwad=True)


def sprites_seeds():
    whole = picture(3, 4, [[(0, [1, 2, 3, 4])], [(1, [200, 201])], [(0, [255]), (3, [128])]])
    return {
        "whole-picture": whole,
        "sprite-wad": sprite_wad([("TROOA1", whole), ("TROOA2A8", whole), ("BAR1A0", whole)]),
        "column-past-lump": picture(2, 2, [[(0, [1, 2])], [(0, [3, 4])]], offsets=[16, 4000]),
        "offset-out-of-range": picture(1, 1, [[(0, [1])]], offsets=[0xFFFFFFF0]),
        "zero-size": picture(0, 0, []),
        "huge-size": struct.pack("<hhhh", 32000, 32000, 0, 0) + b"\0" * 64,
        "post-past-lump": picture(1, 8, [[(0, [1] * 8)]])[:-6],
        "post-below-bottom": picture(1, 2, [[(1, [9, 9, 9, 9])]]),
        "hostile-in-wad": sprite_wad([("TROOA1", picture(2, 2, [[], []], offsets=[12, 99999])), ("BAR1A0", b"\x05")]),


def sided_level(marker, things, vertices, lines, sides=(0,), sectors=1, spare=b""):
    """A level the check reads whole: each line (start, end, flags, right, left), each side its sector."""
    return [(marker, b""), ("THINGS", b"".join(thing(*t) for t in things) + spare),
            ("LINEDEFS", b"".join(struct.pack("<HHHhhHH", a, b, f, 0, 0, r, l) for a, b, f, r, l in lines) + spare),
            ("SIDEDEFS", b"".join(bytes(28) + struct.pack("<H", sector) for sector in sides)),
            ("VERTEXES", b"".join(vertex(x, y) for x, y in vertices) + spare), ("SEGS", b""), ("SSECTORS", b""),
            ("NODES", b""), ("SECTORS", bytes(26 * sectors))]


def check_seeds():
    """Whole game files for the check: a room of one sector and things that trip its rules."""
    room = [(0, 0), (0, 512), (512, 512), (512, 0), (256, 200), (256, 300)]
    walls = [(0, 1, 0, 0, 0xFFFF), (1, 2, 0, 0, 0xFFFF), (2, 3, 0, 0, 0xFFFF), (3, 0, 0, 0, 0xFFFF)]
    starts = [(60 * p, 60, 90, p) for p in (1, 2, 3, 4)] + [(60 * i, 450, 270, 11) for i in (1, 2, 3, 4)]
    trips = [(10, 256, 0, 3001), (600, 256, 0, 2011), (300, 300, 0, 2035), (310, 300, 0, 2035),
             (256, 256, 30, 3001, 2), (256, 256, 0, 3001, 0x67), (200, 200, 0, 9999)]
    inner = walls + [(4, 5, 2, 0, 0)]
    return {
        "room": wad(sided_level("E1M1", starts, room, walls)),
        "room-problems": wad(sided_level("E1M1", starts + trips, room, inner)),
        "doom2-thing-in-doom": wad(sided_level("E1M1", [(100, 100, 0, 68)] + starts, room, walls)),
        "two-maps": wad(sided_level("MAP01", starts + trips, room, inner) + sided_level("MAP02", starts[1:], room, walls)),
        "bad-indices": wad(sided_level("E1M1", starts, room, walls + [(0, 99, 0, 0, 0xFFFF), (1, 2, 0, 7, 0)], sides=(0, 3))),
        "ragged": wad(sided_level("E1M1", starts + trips, room, inner, spare=b"\x05" * 5)),
        "no-sectors": wad(sided_level("E1M1", starts, room, walls, sectors=0)),
    }


def main():
    for target, seeds in (("catalogue", catalogue_seeds()), ("wad", wad_seeds()), ("journal", journal_seeds()),
                          ("sprites", sprites_seeds()),
                          ("check", check_seeds())):
        folder = HERE / "corpus" / target
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
