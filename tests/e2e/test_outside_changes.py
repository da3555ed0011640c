"""Another program changes doom.wad while Quillmap runs in a real window on a copy
of freedoom1.wad E1M6: a move keeps the other writer's angle and flags, an edit
into a file replaced by a rename is refused; the usage screen into a full device."""

import os
import shutil
import subprocess
import sys
import tempfile

import harness
from test_edit import editable_points, expect_only_record, pick_thing, record_bytes

REFUSAL = "DOOM.WAD WAS REPLACED OR REMOVED, THE EDIT IS NOT WRITTEN !!!"


def scratch_env(work):
    env = dict(os.environ)
    for name in ("HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(work, name.lower())
        os.makedirs(env[name], exist_ok=True)
    return env


def patch(path, offset, data):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


def outside_writers(program, root):
    session = harness.Session(program, root)
    try:
        session.env.update(scratch_env(session.work))
        session.start("1\n6\n", "Quillmap - E1M6")
        path = os.path.join(session.work, "doom.wad")
        view = harness.level_view(session.original, "E1M6")
        _, points = editable_points(session.original, view)
        number, thing, (sx, sy) = pick_thing(points)
        angle = (thing["angle"] + 45) % 360
        flags = (thing["flags"] ^ 0x0118) & 0xFFFF
        patch(path, thing["offset"] + 4, record_bytes(0, 0, angle, thing["type"], flags)[4:])
        changed = session.wad()
        target = (sx + 25, sy)
        session.pick_up(sx, sy)
        session.drop(*target)
        harness.wait_until(lambda: session.wad() != changed, 10, "the move in doom.wad")
        mx, my = harness.unproject(view, *target)
        expect_only_record(session, changed, session.wad(), thing["offset"],
                           record_bytes(mx, my, angle, thing["type"], flags))

        opened = session.wad()
        os.link(path, os.path.join(session.work, "opened.wad"))
        replacement = bytes(opened[:100]) + b"\xee" + bytes(opened[101:])
        with open(os.path.join(session.work, "new.wad"), "wb") as f:
            f.write(replacement)
        os.rename(os.path.join(session.work, "new.wad"), path)
        _, points = editable_points(opened, view)
        _, _, (sx2, sy2) = pick_thing(points, avoid=(number,))
        session.pick_up(sx2, sy2)
        session.drop(sx2 + 25, sy2)
        code, out, err = session.finish()
        if code != 2 or not out.endswith(REFUSAL + "\n"):
            harness.fail("the edit into the replaced file: exit code %d, output %r, standard error %r"
                         % (code, out[-300:], err[-2000:]))
        if session.wad() != replacement:
            harness.fail("the file that replaced doom.wad was written")
        with open(os.path.join(session.work, "opened.wad"), "rb") as f:
            if f.read() != opened:
                harness.fail("the replaced file was written")
    finally:
        session.close()


def usage_into_a_full_device(program, root):
    if not os.path.exists(harness.FREEDOOM):
        harness.skip(harness.FREEDOOM + " is not installed")
    work = tempfile.mkdtemp(prefix="quillmap-e2e-")
    try:
        shutil.copyfile(harness.FREEDOOM, os.path.join(work, "doom.wad"))
        shutil.copyfile(os.path.join(root, "data", "EDITOR.DAT"), os.path.join(work, "EDITOR.DAT"))
        with open("/dev/full", "wb") as full:
            result = subprocess.run([program, "--help"], cwd=work, env=scratch_env(work), stdout=full,
                                    stderr=subprocess.PIPE, timeout=30)
        err = result.stderr.decode("latin-1")
        if result.returncode != 101 or not err.startswith("Runtime error 101 at "):
            harness.fail("--help into /dev/full: exit code %d, standard error %r" % (result.returncode, err))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    usage_into_a_full_device(sys.argv[1], sys.argv[2])
    outside_writers(sys.argv[1], sys.argv[2])
    print("PASS")
