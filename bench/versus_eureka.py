"""Quillmap beside Eureka, the map editor Debian users already have, in one run.

Usage: python3 bench/versus_eureka.py build-bench/quillmap

Starts each editor in turn under one Xvfb, on the same copy of freedoom1.wad,
at E1M6 and then E1M5, and prints one table with both columns and the ratio:

- map drawn after start: from the start of the process to the first capture of
  the screen in which nearly all rows that the start changes (95 %) hold their
  final picture; the screen is captured again and again through our own X
  connection, and the time of one capture is printed as the resolution;
- peak RSS: VmHWM from /proc/PID/status at the end of the run;
- idle CPU over 10 s with the pointer resting over the map: from
  /proc/PID/task/*/schedstat (nanoseconds on a CPU) and from clock ticks
  (utime + stime in /proc/PID/stat);
- CPU while the pointer moves: 500 moves over the map, 10 ms apart.

Eureka runs as `eureka --home <temp dir> --iwad <copy> --warp E1M6`. The copy
is one file with two names (doom.wad for Quillmap, freedoom1.wad for Eureka,
whose game is known from the name). Eureka must not write it: run as root,
this script starts Eureka as the user nobody (setpriv) while the copy belongs
to root with mode 0644; otherwise the copy is made read-only, which binds a
user who is not root. Either way the copy's SHA-256 is checked at the end.
Nothing is installed: without eureka the script says so and ends.
"""

import ctypes
import hashlib
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import harness  # noqa: E402
from idle_cost import Display, cpu_ns, cpu_ticks  # noqa: E402

LEVELS = ("E1M6", "E1M5")
SCREEN = (1024, 768)
IDLE_S = 10.0
SETTLE_S = 2.0
MOVES = 500
MOVE_GAP_S = 0.010
DRAWN_SHARE = 0.95
STILL_S = 1.0  # the start is over once the screen has not changed for this long
START_LIMIT_S = 30.0
NOBODY = 65534


def find_eureka():
    found = shutil.which("eureka")
    if found is None and os.access("/usr/games/eureka", os.X_OK):
        found = "/usr/games/eureka"
    return found


class Screen(Display):
    """Our own connection to the X server: whole-screen captures as row checksums, and pointer moves."""

    def __init__(self, name):
        super().__init__(name)
        x11 = self.x11
        x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        x11.XFlush.argtypes = [ctypes.c_void_p]

    def rows(self):
        """One checksum per row of the screen."""
        width, height = SCREEN
        image = self.x11.XGetImage(self.display, self.root, 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            harness.fail("XGetImage of the screen failed")
        info = image.contents
        line, rows = info.bytes_per_line, info.height
        data = ctypes.string_at(info.data, line * rows)
        self.x11.XDestroyImage(image)
        return [zlib.crc32(data[y * line:(y + 1) * line]) for y in range(rows)]

    def warp(self, x, y):
        self.x11.XWarpPointer(self.display, 0, self.root, 0, 0, 0, 0, x, y)
        self.x11.XFlush(self.display)


def peak_rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    harness.fail("no VmHWM for process %d" % pid)


def window_geometry(env, name_pattern):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern], env=env,
                            capture_output=True, text=True)
    ids = result.stdout.split()
    if not ids:
        harness.fail("no window named like " + name_pattern)
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", ids[0]], env=env, capture_output=True,
                              text=True).stdout
    values = dict(line.split("=") for line in geometry.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def time_to_drawn(screen, proc, started, blank):
    """Seconds from the start to the map drawn, and the median time of one capture."""
    captures = []
    last_change = time.monotonic()
    while True:
        before = time.monotonic()
        rows = screen.rows()
        captures.append((before - started, time.monotonic() - before, rows))
        if len(captures) > 1 and rows != captures[-2][2]:
            last_change = before
        if rows != blank and before - last_change > STILL_S:
            break
        if proc.poll() is not None:
            harness.fail("the editor ended during its start (exit code %d)" % proc.returncode)
        if before - started > START_LIMIT_S:
            harness.fail("the screen did not settle within %g s" % START_LIMIT_S)
    final = captures[-1][2]
    changing = [y for y in range(len(final)) if final[y] != blank[y]]
    for at, _, rows in captures:
        if sum(1 for y in changing if rows[y] == final[y]) >= DRAWN_SHARE * len(changing):
            drawn = at
            break
    reads = sorted(took for _, took, _ in captures)
    return drawn, reads[len(reads) // 2]


def cpu_share(pid, run):
    """Share of one core the process used while run() ran: by schedstat, and in clock ticks."""
    ns0, ticks0, t0 = cpu_ns(pid), cpu_ticks(pid), time.monotonic()
    run()
    ns1, ticks1, t1 = cpu_ns(pid), cpu_ticks(pid), time.monotonic()
    return 100.0 * (ns1 - ns0) / 1e9 / (t1 - t0), ticks1 - ticks0


def measure(screen, env, argv, cwd, stdin_text, title, box):
    """Starts one editor, measures it, ends it. box: the area of the window over the map, as fractions."""
    blank = screen.rows()
    started = time.monotonic()
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if stdin_text:
            proc.stdin.write(stdin_text.encode())
            proc.stdin.flush()
        drawn, read_s = time_to_drawn(screen, proc, started, blank)
        x, y, width, height = window_geometry(env, title)
        left, top = x + int(box[0] * width), y + int(box[1] * height)
        right, bottom = x + int(box[2] * width), y + int(box[3] * height)
        screen.warp((left + right) // 2, (top + bottom) // 2)
        time.sleep(SETTLE_S)
        idle, idle_ticks = cpu_share(proc.pid, lambda: time.sleep(IDLE_S))

        def moves():
            begin = time.monotonic()
            for i in range(MOVES):
                fx = 0.5 + 0.5 * math.sin(2 * math.pi * i / 100)
                fy = 0.5 + 0.5 * math.sin(2 * math.pi * i / 73)
                screen.warp(int(left + fx * (right - left)), int(top + fy * (bottom - top)))
                pause = begin + (i + 1) * MOVE_GAP_S - time.monotonic()
                if pause > 0:
                    time.sleep(pause)

        moving, _ = cpu_share(proc.pid, moves)
        rss = peak_rss_mb(proc.pid)
        if proc.poll() is not None:
            harness.fail(argv[0] + " ended during the measures")
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
    return {"drawn": drawn, "read": read_s, "rss": rss, "idle": idle, "idle_ticks": idle_ticks, "moving": moving}


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def ratio(ours, theirs):
    return "%.2f" % (ours / theirs) if theirs > 0 else "-"


def main(program):
    program = os.path.abspath(program)
    if not os.access(program, os.X_OK):
        harness.fail(program + " is not an executable")
    eureka = find_eureka()
    if eureka is None:
        harness.skip("eureka is not installed (apt-get install eureka)")
    if not os.path.exists(harness.FREEDOOM):
        harness.skip(harness.FREEDOOM + " is not installed")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            harness.skip(tool + " is not installed")

    work = tempfile.mkdtemp(prefix="quillmap-versus-")
    xvfb = None
    screen = None
    try:
        copy = os.path.join(work, "freedoom1.wad")
        shutil.copyfile(harness.FREEDOOM, copy)
        os.link(copy, os.path.join(work, "doom.wad"))
        shutil.copyfile(os.path.join(ROOT, "data", "EDITOR.DAT"), os.path.join(work, "EDITOR.DAT"))
        home = os.path.join(work, "eureka-home")
        os.mkdir(home)
        os.chmod(work, 0o755)
        as_user = []
        if os.geteuid() == 0:
            if shutil.which("setpriv") is None:
                harness.skip("run as root, the script needs setpriv to start Eureka as nobody")
            os.chown(home, NOBODY, NOBODY)
            os.chmod(copy, 0o644)
            # setpriv runs eureka in its own process, so the process measured is Eureka's.
            as_user = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
            guard = "Eureka ran as the user nobody; the copy belongs to root, mode 0644"
        else:
            os.chmod(copy, 0o444)
            guard = "the copy is read-only (mode 0444) to this user, who runs both editors"
        original = sha256(harness.FREEDOOM)

        display, xvfb = harness.start_xvfb("-br")
        screen = Screen(display)
        base_env = dict(os.environ, DISPLAY=display)
        base_env.pop("WAYLAND_DISPLAY", None)
        results = {}
        for level in LEVELS:
            episode, mission = level[1], level[3]
            results[("Quillmap", level)] = measure(
                screen, dict(base_env, QUILLMAP_SCALE="1"), [program], work, "%s\n%s\n" % (episode, mission),
                "^Quillmap - %s$" % level, (0.1, 0.1, 0.9, 0.9))
            results[("Eureka", level)] = measure(
                screen, dict(base_env, HOME=home), as_user + [eureka, "--home", home, "--iwad", copy, "--warp", level],
                work, "", re.escape(level), (0.1, 0.2, 0.6, 0.8))
        unchanged = sha256(copy) == original
    finally:
        if screen is not None:
            screen.close()
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    version = subprocess.run([eureka, "--version"], capture_output=True, text=True).stdout.strip().splitlines()
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 "unknown CPU")
    print("Machine: %s, %d cores; Xvfb %dx%dx24; %s" % (model, os.cpu_count(), SCREEN[0], SCREEN[1],
                                                       version[-1] if version else "eureka"))
    print()
    print("| measure | level | Quillmap | Eureka | ratio |")
    print("|---|---|---|---|---|")
    rows = [
        ("map drawn after start", "drawn", lambda v: "%.2f s" % v),
        ("peak RSS", "rss", lambda v: "%.1f MB" % v),
        ("CPU while idle, 10 s (schedstat)", "idle", lambda v: "%.3f%%" % v),
        ("CPU while idle, 10 s (clock ticks)", "idle_ticks", lambda v: "%d ticks" % v),
        ("CPU while the pointer moves (%d moves, %d ms apart)" % (MOVES, 1000 * MOVE_GAP_S), "moving",
         lambda v: "%.1f%%" % v),
    ]
    for name, key, show in rows:
        for level in LEVELS:
            ours, theirs = results[("Quillmap", level)][key], results[("Eureka", level)][key]
            print("| %s | %s | %s | %s | %s |" % (name, level, show(ours), show(theirs), ratio(ours, theirs)))
    print()
    print("CPU as a share of one core; one clock tick is %.2f%% over %g s." % (
        100.0 / os.sysconf("SC_CLK_TCK") / IDLE_S, IDLE_S))
    print("Capture resolution: one screen capture takes %s." % ", ".join(
        "%.1f ms (%s, %s)" % (1000 * results[(editor, level)]["read"], editor, level)
        for level in LEVELS for editor in ("Quillmap", "Eureka")))
    print("Write guard: %s; the copy afterwards: %s." % (guard, "unchanged" if unchanged else "CHANGED"))
    return 0 if unchanged else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: python3 bench/versus_eureka.py build-bench/quillmap")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
