"""Runs the built program in a real window under Xvfb and drives it through XTest.

QUILLMAP_TEST_DISPLAY names an existing X display (for example :0) to use
instead of starting an Xvfb of our own."""

import atexit
import ctypes
import hashlib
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
    """condition's first true value; the looks start quick and slow down to 20 a second."""
    deadline = time.monotonic() + timeout_s
    pause = 0.002
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            fail("timed out waiting for " + what)
        time.sleep(pause)
        pause = min(2 * pause, 0.05)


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


def things_of(data, span):
    start, end = span
    records = []
    for at in range(start, end - 9, 10):
        x, y, angle, kind, flags = struct.unpack_from("<hhHHH", data, at)
        records.append({"offset": at, "x": x, "y": y, "type": kind, "flags": flags, "angle": angle})
    return records


class ProgramViews:
    """The program's own library, asked through program_views (tests/views) for the
    views, the projection and the type list's layout: one query a line, one answer a line."""

    def __init__(self):
        tool = os.environ.get("QUILLMAP_PROGRAM_VIEWS", "")
        if not tool and len(sys.argv) > 1:
            # Run by hand with the built program: the tool is built beside it.
            tool = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "tests", "program_views")
        if not os.access(tool, os.X_OK):
            fail("no program_views at %r (QUILLMAP_PROGRAM_VIEWS names it)" % tool)
        self.proc = subprocess.Popen([tool], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.folders = {}

    def ask(self, *words):
        self.proc.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().split()
        if not answer or answer[0] == "error":
            fail("program_views %s: %s" % (" ".join(str(w) for w in words), " ".join(answer) or "no answer"))
        return answer

    def numbers(self, *words):
        return tuple(int(n) for n in self.ask(*words))

    def folder_of(self, data):
        """A folder whose doom.wad holds data, one for each content."""
        key = hashlib.sha1(data).digest()
        if key not in self.folders:
            folder = tempfile.mkdtemp(prefix="quillmap-views-")
            atexit.register(shutil.rmtree, folder, True)
            with open(os.path.join(folder, "doom.wad"), "wb") as f:
                f.write(data)
            self.folders[key] = folder
        return self.folders[key]


_views = None


def views():
    global _views
    if _views is None:
        _views = ProgramViews()
    return _views


# A view is (scale, xOffset, yOffset), as the program holds it.
def level_view(data, marker):
    """The view the program opens the level of this game file in."""
    return views().numbers("level", marker, views().folder_of(data))


def table_view(marker):
    """The level table's view of the level; None when it has no row."""
    answer = views().ask("row", marker)
    return None if answer == ["none"] else tuple(int(n) for n in answer)


def project(view, x, y):
    """The screen point of the stored position (x, y)."""
    return views().numbers("project", *view, x, y)


def unproject(view, px, py):
    """The stored position that a drop on the pixel writes."""
    return views().numbers("unproject", *view, px, py)


def zoomed_about(view, px, py, scale):
    return views().numbers("zoom", *view, px, py, scale)


def panned_by(view, columns, rows):
    """The view moved by whole pixels: positive, the map further right and further down."""
    return views().numbers("pan", *view, columns, rows)


def list_place(index):
    """Where the type list shows entry index (1 on): (page, x, y), its page (0 on)
    and the top-left corner of its name."""
    return views().numbers("entry", index)


def palette():
    """The 16 colours as (r, g, b)."""
    values = views().numbers("palette")
    return [tuple(values[i:i + 3]) for i in range(0, 48, 3)]


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, all that is read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class XConnection:
    """A connection of our own to the display: pixels, the pointer's place, and
    pointer input through XTest, each one round trip with no program started."""

    def __init__(self, name):
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11, self.xtst = x11, xtst
        self.display = x11.XOpenDisplay(name.encode())
        if not self.display:
            fail("cannot open the display " + name)
        self.root = x11.XDefaultRootWindow(self.display)

    def rgb(self, x, y, width, height):
        """The screen's pixels in the rectangle, as r, g, b bytes row after row."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            fail("XGetImage of %dx%d+%d+%d failed" % (width, height, x, y))
        info = image.contents
        if info.bits_per_pixel != 32 or (info.red_mask, info.green_mask, info.blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            self.x11.XDestroyImage(image)
            fail("the display's pixels are not 32-bit rgb")
        line = info.bytes_per_line
        data = ctypes.string_at(info.data, line * height)
        self.x11.XDestroyImage(image)
        packed = b"".join(data[row * line:row * line + 4 * width] for row in range(height))
        pixels = bytearray(3 * width * height)
        pixels[0::3], pixels[1::3], pixels[2::3] = packed[2::4], packed[1::4], packed[0::4]
        return bytes(pixels)

    def pointer(self):
        """The pointer's place on the screen."""
        windows = [ctypes.c_ulong(0), ctypes.c_ulong(0)]
        places = [ctypes.c_int(0) for _ in range(4)]
        mask = ctypes.c_uint(0)
        self.x11.XQueryPointer(self.display, self.root, *(ctypes.byref(v) for v in windows + places + [mask]))
        return places[0].value, places[1].value

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def button(self, button, pressed):
        self.xtst.XTestFakeButtonEvent(self.display, button, 1 if pressed else 0, 0)
        self.x11.XSync(self.display, 0)

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None


class Session:
    """One display, one work folder with a copy of the game file (freedoom1.wad by
    default) and both catalogues, one program run."""

    def __init__(self, program, root, game=FREEDOOM, scale=1, size="1024x768"):
        if not os.path.exists(game):
            skip(game + " is not installed")
        require_tools("xdotool")
        display, self.xvfb = start_display(size)
        self.x = XConnection(display)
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
        environment = {k: v for k, v in os.environ.items() if k != "QUILLMAP_PROGRAM_VIEWS"}
        self.env = dict(environment, DISPLAY=display, QUILLMAP_SCALE=str(scale), HOME=self.home, XDG_STATE_HOME=self.state,
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"), XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"))
        self.proc = None
        # The run whose end ends every wait for its picture.
        self.watched = None
        self.window = None
        self.origin = (0, 0)

    def start(self, answers, title):
        self.proc = subprocess.Popen([self.program], cwd=self.work, env=self.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.proc.stdin.write(answers.encode())
        self.proc.stdin.flush()
        self.watched = self.proc
        self.take_window(wait_until(lambda: self.find_window(title), 30, "the window " + title))
        # The first presented frame shows the map: wait for lit pixels.
        wait_until(lambda: self.lit_pixels() > 3500, 30, "the first frame")
        marker = title.split(" - ")[-1]
        first = things_of(self.original, lumps_of(self.original, marker)["THINGS"])[0]
        self.wait_for_pointer_at(*project(level_view(self.original, marker), first["x"], first["y"]))

    def take_window(self, window):
        """Makes window the one that moves and screenshots refer to; its size as (width, height)."""
        values = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        self.window = window
        self.origin = (int(values["X"]), int(values["Y"]))
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def pointer_at(self):
        """The pixel of the picture under the pointer."""
        x, y = self.x.pointer()
        return (x - self.origin[0]) // self.scale, (y - self.origin[1]) // self.scale

    def wait_for_pointer_at(self, x, y, what="the pointer on the first THINGS record"):
        """Until the program has placed the pointer on (x, y): a move made before
        that would be undone by the program's own placing."""
        wait_until(lambda: self.pointer_at() == (x, y), 30, "%s at (%d, %d)" % (what, x, y))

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

    def point(self, x, y):
        """Moves the pointer onto the picture's pixel (x, y)."""
        self.x.move(self.origin[0] + x * self.scale + self.scale // 2, self.origin[1] + y * self.scale + self.scale // 2)

    def wait_for(self, condition, what):
        """True once condition holds; False when the watched run ended first."""
        def seen():
            return condition() or (self.watched is not None and self.watched.poll() is not None and "ended")
        return wait_until(seen, 10, what) is True

    def program_pid(self):
        """The watched run's program: the process itself, or the one a tracer started."""
        program = os.path.realpath(self.program)
        pending = [self.watched.pid]
        while pending:
            pid = pending.pop()
            try:
                if os.path.realpath("/proc/%d/exe" % pid) == program:
                    return pid
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    pending += [int(child) for child in f.read().split()]
            except OSError:
                pass
        return None

    def asleep(self, pid, last):
        """Whether the program's thread sleeps and has not woken since the last look (last[0])."""
        try:
            with open("/proc/%d/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/status" % pid) as f:
                switches = next(line for line in f if line.startswith("voluntary_ctxt_switches"))
        except (OSError, StopIteration):
            return True  # ended
        same = state == "S" and switches == last[0]
        last[0] = switches if state == "S" else None
        return same

    def move(self, x, y):
        """Moves the pointer onto (x, y) and waits until the program's crosshair
        stands there and the program sleeps again: it has read the pointer there
        in a pass of its own (it reads the position before the buttons, so a press
        taken in the pass that took the move would act at the old place), and a
        press sent now is seen there. False when the run ended first."""
        if self.pointer_at() == (x, y):
            return True
        self.point(x, y)
        if not self.wait_for(lambda: self.crosshair_at(x, y), "the crosshair at (%d, %d)" % (x, y)):
            return False
        pid = self.program_pid()
        last = [None]
        return pid is None or self.wait_for(lambda: self.asleep(pid, last), "the program asleep at (%d, %d)" % (x, y))

    def pick_up(self, x, y):
        """The left button on the thing at (x, y), until the carry label shows it:
        a move sent before that could be taken with the press. False when the run ended first."""
        if not self.move(x, y):
            return False
        before = self.pixels(0, 0, 640, 8)
        self.click(1)
        return self.wait_for(lambda: self.pixels(0, 0, 640, 8) != before, "the pick-up at (%d, %d)" % (x, y))

    def drop(self, x, y):
        """The left button at (x, y), once the crosshair stands there. False when the run ended first."""
        if not self.move(x, y):
            return False
        self.click(1)
        return True

    def click(self, button):
        """A press and its release at once: the program keeps a release back until it has seen the press."""
        self.x.button(button, True)
        self.x.button(button, False)

    def choose(self, index, back_at, opener=None):
        """The right button (or opener) at back_at, where the pointer stands, opens
        the type list; the entry is chosen there, and the pointer is back at back_at."""
        if opener is None:
            self.click(3)
        else:
            opener()
        # The list puts the pointer in its middle, where no move of ours may come first.
        wait_until(lambda: self.pointer_at() != back_at, 10, "the type list's pointer")
        page, x, y = list_place(index)
        panel = (100, 100, 441, 293)
        for _ in range(page):
            before = self.pixels(*panel)
            self.click(3)
            wait_until(lambda: self.pixels(*panel) != before, 10, "the next page of the list")
        highlight = palette()[3]

        def show(entry):
            # The name under the pointer is drawn in colour 3: the list has seen the pointer there.
            _, x, y = list_place(entry)
            self.point(x + 5, y + 2)
            name = (x, y, 8 * 8, 8)
            wait_until(lambda: highlight in self.rgb_points(*name), 10, "entry %d highlighted" % entry)

        if page == 0 and (x, y) == list_place(1)[1:]:
            # The list opens with position 0 taken as highlighted, though nothing is drawn
            # so: a first look that finds the pointer there draws nothing until it moves.
            show(index + 1)
        show(index)
        self.click(1)
        self.wait_for_pointer_at(*back_at, what="the pointer back")

    def key(self, name):
        self.xdotool("key", name)

    def pixels(self, x, y, width, height):
        """The picture's pixels in the rectangle, as r, g, b bytes row after row; the
        reads of the picture take the window at scale 1, as the tests run it."""
        return self.x.rgb(self.origin[0] + x, self.origin[1] + y, width, height)

    def rgb_points(self, x, y, width, height):
        data = self.pixels(x, y, width, height)
        return {tuple(data[i:i + 3]) for i in range(0, len(data), 3)}

    def screen(self):
        """The window's 640 x 480 pixels: (width, height, r, g, b bytes row after row)."""
        return 640, 480, self.pixels(0, 0, 640, 480)

    def crosshair_at(self, x, y):
        """Whether the program's crosshair is drawn at (x, y): its arms, 7 pixels
        each way, show each pixel in the colour opposite (index xor 15) to a
        neighbour beside the arm, as the screen under them is mostly plain."""
        colours = palette()
        index = {colour: i for i, colour in enumerate(colours)}
        left, top = max(x - 8, 0), max(y - 8, 0)
        width, height = min(x + 9, 640) - left, min(y + 9, 480) - top
        data = self.pixels(left, top, width, height)

        def at(px, py):
            # Out of the picture, or in the label rows, whose text would pass for an arm.
            if not (left <= px < left + width and top <= py < top + height) or py < 28:
                return None
            i = 3 * ((py - top) * width + px - left)
            return index.get(tuple(data[i:i + 3]))

        for arm, beside in (((1, 0), (0, 1)), ((0, 1), (1, 0))):
            seen = matched = 0
            for d in list(range(-7, -1)) + list(range(2, 8)):
                px, py = x + arm[0] * d, y + arm[1] * d
                pixel = at(px, py)
                if pixel is None:
                    continue
                seen += 1
                sides = (at(px + beside[0], py + beside[1]), at(px - beside[0], py - beside[1]))
                matched += any(side is not None and pixel == side ^ 15 for side in sides)
            if seen < 4 or 3 * matched < 2 * seen:
                return False
        return True

    def pixel(self, shot, x, y):
        width, _, pixels = shot
        at = 3 * (y * width + x)
        return tuple(pixels[at:at + 3])

    def lit_pixels(self):
        pixels = self.screen()[2]
        count = len(pixels) // 3
        lit = 0
        for channel in range(3):
            lit |= int.from_bytes(pixels[channel::3], "little")
        return count - lit.to_bytes(count, "little").count(0)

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

    def escape_unchanged(self):
        """ESC ends the run with thanks and 0, the game file as it was."""
        self.key("Escape")
        code, out, _ = self.finish()
        if code != 0 or "Thank you" not in out:
            fail("ESC: exit code %d, output %r" % (code, out))
        if self.wad() != self.original:
            fail("doom.wad changed without an edit")

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.x.close()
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


def game_folder(folder, data, root):
    """A new folder holding data as doom.wad, beside the catalogue."""
    os.mkdir(folder)
    with open(folder + "/doom.wad", "wb") as f:
        f.write(data)
    shutil.copyfile(root + "/data/EDITOR.DAT", folder + "/EDITOR.DAT")
    return folder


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
