"""An edit operation of several changes killed (SIGKILL, as a crash) at every
write and every sync it makes, the journal's included: after each kill THINGS
holds the list before or after the whole operation, with every other byte of
the original where it was; started again, undoing every step gives back the
original byte for byte, its length included."""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def things_list(data):
    count, directory = struct.unpack_from("<ii", data, 4)
    position, size = struct.unpack_from("<ii", data, directory + 16)  # the entry after E1M1's marker
    return data[position:position + size]


def check_valid(name, data, original, after):
    """The file before or after, or the original with a new list where nothing pointed and its entry's fields."""
    if data in (original, after):
        return
    directory = struct.unpack_from("<i", original, 8)[0]
    kept = bytearray(data[:len(original)])
    kept[directory + 16:directory + 24] = original[directory + 16:directory + 24]
    if len(data) < len(original) or bytes(kept) != original:
        fail("%s: a byte of the original outside the THINGS entry changed" % name)
    if things_list(data) not in (things_list(original), things_list(after)):
        fail("%s: THINGS holds neither the list before nor the one after" % name)


def main(tool):
    work = tempfile.mkdtemp(prefix="operation-crash-")
    env = dict(os.environ, HOME=work + "/home", XDG_STATE_HOME=work + "/home/state")
    env.pop("QUILLMAP_WAD", None)
    # The leak checker cannot run under strace's ptrace; a sanitizer build's other checks still do.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")
    game = work + "/game"

    def fresh():
        shutil.rmtree(game, ignore_errors=True)
        shutil.rmtree(work + "/home", ignore_errors=True)
        os.makedirs(game)
        subprocess.run([tool, "make", game], check=True)

    def run(command):
        return subprocess.run(command, cwd=game, env=env, capture_output=True)

    def read():
        with open(game + "/doom.wad", "rb") as f:
            return f.read()

    try:
        for kind in ("in-place", "list"):
            fresh()
            original = read()
            log = work + "/strace.log"
            done = run(["strace", "-f", "-o", log, "-e", "trace=pwrite64,fdatasync", tool, "commit", kind])
            if done.returncode != 0:
                fail("%s: the commit ended with %d: %r" % (kind, done.returncode, done.stderr))
            after = read()
            with open(log) as f:
                calls = f.read()
            counts = {call: calls.count(call + "(") for call in ("pwrite64", "fdatasync")}
            print("%s: %d writes and %d syncs" % (kind, counts["pwrite64"], counts["fdatasync"]))
            if kind == "in-place" and len(after) != len(original):
                fail("in-place: the file's length changed")
            for call in ("pwrite64", "fdatasync"):
                for k in range(1, counts[call] + 1):
                    name = "%s killed at %s %d" % (kind, call, k)
                    fresh()
                    killed = run(["strace", "-f", "-o", "/dev/null", "-e", "trace=" + call,
                                  "-e", "inject=%s:signal=KILL:when=%d" % (call, k), tool, "commit", kind])
                    if killed.returncode not in (-signal.SIGKILL, 128 + signal.SIGKILL):
                        fail("%s: exit code %d, %r" % (name, killed.returncode, killed.stderr))
                    check_valid(name, read(), original, after)
                    undone = run([tool, "undo"])
                    if undone.returncode != 0:
                        fail("%s: the undo ended with %d: %r" % (name, undone.returncode, undone.stderr))
                    if read() != original:
                        fail("%s: undoing every step did not give back the original" % name)
        print("every kill left the list before or after, and undo gave back the original")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
