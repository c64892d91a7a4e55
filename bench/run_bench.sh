#!/usr/bin/env bash
# Times a complete headless qxref run on a generated 200,000-line source against
# Universal Ctags on the same files, and prints a block for the README.
#
#   bench/run_bench.sh [QXREF] [--runs N] [--lines N] [--includes K] [--seed S]
#                      [--scale] [--keys TEXT] [--keep] [--targets [--cpu N]]
#
#   QXREF        the qxref binary (default ./build/qxref); it is not built here
#   --runs N     timed runs of each command, after one warm-up run (default 5)
#   --lines N    physical lines of the source, includes counted (default 200000)
#   --scale      also time a source ten times larger and print time(10x) / time(1x)
#   --keys TEXT  the key script (default: setup Enter, top-of-form Enter, follow the
#                includes y Enter, erase the work file y Enter)
#   --keep       keep the temporary folder and say where it is
#   --targets    instead: every target of the speed work with its figure, on two generated
#                sources (gen_source.py, and gen_numbered.py: line numbers everywhere, long
#                lines, many distinct names): CPU time and wall against ctags, wall pinned to
#                one processor, wall and peak memory at 10x --lines, and a key script with a
#                {Wait:} pending during the pass against the same run without it
#   --cpu N      the processor of the pinned runs (default 0)
#
# qxref runs in the source's folder with a frozen clock and its printer sent to OUT.prn;
# the binary is copied into the temporary folder first, so its setup file is made there.
# Any run that exits non-zero, or leaves OUT.prn empty, stops the benchmark with status 1.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
qxref=./build/qxref
runs=5
lines=200000
includes=5
seed=1992
scale=0
keep=0
keys='{Enter}{Enter}y{Enter}y{Enter}'
targets=0
cpu_pin=0
clock='2026-01-02 03:04:05'

die() { echo "run_bench: $*" >&2; exit 1; }
usage() { sed -n '2,24s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; }

shown=bench/run_bench.sh  # the command as the README block shows it (no paths)
while [ $# -gt 0 ]; do
  case $1 in --runs|--lines|--includes|--seed) shown+=" $1 ${2:-}" ;; --scale|--targets) shown+=" $1" ;; esac
  case $1 in
    --runs) runs=${2:?}; shift 2 ;;
    --lines) lines=${2:?}; shift 2 ;;
    --includes) includes=${2:?}; shift 2 ;;
    --seed) seed=${2:?}; shift 2 ;;
    --keys) keys=${2:?}; shift 2 ;;
    --scale) scale=1; shift ;;
    --targets) targets=1; shift ;;
    --cpu) cpu_pin=${2:?}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    -*) usage >&2; die "unknown option $1" ;;
    *) qxref=$1; shift ;;
  esac
done

for n in "$runs" "$lines" "$includes" "$seed" "$cpu_pin"; do
  case $n in ''|*[!0-9]*) die "not a whole number: '$n'" ;; esac
done
[ "$runs" -ge 1 ] || die "--runs must be 1 or more"
if [ ! -f "$qxref" ] || [ ! -x "$qxref" ]; then
  die "no executable qxref at '$qxref' (build it first)"
fi
command -v python3 >/dev/null || die "python3 is needed"
command -v ctags >/dev/null || die "ctags (Universal Ctags) is needed"
ctags --version 2>/dev/null | grep -q 'Universal Ctags' || die "ctags is not Universal Ctags"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qxbench.XXXXXX")
if [ "$keep" = 1 ]; then
  trap 'echo "run_bench: kept $tmp" >&2' EXIT
else
  trap 'rm -rf "$tmp"' EXIT
fi
mkdir "$tmp/bin"
cp "$qxref" "$tmp/bin/qxref"

# bench_size NAME LINES: generates the source in $tmp/NAME and times both commands; sets
# res_qx, res_ct (median seconds), res_kb (qxref's peak), res_mb (source size) and mem_how.
bench_size() {
  local n=$2 dir="$tmp/$1" out files=()
  python3 "$here/gen_source.py" --lines "$n" --out "$dir" --seed "$seed" --includes "$includes" \
    || die "the generator failed"
  files=(MAIN.BAS)
  for ((i = 1; i <= includes; i++)); do files+=("INC$i.INC"); done

  echo "run_bench: $n lines: qxref, $runs runs" >&2
  out=$(python3 "$here/measure.py" --name qxref --cwd "$dir" --runs "$runs" --memory \
          --expect-file OUT.prn -- "$tmp/bin/qxref" --headless --keys "$keys" \
          --clock "$clock" --printer lpt1=OUT.prn -- /n=MAIN.BAS) \
    || die "qxref failed on the $n-line source (see above)"
  res_qx=$(sed -n 's/^median=//p' <<<"$out")
  res_kb=$(sed -n 's/^peak_kb=//p' <<<"$out")
  mem_how=$(sed -n 's/^peak_how=//p' <<<"$out")

  # --language-force: ctags maps extensions case-sensitively, so --languages=Basic alone
  # skips MAIN.BAS and INCn.INC without a word and times nothing.
  echo "run_bench: $n lines: ctags, $runs runs" >&2
  out=$(python3 "$here/measure.py" --name ctags --cwd "$dir" --runs "$runs" --expect-output \
          -- ctags -x --languages=Basic --language-force=Basic "${files[@]}") \
    || die "ctags failed on the $n-line source (see above)"
  res_ct=$(sed -n 's/^median=//p' <<<"$out")
  res_mb=$(cd "$dir" && cat "${files[@]}" | wc -c | awk '{printf "%.1f", $1 / 1e6}')
}

if [ "$targets" = 1 ]; then
  # shellcheck source=bench/targets.sh
  . "$here/targets.sh"
  run_targets
  exit 0
fi

bench_size one "$lines"
one_qx=$res_qx one_ct=$res_ct one_kb=$res_kb one_mb=$res_mb
if [ "$scale" = 1 ]; then
  bench_size ten $((lines * 10))
  ten_qx=$res_qx ten_ct=$res_ct ten_kb=$res_kb ten_mb=$res_mb
fi

# The block for the README.
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
[ -n "$cpu" ] || cpu=$(uname -m)
grouped() {  # 2000000 -> 2,000,000 whatever the locale
  local n=$1 out=""
  while [ ${#n} -gt 3 ]; do out=",${n: -3}$out"; n=${n:0:${#n}-3}; done
  echo "$n$out"
}
row() {  # row LINES MB QX CT KB
  printf '| %s lines (%s MB) | %s s | %s s | %s | %s MB |\n' \
    "$(grouped "$1")" "$2" "$(calc '%.3f' "$3")" \
    "$(calc '%.3f' "$4")" "$(calc '%.2f' "$3 / $4")" "$(calc '%.1f' "$5 / 1024")"
}
echo
echo "Benchmark: \`$shown\`, median of $runs runs"
echo "($(date +%Y-%m-%d), $cpu; a complete headless run, MAIN.BAS and $includes include files;"
echo "ctags is \`ctags -x --languages=Basic --language-force=Basic\` on the same files;"
echo "peak memory by $mem_how)"
echo
echo "| source | qxref | ctags | qxref/ctags | qxref peak memory |"
echo "|---|---|---|---|---|"
row "$lines" "$one_mb" "$one_qx" "$one_ct" "$one_kb"
if [ "$scale" = 1 ]; then
  row $((lines * 10)) "$ten_mb" "$ten_qx" "$ten_ct" "$ten_kb"
  echo
  echo "10x scaling: time(10x) / time(1x) = $(calc '%.2f' "$ten_qx / $one_qx") for qxref," \
       "$(calc '%.2f' "$ten_ct / $one_ct") for ctags"
fi
