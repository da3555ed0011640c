"""What the click- and key-to-disk benchmarks share: input sent through XTest on
a connection of our own, the program under strace stopping only at fdatasync,
the moments the game file's syncs returned, and the figures printed per case."""

import ctypes
import statistics
import time

TARGET_MS = 20.0


class Sender:
    """Button and key events through XTest, on a connection of our own."""

    def __init__(self, name):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(name.encode())

    def button(self, pressed):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if pressed else 0, 0)
        self.x11.XSync(self.display, 0)

    def click(self):
        """The left button pressed and released; the time of the release."""
        self.button(True)
        time.sleep(0.03)
        self.button(False)
        return time.time()

    def key(self, name):
        """The key pressed and released; the time of the press."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XSync(self.display, 0)
        pressed = time.time()
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XSync(self.display, 0)
        return pressed


def traced(program, log):
    """The program under strace, each fdatasync logged with its clock time and duration."""
    return ["strace", "--seccomp-bpf", "-f", "-ttt", "-T", "-y", "-e", "trace=fdatasync", "-o", log, program]


def synced(log):
    """The moments the game file's syncs returned."""
    moments = []
    waiting = set()  # threads whose sync of the game file another thread's line cut in two
    for line in open(log):
        fields = line.split()
        # PID 1734567890.123456 fdatasync(3</path/doom.wad>) = 0 <0.004321>
        if "fdatasync(" in line and "/doom.wad>" in line:
            if "<unfinished" in line:
                waiting.add(fields[0])
            elif "= 0" in line:
                moments.append(float(fields[1]) + float(fields[-1].strip("<>")))
        # PID 1734567890.127777 <... fdatasync resumed>) = 0 <0.004321>: stamped at its return
        elif "fdatasync resumed>" in line and fields[0] in waiting:
            waiting.discard(fields[0])
            if "= 0" in line:
                moments.append(float(fields[1]))
    return sorted(moments)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def figures(times):
    """Median, 90th percentile, maximum and the target's verdict; and whether it was met."""
    median = statistics.median(times)
    met = median < TARGET_MS
    return "%8.2f %8.2f %8.2f  median < %g ms %s" % (median, percentile(times, 0.9), max(times), TARGET_MS,
                                                    "met" if met else "NOT MET"), met
