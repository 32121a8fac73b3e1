#!/usr/bin/env bash
# Starts or stops the PostgreSQL server of the database tests: a fresh cluster in a scratch
# folder under /tmp (short enough for its Unix socket, and reachable by the server's user
# wherever the build tree lies), its socket in that folder and TCP on 127.0.0.1 at a free port.
# Run as root, the server runs as the unprivileged user "nobody", as PostgreSQL refuses to run
# as root. DIR holds what the tests read and the scratch folder's name.
#   postgres_test_server.sh start DIR SALES_CSV
#   postgres_test_server.sh stop DIR
# The sales table takes the CSV as it is: its dates stay texts, as the CSV reader reads them.
# After start, DIR/connection holds the libpq connection string of the database "sales"
# over the socket (trusted), DIR/tcp_connection that of the same database over TCP for the
# role "analyst", whose password is in DIR/analyst_password (scram-sha-256).
set -euo pipefail

action=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
  echo "postgres_test_server.sh: no PostgreSQL server found (install the postgresql package)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop_server() {
  local server
  server=$(cat "$dir/server_dir" 2>/dev/null) || return 0
  if [ -f "$server/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$server/data" -m immediate -w stop >/dev/null || true
  fi
  rm -rf "$server"
}

stop_server
rm -rf "$dir"
if [ "$action" = stop ]; then
  exit 0
fi

sales_csv=$3
mkdir -p "$dir"
server=$(mktemp -d /tmp/trelmor-pg-test.XXXXXX)
echo "$server" >"$dir/server_dir"
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$server"
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')

as_owner "$bin/initdb" -D "$server/data" -U trelmor -E UTF8 --locale=C.UTF-8 \
  --auth-local=trust --auth-host=scram-sha-256 >"$server/initdb.log" 2>&1
as_owner "$bin/pg_ctl" -D "$server/data" -l "$server/server.log" -w -t 60 start \
  -o "-p $port -k $server -c listen_addresses=127.0.0.1 -c fsync=off" >/dev/null

psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$server" -p "$port" -U trelmor)
"${psql[@]}" -d postgres -c "CREATE DATABASE sales"
"${psql[@]}" -d sales <<SQL
CREATE ROLE analyst LOGIN PASSWORD '$password';
CREATE TABLE sales ("Дата" text, "Категория" text, "Регион" text, "Товар" text,
                    "Цена" double precision, "Количество" bigint, "Себестоимость" double precision);
GRANT SELECT ON sales TO analyst;
SQL
"${psql[@]}" -d sales -c "\\copy sales FROM '$sales_csv' WITH (FORMAT csv, HEADER true)"

echo "host=$server port=$port dbname=sales user=trelmor" >"$dir/connection"
echo "host=127.0.0.1 port=$port dbname=sales user=analyst" >"$dir/tcp_connection"
echo "$password" >"$dir/analyst_password"
