#!/usr/bin/env python3
"""The thread budget of a whole run. A generated program with include files, beside a large
old printer file, is run twice, with the default budget and with --threads 1, each waiting
at the include question in the pass (its keys come byte by byte from a pipe): there the run
with --threads 1 must have no thread but its own (no scan thread, no preload, no writer),
and the default run, on a machine of two processors or more, threads beside it. Both runs
must leave the same bytes: the printer stream, the work file, the screen log, standard
output and error and the exit status.

The count is literal: whole runs at --threads 1 to 4, with every where-used output and the
pages asked for, are watched throughout, and at no moment may more threads be alive.

Usage: python3 thread_budget.py PATH/TO/qxref
Only generous polling bounds: a run that never gets to the question fails after 30 s.
"""
import os, re, shutil, subprocess, sys, tempfile, time

QX = os.path.abspath(sys.argv[1])
HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, os.pardir, os.pardir, "bench", "gen_source.py")
BOUND = 30.0
QUESTION = b"do you want to crossref all $INCLUDE files found ?"
# The directory entry printed at the start names the free space, which moves between runs.
FREE = re.compile(rb"-?\d[\d,]*(\s+[Bb]ytes free)")

def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""

def threads_of(pid):
    return len(os.listdir(f"/proc/{pid}/task"))

def run(sources, folder, options):
    """Runs qxref in `folder` (a copy of `sources`, gone afterwards: every run has the same
    directory); returns its threads at the include question and what it left."""
    shutil.copytree(sources, folder)
    out, err = (open(os.path.join(folder, name), "wb") for name in ("stdout", "stderr"))
    p = subprocess.Popen([QX, "--headless", "--clock", "2026-01-02 03:04:05",
                          "--screen-log", "screen.log", *options, "/n=MAIN.BAS"], cwd=folder,
                         stdin=subprocess.PIPE, stdout=out, stderr=err)
    threads = None
    status = None
    try:
        # Setup, then the top-of-form notice; the include question waits for its line. A
        # build without the option has ended by now.
        try:
            p.stdin.write(b"\n\n")
            p.stdin.flush()
        except BrokenPipeError:
            pass
        end = time.monotonic() + BOUND
        while QUESTION not in read(os.path.join(folder, "screen.log")):
            if p.poll() is not None or time.monotonic() > end:
                raise AssertionError(f"{options}: no include question (exit {p.poll()})")
            time.sleep(0.01)
        threads = threads_of(p.pid)
        # Follow the includes; keep the work file.
        p.stdin.write(b"y\nn\n")
        p.stdin.close()
        status = p.wait(timeout=BOUND)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    left = {name: read(os.path.join(folder, name))
            for name in ("lpt1.prn", "MAIN.$$4", "screen.log", "stdout", "stderr")}
    left["lpt1.prn"] = FREE.sub(rb"N\1", left["lpt1.prn"])
    left["status"] = status
    shutil.rmtree(folder)
    return threads, left

def peak_threads(sources, folder, threads):
    """Runs qxref to the end in a copy of `sources` at --threads `threads`, with the where-used
    outputs and the pages; returns the most threads seen alive, watched as often as it can."""
    shutil.copytree(sources, folder)
    p = subprocess.Popen([QX, "--headless", "--clock", "2026-01-02 03:04:05", "--keys",
                          "{Enter}{Enter}y{Enter}y{Enter}", "--threads", str(threads),
                          "--xref", "x.json", "--tags", "tags", "--html", "pages",
                          "/n=MAIN.BAS"], cwd=folder,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    try:
        end = time.monotonic() + BOUND
        while p.poll() is None and time.monotonic() < end:
            try:
                seen = threads_of(p.pid)
                if seen > peak:
                    # A thread just joined still finishes its exit in the kernel for a moment
                    # and is listed meanwhile: a count stands once a second look holds it.
                    time.sleep(0.001)
                    seen = min(seen, threads_of(p.pid))
                peak = max(peak, seen)
            except FileNotFoundError:
                break
        status = p.wait(timeout=BOUND)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    complete = os.path.exists(os.path.join(folder, "pages"))
    shutil.rmtree(folder)
    if status != 0 or not complete:
        raise AssertionError(f"--threads {threads}: exit {status}, pages written {complete}")
    return peak

def main():
    tmp = tempfile.mkdtemp(prefix="qxthreads_")
    try:
        sources = os.path.join(tmp, "sources")
        os.mkdir(sources)
        subprocess.run([sys.executable, "-S", GEN, "--lines", "40000", "--includes", "4",
                        "--out", sources], check=True, stdout=subprocess.DEVNULL)
        # An old printer file this large is emptied by the writer's thread, when there is one,
        # which then stays for the stream.
        with open(os.path.join(sources, "lpt1.prn"), "wb") as f:
            f.write(b"old page\r\n" * 300000)
        one, single = run(sources, os.path.join(tmp, "run"), ["--threads", "1"])
        many, default = run(sources, os.path.join(tmp, "run"), [])
        failures = []
        peaks = {n: peak_threads(sources, os.path.join(tmp, "run"), n) for n in (1, 2, 3, 4)}
        # ThreadSanitizer's runtime starts a thread of its own beside the program's first.
        with open(QX, "rb") as f:
            runtime = 1 if b"ThreadSanitizer" in f.read() else 0
        for n, peak in peaks.items():
            if peak > n + (runtime if n > 1 else 0):
                failures.append(f"--threads {n} had {peak} threads alive at once")
        if one != 1:
            failures.append(f"--threads 1 had {one} threads at the include question")
        if len(os.sched_getaffinity(0)) >= 2 and many < 2:
            failures.append(f"the default budget had {many} threads at the include question")
        if single["status"] != 0 or b"bytes free" not in single["lpt1.prn"]:
            failures.append(f"--threads 1 ended with {single['status']}: {single['stderr']!r}")
        for name in single:
            if single[name] != default[name]:
                failures.append(f"{name} differs between --threads 1 and the default")
        if len(single["MAIN.$$4"]) < 100000:
            failures.append("the work file is too small for a run with includes followed")
        for f in failures:
            print("FAIL:", f)
        print(f"threads at the question: {one} with --threads 1, {many} by default")
        print("most threads alive in a whole run: "
              + ", ".join(f"{peak} at --threads {n}" for n, peak in peaks.items()))
        return 1 if failures else 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

if __name__ == "__main__":
    sys.exit(main())
