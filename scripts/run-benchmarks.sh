#!/usr/bin/env bash
# Runs every benchmark of a build: usage scripts/run-benchmarks.sh BUILD_DIR
# Generates the sample tables in bench/out once (a 1,000,000-row CSV and a 100,000-row
# XLSX), then runs each BUILD_DIR/bench/bench_* with TRELMOR_BENCH_DATA pointing there.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
generator="$build/bench/make-sales-data"
if [ ! -x "$generator" ]; then
  echo "$generator not found: build first (make build)" >&2
  exit 1
fi

data="$PWD/bench/out"
mkdir -p "$data"
# Written under a temporary name first so that an interrupted run leaves no half file.
if [ ! -f "$data/sales_1m.csv" ]; then
  "$generator" --rows 1000000 --seed 1 --csv "$data/sales_1m.csv.part"
  mv "$data/sales_1m.csv.part" "$data/sales_1m.csv"
fi
if [ ! -f "$data/sales_100k.xlsx" ]; then
  "$generator" --rows 100000 --seed 2 --columns 10 --xlsx "$data/sales_100k.xlsx.part"
  mv "$data/sales_100k.xlsx.part" "$data/sales_100k.xlsx"
fi

export TRELMOR_BENCH_DATA="$data"
found=0
for exe in "$build"/bench/bench_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  found=1
  echo "== $(basename "$exe")"
  "$exe"
done
if [ "$found" -eq 0 ]; then echo "no benchmarks in $build/bench"; fi

# The web page in headless Chromium: page ready time and the upload of the large CSV.
if [ -x "$build/webtool/pallomir-test-server" ] && [ -x /usr/bin/chromium ] && command -v node >/dev/null; then
  echo "== page_timings"
  node bench/page_timings.mjs "$build/webtool/pallomir-test-server" "$data/sales_1m.csv"
fi
