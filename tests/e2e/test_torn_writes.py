"""Faults during write-backs in a real window: the process killed as a write or a
sync starts, writes failing with "no space" or an I/O error, real short writes at
a file-size limit, and ending signals sent between a torn write and its undo.
After every run each record is old or new, every completed edit is in the file,
and no other byte differs."""

import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import time

import harness

# pwrite64(fd, "bytes", count, offset) = result, as strace writes it
WRITE_CALL = re.compile(r'^pwrite64\(\d+, ".*", (\d+), (\d+)\) += (-?\d+(?: [A-Z]+)?)', re.M)

# Records 1 to 4 at map y -3000, then three editable things on that row, each
# moved straight down on the screen to row 250.
MAP_Y = -3000
COLUMNS = (20, 40, 60)
TARGET_ROW = 250
THINGS_AT = 1000  # the THINGS lump's place in the file


def map_x(column):
    return 1000 + 8 * column


def thing(x, y, angle, kind, flags):
    return struct.pack("<hhHHH", x, y, angle, kind, flags)


def entry(position, size, name):
    return struct.pack("<ii8s", position, size, name.encode())


def originals():
    return [(map_x(c), MAP_Y, 90 * n, 3001, 0x0C04 + n) for n, c in enumerate(COLUMNS)]


def fixture_file():
    """A PWAD with E1M1: records 1 to 4, then the three things to move."""
    records = [thing(map_x(i), MAP_Y, 0, 1, 7) for i in range(4)]
    records += [thing(*t) for t in originals()]
    things = b"".join(records)
    vertexes = struct.pack("<hhhhhh", -500, -3500, 1500, -3500, 1500, -2500)
    linedefs = struct.pack("<HHhhhhh", 0, 1, 4, 0, 0, 0, -1) + struct.pack("<HHhhhhh", 1, 2, 1, 0, 0, 0, -1)
    data = bytearray(b"\0" * 12)
    data += b"\xA5" * (THINGS_AT - len(data))  # filler, so a changed byte there shows
    lumps = []
    for name, body in (("E1M1", b""), ("THINGS", things), ("LINEDEFS", linedefs), ("SIDEDEFS", b"\0" * 30),
                       ("VERTEXES", vertexes), ("SEGS", b"\0" * 12)):
        lumps.append((len(data), len(body), name))
        data += body
    directory = len(data)
    for position, size, name in lumps:
        data += entry(position, size, name)
    data += b"TRAILER!" * 16  # bytes after the directory that must not change either
    data[0:12] = b"PWAD" + struct.pack("<ii", len(lumps), directory)
    return bytes(data)


_view = None


def view():
    """The view the program opens the fixture's E1M1 in."""
    global _view
    if _view is None:
        _view = harness.level_view(fixture_file(), "E1M1")
    return _view


def fixture():
    """The file, and records 1 to 3 of the things to move as they are and as their moves write them."""
    data = fixture_file()
    old = [bytes(data[record_at(n):record_at(n) + 10]) for n in (1, 2, 3)]
    new = []
    for n, (x, y, angle, kind, flags) in enumerate(originals(), start=1):
        mx, my = harness.unproject(view(), *target(n))
        new.append(thing(mx, my, angle, kind, flags))
    return data, old, new


def record_at(n):
    return THINGS_AT + 10 * (n + 3)


def first_point():
    """Record 1's screen point, where the program puts the pointer."""
    return harness.project(view(), map_x(0), MAP_Y)


def source(n):
    return harness.project(view(), map_x(COLUMNS[n - 1]), MAP_Y)


def target(n):
    return source(n)[0], TARGET_ROW


class Run(harness.FolderRun):
    """One program run in the shared Xvfb display on a fresh copy of the fixture."""

    def __init__(self, session, command, preexec=None):
        self.session = session
        shutil.rmtree(session.work + "/run", ignore_errors=True)
        shutil.rmtree(session.state, ignore_errors=True)  # no journal of an earlier run
        os.mkdir(session.work + "/run")
        self.folder = session.work + "/run"
        with open(self.folder + "/doom.wad", "wb") as f:
            f.write(session.original)
        shutil.copyfile(session.root + "/data/EDITOR.DAT", self.folder + "/EDITOR.DAT")
        # A display that refuses the very first connection is tried once more.
        for attempt in (1, 2):
            self.proc = subprocess.Popen(command, cwd=self.folder, env=session.env, preexec_fn=preexec,
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.proc.stdin.write(b"1\n1\n")
            self.proc.stdin.flush()
            session.watched = self.proc
            window = harness.wait_until(lambda: self.session.find_window("Quillmap - E1M1") or self.ended(), 30,
                                        "the window")
            if window is not True:
                break
            code, out, err = self.finish()
            if attempt == 2 or "Cannot open the graphics window" not in out:
                harness.fail("the program ended before its window opened: %r" % ((code, out, err),))
        session.take_window(window)
        # The map is shown once the cross of the last thing is lit.
        sx, sy = source(3)
        harness.wait_until(lambda: session.pixels(sx + 1, sy, 1, 1) != b"\0\0\0", 30, "the crosses")
        session.wait_for_pointer_at(*first_point())

    def move_thing(self, n, new_record):
        """Picks thing n up and drops it at its target; True once the edit is in
        the file, False when the program ended without it."""
        session = self.session
        if session.pick_up(*source(n)):
            session.drop(*target(n))
        at = record_at(n)
        harness.wait_until(lambda: self.wad()[at:at + 10] == new_record or self.ended(), 15,
                           "edit %d in the file or the program's end" % n)
        return self.wad()[at:at + 10] == new_record

    def finish(self):
        if not self.ended():
            self.session.key("Escape")
        try:
            out, err = self.proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.communicate()
            harness.fail("the program did not end")
        return self.proc.returncode, out.decode("latin-1"), err.decode("latin-1")


class Tally:
    def __init__(self, original, old, new):
        self.original, self.old, self.new = original, old, new
        self.cases = 0
        self.lost = 0

    def check(self, name, data, completed, attempted):
        """Edits 1..completed must be in the file, edit `attempted` old or new,
        every other record and byte as it was."""
        self.cases += 1
        problems = []
        if len(data) != len(self.original):
            harness.fail("%s: the file changed its size" % name)
        outside = bytearray(data)
        for n in (1, 2, 3):
            outside[record_at(n):record_at(n) + 10] = self.original[record_at(n):record_at(n) + 10]
        if bytes(outside) != self.original:
            problems.append("bytes outside the records changed")
        states = []
        for n in (1, 2, 3):
            record = data[record_at(n):record_at(n) + 10]
            state = "new" if record == self.new[n - 1] else "old" if record == self.old[n - 1] else "torn"
            states.append(state)
            if state == "torn":
                problems.append("record %d is a mix: %s" % (n, record.hex()))
            elif n <= completed and state != "new":
                problems.append("completed edit %d is lost" % n)
            elif n > attempted and state != "old":
                problems.append("record %d changed without an edit" % n)
        print("%-44s records %s" % (name, " ".join(states)))
        if problems:
            self.lost += len(problems)
            print("  LOST: " + "; ".join(problems))


def run_wad(session):
    """The game file of every Run: strace traces only its calls, not the journal's."""
    return session.work + "/run/doom.wad"


def strace_command(session, program, *rules):
    command = ["strace", "-f", "-o", "/dev/null", "-e", "trace=pwrite64,fdatasync", "-P", run_wad(session)]
    for rule in rules:
        command += ["-e", rule]
    return command + [program]


def killed(code):
    return code in (-signal.SIGKILL, 128 + signal.SIGKILL)


def main(program, root):
    harness.require_tools("strace", "Xvfb", "xdotool")
    started = time.monotonic()
    session = harness.Session(program, root)
    try:
        original, old, new = fixture()
        session.original = original
        tally = Tally(original, old, new)

        # No fault: each edit is one write of its ten bytes, then one sync.
        log = session.work + "/calls.log"
        run = Run(session, ["strace", "-f", "-o", log, "-e", "trace=pwrite64,fdatasync", "-P", run_wad(session), program])
        for n in (1, 2, 3):
            if not run.move_thing(n, new[n - 1]):
                harness.fail("edit %d did not complete without a fault" % n)
        code, out, _ = run.finish()
        if code != 0 or "Thank you" not in out:
            harness.fail("no fault: exit code %d, output %r" % (code, out))
        calls = [line.split(None, 1)[1].strip() for line in open(log) if "pwrite64(" in line or "fdatasync(" in line]
        writes = [c for c in calls if c.startswith("pwrite64(")]
        if len(writes) != 3 or any(not c.endswith("= 10") for c in writes):
            harness.fail("expected three 10-byte writes, the calls were %r" % calls)
        if any(f"{record_at(n)}) = 10" not in writes[n - 1] for n in (1, 2, 3)):
            harness.fail("the writes are not at the records: %r" % writes)
        if sum(1 for c in calls if c.startswith("fdatasync(")) != 3:
            harness.fail("expected a sync after every write: %r" % calls)
        if run.wad() != original[:record_at(1)] + new[0] + new[1] + new[2] + original[record_at(3) + 10:]:
            harness.fail("the three edits did not leave exactly their records changed")

        # Killed as the K-th write or the K-th sync starts.
        for call in ("pwrite64", "fdatasync"):
            for k in (1, 2, 3):
                run = Run(session, strace_command(session, program, "inject=%s:signal=KILL:when=%d" % (call, k)))
                for n in range(1, k + 1):
                    if not run.move_thing(n, new[n - 1]):
                        break
                code, out, _ = run.finish()
                if not killed(code):
                    harness.fail("kill at %s %d: exit code %d, output %r" % (call, k, code, out))
                tally.check("killed at %s call %d" % (call, k), run.wad(), k - 1, k)

        # The K-th write fails: the report, and the record as it was.
        for error, expected_code, k in (("ENOSPC", 101, 1), ("ENOSPC", 101, 2), ("ENOSPC", 101, 3),
                                        ("EIO", 5, 2), ("EFBIG", 101, 1)):
            run = Run(session, strace_command(session, program, "inject=pwrite64:error=%s:when=%d" % (error, k)))
            for n in range(1, k + 1):
                if not run.move_thing(n, new[n - 1]):
                    break
            code, out, _ = run.finish()
            if code != expected_code or "Runtime error %d at wad/records.cpp:" % expected_code not in out:
                harness.fail("%s at write %d: exit code %d, output %r" % (error, k, code, out))
            tally.check("%s at write %d" % (error, k), run.wad(), k - 1, k)
            if run.wad()[record_at(k):record_at(k) + 10] != old[k - 1]:
                harness.fail("%s at write %d: the failed edit reached the file" % (error, k))

        # A file-size limit inside record 2, with SIGXFSZ at its default action as
        # a user's shell leaves it: the write moves the bytes below the limit and
        # then fails; the file layer puts them back.
        def limited(limit):
            def preexec():
                signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            return preexec

        # The calls are traced to the error pipe, which the limit does not touch.
        traced = ["strace", "-o", "/dev/stderr", "-e", "trace=pwrite64", "-P", run_wad(session)]
        ignored = subprocess.run(traced[:3] + ["grep", "SigIgn", "/proc/self/status"], preexec_fn=limited(1 << 20),
                                 capture_output=True, text=True).stdout.split()[-1]
        if int(ignored, 16) & (1 << (signal.SIGXFSZ - 1)):
            harness.fail("the program would start with SIGXFSZ ignored: SigIgn %s" % ignored)
        for below in range(0, 10):
            limit = record_at(2) + below
            run = Run(session, traced + [program], preexec=limited(limit))
            if not run.move_thing(1, new[0]):
                harness.fail("limit %d: edit 1, below the limit, did not complete" % limit)
            run.move_thing(2, new[1])
            code, out, err = run.finish()
            if code != 101 or "Runtime error 101 at wad/records.cpp:" not in out:
                harness.fail("limit %d: exit code %d, output %r" % (limit, code, out))
            writes = [m.groups() for m in WRITE_CALL.finditer(err)]
            # The record's write, the rest meeting the limit, and the undo of what went out.
            expected = [(10, record_at(1), "10")]
            if below:
                expected += [(10, record_at(2), str(below)), (10 - below, limit, "-1 EFBIG"),
                             (below, record_at(2), str(below))]
            else:
                expected += [(10, limit, "-1 EFBIG")]
            writes = [(int(count), int(offset), result) for count, offset, result in writes]
            if writes != expected:
                harness.fail("limit %d: not a short write and its undo: %r" % (limit, writes))
            tally.check("size limit %d bytes into record 2" % below, run.wad(), 1, 2)
            if run.wad()[record_at(2):record_at(2) + 10] != old[1]:
                harness.fail("limit %d: the failed edit reached the file" % limit)

        # A signal that ends the process, sent as the rest of the torn write starts
        # (system call 3), would act as that call returns, before the undo; it
        # must wait until the record is put back.
        limit = record_at(2) + 4
        for name in ("TERM", "INT", "HUP"):
            call = 3
            rule = "inject=pwrite64:signal=%s:when=%d" % (name, call)
            run = Run(session, traced + ["-e", rule, program], preexec=limited(limit))
            if not run.move_thing(1, new[0]):
                harness.fail("SIG%s: edit 1, below the limit, did not complete" % name)
            run.move_thing(2, new[1])
            code, out, err = run.finish()
            number = getattr(signal, "SIG" + name)
            if code not in (-number, 128 + number):
                harness.fail("SIG%s at write %d: exit code %d, output %r" % (name, call, code, out))
            tally.check("SIG%s as write %d starts, limit inside record 2" % (name, call), run.wad(), 1, 2)
            if run.wad()[record_at(2):record_at(2) + 10] != old[1]:
                harness.fail("SIG%s at write %d: the torn record was not put back" % (name, call))

        print("fault cases run: %d" % tally.cases)
        print("edits lost: %d" % tally.lost)
        print("time: %.0f s" % (time.monotonic() - started))
        if tally.lost:
            harness.fail("edits were lost")
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
