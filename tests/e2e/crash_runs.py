"""Runs of the program killed by strace at a chosen system call, on a fresh copy
of the fault test's fixture, then started again on the same file and journal."""

import shutil
import signal
import subprocess

import harness
import test_torn_writes as torn


def strace(program, calls, *rules):
    command = ["strace", "-f", "-o", "/dev/null", "-e", "trace=" + calls]
    for rule in rules:
        command += ["-e", rule]
    return command + [program]


def killed_at(program, call, k):
    """The program under strace, killed as it makes its k-th call."""
    return strace(program, call, "inject=%s:signal=KILL:when=%d" % (call, k))


def was_killed(code):
    return code in (-signal.SIGKILL, 128 + signal.SIGKILL)


class Runs(harness.FolderRun):
    """One folder with the game file and one state folder, kept across runs."""

    def __init__(self, session):
        self.session = session
        self.folder = session.work + "/crash"
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(session.state, ignore_errors=True)
        harness.game_folder(self.folder, session.original, session.root)
        self.proc = None

    def start(self, command):
        session = self.session
        session.x.move(0, 0)  # away from record 1, where the program puts it
        self.proc = subprocess.Popen(command, cwd=self.folder, env=session.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.proc.stdin.write(b"1\n1\n")
        self.proc.stdin.flush()
        session.watched = self.proc
        window = harness.wait_until(lambda: session.find_window("Quillmap - E1M1") or self.ended(), 30, "the window")
        if window is True:
            return False
        session.take_window(window)
        # The pointer is placed on record 1 once the map and the crosses are drawn.
        first = torn.first_point()
        harness.wait_until(lambda: self.ended() or session.pointer_at() == first, 30, "the pointer on record 1")
        return not self.ended()

    def finish(self):
        if not self.ended():
            self.session.key("Escape")
        try:
            self.out, self.err = self.proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.communicate()
            harness.fail("the program did not end")
        return self.proc.returncode


def count_calls(session, runs, program, edits, what):
    """The writes and syncs that edits(runs) make, counted under strace in a run that is not killed."""
    log = session.work + "/calls.log"
    command = ["strace", "-f", "-o", log, "-e", "trace=pwrite64,fdatasync", program]
    if not (runs.start(command) and edits(runs)):
        harness.fail(what + " did not reach the file")
    runs.finish()
    calls = open(log).read()
    return {call: calls.count(call + "(") for call in ("pwrite64", "fdatasync")}


def kill_at_every(session, make_runs, counts, edits, after):
    """For each call and k up to counts[call]: a run killed at the k-th such call
    while edits(runs) goes on, then after(runs, name) on what it left."""
    for call in ("pwrite64", "fdatasync"):
        for k in range(1, counts[call] + 1):
            name = "killed at %s %d" % (call, k)
            runs = make_runs(session)
            if runs.start(killed_at(session.program, call, k)):
                edits(runs)
            code = runs.finish()
            if not was_killed(code):
                harness.fail("%s: exit code %d, output %r %r" % (name, code, runs.out[-300:], runs.err[-500:]))
            after(runs, name)
