#!/usr/bin/env python3
"""Signals and the host. Those that end a run must end it while it is stuck in the host: a
write to a printer command that never reads (its pipe full), the open of a FIFO source
that nobody writes and the read of one whose writer stops in the middle of the pass. Each must end the run with 128 + its number (130 for Control-C), and the
printer command's whole process group, a child it started in the background included, must
be gone with the run. SIGPIPE must never end one: a screen log whose reader went away is
left alone after one note on standard error, and the run completes.

Usage: python3 host_signals.py PATH/TO/qxref
Only generous polling bounds: a run that never ends fails after 30 s.
"""
import fcntl, os, shutil, signal, struct, subprocess, sys, tempfile, termios, time

QX = os.path.abspath(sys.argv[1])
BOUND = 30.0
F_GETPIPE_SZ = 1032

def poll(what, ready, bound=BOUND):
    end = time.monotonic() + bound
    while time.monotonic() < end:
        if ready():
            return True
        time.sleep(0.02)
    raise AssertionError(f"gave up waiting for {what}")

def read(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except OSError:
        return ""

def pipe_full(pid):
    # The printer command's input, looked at through /proc: within a page of its capacity.
    try:
        fd = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NONBLOCK)
    except OSError:
        return False
    try:
        capacity = fcntl.fcntl(fd, F_GETPIPE_SZ)
        held = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
        return held >= capacity - 4096
    finally:
        os.close(fd)

def blocked_in(pid, words):
    # Where the run's main thread sleeps in the kernel, e.g. anon_pipe_write or fifo_open.
    wchan = read(f"/proc/{pid}/wchan")
    return any(w in wchan for w in words)

def group_members(pgid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read(f"/proc/{entry}/stat")
            fields = stat.rsplit(")", 1)[-1].split()
            if len(fields) > 2 and fields[0] != "Z" and int(fields[2]) == pgid:
                found.append(int(entry))
    return found

def run(tmp, tail, options, keys):
    err = open(os.path.join(tmp, "stderr"), "wb")
    return subprocess.Popen([QX, "--headless", "--clock", "2026-01-02 03:04:05", "--keys", keys,
                             *options, "--", tail], cwd=tmp, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)

def end_of(p):
    try:
        return p.wait(timeout=BOUND)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
        return "none: still running after 30 s"

def stuck_printer(sig, status):
    tmp = tempfile.mkdtemp(prefix="qxsig_")
    try:
        with open(os.path.join(tmp, "PROG.BAS"), "wb") as f:
            f.write(b"".join(b"V%d = 1\r\n" % i for i in range(20000)))
        command = "|echo $$ > printer.pid; sleep 60 & exec sleep 60"
        p = run(tmp, "/n=PROG.BAS", ["--printer", "lpt1=" + command], "{Enter}{Enter}n{Enter}")
        poll("the printer command", lambda: read(os.path.join(tmp, "printer.pid")).strip())
        printer = int(read(os.path.join(tmp, "printer.pid")))
        pgid = os.getpgid(printer)
        poll("the printer pipe to fill", lambda: pipe_full(printer))
        os.kill(p.pid, sig)
        got = end_of(p)
        fails = []
        if got != status:
            fails.append(f"status {got}, expected {status}")
        try:
            poll("the printer group to end", lambda: not group_members(pgid), 10)
        except AssertionError:
            left = group_members(pgid)
            fails.append(f"printer group {pgid} left running: {left}")
            for pid in left:
                os.kill(pid, signal.SIGKILL)
        return fails
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

def fifo_source():
    tmp = tempfile.mkdtemp(prefix="qxsig_")
    try:
        os.mkfifo(os.path.join(tmp, "PROG.BAS"))
        p = run(tmp, "/n=PROG.BAS", ["--printer", "lpt1=/dev/null"], "{Enter}{Enter}{Enter}")
        # Only the kernel tells that the open waits; where it hides that, the case is left out.
        poll("the run to start", lambda: read(f"/proc/{p.pid}/wchan") not in ("", "0")
             or p.poll() is not None or read(f"/proc/{p.pid}/stat").split()[2:3] == ["S"])
        if read(f"/proc/{p.pid}/wchan") in ("", "0"):
            os.kill(p.pid, signal.SIGKILL)
            p.wait()
            print("Control-C, FIFO source: left out, /proc/PID/wchan tells nothing here")
            return []
        poll("the open to block", lambda: blocked_in(p.pid, ["fifo", "pipe", "partner"]))
        os.kill(p.pid, signal.SIGINT)
        got = end_of(p)
        return [] if got == 130 else [f"status {got}, expected 130"]
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

def fifo_source_stalls():
    """A FIFO whose writer stops in the middle of the pass, with every thread the budget can
    give: the read that waits must be one that Control-C ends."""
    tmp = tempfile.mkdtemp(prefix="qxsig_")
    try:
        fifo = os.path.join(tmp, "PROG.BAS")
        os.mkfifo(fifo)
        p = run(tmp, "/n=PROG.BAS", ["--printer", "lpt1=/dev/null", "--threads", "64"],
                "{Enter}{Enter}{Enter}")
        writer = os.open(fifo, os.O_WRONLY)  # waits for the run's open
        try:
            os.write(writer, b"".join(b"V%d = 1\r\n" % i for i in range(5000)))
            tasks = f"/proc/{p.pid}/task"
            waiting = lambda: any("pipe" in read(f"{tasks}/{t}/wchan") for t in os.listdir(tasks))
            poll("a read of the source to wait", lambda: p.poll() is not None or waiting())
            os.kill(p.pid, signal.SIGINT)
            got = end_of(p)
        finally:
            os.close(writer)
        return [] if got == 130 else [f"status {got}, expected 130"]
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

def screen_log_reader_gone():
    tmp = tempfile.mkdtemp(prefix="qxsig_")
    try:
        with open(os.path.join(tmp, "PROG.BAS"), "wb") as f:
            f.write(b"".join(b"V%d = 1\r\n" % i for i in range(20)))
        reader, writer = os.pipe()
        os.close(reader)  # gone before the first picture
        with open(os.path.join(tmp, "stderr"), "wb") as err:
            p = subprocess.Popen([QX, "--headless", "--clock", "2026-01-02 03:04:05",
                                  "--keys", "{Enter}{Enter}{Enter}", "--screen-log", "/dev/stdout",
                                  "--", "/n=PROG.BAS"], cwd=tmp, stdin=subprocess.DEVNULL,
                                 stdout=writer, stderr=err, start_new_session=True)
        os.close(writer)
        got = end_of(p)
        fails = [] if got == 0 else [f"status {got}, expected 0"]
        notes = read(os.path.join(tmp, "stderr")).count("screen log")
        if notes != 1:
            fails.append(f"{notes} notes of the screen log on standard error, expected 1")
        if "End Xrf" not in read(os.path.join(tmp, "lpt1.prn")):
            fails.append("the listing is not complete")
        return fails
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

CASES = [
    ("Control-C, printer stuck", lambda: stuck_printer(signal.SIGINT, 130)),
    ("SIGTERM, printer stuck", lambda: stuck_printer(signal.SIGTERM, 143)),
    ("SIGHUP, printer stuck", lambda: stuck_printer(signal.SIGHUP, 129)),
    ("SIGALRM, printer stuck", lambda: stuck_printer(signal.SIGALRM, 142)),
    ("Control-C, FIFO source", fifo_source),
    ("Control-C, FIFO source stalled in the pass", fifo_source_stalls),
    ("SIGPIPE, screen log reader gone", screen_log_reader_gone),
]

failed = 0
for name, case in CASES:
    try:
        fails = case()
    except AssertionError as e:
        fails = [str(e)]
    for f in fails:
        print(f"{name}: {f}")
    failed += bool(fails)
print(f"host signals: {len(CASES) - failed} of {len(CASES)} passed")
sys.exit(1 if failed else 0)
