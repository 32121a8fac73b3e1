#!/usr/bin/env bash
# The large-table benchmark: usage scripts/run-bench-scale.sh BUILD_DIR
# For a 1,000,000-row and a 10,000,000-row generated sales CSV: the reading speed, the full
# batch run (calc mode, every role and option) with its peak memory, the styled workbook
# report, and the dashboard build and filter actions through the window on the offscreen
# platform, and the web tool's upload of the 1,000,000-row CSV in headless Chromium. Prints
# one compact table at the end; each step's own output goes to OUT/logs.
#
# SCALE_DATA   folder of the CSVs (default bench/out); missing files are generated there once.
# SCALE_OUT    folder of the logs and of the temporary outputs (default bench/out/scale).
# SCALE_SIZES  which tables to time (default "1m 10m").
# SCALE_READS  reading runs per file for the median (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
generator="$build/bench/make-sales-data"
reader="$build/bench/bench_csv_read"
gui="$build/bench/bench_gui_flow"
cli="$build/desktop/cli/brevandt-cli"
table_info="$build/tools/table-info"
for exe in "$generator" "$reader" "$gui" "$cli" "$table_info"; do
  if [ ! -x "$exe" ]; then
    echo "$exe not found: build first (make build)" >&2
    exit 1
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "/usr/bin/time not found (Debian package: time)" >&2
  exit 1
fi

data=${SCALE_DATA:-$PWD/bench/out}
out=${SCALE_OUT:-$PWD/bench/out/scale}
sizes=${SCALE_SIZES:-1m 10m}
reads=${SCALE_READS:-3}
mkdir -p "$data" "$out/logs"

rows_of() { case $1 in 1m) echo 1000000 ;; 10m) echo 10000000 ;; *) return 1 ;; esac; }
seed_of() { case $1 in 1m) echo 1 ;; 10m) echo 3 ;; *) return 1 ;; esac; }

# Written under a temporary name first so that an interrupted run leaves no half file.
for size in $sizes; do
  csv="$data/sales_$size.csv"
  if [ ! -f "$csv" ]; then
    echo "generating $csv" >&2
    "$generator" --rows "$(rows_of "$size")" --seed "$(seed_of "$size")" --csv "$csv.part"
    mv "$csv.part" "$csv"
  fi
done
# A worksheet holds at most 1,048,576 rows: the workbook is timed at one million only.
xlsx="$data/sales_1m.xlsx"
if [[ " $sizes " == *" 1m "* && ! -f "$xlsx" ]]; then
  echo "generating $xlsx" >&2
  "$generator" --rows 1000000 --seed 1 --xlsx "$xlsx.part.xlsx"
  mv "$xlsx.part.xlsx" "$xlsx"
fi

run_args=(--category Категория --category2 Регион --product Товар --date Дата
          --cost Себестоимость --mode calc --price Цена --qty Количество)
time_format="%e %U %S %M"

# Runs the batch program under /usr/bin/time; prints "wall user sys peak_KB".
timed_cli() {
  local log=$1
  shift
  /usr/bin/time -o "$log.time" -f "$time_format" "$cli" "$@" >"$log" 2>&1
  tail -n 1 "$log.time"
}

# The milliseconds on the first bench_gui_flow line starting with $2.
gui_ms() { grep -m 1 "^$2" "$1" | sed -E 's/^[^:]*: *([0-9.]+) ms.*/\1/'; }

declare -a table
for size in $sizes; do
  csv="$data/sales_$size.csv"
  bytes=$(stat -L -c %s "$csv")
  mb=$(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1e6 }')
  echo "== $size ($mb MB): reading" >&2
  "$reader" "$csv" "$reads" >"$out/logs/read_$size.txt"
  read -r read_mb read_speed read_cpu_speed < <(
    sed -nE 's/^median over [0-9]+ runs of ([0-9.]+) MB: ([0-9.]+) MB\/s wall clock, ([0-9.]+) MB\/s cpu.*/\1 \2 \3/p' \
      "$out/logs/read_$size.txt")
  read_s=$(awk -v m="$read_mb" -v s="$read_speed" 'BEGIN { printf "%.2f", m / s }')

  echo "== $size: full run" >&2
  read -r run_wall run_user run_sys run_kb < <(timed_cli "$out/logs/run_$size.txt" "$csv" \
    "${run_args[@]}" --json "$out/run_$size.json")
  rm -f "$out/run_$size.json"
  ratio=$(awk -v k="$run_kb" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }')

  echo "== $size: styled report" >&2
  read -r rep_wall rep_user rep_sys rep_kb < <(timed_cli "$out/logs/report_$size.txt" "$csv" \
    "${run_args[@]}" --report "$out/report_$size.xlsx")
  rm -f "$out/report_$size.xlsx"
  # The report's own share: the run with the report less the run without any output.
  read -r bare_wall bare_user bare_sys bare_kb < <(timed_cli "$out/logs/bare_$size.txt" "$csv" \
    "${run_args[@]}")
  # By CPU time (user + sys): the wall clock of a busy machine hides a difference this size.
  rep_own=$(awk -v u="$rep_user" -v s="$rep_sys" -v bu="$bare_user" -v bs="$bare_sys" \
    'BEGIN { printf "%.2f", (u + s) - (bu + bs) }')

  echo "== $size: the window, offscreen" >&2
  QT_QPA_PLATFORM=offscreen "$gui" --window-only "$csv" >"$out/logs/gui_$size.txt" 2>&1
  g="$out/logs/gui_$size.txt"
  table+=("$(printf '%-4s %6s %6s %7s | %6s %6s %6s %7s %5s | %6s %7s %7s | %7s %7s %7s %7s' \
    "$size" "$mb" "$read_s" "$read_speed" \
    "$run_wall" "$run_user" "$run_sys" "$((run_kb / 1024))" "$ratio" \
    "$rep_wall" "$rep_own" "$((rep_kb / 1024))" \
    "$(gui_ms "$g" build_dashboard)" "$(gui_ms "$g" 'filter action (period')" \
    "$(gui_ms "$g" 'filter action (1 product')" "$(gui_ms "$g" 'filter action (all')")")
done

# The median wall time and the median CPU seconds (user + sys) of $reads loads of the
# workbook by table-info, and the peak RSS; prints "seconds cpu_seconds peak_MiB".
time_workbook() {
  local runs=()
  local cpus=()
  local kb=0
  for _ in $(seq "$reads"); do
    /usr/bin/time -o "$out/logs/xlsx.time" -f "%e %U %S %M" "$@" "$xlsx" >"$out/logs/xlsx.txt" 2>&1
    read -r wall user sys peak < "$out/logs/xlsx.time"
    runs+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')")
    kb=$((peak > kb ? peak : kb))
  done
  local middle=$(((reads + 1) / 2))
  printf '%s %s %s\n' "$(printf '%s\n' "${runs[@]}" | sort -n | sed -n "${middle}p")" \
    "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "${middle}p")" "$((kb / 1024))"
}

xlsx_line=""
if [ -f "$xlsx" ] && [[ " $sizes " == *" 1m "* ]]; then
  echo "== 1m: reading the workbook" >&2
  read -r xlsx_s xlsx_cpu xlsx_mib < <(time_workbook "$table_info")
  read -r xlsx1_s xlsx1_cpu xlsx1_mib < <(time_workbook env TRELMOR_THREADS=1 "$table_info")
  xlsx_mb=$(awk -v b="$(stat -L -c %s "$xlsx")" 'BEGIN { printf "%.0f", b / 1e6 }')
  xlsx_line="xlsx 1m ($xlsx_mb MB, 1,000,000 rows): ${xlsx_s} s, cpu ${xlsx_cpu} s, peak ${xlsx_mib} MiB; one thread: ${xlsx1_s} s, cpu ${xlsx1_cpu} s, peak ${xlsx1_mib} MiB"
fi

# What first touching fresh memory costs here just now: every large run pays it for its peak.
fresh_line=""
if [ -x "$build/bench/bench_fresh_memory" ]; then
  fresh_line="fresh memory, 1 GiB: $("$build/bench/bench_fresh_memory" 1024 | paste -sd ';' -)"
fi

# The web tool's upload of the 1,000,000-row CSV in headless Chromium: from choosing the file
# to the column choices, with the phases the upload area shows.
upload_line=""
test_server="$build/webtool/pallomir-test-server"
if [[ " $sizes " == *" 1m "* ]]; then
  if [ -x "$test_server" ] && [ -x /usr/bin/chromium ] && command -v node >/dev/null; then
    echo "== 1m: upload through the page" >&2
    u="$out/logs/upload_1m.txt"
    if node bench/page_timings.mjs "$test_server" "$data/sales_1m.csv" "$reads" upload >"$u" 2>&1; then
      upload_line="upload 1m ($(sed -nE 's/^upload of [^ ]+ \(([0-9]+ MB)\).*/\1/p' "$u") CSV, pallomir in headless Chromium), choice to column choices: $(
        sed -nE 's/^upload of .*column choices: (.*)/\1/p' "$u")
  phases: $(sed -nE 's/^upload phases: (.*)/\1/p' "$u")"
    else
      upload_line="upload 1m: failed, see $u"
    fi
  else
    upload_line="upload 1m: not timed (needs $test_server, /usr/bin/chromium and node)"
  fi
fi

echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)   logs: $out/logs"
printf '%-4s %6s %6s %7s | %6s %6s %6s %7s %5s | %6s %7s %7s | %7s %7s %7s %7s\n' \
  rows MB read_s MB/s run_s user_s sys_s RSS_MiB RSS/f rep_s rep_cpu rep_RSS dash_ms cat_ms \
  prod_ms all_ms
for line in "${table[@]}"; do echo "$line"; done
[ -n "$xlsx_line" ] && echo "$xlsx_line"
[ -n "$fresh_line" ] && echo "$fresh_line"
[ -n "$upload_line" ] && echo "$upload_line"
cat <<'EOF'
read: bench_csv_read median; run: brevandt-cli --json, every role and option (wall, user and
sys CPU, peak RSS and its ratio to the file size); rep: the same run with --report (wall, the
report's own CPU seconds less a run without output, peak RSS); dash: build_dashboard through
the window; cat, prod, all: filter actions (a period and one category, one product, every
product again). bench_gui_flow's log also has each step's CPU time. xlsx: table-info loading
the generated workbook, median wall time, median CPU seconds (user + sys) and peak RSS, also
with TRELMOR_THREADS=1. fresh memory: bench_fresh_memory, seconds per GiB to touch fresh
memory for the first time and to write it again; runs pay the first for their peak memory.
upload: bench/page_timings.mjs, the page in headless Chromium against pallomir-test-server,
sales_1m.csv chosen in the upload area; the median and each run.
EOF
