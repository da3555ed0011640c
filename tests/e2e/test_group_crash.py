"""A group move and a group delete in a real window (a box over two things, a
click on one of them and a click elsewhere; Ctrl+A and Delete), the process
killed (SIGKILL) at every write and every sync of the two. After each kill the
THINGS lump holds the list before or after each edit, whole, and every other
byte of the original is where it was; started again, undoing every edit done
gives back the original byte for byte, its length included.

The move rewrites its two records in place and the delete, which keeps the
list's start, only shortens the THINGS entry: so the file is one of three,
the original, the original with the move, or that with the entry shortened."""

import struct
import sys
import time

import crash_runs
import group_input
import harness
import test_add_remove_crash as add_remove
import test_torn_writes as torn

# The fixture's things 1 and 2 (columns 270 and 290 of row 178) are boxed, 3 (310) is not.
BOX = ((262, 170), (298, 186))
DROP_ROWS = 72


class Runs(add_remove.Runs):
    def group_move(self, expected):
        if self.ended():
            return False
        group = [torn.source(1), torn.source(2)]
        at = group[0]
        return (group_input.box(self.session, *BOX, group) and
                group_input.move_group(self.session, at, (at[0], at[1] + DROP_ROWS), group) and
                self.wait_list(expected))

    def delete_all(self, expected):
        if self.ended() or not self.session.move(400, 400):
            return False
        self.session.key("ctrl+a")
        self.session.key("Delete")
        return self.wait_list(expected)

    def edits(self, lists):
        return self.group_move(lists[1]) and self.delete_all(lists[2])


def main(program, root):
    harness.require_tools("strace", "Xvfb", "xdotool")
    started = time.monotonic()
    session = harness.Session(program, root)
    try:
        original, _, _ = torn.fixture()
        session.original = original
        before = add_remove.things_list(original)
        moved = list(before)
        for n in (1, 2):
            x, y = torn.source(n)
            mx, my = harness.unproject(torn.view(), x, y + DROP_ROWS)
            moved[3 + n] = struct.pack("<hh", mx, my) + before[3 + n][4:]
        lists = [before, moved, moved[:4]]
        at, _ = add_remove.things_entry(original)
        records = add_remove.things_entry(original)[1][at][0]
        size_at = struct.unpack_from("<i", original, 8)[0] + 16 * at + 4
        with_move = bytearray(original)
        with_move[records:records + 10 * len(moved)] = b"".join(moved)
        without_all = bytearray(with_move)
        struct.pack_into("<i", without_all, size_at, 10 * 4)
        files = [original, bytes(with_move), bytes(without_all)]

        counts = crash_runs.count_calls(session, Runs(session), program, lambda runs: runs.edits(lists),
                                        "the group move and the group delete")
        print("a group move and a group delete: %d writes and %d syncs" % (counts["pwrite64"], counts["fdatasync"]))

        def after(runs, name):
            data = runs.wad()
            if data not in files:
                changed = [i for i in range(min(len(data), len(original))) if data[i] != original[i]]
                harness.fail("%s: the file is none of the original, the move and the delete: %d bytes, changed at %s"
                             % (name, len(data), changed[:20]))
            done = files.index(data)
            if add_remove.things_list(data) != lists[done]:
                harness.fail("%s: THINGS does not read as the list of its edit" % name)
            add_remove.undo_all(runs, name, original, lists, done)
        crash_runs.kill_at_every(session, Runs, counts, lambda runs: runs.edits(lists), after)
        print("time: %.0f s" % (time.monotonic() - started))
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    print("PASS")
