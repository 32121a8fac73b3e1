#include "common/io/postgres_source.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "common/io/detail/header_names.h"
#include "common/io/detail/postgres_copy_rows.h"

namespace trelmor {

namespace {

constexpr const char* kSource = "PostgreSQL";
constexpr uint64_t kProgressRows = 1 << 16;
// The server's code for a statement stopped by a cancel request.
constexpr std::string_view kQueryCanceled = "57014";

struct ConnectionCloser {
  void operator()(PGconn* conn) const { PQfinish(conn); }
};
struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;

// Every text that may be a password, so that no message repeats one.
class Secrets {
 public:
  Secrets(const std::string& connection, const std::string& typed_password) {
    if (!typed_password.empty()) secrets_.push_back(typed_password);
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) {
      // libpq quotes the part it could not read, which may be a password or a piece of one.
      unreadable_with_password_ = connection.find("password") != std::string::npos ||
                                  connection.find('@') != std::string::npos;
      return;
    }
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
      if (o->val != nullptr && *o->val != '\0' && std::string_view(o->keyword) == "password")
        secrets_.emplace_back(o->val);
    PQconninfoFree(options);
  }

  std::string hidden(std::string message) const {
    if (unreadable_with_password_) message = without_quoted_parts(message);
    for (const std::string& secret : secrets_)
      for (size_t at = message.find(secret); at != std::string::npos;
           at = message.find(secret, at + 3))
        message.replace(at, secret.size(), "***");
    return message;
  }

 private:
  static std::string without_quoted_parts(const std::string& message) {
    std::string out;
    bool quoted = false;
    for (const char ch : message) {
      if (ch == '"') {
        out += quoted ? "***\"" : "\"";
        quoted = !quoted;
      } else if (!quoted) {
        out += ch;
      }
    }
    return out;
  }

  std::vector<std::string> secrets_;
  bool unreadable_with_password_ = false;
};

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The query as a subquery: without the semicolons and blanks that may end it.
std::string subquery_text(const std::string& sql) {
  size_t end = sql.size();
  while (end > 0 && (sql[end - 1] == ';' || std::isspace(static_cast<unsigned char>(sql[end - 1]))))
    --end;
  return sql.substr(0, end);
}

std::string quoted_identifier(size_t index) { return "\"c" + std::to_string(index) + "\""; }

// COPY of the query with every column cast to the kind it travels as. The query stands on
// lines of its own, so a comment on its last line ends there.
std::string copy_statement(const std::string& sql, const std::vector<CopyKind>& kinds) {
  std::string select;
  std::string aliases;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) {
      select += ", ";
      aliases += ", ";
    }
    select += quoted_identifier(i);
    select += copy_cast(kinds[i]);
    aliases += quoted_identifier(i);
  }
  return "COPY (SELECT " + select + " FROM (\n" + subquery_text(sql) + "\n) AS query_rows(" +
         aliases + ")) TO STDOUT (FORMAT binary)";
}

class Reading {
 public:
  Reading(const PostgresQuery& query, const PostgresReadOptions& options)
      : query_(query), options_(options), secrets_(query.connection, options.password) {}

  ~Reading() {
    if (options_.cancel != nullptr) options_.cancel->attach(nullptr);
  }

  PostgresTable run() {
    connect();
    PostgresTable result;
    result.source_name = source_name_;
    result.database = PQdb(conn_.get());
    command("BEGIN TRANSACTION READ ONLY");
    const Result description = describe();
    const int columns = PQnfields(description.get());
    if (columns == 0) fail("the query returns no columns");
    std::vector<CopyKind> kinds;
    std::vector<std::optional<ColumnName>> header;
    for (int i = 0; i < columns; ++i) {
      kinds.push_back(copy_kind_for_type(PQftype(description.get(), i)));
      header.emplace_back(ColumnName(std::string(PQfname(description.get(), i))));
    }
    CopyRowsReader rows(kinds, source_name_);
    copy_rows(copy_statement(query_.sql, kinds), rows);
    result.table = rows.finish(make_unique_column_names(header));
    // Nothing was written; the transaction ends without keeping anything.
    command("ROLLBACK");
    return result;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw ReadError(secrets_.hidden(source_name_ + ": " + what));
  }

  void check_cancel() const {
    if (options_.cancel != nullptr && options_.cancel->cancelled()) fail("the query was cancelled");
  }

  // The server's message for a failed step, or the cancel when that was the cause.
  [[noreturn]] void fail_with(const PGresult* result) const {
    check_cancel();
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state != nullptr && state == kQueryCanceled) fail("the query was cancelled on the server");
    const char* message = result ? PQresultErrorMessage(result) : "";
    if (message == nullptr || *message == '\0') message = PQerrorMessage(conn_.get());
    fail(trimmed(message));
  }

  void connect() {
    check_cancel();
    std::vector<const char*> keys = {"dbname", "client_encoding", "fallback_application_name"};
    std::vector<const char*> values = {query_.connection.c_str(), "UTF8", "brevandt"};
    if (!options_.password.empty()) {
      // After the connection string, so the typed password wins over one written there.
      keys.push_back("password");
      values.push_back(options_.password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_.reset(PQconnectStartParams(keys.data(), values.data(), 1));
    if (conn_ == nullptr) throw ReadError("PostgreSQL: out of memory for the connection");
    if (PQstatus(conn_.get()) != CONNECTION_BAD) wait_for_connection();
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
      if (PQconnectionNeedsPassword(conn_.get()))
        throw PostgresPasswordNeeded(
            secrets_.hidden(std::string(kSource) + ": the server asks for a password"));
      throw ReadError(secrets_.hidden(std::string(kSource) +
                                      ": cannot connect: " + trimmed(PQerrorMessage(conn_.get()))));
    }
    source_name_ = std::string(kSource) + ": " + PQdb(conn_.get()) + " @ " + PQhost(conn_.get());
    if (options_.cancel != nullptr) {
      server_cancel_.reset(PQgetCancel(conn_.get()));
      options_.cancel->attach(server_cancel_.get());
    }
    check_cancel();
  }

  // Drives the connection step by step, so that a cancel ends even an attempt on a host that
  // does not answer. libpq leaves connect_timeout (given, or from PGCONNECT_TIMEOUT) to the
  // caller here; it holds for the whole attempt.
  void wait_for_connection() {
    const std::optional<std::chrono::steady_clock::time_point> deadline = connect_deadline();
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
      pollfd socket{PQsocket(conn_.get()),
                    static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
      while (socket.fd >= 0 && ::poll(&socket, 1, 100) <= 0) {
        check_cancel();
        if (deadline && std::chrono::steady_clock::now() > *deadline)
          fail("cannot connect: no answer within connect_timeout");
      }
      state = PQconnectPoll(conn_.get());
    }
  }

  std::optional<std::chrono::steady_clock::time_point> connect_deadline() const {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    PQconninfoOption* options = PQconninfo(conn_.get());
    if (options == nullptr) return deadline;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
      if (std::string_view(o->keyword) == "connect_timeout" && o->val != nullptr) {
        // As libpq: none for 0 or less, at least 2 seconds otherwise.
        const int seconds = std::atoi(o->val);
        if (seconds > 0)
          deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 2));
      }
    PQconninfoFree(options);
    return deadline;
  }

  void command(const char* sql) {
    const Result result(PQexec(conn_.get(), sql));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) fail_with(result.get());
  }

  Result describe() {
    check_cancel();
    if (subquery_text(query_.sql).find_first_not_of(" \t\r\n") == std::string::npos)
      fail("the query is empty");
    // Preparing takes one statement only and tells the columns without running the query.
    const Result prepared(PQprepare(conn_.get(), "", query_.sql.c_str(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) fail_with(prepared.get());
    Result description(PQdescribePrepared(conn_.get(), ""));
    if (PQresultStatus(description.get()) != PGRES_COMMAND_OK) fail_with(description.get());
    return description;
  }

  void copy_rows(const std::string& statement, CopyRowsReader& rows) {
    check_cancel();
    // The extended protocol runs exactly one statement, whatever the query text holds.
    const Result started(
        PQexecParams(conn_.get(), statement.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (PQresultStatus(started.get()) != PGRES_COPY_OUT) fail_with(started.get());
    uint64_t reported = 0;
    while (true) {
      char* buffer = nullptr;
      const int length = PQgetCopyData(conn_.get(), &buffer, 0);
      if (length < 0) break;
      std::unique_ptr<char, decltype(&PQfreemem)> owned(buffer, &PQfreemem);
      check_cancel();
      rows.add_message(std::string_view(buffer, static_cast<size_t>(length)));
      if (options_.progress && rows.rows() - reported >= kProgressRows) {
        reported = rows.rows();
        options_.progress(reported);
      }
    }
    const Result finished(PQgetResult(conn_.get()));
    if (PQresultStatus(finished.get()) != PGRES_COMMAND_OK) fail_with(finished.get());
    while (PGresult* rest = PQgetResult(conn_.get())) PQclear(rest);
    check_cancel();
    if (!rows.ended()) fail("the row stream ended early");
    if (options_.progress) options_.progress(rows.rows());
  }

  struct CancelFreer {
    void operator()(PGcancel* cancel) const { PQfreeCancel(cancel); }
  };

  const PostgresQuery& query_;
  const PostgresReadOptions& options_;
  Secrets secrets_;
  std::string source_name_ = kSource;
  Connection conn_;
  std::unique_ptr<PGcancel, CancelFreer> server_cancel_;
};

}  // namespace

void PostgresCancel::cancel() {
  cancelled_.store(true, std::memory_order_relaxed);
  const std::lock_guard lock(mutex_);
  if (handle_ == nullptr) return;
  char error[256];
  // A failed request leaves the flag: the read stops at its next row or step.
  PQcancel(handle_, error, sizeof error);
}

void PostgresCancel::attach(pg_cancel* handle) {
  const std::lock_guard lock(mutex_);
  handle_ = handle;
}

PostgresTable read_postgres_query(const PostgresQuery& query, const PostgresReadOptions& options) {
  return Reading(query, options).run();
}

}  // namespace trelmor
