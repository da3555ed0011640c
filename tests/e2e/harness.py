"""Runs the built program in a real window under Xvfb and drives it with xdotool.

QUILLMAP_TEST_DISPLAY names an existing X display (for example :0) to use
instead of starting an Xvfb of our own."""

import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

FREEDOOM = "/usr/share/games/doom/freedoom1.wad"
FREEDOOM2 = "/usr/share/games/doom/freedoom2.wad"

# scale, xOffset, yOffset of each row of the level table; python_tables_test checks
# them against it, and tests/views/check_harness.py checks the formulas below
# against the program on every level of freedoom1 and freedoom2
VIEWS = {
    "E1M1": (8, -1556, 984), "E1M2": (9, 232, 5360), "E1M3": (7, 872, 2456), "E1M4": (7, -632, 5120),
    "E1M5": (7, -176, 5176), "E1M6": (11, 432, 5224), "E1M7": (8, -224, 3328), "E1M8": (11, 528, 7176),
    "E1M9": (7, -1296, 4328), "E2M1": (5, -2000, 3448), "E2M2": (12, -176, 7264), "E2M3": (6, -1016, 4736),
    "E2M4": (8, -32, 3358), "E2M5": (8, 1680, 5184), "E2M6": (11, 608, 6200), "E2M7": (7, -2104, 5048),
    "E2M8": (11, 896, 4264), "E2M9": (6, -1528, 3616), "E3M1": (10, 512, 5032), "E3M2": (10, -376, 6112),
    "E3M3": (7, -440, 4552), "E3M4": (9, 184, 4104), "E3M5": (10, 824, 5328), "E3M6": (13, 588, 5708),
    "E3M7": (9, 32, 5008), "E3M8": (9, 224, 5112), "E3M9": (13, 584, 6432),
}


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def skip(message):
    print("SKIP: " + message)
    sys.exit(0)


def require_tools(*tools):
    """Skips the test when one of these programs is not installed."""
    for tool in tools:
        if shutil.which(tool) is None:
            skip(tool + " is not installed")


def start_display(size="1024x768"):
    """The display to run on and the Xvfb started for it (None when QUILLMAP_TEST_DISPLAY names one)."""
    named = os.environ.get("QUILLMAP_TEST_DISPLAY", "")
    if named:
        probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=named),
                               capture_output=True, timeout=30)
        if probe.returncode != 0:
            fail("no display answers at QUILLMAP_TEST_DISPLAY=" + named)
        return named, None
    return start_xvfb(size=size)


def start_xvfb(*options, size="1024x768"):
    """A new Xvfb with a screen of the size (1024x768 unless said): its display name and its process.

    -noreset: by default the server resets when its last client leaves, and a
    program that connects during the reset has its connection closed under it."""
    if shutil.which("Xvfb") is None:
        skip("Xvfb is not installed")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24", "-nolisten", "tcp", "-noreset", *options],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return ":" + number.decode().strip(), xvfb


def wait_until(condition, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def int16(value):
    value &= 0xFFFF
    return value - 0x10000 if value >= 0x8000 else value


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def project(view, x, y):
    scale, x_offset, y_offset = view
    xl, xh = x & 0xFF, (x >> 8) & 0xFF
    yl, yh = y & 0xFF, (y >> 8) & 0xFF
    bx = int16((((xh + 10) % 256) << 8) | xl)
    by = int16((((yh + 10) % 256) << 8) | yl)
    return trunc_div(bx + x_offset, scale), trunc_div(y_offset - by, scale)


def unproject(view, px, py):
    scale, x_offset, y_offset = view
    a = int16(px * scale)
    b = int16(py * scale)
    return a - x_offset - 2560, y_offset - b - 2560


def lumps_of(data, marker):
    """The THINGS span of the level: (start, end) as the program finds it."""
    directory = struct.unpack_from("<i", data, 8)[0]
    count = struct.unpack_from("<i", data, 4)[0]
    entries = []
    for i in range(count):
        pos, size, name = struct.unpack_from("<ii8s", data, directory + 16 * i)
        entries.append((pos, size, name.split(b"\0")[0].decode("latin-1")))
    at = next(i for i, e in enumerate(entries) if e[2] == marker)
    spans = {}
    for i in range(at + 1, len(entries)):
        name = entries[i][2]
        if name in ("THINGS", "LINEDEFS", "VERTEXES") and name not in spans:
            # a lump ends at its own size, or at the next entry's lump when that begins inside it
            start, size, following = entries[i][0], entries[i][1] & 0xFFFFFFFF, entries[i + 1][0]
            end = min(start + size, 0x7FFFFFFF)
            spans[name] = (start, min(end, following) if following > start else end)
        if len(spans) == 3:
            break
    return spans


def fitted_view(data, spans):
    """The view fitted to the level's vertices, worked out here from the file."""
    start, end = spans["VERTEXES"]
    xs, ys = [], []
    for at in range(start, end - 3, 4):
        x, y = struct.unpack_from("<hh", data, at)
        xs.append(int16(x + 2560))
        ys.append(int16(y + 2560))
    scale = min(51, max((max(xs) - min(xs)) // 624, (max(ys) - min(ys)) // 448) + 1)
    return storable((scale, 320 * scale - trunc_div(min(xs) + max(xs), 2),
                     248 * scale + trunc_div(min(ys) + max(ys), 2)))


def storable(view):
    """The view nearest to view at its scale in which every pixel unprojects into 16 bits:
    a level at the range's edge meets the screen's edge."""
    scale, x_offset, y_offset = view
    return scale, min(max(x_offset, 639 * scale - 32767), 32768), min(max(y_offset, 479 * scale - 32768), 32767)


def zoomed_about(view, px, py, scale):
    """The view at scale with the centre of the pointer's cell kept under it, made storable."""
    old, x_offset, y_offset = view
    map_x = px * old + old // 2 - x_offset
    map_y = y_offset - py * old - old // 2
    return storable((scale, px * scale + scale // 2 - map_x, map_y + py * scale + scale // 2))


def level_view(data, marker):
    """The view the program shows the level in: the table's when it frames every
    vertex, else the fitted one."""
    spans = lumps_of(data, marker)
    view = VIEWS.get(marker)
    if view is not None:
        start, end = spans["VERTEXES"]
        points = (project(view, *struct.unpack_from("<hh", data, at)) for at in range(start, end - 3, 4))
        if all(0 <= px < 640 and 0 <= py < 480 for px, py in points):
            return view
    return fitted_view(data, spans)


def things_of(data, span):
    start, end = span
    records = []
    for at in range(start, end - 9, 10):
        x, y, angle, kind, flags = struct.unpack_from("<hhHHH", data, at)
        records.append({"offset": at, "x": x, "y": y, "type": kind, "flags": flags, "angle": angle})
    return records


class Session:
    """One display, one work folder with a copy of the game file (freedoom1.wad by
    default) and both catalogues, one program run."""

    def __init__(self, program, root, game=FREEDOOM, scale=1, size="1024x768"):
        if not os.path.exists(game):
            skip(game + " is not installed")
        require_tools("xdotool", "import", "convert")
        display, self.xvfb = start_display(size)
        self.program = program
        self.root = root
        self.work = tempfile.mkdtemp(prefix="quillmap-e2e-")
        shutil.copyfile(game, os.path.join(self.work, "doom.wad"))
        for catalogue in ("EDITOR.DAT", "EDITOR2.DAT"):
            shutil.copyfile(os.path.join(root, "data", catalogue), os.path.join(self.work, catalogue))
        with open(os.path.join(self.work, "doom.wad"), "rb") as f:
            self.original = f.read()
        self.scale = scale
        # The program keeps its journal under HOME's state folder: a scratch one, apart from the game file's.
        self.home = tempfile.mkdtemp(prefix="quillmap-e2e-home-")
        self.state = os.path.join(self.home, "state")
        self.env = dict(os.environ, DISPLAY=display, QUILLMAP_SCALE=str(scale), HOME=self.home, XDG_STATE_HOME=self.state,
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"), XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"))
        self.proc = None
        self.window = None
        self.origin = (0, 0)

    def start(self, answers, title):
        self.proc = subprocess.Popen([self.program], cwd=self.work, env=self.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.proc.stdin.write(answers.encode())
        self.proc.stdin.flush()
        self.take_window(wait_until(lambda: self.find_window(title), 30, "the window " + title))
        # The first presented frame shows the map: wait for lit pixels.
        wait_until(lambda: self.lit_pixels() > 500, 30, "the first frame")
        marker = title.split(" - ")[-1]
        first = things_of(self.original, lumps_of(self.original, marker)["THINGS"])[0]
        self.wait_for_pointer_at(*project(level_view(self.original, marker), first["x"], first["y"]))

    def take_window(self, window):
        """Makes window the one that moves and screenshots refer to; its size as (width, height)."""
        values = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        self.window = window
        self.origin = (int(values["X"]), int(values["Y"]))
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_for_pointer_at(self, x, y):
        """Until the program has placed the pointer on (x, y): a move made before
        that would be undone by the program's own placing."""
        def placed():
            values = dict(line.split("=") for line in self.xdotool("getmouselocation", "--shell").split())
            return ((int(values["X"]) - self.origin[0]) // self.scale,
                    (int(values["Y"]) - self.origin[1]) // self.scale) == (x, y)
        wait_until(placed, 30, "the pointer on the first THINGS record at (%d, %d)" % (x, y))

    def find_window(self, title):
        result = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], env=self.env,
                                capture_output=True, text=True)
        ids = result.stdout.split()
        return ids[0] if ids else None

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            fail("xdotool " + " ".join(args) + ": " + result.stderr)
        return result.stdout

    def move(self, x, y):
        self.xdotool("mousemove", "--sync", str(self.origin[0] + x), str(self.origin[1] + y))
        time.sleep(0.15)

    def click(self, button):
        self.xdotool("mousedown", str(button))
        time.sleep(0.2)
        self.xdotool("mouseup", str(button))
        time.sleep(0.3)

    def key(self, name):
        self.xdotool("key", name)

    def screen(self):
        """The window's 640 x 480 pixels as rows of (r, g, b)."""
        ppm = subprocess.run(["import", "-window", "root", "-crop",
                              "640x480+%d+%d" % self.origin, "-depth", "8", "ppm:-"],
                             env=self.env, capture_output=True, timeout=30).stdout
        parts = ppm.split(b"\n", 3)
        width, height = map(int, parts[1].split())
        pixels = parts[3]
        return width, height, pixels

    def pixel(self, shot, x, y):
        width, _, pixels = shot
        at = 3 * (y * width + x)
        return tuple(pixels[at:at + 3])

    def lit_pixels(self):
        width, height, pixels = self.screen()
        return sum(1 for i in range(0, len(pixels), 3 * 7) if pixels[i] or pixels[i + 1] or pixels[i + 2])

    def wad(self):
        with open(os.path.join(self.work, "doom.wad"), "rb") as f:
            return f.read()

    def close_window(self):
        """Asks the window to close, as a window manager's close button does."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(self.window)
        event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, int(self.window), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def finish(self, timeout_s=30):
        try:
            out, err = self.proc.communicate(timeout=timeout_s)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("the program did not end")
        return self.proc.returncode, out.decode("latin-1"), err.decode("latin-1")

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.rmtree(self.home, ignore_errors=True)


class FolderRun:
    """A program run (self.proc) in a folder of its own (self.folder)."""

    def ended(self):
        return self.proc.poll() is not None

    def wad(self):
        with open(self.folder + "/doom.wad", "rb") as f:
            return f.read()


def changed_offsets(old, new):
    if len(old) != len(new):
        fail("the file changed its size from %d to %d" % (len(old), len(new)))
    return [i for i in range(len(old)) if old[i] != new[i]] if old != new else []


def diff_regions(old, new):
    """Offsets where the two files differ, found quickly on large files."""
    if len(old) != len(new):
        fail("the file changed its size from %d to %d" % (len(old), len(new)))
    offsets = []
    block = 65536
    for start in range(0, len(old), block):
        if old[start:start + block] != new[start:start + block]:
            offsets.extend(i for i in range(start, min(start + block, len(old))) if old[i] != new[i])
    return offsets
