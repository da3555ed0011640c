"""A thing added and two removed in a real window, the last removal undone and
redone, the process killed (SIGKILL, as a crash) at every write and every sync
of the five, and at the cut of the space a delete or an undo gives back. After
each kill the file is a valid game file whose THINGS lump holds the list before
or after the edit, with every other byte of the original where it was; started
again, undoing every edit done gives back the original byte for byte, its
length included."""

import struct
import sys
import time

import crash_runs
import harness
import test_torn_writes as torn

INSERT_AT = (300, 300)  # empty map in the fixture's E1M1 view
IMP_ENTRY = 9  # of EDITOR.DAT
IMP = 3001


def things_entry(data):
    """The index and fields of E1M1's THINGS entry."""
    count, directory = struct.unpack_from("<ii", data, 4)
    names = [struct.unpack_from("<ii8s", data, directory + 16 * i) for i in range(count)]
    at = next(i for i, e in enumerate(names) if e[2].rstrip(b"\0") == b"THINGS")
    return at, names


def things_list(data):
    """THINGS as the program reads it: to its own size, or to the next entry's lump when that begins inside it."""
    at, entries = things_entry(data)
    position, size, _ = entries[at]
    following = entries[at + 1][0]
    end = min(position + size, following) if following > position else position + size
    return [data[i:i + 10] for i in range(position, end - 9, 10)]


def check_valid(name, data, original, lists):
    """The index of the list THINGS holds; fails on any other change."""
    if data[:12] != original[:12]:
        harness.fail("%s: the header changed" % name)
    at, entries = things_entry(data)
    _, before = things_entry(original)
    for i, (entry, old) in enumerate(zip(entries, before)):
        if i != at and (entry != old or data[entry[0]:entry[0] + entry[1]] != original[old[0]:old[0] + old[1]]):
            harness.fail("%s: entry %d or its lump changed" % (name, i))
    if entries[at][2] != before[at][2]:
        harness.fail("%s: the THINGS entry's name changed" % name)
    entry_at = struct.unpack_from("<i", original, 8)[0] + 16 * at
    kept = bytearray(data[:len(original)])
    kept[entry_at:entry_at + 8] = original[entry_at:entry_at + 8]
    if len(data) < len(original) or bytes(kept) != original:
        harness.fail("%s: a byte of the original outside the THINGS entry changed" % name)
    found = things_list(data)
    if found not in lists:
        harness.fail("%s: THINGS holds a list that is neither before nor after an edit: %d records" % (name, len(found)))
    return lists.index(found)


class Runs(crash_runs.Runs):
    def wait_list(self, expected):
        harness.wait_until(lambda: things_list(self.wad()) == expected or self.ended(), 15, "the list or the end")
        return not self.ended()

    def insert(self, expected):
        if self.ended():
            return False
        session = self.session
        if not session.move(*INSERT_AT):
            return False
        session.choose(IMP_ENTRY, INSERT_AT, lambda: session.key("Insert"))
        return self.wait_list(expected)

    def delete(self, n, expected):
        """Deletes the thing first at torn.source(n)."""
        if self.ended():
            return False
        # Carried, so the key surely acts on it.
        if not self.session.pick_up(*torn.source(n)):
            return False
        self.session.key("Delete")
        return self.wait_list(expected)

    def edits(self, lists):
        """An insert, then a delete in the middle (the list goes to the end of the
        file), then another (back to where the first new list stood, the rest cut
        off), then the last delete undone and redone."""
        return (self.insert(lists[1]) and self.delete(1, lists[2]) and self.delete(2, lists[3]) and
                self.undo(lists[2]) and self.redo(lists[3]))

    def undo(self, expected):
        return self.step_key("u", expected)

    def redo(self, expected):
        return self.step_key("r", expected)

    def step_key(self, key, expected):
        if self.ended():
            return False
        self.session.key(key)
        return self.wait_list(expected)


def undo_all(runs, name, original, lists, done):
    """Started again: each undo takes THINGS one list back, and the last gives the original."""
    if not runs.start([runs.session.program]):
        harness.fail("%s: the restarted program ended early" % name)
    for k in range(done, 0, -1):
        if not runs.undo(lists[k - 1]):
            harness.fail("%s: the program ended at an undo" % name)
    runs.session.key("u")  # one more: nothing left to undo
    code = runs.finish()
    if code != 0:
        harness.fail("%s: the restarted program ended with %d: %r" % (name, code, runs.out[-300:]))
    if runs.wad() != original:
        harness.fail("%s: undoing every edit did not give back the original (%d bytes, not %d)" %
                     (name, len(runs.wad()), len(original)))
    print("%-36s THINGS held list %d; undone to the original" % (name, done))


def main(program, root):
    harness.require_tools("strace", "Xvfb", "xdotool")
    started = time.monotonic()
    session = harness.Session(program, root)
    try:
        original, _, _ = torn.fixture()
        session.original = original
        before = things_list(original)
        mx, my = harness.unproject(torn.view(), *INSERT_AT)
        added = before + [struct.pack("<hhHHH", mx, my, 0, IMP, 7)]
        removed = added[:4] + added[5:]
        lists = [before, added, removed, removed[:4] + removed[5:]]

        # The calls an insert and a delete make, counted in a run that is not killed.
        counts = crash_runs.count_calls(session, Runs(session), program, lambda runs: runs.edits(lists),
                                        "the insert, the deletes, the undo and the redo")
        print("an insert, two deletes, an undo and a redo: %d writes and %d syncs" % (counts["pwrite64"], counts["fdatasync"]))

        def after(runs, name):
            undo_all(runs, name, original, lists, check_valid(name, runs.wad(), original, lists))
        crash_runs.kill_at_every(session, Runs, counts, lambda runs: runs.edits(lists), after)

        def killed_at_cut(edit, edits, expected):
            name = "killed at the cut of " + edit
            runs = Runs(session)
            if runs.start(crash_runs.strace(program, "ftruncate", "inject=ftruncate:signal=KILL:when=1")):
                edits(runs)
            code = runs.finish()
            if not crash_runs.was_killed(code):
                harness.fail("%s: exit code %d" % (name, code))
            if check_valid(name, runs.wad(), original, lists) != expected:
                harness.fail("%s: the %s's entry was not written before the cut" % (name, edit.split()[-1]))
            undo_all(runs, name, original, lists, expected)

        # Killed as the second delete cuts off what follows its list.
        killed_at_cut("a delete", lambda runs: runs.edits(lists), 3)
        # Killed as an undo cuts off the space the insert appended.
        killed_at_cut("an undo", lambda runs: runs.insert(added) and runs.undo(before), 0)
        print("time: %.0f s" % (time.monotonic() - started))
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
