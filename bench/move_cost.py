"""What a pointer move costs Quillmap, against a floor: a client that only moves a crosshair.

Usage: python3 bench/move_cost.py [--rounds N] [--scales 1,4] [--client PATH] build/quillmap

In one run under one Xvfb (2600 x 2000), each at window scales 1 and 4 unless
--scales says otherwise:

- Quillmap (QUILLMAP_SCALE) on a copy of freedoom1.wad, E1M6, and on one of
  freedoom2.wad, MAP12, its prompts answered on its standard input;
- the floor: bench/crosshair_client (built by bench/CMakeLists.txt; by default
  the one beside the program, in build/bench/), a 640 x 480 picture at the same
  scale that on each pointer motion only erases and draws again a crosshair
  like Quillmap's (the 15 x 15 cross of its pointer's 16 x 16 cell, the old
  and the new cell written again and put through shared memory, one rectangle
  when they touch), nothing else.

The pointer is warped through our own X connection every 4 ms, 1000 moves, along
two paths found in Quillmap's window and taken by the floor at the same places
of its own: over the map (a box from a tenth to nine tenths of the view, across
lines and things) and over empty floor (the largest square of the view that
holds only the background, less a margin of the crosshair's reach). For each
path: the client's CPU and the X server's over the moves, from
/proc/PID/task/*/schedstat, per move in microseconds; each figure the median of
--rounds alternating rounds (5 unless said: Quillmap first, then the floor
first, and so on), and the ratio of the sums, Quillmap against the floor.
Target: at most 1.05.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import harness  # noqa: E402
from idle_cost import cpu_ns, crosshair_at  # noqa: E402
from versus_eureka import MOVES, SCREEN, Screen, close_bench, continuous_path, window_geometry  # noqa: E402

LEVELS = ("E1M6", "MAP12")
SCALES = (1, 4)
ROUNDS = 5
TARGET_RATIO = 1.05
MAP_BOX = (0.1, 0.1, 0.9, 0.9)  # of the window: the path over the map
CELL = 8  # empty floor is found in squares of this many picture pixels
MARGIN = 8  # picture pixels kept inside the empty square: the crosshair reaches 7 from its centre
SETTLE_S = 1.0
PATH_REST_S = 0.5
START_LIMIT_S = 30.0


def answers_for(level):
    return "%d\n" % int(level[3:]) if level.startswith("MAP") else "%s\n%s\n" % (level[1], level[3])


def settled(screen, proc, what):
    """Until the screen has not changed for SETTLE_S (the program has drawn and rests)."""
    deadline = time.monotonic() + START_LIMIT_S
    last, since = screen.rows(), time.monotonic()
    while time.monotonic() - since < SETTLE_S:
        if proc.poll() is not None:
            harness.fail("%s ended during its start (exit code %d)" % (what, proc.returncode))
        if time.monotonic() > deadline:
            harness.fail("the screen did not settle within %g s of %s's start" % (START_LIMIT_S, what))
        time.sleep(0.1)
        rows = screen.rows()
        if rows != last:
            last, since = rows, time.monotonic()


def moving_cost(screen, pids, origin, path):
    """Microseconds per move of each process while the pointer follows the path (relative to origin)."""
    left, top, right, bottom = (origin[0] + path[0], origin[1] + path[1], origin[0] + path[2], origin[1] + path[3])
    screen.warp(left, top)
    time.sleep(PATH_REST_S)
    ns0 = [cpu_ns(pid) for pid in pids]
    continuous_path(screen, left, top, right, bottom)
    ns1 = [cpu_ns(pid) for pid in pids]
    return [(b - a) / 1000.0 / MOVES for a, b in zip(ns0, ns1)]


def end(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()


def quillmap_run(screen, xvfb_pid, program, env, folder, level, scale):
    """Quillmap on the level at the scale: the paths in its window and each one's cost."""
    proc = subprocess.Popen([program], cwd=folder, env=dict(env, QUILLMAP_SCALE=str(scale)), stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        proc.stdin.write(answers_for(level).encode())
        proc.stdin.flush()
        title = "^Quillmap - %s$" % level
        window = harness.wait_until(lambda: subprocess.run(["xdotool", "search", "--name", title], env=env,
                                                           capture_output=True, text=True).stdout.split(),
                                    START_LIMIT_S, "Quillmap's window on " + level)[0]
        x, y, width, height = window_geometry(env, window)
        if (width, height) != (640 * scale, 480 * scale):
            harness.fail("Quillmap's window is %dx%d at scale %d" % (width, height, scale))
        settled(screen, proc, "Quillmap")
        screen.warp(x + width - 1, y + height - 1)  # the corner, so that the crosshair is off the view
        time.sleep(PATH_REST_S)
        box = (int(MAP_BOX[0] * width), int(MAP_BOX[1] * height), int(MAP_BOX[2] * width), int(MAP_BOX[3] * height))
        paths = {"map": box}
        empty = screen.empty_box(x + box[0], y + box[1], x + box[2], y + box[3], CELL * scale)
        margin = MARGIN * scale
        if empty is None or empty[2] - empty[0] <= 2 * margin + 4 * scale:
            harness.fail("no empty floor in Quillmap's view of " + level)
        paths["empty floor"] = (empty[0] - x + margin, empty[1] - y + margin, empty[2] - x - margin,
                                empty[3] - y - margin)
        costs = {name: moving_cost(screen, [proc.pid, xvfb_pid], (x, y), path) for name, path in paths.items()}
        if proc.poll() is not None:
            harness.fail("Quillmap ended during the moves")
        return paths, costs
    finally:
        end(proc)


def floor_run(screen, xvfb_pid, client, env, scale, paths):
    """The floor client at the scale: each path's cost in its window."""
    proc = subprocess.Popen([client, str(scale)], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    try:
        told = proc.stdout.readline().split()
        if len(told) != 6 or told[0] != "window":
            harness.fail("the floor client did not start (it said %r)" % " ".join(told))
        x, y, width, height = (int(v) for v in told[2:])
        if (width, height) != (640 * scale, 480 * scale):
            harness.fail("the floor's window is %dx%d at scale %d" % (width, height, scale))
        settled(screen, proc, "the floor client")
        costs = {name: moving_cost(screen, [proc.pid, xvfb_pid], (x, y), path) for name, path in paths.items()}
        # The floor did draw: its crosshair follows the pointer to the middle of the picture.
        screen.warp(x + 320 * scale + scale // 2, y + 240 * scale + scale // 2)
        harness.wait_until(lambda: crosshair_at(screen, (x, y), scale, 320, 240), 10, "the floor's crosshair")
        if proc.poll() is not None:
            harness.fail("the floor client ended during the moves")
        return costs
    finally:
        end(proc)


def main():
    parser = argparse.ArgumentParser(description="A pointer move's cost in Quillmap against a floor client.")
    parser.add_argument("program")
    parser.add_argument("--client", help="the floor client (default: bench/crosshair_client beside the program)")
    parser.add_argument("--rounds", type=int, default=ROUNDS)
    parser.add_argument("--scales", default=",".join(str(s) for s in SCALES))
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        harness.fail(program + " is not an executable")
    client = os.path.abspath(args.client or os.path.join(os.path.dirname(program), "bench", "crosshair_client"))
    if not os.access(client, os.X_OK):
        harness.fail("no floor client at %s (configure with -DQUILLMAP_BENCH=ON and build, or give --client)"
                     % client)
    scales = [int(s) for s in args.scales.split(",")]
    games = {"E1M6": harness.FREEDOOM, "MAP12": harness.FREEDOOM2}
    for game in games.values():
        if not os.path.exists(game):
            harness.skip(game + " is not installed")
    harness.require_tools("Xvfb", "xdotool")

    work = tempfile.mkdtemp(prefix="quillmap-move-cost-")
    xvfb = screen = None
    results = {}  # (level, scale, path, "Quillmap" or "floor") -> [[client µs, X µs] per round]
    try:
        folders = {}
        for level, game in games.items():
            folder = os.path.join(work, level)
            os.mkdir(folder)
            shutil.copyfile(game, os.path.join(folder, "doom.wad"))
            for catalogue in ("EDITOR.DAT", "EDITOR2.DAT"):
                shutil.copyfile(os.path.join(ROOT, "data", catalogue), os.path.join(folder, catalogue))
            folders[level] = folder
        display, xvfb = harness.start_xvfb("-br", size="%dx%d" % SCREEN)
        screen = Screen(display)
        home = os.path.join(work, "home")
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QUILLMAP_SCALE")}
        env.update(DISPLAY=display, HOME=home, XDG_STATE_HOME=os.path.join(home, "state"),
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        paths = {}
        for round_number in range(args.rounds):
            for level in LEVELS:
                for scale in scales:
                    def ours():
                        found, costs = quillmap_run(screen, xvfb.pid, program, env, folders[level], level, scale)
                        paths.setdefault((level, scale), found)
                        for name, cost in costs.items():
                            results.setdefault((level, scale, name, "Quillmap"), []).append(cost)

                    def floor():
                        for name, cost in floor_run(screen, xvfb.pid, client, env, scale,
                                                    paths[(level, scale)]).items():
                            results.setdefault((level, scale, name, "floor"), []).append(cost)

                    # The paths come from Quillmap's first run; then the order alternates.
                    for run in ((ours, floor) if round_number % 2 == 0 else (floor, ours)):
                        run()
    finally:
        close_bench(screen, xvfb, work)

    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 "unknown CPU")
    print("Machine: %s, %d cores, load average %s; Xvfb %dx%dx24" % (
        model, os.cpu_count(), " ".join("%.1f" % v for v in os.getloadavg()), SCREEN[0], SCREEN[1]))
    print("Program: %s; floor: %s" % (program, client))
    print("%d moves a path, a warp every 4 ms; CPU per move in µs of the client and the X server, the median of"
          " %d rounds (the client's and the server's each their own median);"
          % (MOVES, args.rounds))
    print("ratio: Quillmap's sum against the floor's (the range: of the rounds' own ratios).")
    print()
    print("| level | scale | path | floor (client, X) | Quillmap (client, X) | ratio | rounds' ratios | target <= %.2f |"
          % TARGET_RATIO)
    print("|---|---|---|---|---|---|---|---|")
    met = True
    for level in LEVELS:
        for scale in scales:
            for name in ("empty floor", "map"):
                floor_runs = results[(level, scale, name, "floor")]
                ours_runs = results[(level, scale, name, "Quillmap")]
                median = {who: [statistics.median(r[i] for r in runs) for i in range(2)]
                          for who, runs in (("floor", floor_runs), ("Quillmap", ours_runs))}
                floor_sum = statistics.median(sum(r) for r in floor_runs)
                ours_sum = statistics.median(sum(r) for r in ours_runs)
                ratio = ours_sum / floor_sum
                per_round = [sum(q) / sum(f) for q, f in zip(ours_runs, floor_runs)]
                ok = ratio <= TARGET_RATIO
                met = met and ok
                print("| %s | %d | %s | %.0f (%.0f, %.0f) | %.0f (%.0f, %.0f) | %.2f | %.2f–%.2f | %s |" % (
                    level, scale, name, floor_sum, median["floor"][0], median["floor"][1], ours_sum,
                    median["Quillmap"][0], median["Quillmap"][1], ratio, min(per_round), max(per_round),
                    "met" if ok else "NOT MET"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
