"""F9 with the real Chocolate Doom: freedoom2.wad, a Doom II IWAD, under the
name doom.wad, which by its name the engine would take for DOOM and refuse
(W_GetNumForName: d_e1m1 not found!). The engine must run MAP07, the editor
wait without using the processor, and go on after the game is quit; the link
the engine was given is gone, and the game file is as it was."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import harness

ENGINE = "chocolate-doom"
# The engine must still be running after this long: it recognised its game.
ENGINE_SECONDS = 4


def engine_path():
    for folder in os.environ.get("PATH", "").split(os.pathsep) + ["/usr/games"]:
        if folder and os.access(os.path.join(folder, ENGINE), os.X_OK):
            return folder
    harness.skip(ENGINE + " is not installed")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def main():
    program, root = sys.argv[1], sys.argv[2]
    folder = engine_path()
    session = harness.Session(program, root, game=harness.FREEDOOM2)
    temporary = tempfile.mkdtemp(prefix="quillmap-e2e-tmp-")
    try:
        # Debian puts the engine in /usr/games, which a user's PATH holds and root's lacks.
        path = session.env.get("PATH", "")
        if folder not in path.split(os.pathsep):
            session.env["PATH"] = path + os.pathsep + folder
        session.env["TMPDIR"] = temporary
        session.start("7\n", "Quillmap - MAP07")
        session.key("F9")
        engine = harness.wait_until(lambda: session.find_window("Freedoom: Phase 2 - Chocolate Doom.*"), 30,
                                    "the engine's window")
        before = cpu_ticks(session.proc.pid)
        time.sleep(ENGINE_SECONDS)
        if session.find_window("Freedoom: Phase 2 - Chocolate Doom.*") is None or session.proc.poll() is not None:
            harness.fail("the engine or the editor ended within %d s" % ENGINE_SECONDS)
        waited = cpu_ticks(session.proc.pid) - before
        if waited > 1:
            harness.fail("the editor used %d clock ticks while the game ran" % waited)
        links = [name for name in os.listdir(temporary) if name.startswith("quillmap-")]
        if len(links) != 1 or os.readlink(os.path.join(temporary, links[0], "doom2.wad")) != \
                os.path.join(session.work, "doom.wad"):
            harness.fail("no private link doom2.wad to the game file: %r" % links)

        # Quit from the engine's menu (Escape, up to Quit Game, confirm), then
        # past its closing text screen, which waits for a key.
        session.xdotool("windowfocus", "--sync", engine)
        for key in ("Escape", "Up", "Return", "y"):
            session.xdotool("key", "--window", engine, key)
            time.sleep(0.5)
        # The game's window closes before the text screen's opens: the end of the game is
        # seen by the editor removing the link, once the engine's process has ended.
        deadline = time.monotonic() + 30
        while any(name.startswith("quillmap-") for name in os.listdir(temporary)):
            if time.monotonic() > deadline:
                harness.fail("the engine did not quit, or the editor did not remove its link")
            window = session.find_window(".*Chocolate Doom.*")
            if window is not None:
                # The window may be gone by the time the key is sent.
                subprocess.run(["xdotool", "key", "--window", window, "Return"], env=session.env,
                               capture_output=True, timeout=30)
            time.sleep(0.5)

        # The editor takes the keyboard back itself: with no window manager nobody else would.
        harness.wait_until(lambda: session.xdotool("getwindowfocus").strip() == str(session.window), 10,
                           "the editor's window to have the keyboard again")
        subprocess.run(["xdotool", "key", "s"], env=session.env, check=True, timeout=30)  # to the focused window
        harness.wait_until(lambda: session.find_window("Quillmap - MAP07 - skill 1-2"), 10,
                           "the key typed after the game to reach the editor")
        session.key("Escape")
        code, out, _ = session.finish()
        if code != 0 or "Thank you for using Quillmap." not in out:
            harness.fail("after the game the editor ended with %d:\n%s" % (code, out))
        if session.wad() != session.original:
            harness.fail("the game file changed")
        if sorted(os.listdir(session.work)) != ["EDITOR.DAT", "EDITOR2.DAT", "doom.wad"]:
            harness.fail("files beside the game file: %s" % sorted(os.listdir(session.work)))
    finally:
        session.close()
        shutil.rmtree(temporary, ignore_errors=True)
    print("the engine ran MAP07 of freedoom2.wad named doom.wad; the editor waited idle and went on")


main()
