"""Time of the command-line check of every level of a game file, as a script runs it:
the program started afresh, its report read to the end.

Usage: python3 bench/check_command.py build/quillmap-check [FILE] [RUNS]

FILE defaults to Debian's freedoom2.wad (32 maps). Printed: each run's time in
seconds, then the fastest and the median. Target: all 32 maps under 2 s."""

import statistics
import subprocess
import sys
import time

program = sys.argv[1]
wad = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/games/doom/freedoom2.wad"
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
times = []
for _ in range(runs):
    start = time.perf_counter()
    result = subprocess.run([program, wad], capture_output=True, timeout=60)
    times.append(time.perf_counter() - start)
    if result.returncode not in (0, 1):
        sys.exit(f"{program} ended with {result.returncode}: {result.stderr.decode()}")
levels = sum(1 for line in result.stdout.decode().splitlines() if " summary " in line)
print(" ".join(f"{t:.4f}" for t in times))
print(f"{levels} levels: fastest {min(times):.4f} s, median {statistics.median(times):.4f} s")
