#!/usr/bin/env -S python3 -S
"""A stand-in for the qxref binary, for testing run_bench.sh without the program.

Takes the host options the benchmark passes (--headless, --keys, --clock, --printer DEV=FILE,
a lone --) and the command tail /n=NAME; reads NAME and every file it names with $INCLUDE,
and writes one line per file to the printer file. Its behaviour for tests comes from the
environment: STAND_IN_STATUS (exit status, default 0), STAND_IN_MB (megabytes to hold while
running), STAND_IN_NO_PRINT=1 (write no printer file), STAND_IN_ARGS=FILE (append a JSON line with the
folder it ran in and its arguments).
"""
import json
import os
import sys


def include_name(line):
    text = line.strip()
    if not text.upper().startswith("$INCLUDE"):
        return None
    text = text[8:].strip()
    if text.startswith('"'):
        return text[1:].split('"', 1)[0]
    return text.split(" ", 1)[0].split("'", 1)[0]


def main(argv):
    args, tail, printer = list(argv), [], "lpt1.prn"
    while args:
        a = args.pop(0)
        if a == "--":
            tail += args
            break
        if a in ("--keys", "--clock"):
            args.pop(0)
        elif a == "--printer":
            printer = args.pop(0).split("=", 1)[1]
        elif a.startswith("--") and a != "--headless":
            print(f"stand-in: unknown option {a}", file=sys.stderr)
            return 64
        else:
            tail.append(a)
    if os.environ.get("STAND_IN_ARGS"):
        with open(os.environ["STAND_IN_ARGS"], "a") as f:
            f.write(json.dumps({"cwd": os.getcwd(), "argv": argv}) + "\n")
    hold = bytearray(int(os.environ.get("STAND_IN_MB", "0")) * 1024 * 1024)
    for i in range(0, len(hold), 4096):
        hold[i] = 1
    names = [w[3:] for w in tail if w.startswith("/n=")]
    report, todo = [], names[:1]
    while todo:
        name = todo.pop(0)
        with open(name, "rb") as f:
            lines = f.read().split(b"\r\n")
        report.append(f"{name} {len(lines)}")
        todo += [n for n in map(include_name, (l.decode("latin-1") for l in lines)) if n]
    if os.environ.get("STAND_IN_NO_PRINT") != "1":
        with open(printer, "w") as f:
            f.write("\n".join(report) + "\n")
    return int(os.environ.get("STAND_IN_STATUS", "0"))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
