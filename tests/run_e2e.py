#!/usr/bin/env python3
"""Runs one end-to-end case of qxref headless and compares what it wrote.

A case is a folder with case.json:
  {
    "evidence": "derived by hand: ...",  how the expected files were obtained, one line:
                                       "derived by hand: ", "independent script: " or
                                       "accepted after review: <what was reviewed>"
    "input_from": "other_case",        start from that case's input/; this case's own
                                       input/ files go over it
    "tail": "/n=W:\\PROG.BAS",        command tail (default "/n=W:\\PROG.BAS")
    "keys": "{Enter}...",              key script text, or
    "keys_file": "keys.txt",           a key script file in the case folder
    "options": ["--mono"],             further host options
    "clock": "2026-01-02 03:04:05",    frozen clock (this is the default)
    "status": 0,                       expected exit status
    "expect": {"lpt1.prn": "expected/lpt1.prn", "PROG.$$4": "expected/PROG.$$4",
               "screen.log": "expected/screen.log"},
    "stdout": "expected/stdout.txt",   what qxref writes on standard output
    "absent": ["PROG.$$4"],            files that must not exist afterwards
    "stderr_contains": "text",
    "stderr": "expected/stderr.txt",   what qxref writes on standard error, whole
    "facts": [...],                    key facts checked apart from the expected files
    "generate": {"BIG.BAS": {"python": "out.write(b'X' * 10**7)"},
                 "MANY.BAS": {"script": "gen.py"}},
    "verify": "verify.py",
    "timeout": 60,                     seconds the run may take (default 60)
    "timeout_factor": {"tsan": 4},     a sanitizer build ("asan" or "tsan") may take this many
                                       times as long: for a case whose run is slow under one
    "address_space_mib": 256,          run under this address-space limit (RLIMIT_AS); the
                                       case is skipped (status 77) for a sanitizer build,
                                       which cannot run under one
    "cpus": 2,                         run on this many of the processors allowed (so on
                                       one scan thread)
    "wrapper": ["prlimit", "--fsize=4096"]   a command that runs qxref (its words go first)
  }
The files of input/ are copied into a fresh folder T, with the qxref binary beside them
(so its setup file lies there too). "generate" then writes inputs too big to keep in git:
each named file of T is written by a Python snippet that gets `out`, the file opened for
binary writing, or by a script of the case folder run as `python3 SCRIPT PATH`. After the
run and the comparisons, "verify" runs a script of the case folder as `python3 SCRIPT`
in T (what qxref wrote is there, exit status in the environment as QX_STATUS): for
outputs too big for expected files; a nonzero exit fails the case with its output. qxref runs in T with drive W: mapped to T, so every
DOS path it prints is the same on every machine.

Every expected file must exist: a missing one fails the case, even when qxref wrote nothing
by that name either.

A fact is checked on what qxref wrote, whatever the expected files say, so that a golden
that was accepted from the program still has its key lines tied down independently:
  {"file": "lpt1.prn", "lines": ["A", "B"]}            these lines follow each other somewhere
  {"file": "lpt1.prn", "line": 3, "lines": ["A"]}      ... beginning at line 3 (from 1)
  {"file": "screen.log", "picture": "FILE NOT FOUND",  the first picture of the screen log
   "rows": [[12, 34, "FILE NOT FOUND"]]}               showing that text has, on row 12,
                                                       the text at column 34 (a row counts
                                                       as 80 columns: blanks may be checked)
Lines are taken as the file's bytes in Latin-1 with the line ends (CR LF or LF) cut off.

`--update` rewrites the expected files from what qxref wrote (and the standard output);
nothing else does: no environment variable makes a test run an update.

Host options in the environment variable QX_E2E_HOST_OPTIONS (split as a shell splits words)
are given to every case, before its own "options" (so a case's own setting stands): CI runs
the whole suite once more so, with the same expected files.
"""
import argparse, datetime, difflib, json, os, re, resource, shlex, shutil, subprocess, sys, tempfile

# Free space differs from machine to machine: its figure is not compared. It is right-aligned,
# so the blanks before it are taken as they would stand before an eleven-digit figure (the
# goldens' own), and the column it ends in is still checked.
FREE = re.compile(rb"( *)(-?\d[\d,]*)(\s+[Bb]ytes free)")
GOLDEN_FIGURE_DIGITS = 11
EVIDENCE = ("derived by hand: ", "independent script: ", "accepted after review: ")
PICTURE_ROWS, PICTURE_COLUMNS = 25, 80  # the log cuts the blanks that end a row

def normalise(data):
    def figure(m):
        blanks = max(0, len(m.group(1)) + len(m.group(2)) - GOLDEN_FIGURE_DIGITS)
        return b" " * blanks + b"<N>" + m.group(3)
    return FREE.sub(figure, data)

SKIPPED = 77

def sanitizer_of(exe):
    """"asan" or "tsan" for a build under AddressSanitizer or ThreadSanitizer, else None."""
    with open(exe, "rb") as f:
        data = f.read()
    return "asan" if b"__asan_init" in data else "tsan" if b"__tsan_init" in data else None

def run_timeout(case, exe):
    timeout = case.get("timeout", 60)
    factors = case.get("timeout_factor")
    return timeout * factors.get(sanitizer_of(exe), 1) if factors else timeout

def limits(mib, cpus):
    if mib is None and cpus is None:
        return None
    def apply():
        if mib is not None:
            resource.setrlimit(resource.RLIMIT_AS, (mib << 20, mib << 20))
        if cpus is not None:
            os.sched_setaffinity(0, sorted(os.sched_getaffinity(0))[:cpus])
    return apply

def evidence_problem(case):
    ev = case.get("evidence")
    if not isinstance(ev, str) or "\n" in ev:
        return 'case.json needs "evidence": one line saying how its expected files were obtained'
    if not ev.startswith(EVIDENCE) or not ev.split(": ", 1)[1].strip():
        return ('"evidence" must begin with ' + ", ".join(repr(e) for e in EVIDENCE) +
                " and say more")
    return None

def text_lines(data):
    return data.decode("latin-1").replace("\r\n", "\n").split("\n")

def pictures(lines):
    """The screen log's pictures: the rows after each "--- event ---" line."""
    starts = [i for i, l in enumerate(lines) if l.startswith("--- ") and l.endswith(" ---")]
    return [lines[i + 1:i + 1 + PICTURE_ROWS] for i in starts]

def check_fact(fact, work):
    path = os.path.join(work, fact["file"])
    if not os.path.exists(path):
        return f"fact on {fact['file']}: the file was not written"
    lines = text_lines(open(path, "rb").read())
    if "picture" in fact:
        found = [p for p in pictures(lines) if any(fact["picture"] in row for row in p)]
        if not found:
            return f"fact on {fact['file']}: no picture shows {fact['picture']!r}"
        pic = found[0]
        for row, col, text in fact["rows"]:
            got = (pic[row - 1] if row <= len(pic) else "").ljust(PICTURE_COLUMNS)
            if got[col - 1:col - 1 + len(text)] != text:
                return (f"fact on {fact['file']}: in the picture showing {fact['picture']!r}, "
                        f"row {row} is {got!r}, not {text!r} at column {col}")
        return None
    want = fact["lines"]
    if "line" in fact:
        at = fact["line"] - 1
        if lines[at:at + len(want)] != want:
            return (f"fact on {fact['file']}: lines from {fact['line']} are "
                    f"{lines[at:at + len(want)]!r}, not {want!r}")
        return None
    if not any(lines[i:i + len(want)] == want for i in range(len(lines))):
        return f"fact on {fact['file']}: no lines {want!r} in a row"
    return None

def compare(name, got, exp_path, update, failures):
    """Compares (or, updating, writes) one expected file; got is None when nothing was written."""
    if update:
        if got is None:
            failures.append(f"{name} was not written")
        else:
            os.makedirs(os.path.dirname(exp_path), exist_ok=True)
            open(exp_path, "wb").write(got)
        return
    if not os.path.exists(exp_path):
        failures.append(f"expected file {exp_path} for {name} is missing"
                        + ("" if got is None else " (qxref wrote it)")
                        + ": make it with tests/update_goldens.py and review it")
        return
    want = open(exp_path, "rb").read()
    if got != want:
        g = (b"<missing>" if got is None else got).decode("latin-1").splitlines(keepends=True)
        w = want.decode("latin-1").splitlines(keepends=True)
        diff = "".join(list(difflib.unified_diff(w, g, "expected/" + name, "got/" + name))[:80])
        failures.append(f"{name} differs:\n{diff}")

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--qxref", required=True)
    ap.add_argument("--case", required=True)
    ap.add_argument("--update", action="store_true",
                    help="rewrite the expected files from what qxref writes")
    ap.add_argument("--keep", action="store_true")
    a = ap.parse_args()
    update = a.update
    with open(os.path.join(a.case, "case.json")) as f:
        case = json.load(f)
    problem = evidence_problem(case)
    if problem:
        print(problem)
        return 1
    limit = case.get("address_space_mib")
    # Both sanitizers reserve more address space than a limit leaves.
    if limit is not None and sanitizer_of(a.qxref):
        print("skipped: a sanitizer build cannot run under an address-space limit")
        return SKIPPED
    work = tempfile.mkdtemp(prefix="qxe2e_")
    try:
        inputs = [os.path.join(a.case, "input")]
        if "input_from" in case:
            inputs.insert(0, os.path.join(a.case, os.pardir, case["input_from"], "input"))
        for inp in inputs:  # the case's own files go over the shared ones
            if os.path.isdir(inp):
                shutil.copytree(inp, work, dirs_exist_ok=True, symlinks=True)
        for name, how in case.get("generate", {}).items():
            path = os.path.join(work, name)
            if "script" in how:
                subprocess.run([sys.executable, "-S", os.path.join(a.case, how["script"]), path],
                               check=True)
            else:
                with open(path, "wb") as out:
                    exec(how["python"], {"out": out})
        clock = case.get("clock", "2026-01-02 03:04:05")
        stamp = datetime.datetime.strptime(clock, "%Y-%m-%d %H:%M:%S").replace(
            tzinfo=datetime.timezone.utc).timestamp()
        for root, dirs, files in os.walk(work):
            for n in files + dirs:
                os.utime(os.path.join(root, n), (stamp, stamp), follow_symlinks=False)
        exe = os.path.join(work, "qxref")
        shutil.copy2(a.qxref, exe)
        cmd = [exe, "--headless", "--clock", clock,
               "--screen-log", os.path.join(work, "screen.log"), "--drive", "W=" + work]
        if "keys" in case:
            cmd += ["--keys", case["keys"]]
        if "keys_file" in case:
            cmd += ["--keys-file", os.path.join(a.case, case["keys_file"])]
        cmd += shlex.split(os.environ.get("QX_E2E_HOST_OPTIONS", ""))
        cmd += case.get("options", [])
        cmd += ["--"] + case.get("tail", "/n=W:\\PROG.BAS").split()
        cmd = case.get("wrapper", []) + cmd
        env = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8")
        timeout = run_timeout(case, a.qxref)
        try:
            p = subprocess.run(cmd, cwd=work, env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=timeout,
                               preexec_fn=limits(limit, case.get("cpus")))
        except subprocess.TimeoutExpired:
            print(f"qxref did not end within {timeout} s")
            print("work folder:", work)
            a.keep = True
            return 1
        failures = []
        want_status = case.get("status", 0)
        if p.returncode != want_status:
            failures.append(f"exit status {p.returncode}, expected {want_status}\n"
                            f"stderr: {p.stderr.decode(errors='replace')}")
        if "stderr_contains" in case and case["stderr_contains"] not in p.stderr.decode(errors="replace"):
            failures.append(f"stderr lacks {case['stderr_contains']!r}: {p.stderr!r}")
        if "stdout" in case:
            compare("standard output", normalise(p.stdout), os.path.join(a.case, case["stdout"]),
                    update, failures)
        if "stderr" in case:
            compare("standard error", p.stderr, os.path.join(a.case, case["stderr"]), update,
                    failures)
        for name, expected in case.get("expect", {}).items():
            got_path = os.path.join(work, name)
            got = normalise(open(got_path, "rb").read()) if os.path.exists(got_path) else None
            compare(name, got, os.path.join(a.case, expected), update, failures)
        for fact in case.get("facts", []):
            problem = check_fact(fact, work)
            if problem:
                failures.append(problem)
        for name in case.get("absent", []):
            if os.path.exists(os.path.join(work, name)):
                failures.append(f"{name} should not exist")
        for name in case.get("present", []):
            if not os.path.exists(os.path.join(work, name)):
                failures.append(f"{name} should exist")
        if "verify" in case:
            v = subprocess.run([sys.executable, "-S", os.path.abspath(os.path.join(a.case, case["verify"]))],
                               cwd=work, env=dict(env, QX_STATUS=str(p.returncode)),
                               capture_output=True, text=True, errors="replace")
            if v.returncode != 0:
                failures.append(f"verify failed:\n{v.stdout}{v.stderr}")
        if failures:
            print("\n".join(failures))
            print("work folder:", work)
            a.keep = True
            return 1
        return 0
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)

if __name__ == "__main__":
    sys.exit(main())
