"""Many things at once in a real window: a box drag, Shift and a click, and a
group carried and dropped. Each input waits until the program has taken it
(it has slept again since it was sent), so that the next is not read in the
same pass, and then for what the screen shows of it."""

import platform

import harness

SELECTED = 9  # the selection's colour
PPOLL = {"x86_64": 271, "aarch64": 73}


def switches(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            return next(line for line in f if line.startswith("voluntary_ctxt_switches"))
    except (OSError, StopIteration):
        return None


def idle(pid):
    """Whether the program waits for input with no timeout: not within a pass,
    nor in a pause of one (a pause wakes on input and sleeps on, the input unread)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return True  # ended
    if state != "S" or len(fields) < 4:
        return False  # running, or stopped by a tracer at a call's entry or its return
    call, timeout = int(fields[0]), int(fields[3], 16)
    # poll with timeout -1 (x86-64), or ppoll with no timeout (x86-64, arm64)
    return (call == 7 and platform.machine() == "x86_64" and timeout in (0xFFFFFFFF, 2 ** 64 - 1)) or \
        (call == PPOLL.get(platform.machine()) and timeout == 0)


def taken(session, send):
    """Once the program is idle, send(); then until it has woken and is idle again. False when the run ended."""
    pid = session.program_pid()
    if pid is None:
        return False
    if not session.wait_for(lambda: idle(pid), "the program idle"):
        return False
    before = switches(pid)
    send()
    return session.wait_for(lambda: switches(pid) != before and idle(pid), "the program idle after the input")


def crosses_in(session, points, selected=True):
    """Whether each point's cross is drawn in the selection's colour (or, selected=False, in another)."""
    colour = harness.palette()[SELECTED]
    for x, y in points:
        arms = session.rgb_points(x - 1, y, 1, 1) | session.rgb_points(x + 1, y, 1, 1)
        if (arms == {colour}) != selected:
            return False
    return True


def box(session, corner, other, inside):
    """A drag with the left button from corner to other, then until the things at
    the points inside are drawn selected. False when the run ended first."""
    if not session.move(*corner):
        return False
    if not taken(session, lambda: session.x.button(1, True)):
        return False
    # The crosshair is not found on the box's corner: the box's far edges show the program has read the pointer there.
    session.point(*other)
    colour = harness.palette()[SELECTED]
    middle = ((corner[0] + other[0]) // 2, (corner[1] + other[1]) // 2)
    edges = [(middle[0], corner[1]), (corner[0], middle[1]), (middle[0], other[1]), (other[0], middle[1])]
    if not session.wait_for(lambda: all(session.rgb_points(x, y, 1, 1) == {colour} for x, y in edges),
                            "the box drawn from %r to %r" % (corner, other)):
        return False
    # The box ends where the release is read: no move may come with it.
    if not taken(session, lambda: session.x.button(1, False)):
        return False
    if not session.wait_for(lambda: all(session.rgb_points(x, y, 1, 1) != {colour} for x, y in edges),
                            "the box taken away"):
        return False
    away = (other[0] + 12, other[1] + 12)
    return session.move(*away) and session.wait_for(lambda: crosses_in(session, inside), "the box's things selected")


def shift_click(session, point, away, selected):
    """Shift and a left click on the thing at point, then until, the pointer at
    away, it is drawn selected or not as said."""
    if not session.move(*point):
        return False
    session.xdotool("keydown", "shift")
    try:
        if not taken(session, lambda: session.click(1)):
            return False
    finally:
        session.xdotool("keyup", "shift")
    return session.move(*away) and session.wait_for(lambda: crosses_in(session, [point], selected),
                                                    "the Shift+click at %r" % (point,))


def carry(session, at, to, group):
    """A left click on the selected thing at `at` picks up the group; then until its
    crosses (the points of group) stand moved by to - at. The drop is left to the caller."""
    if not session.move(*at):
        return False
    if not taken(session, lambda: session.click(1)):
        return False
    if not session.move(*to):
        return False
    dx, dy = to[0] - at[0], to[1] - at[1]
    # The cross under the pointer is hidden by the crosshair: the others show the group followed.
    moved = [(x + dx, y + dy) for x, y in group if (x, y) != at]
    return session.wait_for(lambda: crosses_in(session, moved), "the group's crosses at the pointer")


def move_group(session, at, to, group):
    """The group picked up at `at` and dropped at `to`. False when the run ended first."""
    if not carry(session, at, to, group):
        return False
    session.click(1)
    return True
