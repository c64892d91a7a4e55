# The targets of the speed work, for run_bench.sh --targets (sourced; it sets here, tmp, runs,
# lines, includes, seed, keys, clock, cpu_pin, shown and die).
#
# For each generator, on --lines and ten times as many: qxref and ctags with the default
# thread budget (wall and user+sys CPU), both pinned to processor --cpu by taskset, qxref's
# peak memory, and qxref with a {Wait:} pending during the whole pass (the erase question's
# text, which shows only after it) against the same run without it. Medians of --runs runs.

wait_keys='{Enter}{Enter}y{Enter}{Wait:erase work file}y{Enter}'

tcalc() { awk "BEGIN { printf \"$1\", $2 }"; }
tgrouped() {
  local n=$1 out=""
  while [ ${#n} -gt 3 ]; do out=",${n: -3}$out"; n=${n:0:${#n}-3}; done
  echo "$n$out"
}

# tmeasure NAME DIR MEMORY EXPECT -- COMMAND...: sets m_wall, m_cpu (median seconds), m_kb.
tmeasure() {
  local name=$1 dir=$2 memory=$3 expect=$4 out
  shift 5
  local opts=(--name "$name" --cwd "$dir" --runs "$runs")
  [ "$memory" = 1 ] && opts+=(--memory)
  if [ "$expect" = file ]; then opts+=(--expect-file OUT.prn); else opts+=(--expect-output); fi
  echo "run_bench: $name, $runs runs" >&2
  out=$(python3 "$here/measure.py" "${opts[@]}" -- "$@") || die "$name failed (see above)"
  m_wall=$(sed -n 's/^median=//p' <<<"$out")
  m_cpu=$(sed -n 's/^cpu_median=//p' <<<"$out")
  m_kb=$(sed -n 's/^peak_kb=//p' <<<"$out")
}

# tsize SHAPE GENERATOR N: generates N lines and measures them; sets FIGURE_SHAPE_N for the
# figures qx, qxcpu, kb, ct, ctcpu, mb, and at --lines also qxpin, ctpin, qxwait, qxwaitcpu.
tsize() {
  local shape=$1 gen=$2 n=$3 dir="$tmp/$1_$3" files=() p="${1}_${3}"
  python3 "$here/$gen" --lines "$n" --out "$dir" --seed "$seed" --includes "$includes" \
    || die "$gen failed"
  files=(MAIN.BAS)
  for ((i = 1; i <= includes; i++)); do files+=("INC$i.INC"); done
  local qx=("$tmp/bin/qxref" --headless --clock "$clock" --printer lpt1=OUT.prn)
  local ct=(ctags -x --languages=Basic --language-force=Basic "${files[@]}")
  local pin=(taskset -c "$cpu_pin")

  tmeasure "$shape $n lines: qxref" "$dir" 1 file -- "${qx[@]}" --keys "$keys" -- /n=MAIN.BAS
  printf -v "qx_$p" %s "$m_wall"; printf -v "qxcpu_$p" %s "$m_cpu"; printf -v "kb_$p" %s "$m_kb"
  tmeasure "$shape $n lines: ctags" "$dir" 0 output -- "${ct[@]}"
  printf -v "ct_$p" %s "$m_wall"; printf -v "ctcpu_$p" %s "$m_cpu"
  printf -v "mb_$p" %s "$(cd "$dir" && cat "${files[@]}" | wc -c | awk '{printf "%.1f", $1 / 1e6}')"
  if [ "$n" = "$lines" ]; then
    tmeasure "$shape $n lines: qxref pinned" "$dir" 0 file -- "${pin[@]}" "${qx[@]}" --keys "$keys" -- /n=MAIN.BAS
    printf -v "qxpin_$p" %s "$m_wall"
    tmeasure "$shape $n lines: ctags pinned" "$dir" 0 output -- "${pin[@]}" "${ct[@]}"
    printf -v "ctpin_$p" %s "$m_wall"
    tmeasure "$shape $n lines: qxref, a {Wait:} pending" "$dir" 0 file -- "${qx[@]}" --keys "$wait_keys" -- /n=MAIN.BAS
    printf -v "qxwait_$p" %s "$m_wall"; printf -v "qxwaitcpu_$p" %s "$m_cpu"
  fi
  rm -rf "$dir"
}

# tfig FIGURE SHAPE_N: a figure tsize set.
tfig() { local v="${1}_${2}"; echo "${!v}"; }

# ratio_row LABEL BOUND QX_FIGURE CTAGS_FIGURE SIZE: one row of qxref's figure over ctags'.
ratio_row() {
  local row="| $1 | <= $2 |" s a b
  for s in "${shapes[@]}"; do
    a=$(tfig "$3" "${s}_$5"); b=$(tfig "$4" "${s}_$5")
    row+=" $(tcalc '%.2f' "$a / $b") ($(tcalc '%.3f' "$a") s / $(tcalc '%.3f' "$b") s) |"
  done
  echo "$row"
}

run_targets() {
  command -v taskset >/dev/null || die "taskset is needed for --targets"
  local shapes=(project numbered) gens=(gen_source.py gen_numbered.py) big=$((lines * 10))
  local k s
  for k in 0 1; do
    tsize "${shapes[$k]}" "${gens[$k]}" "$lines"
    tsize "${shapes[$k]}" "${gens[$k]}" "$big"
  done
  local cpu
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
  [ -n "$cpu" ] || cpu=$(uname -m)
  local one big_l one_l
  one_l=$(tgrouped "$lines"); big_l=$(tgrouped "$big")
  echo
  echo "Targets: \`$shown\`, median of $runs runs"
  echo "($(date +%Y-%m-%d), $cpu, $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg);"
  echo "project: gen_source.py; numbered: gen_numbered.py; ctags is"
  echo "\`ctags -x --languages=Basic --language-force=Basic\` on the same files; CPU is user+sys)"
  echo
  echo "| target | bound | project | numbered |"
  echo "|---|---|---|---|"
  local row
  ratio_row "CPU qxref/ctags, $one_l lines" "1.00" qxcpu ctcpu "$lines"
  ratio_row "wall qxref/ctags, $one_l lines" "0.60" qx ct "$lines"
  ratio_row "wall qxref/ctags, one processor (taskset -c $cpu_pin), $one_l lines" "1.00" \
    qxpin ctpin "$lines"
  ratio_row "wall qxref/ctags, $big_l lines" "0.80" qx ct "$big"
  row="| qxref wall, $big_l lines / $one_l lines | <= 11.0 |"
  for s in "${shapes[@]}"; do
    local a b; a=$(tfig qx "${s}_${big}"); b=$(tfig qx "${s}_${lines}")
    row+=" $(tcalc '%.2f' "$a / $b") (ctags $(tcalc '%.2f' "$(tfig ct "${s}_${big}") / $(tfig ct "${s}_${lines}")")) |"
  done
  echo "$row"
  row="| qxref peak memory, $big_l lines | <= 64.0 MiB |"
  for s in "${shapes[@]}"; do
    row+=" $(tcalc '%.1f' "$(tfig kb "${s}_${big}") / 1024") MiB ($(tfig mb "${s}_${big}") MB source) |"
  done
  echo "$row"
  row="| qxref with a {Wait:} pending / without, $one_l lines | <= 1.15 |"
  for s in "${shapes[@]}"; do
    local p="${s}_${lines}"
    row+=" wall $(tcalc '%.2f' "$(tfig qxwait "$p") / $(tfig qx "$p")"), CPU $(tcalc '%.2f' "$(tfig qxwaitcpu "$p") / $(tfig qxcpu "$p")") |"
  done
  echo "$row"
}
