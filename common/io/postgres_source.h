#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "common/io/read_error.h"
#include "common/table/table.h"

struct pg_cancel;

namespace trelmor {

// A query and the server it runs on. `connection` is what libpq takes: a connection string
// ("host=db dbname=sales"), a URI, "service=NAME", or empty. libpq's environment variables,
// service file and password file fill in what it leaves out, so the program stores nothing.
struct PostgresQuery {
  std::string connection;
  std::string sql;
};

// The server asks for a password and none was given: ask the user, then read again with it.
class PostgresPasswordNeeded : public ReadError {
 public:
  using ReadError::ReadError;
};

// Stops a read from another thread: the running query is cancelled on the server, and the
// read throws ReadError at once. Safe to call at any moment, also before the read starts or
// after it ends.
class PostgresCancel {
 public:
  PostgresCancel() = default;
  PostgresCancel(const PostgresCancel&) = delete;
  PostgresCancel& operator=(const PostgresCancel&) = delete;

  void cancel();
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  // For the reader: the server's cancel handle while a query runs (nullptr when none).
  void attach(pg_cancel* handle);

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  pg_cancel* handle_ = nullptr;
};

struct PostgresReadOptions {
  // A password the user typed; empty leaves it to the connection string and libpq.
  std::string password;
  // Rows received so far, now and then during the read and once at its end.
  std::function<void(uint64_t rows)> progress;
  PostgresCancel* cancel = nullptr;
};

struct PostgresTable {
  Table table;
  // "PostgreSQL: {database} @ {host}", as libpq connected.
  std::string source_name;
  std::string database;
};

// Runs `query.sql` in a read-only transaction and streams its rows into a Table. Column
// types come from the result: whole-number types as int64, float and numeric as float64,
// bool as bool, date, timestamp and timestamptz as date-times (timestamptz at the session's
// time zone, as a SQL client shows it), everything else as text; NULL is missing. Throws
// PostgresPasswordNeeded, or ReadError with the server's message for every other failure
// (never with a password in it); a query without columns is an error, one without rows a
// table with columns and no rows.
PostgresTable read_postgres_query(const PostgresQuery& query,
                                  const PostgresReadOptions& options = {});

}  // namespace trelmor
