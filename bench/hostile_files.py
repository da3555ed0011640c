"""Time from start to the refusal, or to the window, for game files made to hold
the program: a 2 GiB sparse file whose header claims 2,147,483,647 directory
entries, the same with the real E1M1 of freedoom1.wad first, and (with --dense)
a 2 GiB file of real zero bytes with the same count.

Usage: python3 bench/hostile_files.py build/quillmap [RUNS] [--dense]

Each file is made afresh for each run (so its holes are not in the page cache),
in a temporary folder; the program runs under Xvfb with the
answers 1 and 1. Printed per case: each run's time in seconds, and whether it
ended with its report or opened its window. Target: every run under 1 s."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402

FILE_BYTES = 1 << 31
LARGEST_COUNT = 0x7FFFFFFF


def header_only():
    return b"IWAD" + struct.pack("<ii", LARGEST_COUNT, 12)


def real_e1m1_first():
    """freedoom1.wad's lumps, then a directory of its E1M1 entries only."""
    with open(harness.FREEDOOM, "rb") as f:
        data = f.read()
    count, directory = struct.unpack_from("<ii", data, 4)
    entries = [data[directory + 16 * i:directory + 16 * i + 16] for i in range(count)]
    first = next(i for i, e in enumerate(entries) if e[8:16].rstrip(b"\0") == b"E1M1")
    return b"IWAD" + struct.pack("<ii", LARGEST_COUNT, directory) + data[12:directory] + b"".join(entries[first:first + 11])


def make(path, head, dense):
    with open(path, "wb") as f:
        f.write(head)
        if dense:
            block = bytes(1 << 20)
            while f.tell() + len(block) <= FILE_BYTES:
                f.write(block)
        f.truncate(FILE_BYTES)


def run_once(program, env, folder, title):
    """Seconds until the program ends or its window shows, and which it was."""
    started = time.monotonic()
    proc = subprocess.Popen([program], cwd=folder, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    proc.stdin.write(b"1\n1\n")
    proc.stdin.flush()
    outcome = None
    while outcome is None and time.monotonic() - started < 300:
        if proc.poll() is not None:
            outcome = "ended %d" % proc.returncode
        elif subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], env=env,
                            capture_output=True).returncode == 0:
            outcome = "window"
        else:
            time.sleep(0.005)
    elapsed = time.monotonic() - started
    if proc.poll() is None:
        proc.kill()
    proc.communicate()
    return elapsed, outcome or "neither after 300 s"


def main(program, runs, dense):
    program = os.path.abspath(program)
    display, xvfb = harness.start_display()
    work = tempfile.mkdtemp(prefix="quillmap-hostile-")
    env = dict(os.environ, DISPLAY=display, HOME=work, XDG_STATE_HOME=os.path.join(work, "state"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    cases = [("2 GiB sparse, largest count", header_only(), False),
             ("2 GiB sparse, largest count, real E1M1 first", real_e1m1_first(), False)]
    if dense:
        cases.append(("2 GiB of zero bytes, largest count", header_only(), True))
    try:
        shutil.copyfile(os.path.join(ROOT, "data", "EDITOR.DAT"), os.path.join(work, "EDITOR.DAT"))
        print(program)
        for name, head, is_dense in cases:
            times = []
            for _ in range(runs):
                path = os.path.join(work, "doom.wad")
                make(path, head, is_dense)
                times.append(run_once(program, env, work, "Quillmap - E1M1"))
                os.remove(path)
            print("%-46s %s" % (name, "  ".join("%.3f s (%s)" % t for t in times)))
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    arguments = [a for a in sys.argv[1:] if a != "--dense"]
    main(arguments[0], int(arguments[1]) if len(arguments) > 1 else 3, "--dense" in sys.argv)
