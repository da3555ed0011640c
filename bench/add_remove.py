"""Time from the click or key that completes an insert or a delete to the THINGS
entry on disk, and the game file's growth, on freedoom1 E1M5 and on freedoom2's
largest map.

Usage: python3 bench/add_remove.py build/quillmap [EDITS]

Runs the built program under Xvfb, with its undo journal, on a copy of the
game file in a folder under the current one (this machine's disk). EDITS
imps (100 by default) are inserted at one empty point (Insert, then a click on
the name), then EDITS things are deleted there (Delete), then every edit is
undone (u). An insert or a delete is on disk when the program's fdatasync of
the game file that follows its entry's rewrite returns: strace, stopping only
at fdatasync (seccomp filter), gives that moment on the clock of the click or
key, which is sent with XTest from our own X connection. Printed: median, 90th
percentile and maximum per kind and map (target: median under 20 ms), and the
file's length after the first insert, each further insert, each delete, the
EDITS of each, and the undos."""

import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402
import sync_clock  # noqa: E402

IMP = 3001


def entries(data):
    count, directory = struct.unpack_from("<ii", data, 4)
    return [struct.unpack_from("<ii8s", data, directory + 16 * i) for i in range(count)]


def largest_map(data):
    """The MAPxx whose lumps hold the most bytes."""
    listed = entries(data)
    sizes = {}
    for i, (_, _, name) in enumerate(listed):
        name = name.rstrip(b"\0").decode("latin-1")
        if name.startswith("MAP"):
            sizes[name] = sum(size for _, size, _ in listed[i + 1:i + 11])
    return max(sizes, key=sizes.get)


def things_entry(data, level):
    listed = entries(data)
    marker = next(i for i, e in enumerate(listed) if e[2].rstrip(b"\0") == level.encode())
    return next(e[:2] for e in listed[marker + 1:] if e[2].rstrip(b"\0") == b"THINGS")


def things_entry_span(data, level):
    position, size = things_entry(data, level)
    return position, position + size


def free_point(data, level):
    """An empty pixel well inside the screen, with no thing within 3 pixels."""
    view = harness.level_view(data, level)
    position, size = things_entry(data, level)
    taken = set()
    for at in range(position, position + size - 9, 10):
        taken.add(harness.project(view, *struct.unpack_from("<hh", data, at)))
    # Away from the middle of the screen, where the type list puts the pointer.
    for y in range(300, 460, 7):
        for x in range(400, 600, 7):
            if all((x + dx, y + dy) not in taken for dx in range(-3, 4) for dy in range(-3, 4)):
                return x, y
    harness.fail("no free point on " + level)


def run(session, sender, level, edits, catalogue):
    """Click or key to disk in ms of the inserts and the deletes, and the file's lengths."""
    work = tempfile.mkdtemp(prefix="quillmap-add-remove-", dir=os.getcwd())
    home, game = os.path.join(work, "home"), os.path.join(work, "game")
    os.makedirs(home)
    os.makedirs(game)
    wad = game + "/doom.wad"
    shutil.copyfile(session.game, wad)
    for name in ("EDITOR.DAT", "EDITOR2.DAT"):
        shutil.copyfile(ROOT + "/data/" + name, game + "/" + name)
    env = dict(session.env, HOME=home, XDG_STATE_HOME=os.path.join(home, "state"))
    log = os.path.join(work, "sync.log")
    command = sync_clock.traced(session.program, log)
    answers = "%d\n" % int(level[3:]) if level.startswith("MAP") else "%s\n%s\n" % (level[1], level[3])
    proc = subprocess.Popen(command, cwd=game, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    session.watched = proc
    proc.stdin.write(answers.encode())
    proc.stdin.flush()
    window = harness.wait_until(lambda: session.find_window("Quillmap - " + level) or proc.poll() is not None, 60,
                                "the window")
    if window is True:
        harness.fail("the program ended: %r" % (proc.communicate(),))
    session.take_window(window)
    harness.wait_until(lambda: session.lit_pixels() > 500, 30, "the first frame")
    original = open(wad, "rb").read()
    point = free_point(original, level)
    index = next(i for i in range(1, 400) if catalogue_type(catalogue, i) == IMP)
    page, x, y = harness.list_place(index)
    lengths = [len(original)]
    sent = {"insert": [], "delete": []}

    def entry_now():
        with open(wad, "rb") as f:
            return things_entry(f.read(), level)

    def wait_written(what, sent_at):
        # The entry changes on disk before its sync returns: the next edit waits for both,
        # so that each sync is counted for its own edit.
        harness.wait_until(lambda: entry_now() != before, 10, what)
        harness.wait_until(lambda: any(s > sent_at for s in sync_clock.synced(log)), 10, what + " synced")

    first = harness.things_of(original, things_entry_span(original, level))[0]
    session.wait_for_pointer_at(*harness.project(harness.level_view(original, level), first["x"], first["y"]))
    session.point(*point)
    harness.wait_until(lambda: session.pointer_at() == point, 10, "the pointer on the free point")
    time.sleep(0.3)
    for _ in range(edits):
        before = entry_now()
        sender.key("Insert")
        harness.wait_until(lambda: session.pointer_at() != point, 10, "the type list at %r" % (point,))
        for _ in range(page):
            session.click(3)
            time.sleep(0.2)
        session.point(x + 5, y + 2)
        time.sleep(0.1)
        sent["insert"].append(sender.click())
        wait_written("the insert in the file", sent["insert"][-1])
        lengths.append(os.path.getsize(wad))
        harness.wait_until(lambda: session.pointer_at() == point, 10, "the pointer back")
    for _ in range(edits):
        before = entry_now()
        time.sleep(0.05)
        sent["delete"].append(sender.key("Delete"))
        wait_written("the delete in the file", sent["delete"][-1])
        lengths.append(os.path.getsize(wad))
    undos = []
    for _ in range(2 * edits):
        before = entry_now()
        time.sleep(0.05)
        undos.append(sender.key("u"))
        harness.wait_until(lambda: entry_now() != before, 10, "the undo in the file")
    lengths.append(os.path.getsize(wad))
    same = open(wad, "rb").read() == original
    session.key("Escape")
    proc.communicate(timeout=30)
    synced = sync_clock.synced(log)
    shutil.rmtree(work, ignore_errors=True)
    times = {}
    moments = sorted([(t, kind) for kind in sent for t in sent[kind]])
    for n, (t, kind) in enumerate(moments):
        following = moments[n + 1][0] if n + 1 < len(moments) else undos[0]
        done = [s for s in synced if t < s < following]
        if not done:
            harness.fail("%s: no flush of the game file after an %s" % (level, kind))
        times.setdefault(kind, []).append(1000 * (done[-1] - t))
    return times, lengths, same


def catalogue_type(catalogue, index):
    lines = open(ROOT + "/data/" + catalogue, "rb").read().split(b"\r\n")[1:]
    low, high = lines[2 * index].split()[:2]
    return int(low) + 256 * int(high)


def main(program, edits):
    program = os.path.abspath(program)
    harness.require_tools("strace", "Xvfb", "xdotool")
    rows, growth = [], []
    for game, catalogue in ((harness.FREEDOOM, "EDITOR.DAT"), (harness.FREEDOOM2, "EDITOR2.DAT")):
        session = harness.Session(program, ROOT, game)
        session.game = game
        level = "E1M5" if game == harness.FREEDOOM else largest_map(session.original)
        try:
            times, lengths, same = run(session, sync_clock.Sender(session.env["DISPLAY"]), level, edits, catalogue)
        finally:
            session.close()
        for kind in ("insert", "delete"):
            rows.append((level, kind, times[kind]))
        base = lengths[0]
        inserts, deletes = lengths[1:edits + 1], lengths[edits + 1:2 * edits + 1]
        growth.append((level, inserts[0] - base, inserts[1] - inserts[0], deletes[0] - inserts[-1],
                       statistics.median(b - a for a, b in zip([inserts[-1]] + deletes, deletes)),
                       inserts[-1] - base, deletes[-1] - base, lengths[-1] - base, same))
    print("click or key to the THINGS entry on disk, %d of each, with the journal (ms)" % edits)
    print("%-6s %-7s %8s %8s %8s  target" % ("map", "edit", "median", "90th", "max"))
    failed = False
    for level, kind, times in rows:
        line, met = sync_clock.figures(times)
        failed = failed or not met
        print("%-6s %-7s %s" % (level, kind, line))
    print("growth of the game file (bytes): first insert, next insert, first delete, median delete,")
    print("after %d inserts, after %d deletes too, after undoing all (and whether the original came back)" %
          (edits, edits))
    for level, first, second, delete, median, after_inserts, after_deletes, undone, same in growth:
        print("%-6s %8d %6d %8d %8d %10d %10d %6d  %s" % (level, first, second, delete, median, after_inserts,
                                                          after_deletes, undone, "original" if same else "DIFFERS"))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print("usage: python3 bench/add_remove.py build/quillmap [EDITS]")
        sys.exit(2)
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 100))
