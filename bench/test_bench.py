#!/usr/bin/env python3
"""Tests of the benchmark tools: python3 -m unittest discover -s bench"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_numbered  # noqa: E402
import gen_source  # noqa: E402

STAND_IN = os.path.join(HERE, "testing_stand_in.py")
RUN_BENCH = os.path.join(HERE, "run_bench.sh")


def text_lines(data):
    return data.decode("latin-1").split("\r\n")[:-1]


def include_target(line):
    """The file an $INCLUDE line opens, read the way the scanner reads it; None otherwise."""
    text = line.strip()
    if not text.upper().startswith("$INCLUDE"):
        return None
    name = text[8:].strip()
    if name.startswith('"'):
        return name[1:].split('"', 1)[0]
    return re.split(r"[ ']", name, 1)[0]


class GeneratorTest(unittest.TestCase):
    def test_seeded_output_is_repeatable(self):
        a = gen_source.generate(3000, 3, seed=5)
        self.assertEqual(a, gen_source.generate(3000, 3, seed=5))
        self.assertNotEqual(a["MAIN.BAS"], gen_source.generate(3000, 3, seed=6)["MAIN.BAS"])

    def test_exact_line_count_and_crlf_lines(self):
        for lines, includes in ((150, 0), (600, 1), (5000, 3), (20001, 5), (20000, 7)):
            with self.subTest(lines=lines, includes=includes):
                files = gen_source.generate(lines, includes, seed=1)
                self.assertEqual(sorted(files), [f"INC{n}.INC" for n in range(1, includes + 1)] + ["MAIN.BAS"])
                total = 0
                for name, data in files.items():
                    self.assertTrue(data.endswith(b"\r\n"), name)
                    self.assertNotRegex(data, rb"\r(?!\n)|(?<!\r)\n|\x1a", name)
                    total += data.count(b"\r\n")
                self.assertEqual(total, lines)

    def test_every_include_is_named_once_and_opens(self):
        files = gen_source.generate(20000, 5, seed=3)
        named = {}
        for name, data in files.items():
            for line in text_lines(data):
                target = include_target(line)
                if target:
                    named.setdefault(target, []).append((name, line))
        self.assertEqual(sorted(named), [f"INC{n}.INC" for n in range(1, 6)])
        self.assertTrue(all(len(v) == 1 for v in named.values()), named)
        self.assertEqual(named["INC5.INC"][0][0], "INC1.INC")  # one nested level
        forms = [line for v in named.values() for _, line in v]
        self.assertTrue(any('"' not in f for f in forms), "unquoted name")
        self.assertTrue(any('"' in f and "'" in f for f in forms), "quoted name with a comment")
        self.assertTrue(any('"' not in f and "'" in f for f in forms), "unquoted name with a comment")
        self.assertTrue(any(f.startswith("$include") for f in forms), "lower-case keyword")

    def test_blocks_are_closed_and_continuations_go_on(self):
        # A chunk cut by the line budget would leave a header without its end.
        for seed in range(6):
            for name, data in gen_source.generate(4000, 3, seed=seed).items():
                lines = [l.strip().upper() for l in text_lines(data)]
                with self.subTest(seed=seed, file=name):
                    subs = sum(l.startswith("SUB ") for l in lines)
                    funcs = sum(l.startswith("FUNCTION ") and not l.startswith("FUNCTION =") for l in lines)
                    fns = sum(bool(re.match(r"DEF FN\S+\([^)]*\)$", l)) for l in lines)
                    self.assertEqual(subs, lines.count("END SUB"))
                    self.assertEqual(funcs, lines.count("END FUNCTION"))
                    self.assertEqual(fns, lines.count("END DEF"))
                    self.assertFalse(lines[-1].endswith("_"))
                    for i, l in enumerate(lines[:-1]):
                        if l.endswith("_"):
                            self.assertTrue(lines[i + 1], f"continuation at line {i + 1} ends")

    def test_source_holds_the_constructs_a_real_program_has(self):
        files = gen_source.generate(20000, 3, seed=11)
        text = "\n".join("\n".join(text_lines(d)) for d in files.values())
        wanted = {
            "line number": r"(?m)^\d+[ \t]\S",
            "label alone": r"(?m)^[A-Za-z]\w*:$",
            "label with a comment": r"(?m)^[A-Za-z]\w*:  ' ",
            "string with colon and apostrophe": r"\"[^\"\n]*:[^\"\n]*'[^\"\n]*\"|\"[^\"\n]*'[^\"\n]*:[^\"\n]*\"",
            "REM line": r"(?mi)^\s*REM ",
            "trailing comment": r"(?m)\S\s+' ",
            "REM after a colon": r"(?i): REM ",
            "continuation": r"(?m) _$",
            "SUB and END SUB": r"(?mi)^SUB \w+[\s\S]*^END SUB$",
            "FUNCTION and END FUNCTION": r"(?mi)^FUNCTION \w+[%&!#@$][\s\S]*^END FUNCTION$",
            "DEF FN block": r"(?mi)^DEF FN\w+[%&!#$]\([^)]*\)$[\s\S]*^END DEF$",
            "single-line DEF FN": r"(?mi)^DEF FN\w+[%&!#$]\([^)]*\) = ",
            "SHARED": r"(?mi)^\s+SHARED \w", "STATIC": r"(?mi)^\s+STATIC \w", "LOCAL": r"(?mi)^\s+LOCAL \w",
            "CALL": r"(?i)\bCALL \w+\(", "GOTO": r"\bGOTO \w", "GOSUB": r"(?i)\bGOSUB \w",
            "RETURN": r"(?mi)^\s*(\d+ )?RETURN$", "RESUME": r"(?i)\bRESUME (NEXT|0|\w+)",
            "IF THEN GOTO ELSE GOSUB": r"\bTHEN GOTO \w+ ELSE GOSUB \w",
            "ON GOSUB": r"(?i)\bON \S+ GOSUB \w+, ",
            "DIM ()": r"(?mi)^DIM .*\w\(\d", "DIM []": r"(?mi)^DIM .*\w\[\d",
            "$DYNAMIC": r"(?mi)^\$DYNAMIC$", "$STACK": r"(?mi)^\$STACK 2048$",
            "$IF $ELSE $ENDIF": r"(?mi)^\$IF %\w+$[\s\S]*?^\$ELSE$[\s\S]*?^\$ENDIF$",
            "$COMPILE EXE": r"(?mi)^\$COMPILE EXE$",
            "%CONSTANT": r"(?m)^%[A-Z]+ = -?\d", "mixed-case keyword": r"\b(Print|pRiNt|If|Call) ",
            "TAB": r"\t", "code-page-437 letter": "[\x80-\xff]",
        }
        for suffix in ("%", "&", "!", "#", "@", "$", "$$"):
            wanted["suffix " + suffix] = r"\b[A-Za-z]\w*" + re.escape(suffix) + r"(?![%&!#@$\w])"
        for what, pattern in wanted.items():
            with self.subTest(what):
                self.assertRegex(text, pattern)
        long = [len(l) for l in text.split("\n") if len(l) >= 300]
        self.assertTrue(long and max(long) <= 2000, long)

    def test_names_repeat_as_in_real_programs(self):
        text = gen_source.generate(50000, 5, seed=2)["MAIN.BAS"].decode("latin-1")
        text = re.sub(r'"[^"\r]*"|\'[^\r]*', " ", text)  # strings and comments
        counts = {}
        for name in re.findall(r"\b[A-Za-z]\w*(?:\$\$|[%&!#@$])", text):
            counts[name.upper()] = counts.get(name.upper(), 0) + 1
        uses = sorted(counts.values(), reverse=True)
        self.assertGreater(len(counts), 2000)
        self.assertGreater(sum(uses[:100]), 0.2 * sum(uses))

    def test_too_few_lines_is_a_usage_error(self):
        with self.assertRaises(SystemExit) as e, open(os.devnull, "w") as null:
            sys.stderr, old = null, sys.stderr
            try:
                gen_source.main(["--lines", "60", "--out", tempfile.gettempdir()])
            finally:
                sys.stderr = old
        self.assertEqual(e.exception.code, 2)


class NumberedGeneratorTest(unittest.TestCase):
    def test_numbered_lines_many_names_and_the_same_includes(self):
        files = gen_numbered.generate(20000, 5, seed=4)
        self.assertEqual(files, gen_numbered.generate(20000, 5, seed=4))
        self.assertEqual(sorted(files), sorted(gen_source.generate(20000, 5, seed=4)))
        lines = [l for d in files.values() for l in text_lines(d)]
        self.assertEqual(len(lines), 20000)
        named = sorted(t for t in map(include_target, lines) if t)
        self.assertEqual(named, [f"INC{n}.INC" for n in range(1, 6)])
        self.assertIn('$INCLUDE "INC5.INC"', text_lines(files["INC1.INC"]))
        numbered = [l for l in lines if re.match(r"\d+ ", l)]
        self.assertGreater(len(numbered), 0.9 * len(lines))
        self.assertGreater(max(map(len, lines)), 200)
        names = re.findall(r"\b[A-Z][a-z]+(?:\$\$|[%&!#@$])?", " ".join(numbered))
        self.assertGreaterEqual(len(set(names)), 20000 // 5)  # the project's: a few thousand
        for what in ("GOSUB ", "GOTO ", " THEN ", "ON ", "RETURN", "RESUME ", "SUB ", "END FUNCTION"):
            self.assertTrue(any(what in l for l in lines), what)


def run_bench(*args, **env):
    return subprocess.run(["bash", RUN_BENCH, STAND_IN, *args], capture_output=True, text=True,
                          env={**os.environ, **env}, timeout=300)


class RunBenchTest(unittest.TestCase):
    def test_runs_each_size_in_its_folder_and_prints_the_table(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "args.jsonl")
            p = run_bench("--runs", "2", "--lines", "3000", "--scale", STAND_IN_ARGS=log)
            self.assertEqual(p.returncode, 0, p.stderr)
            with open(log) as f:
                calls = [json.loads(l) for l in f]
        # warm-up, two timed runs and the memory run, for each size
        self.assertEqual(len(calls), 8)
        for c in calls:
            self.assertEqual(c["argv"], ["--headless", "--keys", "{Enter}{Enter}y{Enter}y{Enter}",
                                         "--clock", "2026-01-02 03:04:05", "--printer",
                                         "lpt1=OUT.prn", "--", "/n=MAIN.BAS"])
            self.assertTrue(os.path.basename(c["cwd"]) in ("one", "ten"), c["cwd"])
        self.assertEqual(sum(os.path.basename(c["cwd"]) == "ten" for c in calls), 4)
        out = p.stdout
        self.assertIn("`bench/run_bench.sh --runs 2 --lines 3000 --scale`, median of 2 runs", out)
        rows = re.findall(r"^\| ([\d,]+) lines \([\d.]+ MB\) \| ([\d.]+) s \| ([\d.]+) s \| ([\d.]+) \| ([\d.]+) MB \|$",
                          out, re.M)
        self.assertEqual([r[0] for r in rows], ["3,000", "30,000"])
        for _, qx, ct, ratio, _ in rows:
            qx, ct, ratio = float(qx), float(ct), float(ratio)
            rounding = 0.005 + 1.1 * ratio * (0.0005 / ct + 0.0005 / qx)  # times shown to 1 ms
            self.assertAlmostEqual(ratio, qx / ct, delta=rounding)
        self.assertRegex(out, r"10x scaling: time\(10x\) / time\(1x\) = [\d.]+ for qxref, [\d.]+ for ctags")

    def test_targets_time_both_shapes_pinned_and_with_a_wait(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "args.jsonl")
            p = run_bench("--runs", "1", "--lines", "2000", "--targets", STAND_IN_ARGS=log)
            self.assertEqual(p.returncode, 0, p.stderr)
            with open(log) as f:
                calls = [json.loads(l) for l in f]
        folders = {os.path.basename(c["cwd"]) for c in calls}
        self.assertEqual(folders, {"project_2000", "project_20000", "numbered_2000", "numbered_20000"})
        waits = [c for c in calls if "{Wait:" in c["argv"][c["argv"].index("--keys") + 1]]
        self.assertEqual({os.path.basename(c["cwd"]) for c in waits}, {"project_2000", "numbered_2000"})
        for row in ("CPU qxref/ctags, 2,000 lines", "wall qxref/ctags, 2,000 lines",
                    "one processor (taskset -c 0), 2,000 lines", "wall qxref/ctags, 20,000 lines",
                    "qxref wall, 20,000 lines / 2,000 lines", "qxref peak memory, 20,000 lines",
                    "{Wait:} pending / without, 2,000 lines"):
            self.assertRegex(p.stdout, r"(?m)^\| [^|]*" + re.escape(row) + r"[^|]*\| [^|]+(\| [^|]*\d[^|]*){2}\|$")

    def test_failures_stop_the_benchmark(self):
        cases = (
            ({"STAND_IN_STATUS": "3"}, STAND_IN, "qxref failed: exit status 3"),
            ({"STAND_IN_NO_PRINT": "1"}, STAND_IN, "OUT.prn is missing or empty"),
            ({}, "/nonexistent/qxref", "no executable qxref"),
        )
        for env, binary, message in cases:
            with self.subTest(message):
                p = subprocess.run(["bash", RUN_BENCH, binary, "--runs", "1", "--lines", "2000"],
                                   capture_output=True, text=True, env={**os.environ, **env}, timeout=120)
                self.assertEqual(p.returncode, 1)
                self.assertIn(message, p.stderr)
                self.assertNotIn("| source |", p.stdout)

    def test_peak_memory_is_the_programs(self):
        p = run_bench("--runs", "1", "--lines", "2000", STAND_IN_MB="120")
        self.assertEqual(p.returncode, 0, p.stderr)
        peak = float(re.search(r"\| ([\d.]+) MB \|$", p.stdout, re.M).group(1))
        self.assertTrue(120 <= peak < 200, peak)

    def test_peak_memory_without_gnu_time(self):
        # In a fresh process, so that no earlier child counts in RUSAGE_CHILDREN.
        code = ("import sys, measure; measure.gnu_time = lambda: None; "
                "sys.argv = ['measure.py', '--runs', '1', '--memory', '--', sys.executable, '-c', "
                "'b = bytearray(120 << 20); b[::4096] = bytes(len(b[::4096]))']; measure.main()")
        p = subprocess.run([sys.executable, "-c", code], cwd=HERE, capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        got = dict(l.split("=", 1) for l in p.stdout.split())
        self.assertEqual(got["peak_how"], "getrusage(RUSAGE_CHILDREN)")
        self.assertTrue(120 << 10 <= int(got["peak_kb"]) < 200 << 10, got)


if __name__ == "__main__":
    unittest.main()
