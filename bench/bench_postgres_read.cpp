// Times the rows of a table streamed from a PostgreSQL server against the same rows read from
// CSV: `bench_postgres_read CONNINFO TABLE FILE.csv [RUNS]`. Prints, per way of reading, the
// median wall time, rows/s and MB/s (MB of the CSV's bytes, 10^6 bytes, so that the ways
// compare over the same data), the processor time of this process alone (not the server's:
// on a busy machine the steadier figure of the client's own cost), the bytes on the wire, and
// the memory the read table holds.
//
// Besides the reader itself (binary COPY into a Table) it times the ways it could have used,
// fetching only, without building a table: the COPY text stream, the binary COPY stream, and
// single-row mode reading every cell as text.
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/process_clock.h"
#include "common/io/csv_reader.h"
#include "common/io/postgres_source.h"

namespace {

using trelmor::bench::median;

struct Outcome {
  uint64_t rows = 0;
  uint64_t wire_bytes = 0;
};

// Resident memory in bytes, from /proc/self/statm.
double resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0;
}

PGconn* connect_or_exit(const std::string& conninfo) {
  PGconn* conn = PQconnectdb(conninfo.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(conn));
    std::exit(1);
  }
  return conn;
}

Outcome fetch_copy(const std::string& conninfo, const std::string& table, bool binary) {
  PGconn* conn = connect_or_exit(conninfo);
  const std::string sql =
      "COPY (SELECT * FROM " + table + ") TO STDOUT" + (binary ? " (FORMAT binary)" : "");
  PQclear(PQexec(conn, sql.c_str()));
  Outcome outcome;
  char* buffer = nullptr;
  for (int length; (length = PQgetCopyData(conn, &buffer, 0)) >= 0; PQfreemem(buffer)) {
    outcome.wire_bytes += static_cast<uint64_t>(length);
    ++outcome.rows;
  }
  PQclear(PQgetResult(conn));
  PQfinish(conn);
  if (binary) outcome.rows -= 1;  // the trailer comes as a message of its own
  return outcome;
}

Outcome fetch_single_rows(const std::string& conninfo, const std::string& table) {
  PGconn* conn = connect_or_exit(conninfo);
  PQsendQuery(conn, ("SELECT * FROM " + table).c_str());
  PQsetSingleRowMode(conn);
  Outcome outcome;
  while (PGresult* result = PQgetResult(conn)) {
    if (PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
      ++outcome.rows;
      for (int c = 0; c < PQnfields(result); ++c)
        outcome.wire_bytes += static_cast<uint64_t>(PQgetlength(result, 0, c));
    }
    PQclear(result);
  }
  PQfinish(conn);
  return outcome;
}

void report(const char* name, double csv_megabytes, int runs,
            const std::function<Outcome()>& read) {
  std::vector<double> seconds, cpu;
  Outcome outcome;
  for (int run = 0; run < runs; ++run) {
    const double cpu_start = trelmor::bench::cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    outcome = read();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(trelmor::bench::cpu_seconds() - cpu_start);
  }
  const double s = median(seconds);
  std::printf("%-34s %7.3f s %9.0f rows/s %5.0f MB/s | own cpu %6.3f s | wire %4.0f MB\n", name, s,
              static_cast<double>(outcome.rows) / s, csv_megabytes / s, median(cpu),
              static_cast<double>(outcome.wire_bytes) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CONNINFO TABLE FILE.csv [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string conninfo = argv[1];
  const std::string table = argv[2];
  const std::filesystem::path csv = argv[3];
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  const double megabytes = static_cast<double>(std::filesystem::file_size(csv)) / 1e6;
  std::printf("CSV %s: %.0f MB; median of %d runs\n", csv.c_str(), megabytes, runs);

  report("CSV read (every core)", megabytes, runs, [&] {
    return Outcome{trelmor::read_csv_file(csv).row_count(), 0};
  });
  trelmor::CsvReadOptions one_thread;
  one_thread.threads = 1;
  report("CSV read (one thread)", megabytes, runs, [&] {
    return Outcome{trelmor::read_csv_file(csv, one_thread).row_count(), 0};
  });
  report("PostgreSQL -> Table (binary COPY)", megabytes, runs, [&] {
    const trelmor::PostgresTable read =
        trelmor::read_postgres_query({conninfo, "SELECT * FROM " + table});
    return Outcome{read.table.row_count(), 0};
  });
  report("fetch only: binary COPY", megabytes, runs,
         [&] { return fetch_copy(conninfo, table, true); });
  report("fetch only: text COPY", megabytes, runs,
         [&] { return fetch_copy(conninfo, table, false); });
  report("fetch only: single-row mode", megabytes, runs,
         [&] { return fetch_single_rows(conninfo, table); });

  // What one read table holds, to tell how many rows fit in a gigabyte.
  const double before = resident_bytes();
  const trelmor::PostgresTable held =
      trelmor::read_postgres_query({conninfo, "SELECT * FROM " + table});
  const double held_bytes = resident_bytes() - before;
  std::printf("table from the server: %zu rows, %.0f MB resident, %.0f bytes/row, %.1f M rows/GB\n",
              held.table.row_count(), held_bytes / 1e6,
              held_bytes / static_cast<double>(held.table.row_count()),
              1e9 / (held_bytes / static_cast<double>(held.table.row_count())) / 1e6);
  return 0;
}
