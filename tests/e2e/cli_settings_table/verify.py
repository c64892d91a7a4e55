# Each setting option gives the stream that a setup file holding the same values gives: the
# options act as if typed on the setup screen. The first run starts from no setup file (lpt1,
# 66 lines at 6 lines per inch, 8 the other, width 132, page format control off).
import os, re, subprocess, sys

BASE = ["./qxref", "--batch", "--quiet", "--clock", "2026-01-02 03:04:05", "--drive",
        "W=" + os.getcwd(), "--setup-file"]

def setup_file(printer, length, width, lpi, other, form_feed):
    lines = ["W:\\S.QK", "Quorvex Program", printer, f" {length}", f" {width}", f" {lpi}",
             f" {other}", "\f" if form_feed else "", "Printer Setup 1", "QX-SETUP-01",
             "01-02-2026", "03:04:05"]
    return "".join(line + "\r\n" for line in lines).encode("latin-1")

def stream(options, setup, name="s.qk"):
    for n in (1, 2, 3):
        if os.path.exists(f"lpt{n}.prn"):
            os.remove(f"lpt{n}.prn")
    if setup is None:
        setup_path = "none.qk"
        if os.path.exists(setup_path):
            os.remove(setup_path)
    else:
        setup_path = name
        open(setup_path, "wb").write(setup)
    p = subprocess.run(BASE + [setup_path] + options + ["--", "/n=W:\\PROG.BAS"],
                       capture_output=True)
    if p.returncode != 0:
        sys.exit(f"{options}: status {p.returncode}: {p.stderr!r}")
    if setup is None and os.path.exists(setup_path):
        sys.exit(f"{options}: the settings of one run were saved")
    if setup is not None and open(setup_path, "rb").read() != setup:
        sys.exit(f"{options}: the setup file was rewritten")
    printed = [n for n in (1, 2, 3) if os.path.exists(f"lpt{n}.prn")]
    # Free space moves between runs: its figure is not compared.
    free = re.compile(rb"-?\d[\d,]*(\s+[Bb]ytes free)")
    return printed, [free.sub(rb"<N>\1", open(f"lpt{n}.prn", "rb").read()) for n in printed]

CASES = [
    (["--width", "1"], ("lpt1:", 66, 1, 6, 8, False)),
    (["--width", "80"], ("lpt1:", 66, 80, 6, 8, False)),
    (["--width", "256"], ("lpt1:", 66, 256, 6, 8, False)),
    (["--length", "1"], ("lpt1:", 1, 132, 6, 8, True)),
    (["--length", "20"], ("lpt1:", 20, 132, 6, 8, True)),
    (["--length", "32767"], ("lpt1:", 32767, 132, 6, 8, True)),
    (["--length", "off"], ("lpt1:", 66, 132, 6, 8, False)),
    (["--lpi", "8"], ("lpt1:", 88, 132, 8, 6, False)),
    (["--lpi", "6", "--length", "51"], ("lpt1:", 51, 132, 6, 8, True)),
    (["--lpi", "8", "--length", "off"], ("lpt1:", 88, 132, 8, 6, False)),
    (["--select-printer", "lpt2"], ("lpt2:", 66, 132, 6, 8, False)),
    (["--select-printer", "3"], ("lpt3:", 66, 132, 6, 8, False)),
]
# Over a setup file with page format control on, where the line spacing shows in the length.
FORM_FEEDS = setup_file("lpt1:", 66, 132, 6, 8, True)
OVER_FILE = [
    (["--lpi", "8"], ("lpt1:", 88, 132, 8, 6, True)),
    (["--lpi", "8", "--length", "40", "--width", "60"], ("lpt1:", 40, 60, 8, 6, True)),
    (["--length", "off", "--select-printer", "lpt2"], ("lpt2:", 66, 132, 6, 8, False)),
]
for options, values in OVER_FILE:
    got = stream(options, FORM_FEEDS, "base.qk")
    want = stream([], setup_file(*values))
    if got != want:
        sys.exit(f"{options} over page format control: the stream (printers {got[0]}) differs "
                 f"from the setup file's {values} (printers {want[0]})")

for options, values in CASES:
    got = stream(options, None)
    want = stream([], setup_file(*values))
    if got != want:
        sys.exit(f"{options}: the stream (printers {got[0]}) differs from the setup file's "
                 f"{values} (printers {want[0]})")
