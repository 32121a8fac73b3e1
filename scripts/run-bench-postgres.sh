#!/usr/bin/env bash
# Rows streamed from a local PostgreSQL server against the same rows read from CSV:
# usage scripts/run-bench-postgres.sh BUILD_DIR
# Starts a scratch server (as the database tests do), loads the generated 1,000,000-row (and
# with PG_SIZES="1m 10m" the 10,000,000-row) sales CSV into it, and runs
# bench_postgres_read on each; the server is stopped at the end.
#
# SCALE_DATA  folder of the CSVs (default bench/out); missing files are generated there once.
# PG_SIZES    which tables to time (default "1m").
# PG_RUNS     runs per way of reading, for the median (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
generator="$build/bench/make-sales-data"
bench="$build/bench/bench_postgres_read"
for exe in "$generator" "$bench"; do
  if [ ! -x "$exe" ]; then
    echo "$exe not found: build first (make build)" >&2
    exit 1
  fi
done

data=${SCALE_DATA:-$PWD/bench/out}
sizes=${PG_SIZES:-1m}
runs=${PG_RUNS:-3}
mkdir -p "$data"
rows_of() { case $1 in 1m) echo 1000000 ;; 10m) echo 10000000 ;; *) return 1 ;; esac; }
seed_of() { case $1 in 1m) echo 1 ;; 10m) echo 3 ;; *) return 1 ;; esac; }

server=$(mktemp -d /tmp/trelmor-bench-pg.XXXXXX)
trap 'tests/scripts/postgres_test_server.sh stop "$server"' EXIT
tests/scripts/postgres_test_server.sh start "$server" \
  "$PWD/tests/golden/cases/calc/full_run/input.csv"
connection=$(cat "$server/connection")
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
host=${connection#host=}
host=${host%% *}
port=${connection#*port=}
port=${port%% *}
psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$host" -p "$port" -U trelmor -d sales)

for size in $sizes; do
  csv="$data/sales_$size.csv"
  if [ ! -f "$csv" ]; then
    echo "generating $csv" >&2
    "$generator" --rows "$(rows_of "$size")" --seed "$(seed_of "$size")" --csv "$csv.part"
    mv "$csv.part" "$csv"
  fi
  # The dates stay texts, as the CSV reader reads them; money and counts are numbers.
  "${psql[@]}" <<SQL
CREATE TABLE sales_$size ("Дата" text, "Категория" text, "Регион" text, "Товар" text,
  "Цена" double precision, "Количество" bigint, "Себестоимость" double precision,
  "Сумма" double precision, "Менеджер" text, "Номер_заказа" text);
\\copy sales_$size FROM '$csv' WITH (FORMAT csv, HEADER true)
VACUUM ANALYZE sales_$size;
SQL
  "$bench" "$connection" "sales_$size" "$csv" "$runs"
done
