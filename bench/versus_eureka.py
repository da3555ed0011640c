"""Quillmap beside Eureka, the map editor Debian users already have, in one run.

Usage: python3 bench/versus_eureka.py [--levels E1M6,MAP01] [--scales 1,4] [--rounds N] build-bench/quillmap

Starts each editor in turn under one Xvfb, on the same copy of freedoom1.wad
(freedoom2.wad for MAPxx levels), on E1M6, E1M5, E3M5, E4M1, MAP01 and MAP12
unless --levels says otherwise, each at window scales 1, 2 and 4 (Quillmap with
QUILLMAP_SCALE, Eureka's window resized to the same 640 x 480 multiple), in
--rounds alternating rounds (1 unless said; each figure is the median of the
rounds), and prints tables with both columns and the ratio:

- map drawn after start: from the start of the process to the first capture of
  the screen in which nearly all rows that the start changes (95 %) hold their
  final picture; the screen is captured again and again through our own X
  connection, and the time of one capture is printed as the resolution;
- peak RSS: VmHWM from /proc/PID/status at the end of the run;
- idle CPU over 5 s with the pointer resting over the map: from
  /proc/PID/task/*/schedstat (nanoseconds on a CPU) and from clock ticks
  (utime + stime in /proc/PID/stat);
- CPU while the pointer moves continuously (a warp every 4 ms for 4 s), along
  two paths: over the map (a box in the middle of the view) and over empty
  floor (the largest square of the view that holds only the background); each
  editor's CPU and the X server's over the same time, and their sum; the same
  per pointer move in microseconds;
- system calls per move: the same path once more, the editor under
  `strace -f -c` (its CPU not counted), the reads of the display (recvmsg),
  those of them that found nothing (EAGAIN) and all calls, divided by the moves.

Eureka runs as `eureka --home <temp dir> --iwad <copy> --warp E1M6`. The copy
is one file with two names (doom.wad for Quillmap, freedoom1.wad or
freedoom2.wad for Eureka, whose game is known from the name). Eureka must not write it: run as root,
this script starts Eureka as the user nobody (setpriv) while the copy belongs
to root with mode 0644; otherwise the copy is made read-only, which binds a
user who is not root. Either way the copy's SHA-256 is checked at the end.
Nothing is installed: without eureka the script says so and ends.
"""

import ctypes
import hashlib
import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import harness  # noqa: E402
from idle_cost import Display, cpu_ns, cpu_ticks, syscalls_during  # noqa: E402

LEVELS = ("E1M6", "E1M5", "E3M5", "E4M1", "MAP01", "MAP12")
SCALES = (1, 2, 4)
SCREEN = (2600, 2000)  # room for a window at scale 4
IDLE_S = 5.0
SETTLE_S = 2.0
MOVES = 1000
MOVE_GAP_S = 0.004
CELL = 8  # empty floor is found in squares of this many window pixels per scale step
TARGET_SHARE = 0.25  # editor + X server while moving, against Eureka's at the same size
TARGET_SCALE_GROWTH = 2.5  # Quillmap's moving cost at scale 4 against scale 1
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

    def empty_box(self, left, top, right, bottom, cell):
        """The largest square inside the box whose pixels all hold the box's commonest colour."""
        image = self.x11.XGetImage(self.display, self.root, left, top, right - left, bottom - top, 0xFFFFFFFF, 2)
        if not image:
            harness.fail("XGetImage of the view failed")
        info = image.contents
        line, step, width, height = info.bytes_per_line, info.bits_per_pixel // 8, info.width, info.height
        data = ctypes.string_at(info.data, line * height)
        self.x11.XDestroyImage(image)
        counts = {}
        for y in range(0, height, 7):
            for x in range(0, width, 7):
                pixel = data[y * line + x * step:y * line + x * step + step]
                counts[pixel] = counts.get(pixel, 0) + 1
        background = max(counts, key=counts.get)
        columns, rows = width // cell, height // cell
        plain = background * cell
        empty = [[True] * columns for _ in range(rows)]
        for y in range(rows * cell):
            row = data[y * line:y * line + width * step]
            flags = empty[y // cell]
            for c in range(columns):
                if flags[c] and row[c * cell * step:(c + 1) * cell * step] != plain:
                    flags[c] = False
        best = (0, 0, 0)
        above = [0] * columns
        for r in range(rows):
            here = [0] * columns
            for c in range(columns):
                if empty[r][c]:
                    here[c] = 1 + (min(above[c], here[c - 1], above[c - 1]) if c > 0 else 0)
                    if here[c] > best[0]:
                        best = (here[c], c, r)
            above = here
        side, c, r = best
        if side < 3:
            return None
        return (left + (c - side + 1) * cell, top + (r - side + 1) * cell, left + (c + 1) * cell,
                top + (r + 1) * cell)


def peak_rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    harness.fail("no VmHWM for process %d" % pid)


def window_id(env, name_pattern):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern], env=env,
                            capture_output=True, text=True)
    ids = result.stdout.split()
    if not ids:
        harness.fail("no window named like " + name_pattern)
    return ids[0]


def window_geometry(env, window):
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True,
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


def cpu_shares(pids, run):
    """Share of one core each process used while run() ran (schedstat), the clock ticks of the first, and
    each process's nanoseconds on a CPU."""
    ns0, ticks0, t0 = [cpu_ns(pid) for pid in pids], cpu_ticks(pids[0]), time.monotonic()
    run()
    ns1, ticks1, t1 = [cpu_ns(pid) for pid in pids], cpu_ticks(pids[0]), time.monotonic()
    return ([100.0 * (b - a) / 1e9 / (t1 - t0) for a, b in zip(ns0, ns1)], ticks1 - ticks0,
            [b - a for a, b in zip(ns0, ns1)])


def continuous_path(screen, left, top, right, bottom):
    """A warp every MOVE_GAP_S along a smooth closed path over the box."""
    begin = time.monotonic()
    for i in range(MOVES):
        fx = 0.5 + 0.5 * math.sin(2 * math.pi * i / 100)
        fy = 0.5 + 0.5 * math.sin(2 * math.pi * i / 73)
        screen.warp(int(left + fx * (right - left)), int(top + fy * (bottom - top)))
        pause = begin + (i + 1) * MOVE_GAP_S - time.monotonic()
        if pause > 0:
            time.sleep(pause)


def measure(screen, xvfb_pid, env, argv, cwd, stdin_text, title, box, size, margin, trace):
    """Starts one editor, measures it, ends it. box: the area of the window over the map, as fractions;
    size: the window size to give it; margin: room kept inside an empty square for the pointer's shape."""
    blank = screen.rows()
    started = time.monotonic()
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if stdin_text:
            proc.stdin.write(stdin_text.encode())
            proc.stdin.flush()
        drawn, read_s = time_to_drawn(screen, proc, started, blank)
        window = window_id(env, title)
        x, y, width, height = window_geometry(env, window)
        if (width, height) != size:
            subprocess.run(["xdotool", "windowmove", window, "0", "0"], env=env, check=True)
            subprocess.run(["xdotool", "windowsize", window, str(size[0]), str(size[1])], env=env, check=True)
            harness.wait_until(lambda: window_geometry(env, window)[2:] == size, 10, "the window resized")
            time.sleep(SETTLE_S)
            x, y, width, height = window_geometry(env, window)
        left, top = x + int(box[0] * width), y + int(box[1] * height)
        right, bottom = x + int(box[2] * width), y + int(box[3] * height)
        screen.warp(x + width - 1, y + height - 1)
        time.sleep(0.5)
        empty = screen.empty_box(left, top, right, bottom, CELL * size[0] // 640)
        screen.warp((left + right) // 2, (top + bottom) // 2)
        time.sleep(SETTLE_S)
        (idle, _), idle_ticks, _ = cpu_shares([proc.pid, xvfb_pid], lambda: time.sleep(IDLE_S))
        paths = {"map": (left, top, right, bottom)}
        if empty is not None and empty[2] - empty[0] > 2 * margin + 4:
            e_left, e_top, e_right, e_bottom = empty
            paths["empty floor"] = (e_left + margin, e_top + margin, e_right - margin, e_bottom - margin)
        moving = {}
        for path, (p_left, p_top, p_right, p_bottom) in paths.items():
            def run():
                continuous_path(screen, p_left, p_top, p_right, p_bottom)
            screen.warp(p_left, p_top)
            time.sleep(0.5)
            (editor, server), _, ns = cpu_shares([proc.pid, xvfb_pid], run)
            calls = syscalls_during(proc.pid, run) if trace else None
            moving[path] = {"editor": editor, "server": server, "editor_us": ns[0] / 1000.0 / MOVES,
                            "server_us": ns[1] / 1000.0 / MOVES, "calls": calls}
        rss = peak_rss_mb(proc.pid)
        if proc.poll() is not None:
            harness.fail(argv[0] + " ended during the measures")
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
    return {"drawn": drawn, "read": read_s, "rss": rss, "idle": idle, "idle_ticks": idle_ticks, "moving": moving}


def close_bench(screen, xvfb, work):
    """Our connection, the X server and the work folder, whichever the run got as far as."""
    if screen is not None:
        screen.close()
    if xvfb is not None:
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def ratio(ours, theirs):
    return "%.2f" % (ours / theirs) if theirs > 0 else "-"


def median_result(rounds):
    """One result whose every figure is the median of the rounds'."""
    first = rounds[0]
    result = {key: statistics.median(r[key] for r in rounds) for key in ("drawn", "read", "rss", "idle",
                                                                          "idle_ticks")}
    result["moving"] = {}
    for path in first["moving"]:
        runs = [r["moving"][path] for r in rounds if path in r["moving"]]
        figures = {key: statistics.median(run[key] for run in runs) for key in ("editor", "server", "editor_us",
                                                                                 "server_us")}
        traced = [run["calls"] for run in runs if run["calls"] is not None]
        figures["calls"] = (tuple(statistics.median(c[i] for c in traced) for i in range(3)) if traced else None)
        result["moving"][path] = figures
    return result


def per_move(calls):
    return "-" if calls is None else "%.1f (%.1f empty) / %.1f" % tuple(c / MOVES for c in calls)


def main(program, levels, scales, rounds):
    program = os.path.abspath(program)
    if not os.access(program, os.X_OK):
        harness.fail(program + " is not an executable")
    eureka = find_eureka()
    if eureka is None:
        harness.skip("eureka is not installed (apt-get install eureka)")
    games = {"freedoom1.wad": harness.FREEDOOM, "freedoom2.wad": harness.FREEDOOM2}
    for level in levels:
        if not os.path.exists(games[game_of(level)]):
            harness.skip(games[game_of(level)] + " is not installed")
    harness.require_tools("Xvfb", "xdotool")
    trace = shutil.which("strace") is not None

    work = tempfile.mkdtemp(prefix="quillmap-versus-")
    xvfb = None
    screen = None
    try:
        home = os.path.join(work, "eureka-home")
        os.mkdir(home)
        os.chmod(work, 0o755)
        copies, originals = {}, {}
        for name, installed in games.items():
            if not any(game_of(level) == name for level in levels):
                continue
            folder = os.path.join(work, name.split(".")[0])
            os.mkdir(folder)
            os.chmod(folder, 0o755)
            copy = os.path.join(folder, name)
            shutil.copyfile(installed, copy)
            os.link(copy, os.path.join(folder, "doom.wad"))
            for catalogue in ("EDITOR.DAT", "EDITOR2.DAT"):
                shutil.copyfile(os.path.join(ROOT, "data", catalogue), os.path.join(folder, catalogue))
            copies[name], originals[name] = copy, sha256(installed)
        as_user = []
        if os.geteuid() == 0:
            if shutil.which("setpriv") is None:
                harness.skip("run as root, the script needs setpriv to start Eureka as nobody")
            os.chown(home, NOBODY, NOBODY)
            for copy in copies.values():
                os.chmod(copy, 0o644)
            # setpriv runs eureka in its own process, so the process measured is Eureka's.
            as_user = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
            guard = "Eureka ran as the user nobody; the copies belong to root, mode 0644"
        else:
            for copy in copies.values():
                os.chmod(copy, 0o444)
            guard = "the copies are read-only (mode 0444) to this user, who runs both editors"

        display, xvfb = harness.start_xvfb("-br", size="%dx%d" % SCREEN)
        screen = Screen(display)
        base_env = dict(os.environ, DISPLAY=display)
        base_env.pop("WAYLAND_DISPLAY", None)
        # Quillmap's journal and data folders in a scratch home, not the user's.
        own_home = os.path.join(work, "quillmap-home")
        own_env = dict(base_env, HOME=own_home, XDG_STATE_HOME=os.path.join(own_home, "state"),
                       XDG_DATA_HOME=os.path.join(own_home, "data"))
        runs = {}
        for _ in range(rounds):
            for level in levels:
                copy = copies[game_of(level)]
                folder = os.path.dirname(copy)
                answers = ("%d\n" % int(level[3:])) if level.startswith("MAP") else "%s\n%s\n" % (level[1], level[3])
                for scale in scales:
                    size = (640 * scale, 480 * scale)
                    runs.setdefault(("Quillmap", level, scale), []).append(measure(
                        screen, xvfb.pid, dict(own_env, QUILLMAP_SCALE=str(scale)), [program], folder, answers,
                        "^Quillmap - %s$" % level, (0.1, 0.1, 0.9, 0.9), size, 8 * scale, trace))
                    runs.setdefault(("Eureka", level, scale), []).append(measure(
                        screen, xvfb.pid, dict(base_env, HOME=home),
                        as_user + [eureka, "--home", home, "--iwad", copy, "--warp", level], folder, "",
                        re.escape(level), (0.1, 0.2, 0.6, 0.8), size, 8 * scale, trace))
        results = {key: median_result(value) for key, value in runs.items()}
        unchanged = all(sha256(copy) == originals[name] for name, copy in copies.items())
    finally:
        close_bench(screen, xvfb, work)

    version = subprocess.run([eureka, "--version"], capture_output=True, text=True).stdout.strip().splitlines()
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 "unknown CPU")
    print("Machine: %s, %d cores, load average %s; Xvfb %dx%dx24; %s" % (
        model, os.cpu_count(), " ".join("%.1f" % x for x in os.getloadavg()), SCREEN[0], SCREEN[1],
        version[-1] if version else "eureka"))
    print("%d round%s, each figure the median of the rounds." % (rounds, "" if rounds == 1 else "s"))
    print()
    print("Start and rest (Eureka's drawn time at its own first size, before the resize):")
    print()
    print("| level | scale | map drawn Q / E | peak RSS Q / E | idle CPU Q / E (schedstat) | idle ticks Q / E |")
    print("|---|---|---|---|---|---|")
    for level in levels:
        for scale in scales:
            q, e = results[("Quillmap", level, scale)], results[("Eureka", level, scale)]
            print("| %s | %d | %.2f / %.2f s | %.1f / %.1f MB | %.3f / %.3f %% | %d / %d |" % (
                level, scale, q["drawn"], e["drawn"], q["rss"], e["rss"], q["idle"], e["idle"], q["idle_ticks"],
                e["idle_ticks"]))
    print()
    print("CPU while the pointer moves continuously (%d warps, %d ms apart), as a share of one core, and per move:"
          % (MOVES, 1000 * MOVE_GAP_S))
    print()
    print("| level | scale | path | Quillmap + X server | Eureka + X server | ratio | target <= %.2f "
          "| µs/move Q + X | µs/move E + X | recvmsg (empty) / calls per move Q | E |" % TARGET_SHARE)
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    met = True
    for level in levels:
        for scale in scales:
            q, e = results[("Quillmap", level, scale)]["moving"], results[("Eureka", level, scale)]["moving"]
            for path in ("map", "empty floor"):
                if path not in q or path not in e:
                    print("| %s | %d | %s | - | - | - | no empty square found | - | - | - | - |" % (level, scale, path))
                    continue
                qp, ep = q[path], e[path]
                ours, theirs = qp["editor"] + qp["server"], ep["editor"] + ep["server"]
                ok = theirs > 0 and ours <= TARGET_SHARE * theirs
                met = met and ok
                print("| %s | %d | %s | %.1f%% + %.1f%% = %.1f%% | %.1f%% + %.1f%% = %.1f%% | %s | %s "
                      "| %.0f + %.0f | %.0f + %.0f | %s | %s |" % (
                          level, scale, path, qp["editor"], qp["server"], ours, ep["editor"], ep["server"], theirs,
                          ratio(ours, theirs), "met" if ok else "NOT MET", qp["editor_us"], qp["server_us"],
                          ep["editor_us"], ep["server_us"], per_move(qp["calls"]), per_move(ep["calls"])))
    print()
    if 1 in scales and 4 in scales:
        print("Quillmap's moving cost (editor + X server) at scale 4 against scale 1 (target <= %.1f):"
              % TARGET_SCALE_GROWTH)
        for level in levels:
            parts = []
            for path in ("map", "empty floor"):
                one, four = results[("Quillmap", level, 1)]["moving"], results[("Quillmap", level, 4)]["moving"]
                if path in one and path in four:
                    growth = (four[path]["editor"] + four[path]["server"]) / max(
                        1e-9, one[path]["editor"] + one[path]["server"])
                    met = met and growth <= TARGET_SCALE_GROWTH
                    parts.append("%s %.2f" % (path, growth))
            print("  %s: %s" % (level, ", ".join(parts)))
        print()
    print("CPU as a share of one core; one clock tick is %.2f%% over %g s." % (
        100.0 / os.sysconf("SC_CLK_TCK") / IDLE_S, IDLE_S))
    if not trace:
        print("strace is not installed: no system calls counted.")
    reads = [1000 * r["read"] for r in results.values()]
    print("Capture resolution: one screen capture takes %.1f to %.1f ms." % (min(reads), max(reads)))
    print("Targets: %s." % ("all met" if met else "NOT all met"))
    print("Write guard: %s; the copies afterwards: %s." % (guard, "unchanged" if unchanged else "CHANGED"))
    return 0 if unchanged else 1


def game_of(level):
    return "freedoom2.wad" if level.startswith("MAP") else "freedoom1.wad"


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="Quillmap beside Eureka, in one run.")
    parser.add_argument("program")
    parser.add_argument("--levels", default=",".join(LEVELS))
    parser.add_argument("--scales", default=",".join(str(scale) for scale in SCALES))
    parser.add_argument("--rounds", type=int, default=1)
    arguments = parser.parse_args()
    chosen = arguments.levels.split(",")
    for name in chosen:
        if not re.fullmatch(r"E[1-4]M[1-9]|MAP(0[1-9]|[12][0-9]|3[0-2])", name):
            parser.error("not a level: " + name)
    sys.exit(main(arguments.program, chosen, [int(x) for x in arguments.scales.split(",")],
                  max(1, arguments.rounds)))
