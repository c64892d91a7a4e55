#!/usr/bin/env python3
"""Times one command for run_bench.sh.

    measure.py [--runs N] [--cwd DIR] [--name NAME] [--stdout FILE] [--expect-file F]
               [--expect-output] [--memory] -- COMMAND...

Runs COMMAND once to warm up and check it, then N times more, timing each run by the wall
clock. Every run must exit 0; with --expect-file the file F (relative to DIR) must exist and
not be empty after the run, and with --expect-output the warm-up run must write something to
standard output (timed runs write to /dev/null). Any failure prints the command, its status and the end of its standard
error, and exits 1. With --memory one more run measures the peak resident memory: through
/usr/bin/time -v when that works here, otherwise through the rusage of this process's children.

Prints key=value lines: median (seconds), runs (every time), cpu_median and cpu_runs (user
plus system time of each timed run, from the rusage of this process's children), peak_kb and
peak_how (with --memory).
"""
import argparse
import os
import resource
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def fail(name, cmd, message, stderr=b""):
    print(f"measure: {name} failed: {message}", file=sys.stderr)
    print(f"measure: command: {shlex.join(cmd)}", file=sys.stderr)
    tail = stderr.decode("utf-8", "replace").strip().splitlines()[-15:]
    for line in tail:
        print(f"measure: | {line}", file=sys.stderr)
    sys.exit(1)


def run_once(a, cmd, check_output=False):
    # Timed runs write to /dev/null; only the warm-up run looks at what was written.
    out = subprocess.PIPE if check_output else subprocess.DEVNULL
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    p = subprocess.run(cmd, cwd=a.cwd, stdin=subprocess.DEVNULL, stdout=out,
                       stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    if p.returncode != 0:
        fail(a.name, cmd, f"exit status {p.returncode}", p.stderr)
    if check_output and not p.stdout.strip():
        fail(a.name, cmd, "it wrote nothing to standard output", p.stderr)
    if a.expect_file:
        path = os.path.join(a.cwd, a.expect_file)
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            fail(a.name, cmd, f"{a.expect_file} is missing or empty after the run", p.stderr)
    return elapsed, cpu


def gnu_time():
    """The path of a /usr/bin/time that understands -v, or None."""
    path = "/usr/bin/time"
    if not os.access(path, os.X_OK):
        return None
    try:
        p = subprocess.run([path, "-v", "true"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=10)
    except (OSError, subprocess.SubprocessError):
        return None
    return path if p.returncode == 0 and b"Maximum resident set size" in p.stderr else None


def peak_memory(a, cmd):
    """(peak resident kilobytes, how it was measured)."""
    timer = gnu_time()
    if timer:
        fd, report = tempfile.mkstemp(prefix="qxbench_time_")
        os.close(fd)
        try:
            run_once(a, [timer, "-v", "-o", report] + cmd)
            with open(report) as f:
                for line in f:
                    if "Maximum resident set size" in line:
                        return int(line.rsplit(":", 1)[1]), "/usr/bin/time -v"
        finally:
            os.unlink(report)
        fail(a.name, cmd, "/usr/bin/time -v gave no maximum resident set size")
    run_once(a, cmd)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    if sys.platform == "darwin":
        peak //= 1024  # bytes there, kilobytes on Linux
    return peak, "getrusage(RUSAGE_CHILDREN)"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cwd", default=".")
    ap.add_argument("--name", default="command")
    ap.add_argument("--expect-file")
    ap.add_argument("--expect-output", action="store_true")
    ap.add_argument("--memory", action="store_true")
    ap.add_argument("cmd", nargs=argparse.REMAINDER)
    a = ap.parse_args()
    cmd = a.cmd[1:] if a.cmd[:1] == ["--"] else a.cmd
    if not cmd or a.runs < 1:
        ap.error("a command after -- and --runs 1 or more are needed")
    if shutil.which(cmd[0], path=os.environ.get("PATH")) is None and not os.access(cmd[0], os.X_OK):
        fail(a.name, cmd, "not found or not executable")
    run_once(a, cmd, a.expect_output)  # warm-up: page cache, setup file, a first check
    measured = [run_once(a, cmd) for _ in range(a.runs)]
    times = [t for t, _ in measured]
    cpus = [c for _, c in measured]
    print(f"median={statistics.median(times):.6f}")
    print("runs=" + ",".join(f"{t:.6f}" for t in times))
    print(f"cpu_median={statistics.median(cpus):.6f}")
    print("cpu_runs=" + ",".join(f"{c:.6f}" for c in cpus))
    if a.memory:
        peak, how = peak_memory(a, cmd)
        print(f"peak_kb={peak}")
        print(f"peak_how={how}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
