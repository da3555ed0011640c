"""CPU cost of the waiting program, and how soon a pointer move reaches the screen.

Runs the built program on a copy of freedoom1.wad (E1M6) in a window under Xvfb
(or on the display QUILLMAP_TEST_DISPLAY names) and prints a table.
Usage: python3 bench/idle_cost.py build/quillmap

CPU: over 10 s, the time on a CPU of the process's threads from
/proc/<pid>/task/*/schedstat and the clock ticks (utime + stime) from
/proc/<pid>/stat, in three states: Idle with the pointer over the map, a button held after a pick-up (the
release wait), and the type picker open.

Latency: the pointer is moved with xdotool between two empty spots of the map.
This script watches the X server itself: it asks for the pointer's place until
the server has moved it, then reads the few pixels around the new place until
the crosshair is there. Both are single round trips to the server, so the
figure's resolution is the time of one such read, printed with it.

Continuous-motion latency, at window scales 1, 2 and 4 (QUILLMAP_SCALE, each
in a fresh run on a screen large enough): the pointer is warped through our own
connection in steps of 3 picture pixels along the diagonal of the largest empty
square of the map, back and forth, each move made as soon as the crosshair of
the last one is on the screen (the four ends of its arms lit), with no pause;
with each scale, the editor's and the X server's CPU per move in microseconds
(schedstat over the moves), and the system calls per move over 100 more moves
made with the editor under `strace -f -c` (the reads of the display, recvmsg,
those of them that found nothing, and all calls; their latency is not counted).

Wheel step, at scale 4 on E1M5 (freedoom1.wad) and MAP12 (freedoom2.wad): the
pointer rests in the middle of the picture and the wheel is turned one step
toward the map, then one back, through XTest on our own connection; each step
is timed from the turn to the moment the new picture is on the screen (three
columns and two rows of the window, read again and again, all hold what they
hold once the step has settled).
"""

import ctypes
import os
import random
import shutil
import signal
import statistics
import tempfile
import zlib
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402

MEASURE_S = 10.0
CPU_TARGET_TICKS = 1
LATENCY_TARGET_MS = 16.0
LATENCY_MEDIAN_TARGET_MS = 2.0
MOVES = 100
BOX_HALF = 10  # the crosshair's arms reach 7 pixels from its centre
LATENCY_SCALES = (1, 2, 4)
CONTINUOUS_MOVES = 400
CONTINUOUS_STEP = 3  # diagonal: the last crosshair never lights an arm end of the next
CONTINUOUS_MEDIAN_TARGET_MS = 8.0
CONTINUOUS_MAX_TARGET_MS = 16.0
TARGET_SCALE = 2  # the continuous-motion targets hold at this scale
BIG_SCREEN = "2600x2000"  # room for the window at scale 4
LABEL_ROWS = 24  # the two labels at the top
TRACED_MOVES = 100
WHEEL_LEVELS = ("E1M5", "MAP12")
WHEEL_SCALE = 4
WHEEL_STEPS = 60
WHEEL_SETTLE_S = 0.5
WHEEL_MEDIAN_TARGET_MS = 4.0
WHEEL_MAX_TARGET_MS = 8.0


class Display(harness.XConnection):
    """Our own connection to the X server, for quick reads of the pointer and of pixels."""

    def __init__(self, name):
        super().__init__(name)
        x11 = self.x11
        x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
        for query in (x11.XDisplayWidth, x11.XDisplayHeight, x11.XDefaultDepth):
            query.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XServerVendor.restype = ctypes.c_char_p
        x11.XServerVendor.argtypes = [ctypes.c_void_p]
        self.name = name

    def lit_around(self, x, y):
        """Pixels that are not black in the box around (x, y) on the root window."""
        size = 2 * BOX_HALF + 1
        image = self.x11.XGetImage(self.display, self.root, x - BOX_HALF, y - BOX_HALF, size, size,
                                   0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            harness.fail("XGetImage failed at (%d, %d)" % (x, y))
        info = image.contents
        step = info.bits_per_pixel // 8
        lit = 0
        for row in range(info.height):
            line = ctypes.string_at(info.data + row * info.bytes_per_line, info.width * step)
            lit += sum(1 for i in range(0, len(line), step) if line[i:i + 3] != b"\0\0\0")
        self.x11.XDestroyImage(image)
        return lit

    def warp(self, x, y):
        self.x11.XWarpPointer(self.display, 0, self.root, 0, 0, 0, 0, x, y)
        self.x11.XFlush(self.display)

    def image(self, x, y, width, height):
        """The root window's pixels in the box: the data, bytes per row and bytes per pixel."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            harness.fail("XGetImage failed at (%d, %d) %dx%d" % (x, y, width, height))
        info = image.contents
        data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
        line, step = info.bytes_per_line, info.bits_per_pixel // 8
        self.x11.XDestroyImage(image)
        return data, line, step

    def describe(self):
        """The screen as the server reports it, e.g. ":1 1024x768x24 (The X.Org Foundation)"."""
        x11, screen = self.x11, self.x11.XDefaultScreen(self.display)
        return "%s %dx%dx%d (%s)" % (self.name, x11.XDisplayWidth(self.display, screen),
                                     x11.XDisplayHeight(self.display, screen), x11.XDefaultDepth(self.display, screen),
                                     x11.XServerVendor(self.display).decode("latin-1"))

    def strip_sums(self, boxes):
        """A checksum of the root window's pixels in each box (x, y, width, height)."""
        sums = []
        for x, y, width, height in boxes:
            data, _, _ = self.image(x, y, width, height)
            sums.append(zlib.crc32(data))
        return sums

    def turn_wheel(self, button):
        """One wheel step through XTest: button 4 away from the user, 5 toward."""
        self.xtst.XTestFakeButtonEvent(self.display, button, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, button, 0, 0)
        self.x11.XFlush(self.display)



def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2:].split()  # fields from the third (state) on
    return int(fields[11]) + int(fields[12])


def cpu_ns(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def syscalls_during(pid, run):
    """System calls of the process's threads while run() ran, by strace -f -c: (recvmsg, those of them that
    found nothing (EAGAIN), all), or None."""
    if shutil.which("strace") is None:
        return None
    out = tempfile.NamedTemporaryFile(prefix="quillmap-strace-", delete=False)
    out.close()
    tracer = subprocess.Popen(["strace", "-f", "-c", "-o", out.name, "-p", str(pid)], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # attached to every thread
    try:
        run()
    finally:
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
    with open(out.name) as f:
        lines = f.read().splitlines()
    os.unlink(out.name)
    recvmsg = empty = total = 0
    for line in lines:
        fields = line.split()
        # % time, seconds, usecs/call, calls, [errors,] syscall
        if len(fields) >= 5 and fields[-1] != "total" and fields[3].isdigit():
            calls = int(fields[3])
            total += calls
            if fields[-1] == "recvmsg":
                recvmsg += calls
                empty += int(fields[4]) if len(fields) == 6 else 0
    return (recvmsg, empty, total) if total > 0 else None


def cpu_use(pid):
    """Share of one core the process used over MEASURE_S seconds (by schedstat), and its clock ticks."""
    n0, k0, t0 = cpu_ns(pid), cpu_ticks(pid), time.monotonic()
    time.sleep(MEASURE_S)
    n1, k1, t1 = cpu_ns(pid), cpu_ticks(pid), time.monotonic()
    return 100.0 * (n1 - n0) / 1e9 / (t1 - t0), k1 - k0


def empty_spots(shot, count):
    """Centres of boxes with no lit pixel, away from the labels and from each other."""
    width, _, pixels = shot
    side = 2 * BOX_HALF + 1
    black = b"\0" * (3 * side)
    spots = []
    for y in range(60, 440, 10):
        for x in range(60, 580, 10):
            rows = (pixels[3 * ((y + dy) * width + x - BOX_HALF):][:3 * side] for dy in range(-BOX_HALF, BOX_HALF + 1))
            if all(row == black for row in rows) and all(abs(x - sx) + abs(y - sy) > 150 for sx, sy in spots):
                spots.append((x, y))
                if len(spots) == count:
                    return spots
    harness.fail("no %d empty spots on the map" % count)


def thing_to_click(data):
    """An editable thing drawn well inside the screen, the first found at its point."""
    things = harness.things_of(data, harness.lumps_of(data, "E1M6")["THINGS"])
    view = harness.level_view(data, "E1M6")
    first_at = {}
    for number, thing in enumerate(things[4:], start=1):
        first_at.setdefault(harness.project(view, thing["x"], thing["y"]), number)
    for (sx, sy), _ in sorted(first_at.items(), key=lambda item: item[1]):
        if 20 < sx < 620 and 30 < sy < 460:
            return sx, sy
    harness.fail("no thing to click")


def measure_latency(session, display, a, b):
    """Milliseconds from the server moving the pointer to the crosshair shown there, and the read times."""
    ox, oy = session.origin
    samples, reads = [], []
    here = a
    for _ in range(MOVES):
        target = b if here == a else a
        tx, ty = ox + target[0], oy + target[1]
        if display.lit_around(tx, ty) != 0:
            harness.fail("the spot (%d, %d) is not empty before the move" % target)
        mover = subprocess.Popen(["xdotool", "mousemove", "--sync", str(tx), str(ty)], env=session.env)
        deadline = time.monotonic() + 5
        while display.pointer() != (tx, ty):
            if time.monotonic() > deadline:
                harness.fail("the pointer did not reach (%d, %d)" % target)
        moved = time.monotonic()
        while True:
            before = time.monotonic()
            lit = display.lit_around(tx, ty)
            reads.append(time.monotonic() - before)
            if lit >= 20:
                break
            if before > moved + 2:
                harness.fail("no crosshair at (%d, %d) 2 s after the move" % target)
        samples.append(1000 * (time.monotonic() - moved))
        mover.wait()
        here = target
        # Moves at human pace, not faster than the 60 presents a second.
        time.sleep(random.uniform(0.03, 0.08))
    return samples, reads


def lit_picture(display, origin, scale):
    """Rows of the 640 x 480 picture, 1 where a pixel is lit, read at the centre of each block."""
    data, line, step = display.image(origin[0], origin[1], 640 * scale, 480 * scale)
    half = scale // 2
    rows = []
    for y in range(480):
        at = (y * scale + half) * line + half * step
        rows.append([0 if data[at + x * scale * step:at + x * scale * step + 3] == b"\0\0\0" else 1
                     for x in range(640)])
    return rows


def empty_square(lit):
    """The largest square of unlit picture pixels below the labels: left, top, side."""
    best = (0, 0, 0)
    above = [0] * 640
    for y in range(LABEL_ROWS, 480):
        here = [0] * 640
        row = lit[y]
        for x in range(640):
            if not row[x]:
                here[x] = 1 + (min(above[x], here[x - 1], above[x - 1]) if x > 0 else 0)
                if here[x] > best[0]:
                    best = (here[x], x, y)
        above = here
    side, x, y = best
    return x - side + 1, y - side + 1, side


def crosshair_at(display, origin, scale, x, y):
    """The four ends of the crosshair's arms around picture pixel (x, y) are lit."""
    left, top = origin[0] + (x - 7) * scale, origin[1] + (y - 7) * scale
    data, line, step = display.image(left, top, 15 * scale, 15 * scale)
    half = scale // 2
    ends = ((0, 7), (14, 7), (7, 0), (7, 14))
    return all(data[(row * scale + half) * line + (column * scale + half) * step:][:3] != b"\0\0\0"
               for column, row in ends)


def continuous_latency(program, scale):
    """Milliseconds from each warp to its crosshair on the screen, moving without pause, and the read times."""
    session = harness.Session(program, ROOT, scale=scale, size=BIG_SCREEN)
    display = None
    try:
        session.start("1\n6\n", "Quillmap - E1M6")
        display = Display(session.env["DISPLAY"])
        origin = session.origin
        display.warp(origin[0] + 640 * scale - 1, origin[1] + 480 * scale - 1)  # the corner, off the map
        time.sleep(0.5)
        left, top, side = empty_square(lit_picture(display, origin, scale))
        low, high = 8, side - 9
        if high - low < 4 * CONTINUOUS_STEP:
            harness.fail("no empty square on the map (largest side %d)" % side)

        def warp(p):
            display.warp(origin[0] + (left + p) * scale + scale // 2, origin[1] + (top + p) * scale + scale // 2)

        warp(low)
        harness.wait_until(lambda: crosshair_at(display, origin, scale, left + low, top + low), 10, "the crosshair")
        samples, reads = [], []
        state = {"p": low, "direction": 1}

        def moves(count):
            for _ in range(count):
                p, direction = state["p"], state["direction"]
                if not low <= p + direction * CONTINUOUS_STEP <= high:
                    direction = -direction
                p += direction * CONTINUOUS_STEP
                state["p"], state["direction"] = p, direction
                moved = time.monotonic()
                warp(p)
                while True:
                    before = time.monotonic()
                    shown = crosshair_at(display, origin, scale, left + p, top + p)
                    reads.append(time.monotonic() - before)
                    if shown:
                        break
                    if before > moved + 2:
                        harness.fail("no crosshair at (%d, %d) 2 s after the move" % (left + p, top + p))
                samples.append(1000 * (time.monotonic() - moved))

        pids = [session.proc.pid] + ([session.xvfb.pid] if session.xvfb is not None else [])
        ns0 = [cpu_ns(pid) for pid in pids]
        moves(CONTINUOUS_MOVES)
        ns1 = [cpu_ns(pid) for pid in pids]
        per_move = [(b - a) / 1000.0 / CONTINUOUS_MOVES for a, b in zip(ns0, ns1)]
        kept = len(samples), len(reads)
        calls = syscalls_during(session.proc.pid, lambda: moves(TRACED_MOVES))
        del samples[kept[0]:], reads[kept[1]:]
        return samples, reads, side, per_move, calls
    finally:
        if display is not None:
            display.close()
        session.close()


def wheel_latency(program, level):
    """Milliseconds from each wheel step to its picture on the screen, and the read times."""
    game = harness.FREEDOOM2 if level.startswith("MAP") else harness.FREEDOOM
    scale = WHEEL_SCALE
    session = harness.Session(program, ROOT, game=game, scale=scale, size=BIG_SCREEN)
    display = None
    try:
        answers = "%d\n" % int(level[3:]) if level.startswith("MAP") else "%s\n%s\n" % (level[1], level[3])
        session.start(answers, "Quillmap - " + level)
        display = Display(session.env["DISPLAY"])
        ox, oy = session.origin
        width, height = 640 * scale, 480 * scale
        top = LABEL_ROWS * scale
        boxes = [(ox + width * k // 4, oy + top, 1, height - top) for k in (1, 2, 3)]
        boxes += [(ox, oy + height * k // 3, width, 1) for k in (1, 2)]
        display.warp(ox + width // 2 + scale // 2, oy + height // 2 + scale // 2)
        time.sleep(WHEEL_SETTLE_S)

        def settled():
            time.sleep(WHEEL_SETTLE_S)
            display_sums = display.strip_sums(boxes)
            time.sleep(WHEEL_SETTLE_S)
            again = display.strip_sums(boxes)
            if again != display_sums:
                harness.fail("the picture did not settle after a wheel step")
            return again

        # A step toward the map and one back, twice: the pictures the steps settle on.
        states = [settled()]
        for button in (4, 5, 4, 5):
            display.turn_wheel(button)
            states.append(settled())
        if states[1] == states[0] or states[2] != states[0] or states[3] != states[1]:
            harness.fail("a wheel step and one back do not come back to the same picture on " + level)
        samples, reads = [], []
        for i in range(WHEEL_STEPS):
            button, wanted = (4, states[1]) if i % 2 == 0 else (5, states[0])
            turned = time.monotonic()
            display.turn_wheel(button)
            while True:
                before = time.monotonic()
                sums = display.strip_sums(boxes)
                reads.append(time.monotonic() - before)
                if sums == wanted:
                    break
                if before > turned + 2:
                    harness.fail("no new picture 2 s after a wheel step on " + level)
            samples.append(1000 * (time.monotonic() - turned))
            time.sleep(random.uniform(0.05, 0.1))
        return samples, reads
    finally:
        if display is not None:
            display.close()
        session.close()


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main(program):
    program = os.path.abspath(program)
    if not os.access(program, os.X_OK):
        harness.fail(program + " is not an executable")
    session = harness.Session(program, ROOT)
    display = None
    try:
        session.start("1\n6\n", "Quillmap - E1M6")
        display = Display(session.env["DISPLAY"])
        screen = display.describe() + ("" if session.xvfb is None else ", an Xvfb started for this run")
        pid = session.proc.pid
        session.move(639, 479)  # park the pointer in the corner to see the empty map
        a, b = empty_spots(session.screen(), 2)
        rows = []

        session.move(*a)
        time.sleep(1.0)
        rows.append(("Idle, pointer over the map", *cpu_use(pid)))

        samples, reads = measure_latency(session, display, a, b)

        thing = thing_to_click(session.original)
        session.move(*thing)
        time.sleep(0.5)
        session.xdotool("mousedown", "1")
        time.sleep(1.0)
        rows.append(("left button held (release wait)", *cpu_use(pid)))
        session.xdotool("mouseup", "1")
        time.sleep(0.3)
        session.click(1)  # the drop, back where the thing was
        harness.wait_until(lambda: session.wad() != session.original, 10, "the drop in doom.wad")

        session.move(*thing)
        time.sleep(0.5)
        session.click(3)
        time.sleep(1.0)
        shot = session.screen()
        border = sum(1 for x in range(110, 530) if session.pixel(shot, x, 100) != (0, 0, 0))
        if border < 400:
            harness.fail("the picker did not open (%d lit pixels on its top edge)" % border)
        rows.append(("picker open", *cpu_use(pid)))
    finally:
        if display is not None:
            display.close()
        session.close()

    cores = os.cpu_count()
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 "unknown CPU")
    print("Machine: %s, %d cores; screen %s" % (model, cores, screen))
    print()
    print("%-36s %12s %10s" % ("state (%d s each)" % MEASURE_S, "CPU of a core", "target"))
    for name, percent, ticks in rows:
        verdict = "met" if ticks <= CPU_TARGET_TICKS else "NOT MET"
        print("%-36s %11.3f%% %2d ticks, <= %d %s" % (name, percent, ticks, CPU_TARGET_TICKS, verdict))
    tick_percent = 100.0 / os.sysconf("SC_CLK_TCK") / MEASURE_S
    print("(CPU resolution: one clock tick, %.2f%% over %g s)" % (tick_percent, MEASURE_S))
    print()
    read_ms = 1000 * statistics.median(reads)
    print("pointer move to crosshair on screen, %d moves:" % len(samples))
    latency_met = max(samples) <= LATENCY_TARGET_MS and statistics.median(samples) <= LATENCY_MEDIAN_TARGET_MS
    print("  median %.1f ms, 90th %.1f ms, max %.1f ms, min %.1f ms (target: median <= %g ms, every move <= %g ms, %s)"
          % (statistics.median(samples), percentile(samples, 0.9), max(samples), min(samples),
             LATENCY_MEDIAN_TARGET_MS, LATENCY_TARGET_MS, "met" if latency_met else "NOT MET"))
    print("  resolution: one pixel read takes %.2f ms (median), one pointer query less" % read_ms)
    print()
    print("continuous motion, %d moves of %d picture pixels with no pause (E1M6, the largest empty square):"
          % (CONTINUOUS_MOVES, CONTINUOUS_STEP))
    print("| scale | window | median | 90th | max | read | target | µs/move editor + X | recvmsg (empty) / calls per move |")
    print("|---|---|---|---|---|---|---|---|---|")
    continuous_met = True
    for scale in LATENCY_SCALES:
        moving, reads, side, per_move, calls = continuous_latency(program, scale)
        median, worst = statistics.median(moving), max(moving)
        verdict = "-"
        if scale == TARGET_SCALE:
            met = median <= CONTINUOUS_MEDIAN_TARGET_MS and worst <= CONTINUOUS_MAX_TARGET_MS
            continuous_met = continuous_met and met
            verdict = "median <= %g, max <= %g ms: %s" % (CONTINUOUS_MEDIAN_TARGET_MS, CONTINUOUS_MAX_TARGET_MS,
                                                       "met" if met else "NOT MET")
        cost = " + ".join("%.0f" % us for us in per_move)
        counted = "-" if calls is None else "%.1f (%.1f empty) / %.1f" % tuple(c / TRACED_MOVES for c in calls)
        print("| %d | %dx%d | %.1f ms | %.1f ms | %.1f ms | %.2f ms | %s | %s | %s |" % (
            scale, 640 * scale, 480 * scale, median, percentile(moving, 0.9), worst,
            1000 * statistics.median(reads), verdict, cost, counted))
    print()
    print("wheel step to the new picture on the screen, scale %d, %d steps (in and out in turn):"
          % (WHEEL_SCALE, WHEEL_STEPS))
    print("| level | median | 90th | max | read | target |")
    print("|---|---|---|---|---|---|")
    wheel_met = True
    for level in WHEEL_LEVELS:
        if not os.path.exists(harness.FREEDOOM2 if level.startswith("MAP") else harness.FREEDOOM):
            print("| %s | - | - | - | - | game file not installed |" % level)
            continue
        steps, reads = wheel_latency(program, level)
        median, worst = statistics.median(steps), max(steps)
        met = median <= WHEEL_MEDIAN_TARGET_MS and worst <= WHEEL_MAX_TARGET_MS
        wheel_met = wheel_met and met
        print("| %s | %.1f ms | %.1f ms | %.1f ms | %.2f ms | median <= %g, max <= %g ms: %s |" % (
            level, median, percentile(steps, 0.9), worst, 1000 * statistics.median(reads), WHEEL_MEDIAN_TARGET_MS,
            WHEEL_MAX_TARGET_MS, "met" if met else "NOT MET"))
    print("(load average %s)" % " ".join("%.1f" % x for x in os.getloadavg()))
    failed = (any(ticks > CPU_TARGET_TICKS for _, _, ticks in rows) or not latency_met or not continuous_met
              or not wheel_met)
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: python3 bench/idle_cost.py build/quillmap")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
