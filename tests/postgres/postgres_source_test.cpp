/*
 * Checks the reader that turns a PostgreSQL query into a table, against a live test server. Small
 * helpers cover the two outcomes: one returns the table, the other the text of the failure. The
 * tests go from column types and missing values through large results to refused statements,
 * failed connections and passwords. The last ones cancel reads from a second thread, and a local
 * socket that accepts but does not reply stands in for a server that hangs.
 */
#include "common/io/postgres_source.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "common/dates/datetime.h"
#include "tests/postgres/test_server.h"

namespace trelmor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

PostgresReadOptions with_password(const std::string& password) {
  PostgresReadOptions options;
  options.password = password;
  return options;
}
PostgresReadOptions with_cancel(PostgresCancel& cancel) {
  PostgresReadOptions options;
  // The options hold a pointer, so the caller's cancel object has to outlive the read.
  options.cancel = &cancel;
  return options;
}

// The extra settings go last because libpq lets a later keyword override an earlier one.
Table read(const std::string& sql, const std::string& extra_connection = "") {
  return read_postgres_query({test_server::connection() + " " + extra_connection, sql}).table;
}

// Turns a ReadError into its text. A read that succeeds gives a fixed phrase, so the caller's
// substring check fails and shows why; other exceptions pass through and fail the test.
std::string read_failure(const PostgresQuery& query, const PostgresReadOptions& options = {}) {
  try {
    read_postgres_query(query, options);
  } catch (const ReadError& e) {
    return e.what();
  }
  return "no failure";
}

TEST(PostgresSource, ColumnKindsFollowTheResultTypes) {
  // A session in Moscow (UTC+3): a timestamptz shows as its wall-clock time there.
  const Table t = read(
      "SELECT 2::int2 AS i2, 4::int4 AS i4, 9000000000::int8 AS i8, 1.5::float4 AS f4,"
      " 0.1::float8 AS f8, 12.25::numeric AS num, true AS flag, date '2024-02-29' AS day,"
      " timestamp '2024-03-01 10:20:30.5' AS ts, timestamptz '2024-03-01 10:00:00+00' AS tz,"
      " 'Молоко'::text AS name, 'ab'::varchar(5) AS code, 'x '::char(3) AS padded,"
      " 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS id, interval '1 day' AS span",
      "options='-c TimeZone=Europe/Moscow'");
  ASSERT_EQ(t.row_count(), 1u);
  // The values are chosen to compare exactly: 1.5 and 12.25 have exact binary forms, and
  // 9000000000 does not fit in 32 bits. The char(3) value is blank-padded by the server and has to
  // arrive without the padding.
  const struct {
    const char* name;
    ColumnType type;
    Cell value;
  } expected[] = {
      {"i2", ColumnType::Int64, int64_t{2}},
      {"i4", ColumnType::Int64, int64_t{4}},
      {"i8", ColumnType::Int64, int64_t{9000000000}},
      {"f4", ColumnType::Float64, 1.5},
      {"f8", ColumnType::Float64, 0.1},
      {"num", ColumnType::Float64, 12.25},
      {"flag", ColumnType::Bool, true},
      {"day", ColumnType::DateTime, make_date(2024, 2, 29)},
      {"ts", ColumnType::DateTime, make_datetime({{2024, 3, 1}, 10, 20, 30, 500'000})},
      {"tz", ColumnType::DateTime, make_datetime({{2024, 3, 1}, 13, 0, 0})},
      {"name", ColumnType::Text, std::string("Молоко")},
      {"code", ColumnType::Text, std::string("ab")},
      {"padded", ColumnType::Text, std::string("x")},
      {"id", ColumnType::Text, std::string("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11")},
      {"span", ColumnType::Text, std::string("1 day")},
  };
  // An assertion, because the loop below indexes the table by the size of the expected list.
  ASSERT_EQ(t.column_count(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(t.name(i).text, expected[i].name);
    EXPECT_EQ(t.column(i).type(), expected[i].type) << expected[i].name;
    EXPECT_EQ(t.column(i).cell(0), expected[i].value) << expected[i].name;
  }
}

TEST(PostgresSource, NullsAreMissingInEveryKind) {
  // The first row fixes the type of each column, and the second sets the first five to NULL, one
  // for each kind of column.
  const Table t = read(
      "SELECT * FROM (VALUES (1::int8, 1.5::float8, true, date '2024-01-01', 'a'::text,"
      " 'NaN'::float8, 'infinity'::timestamp),"
      " (NULL, NULL, NULL, NULL, NULL, 2.5, NULL)) AS v(i, f, b, d, t, nan, inf)");
  ASSERT_EQ(t.row_count(), 2u);
  for (size_t c = 0; c < 5; ++c) {
    EXPECT_FALSE(t.column(c).is_missing(0)) << t.name(c).text;
    EXPECT_TRUE(t.column(c).is_missing(1)) << t.name(c).text;
  }
  // NaN and infinite date-times have no value to show either.
  EXPECT_TRUE(t.column("nan").is_missing(0));
  // The second row holds a plain number, so NaN is missing as a cell and does not spoil its
  // column.
  EXPECT_EQ(t.column("nan").cell(1), Cell{2.5});
  EXPECT_TRUE(t.column("inf").is_missing(0));
}

TEST(PostgresSource, EmptyResultKeepsItsColumns) {
  // With no rows there are no values to judge by, so the column types must come from the result's
  // description. The closing semicolon is accepted.
  const Table t = read("SELECT \"Товар\", \"Цена\" FROM sales WHERE false;");
  EXPECT_EQ(t.row_count(), 0u);
  EXPECT_EQ(t.name_texts(), (std::vector<std::string>{"Товар", "Цена"}));
  EXPECT_EQ(t.column(1).type(), ColumnType::Float64);
}

TEST(PostgresSource, RepeatedColumnNamesAreMadeUnique) {
  // The second "a" gets a suffix, and "?column?" is the name PostgreSQL gives to an unnamed
  // expression.
  const Table t = read("SELECT 1 AS a, 2 AS a, 3");
  EXPECT_EQ(t.name_texts(), (std::vector<std::string>{"a", "a.1", "?column?"}));
}

TEST(PostgresSource, ManyRowsArriveInOrderWithProgress) {
  std::vector<uint64_t> reported;
  PostgresReadOptions options;
  // Each report gives the rows read so far and not the size of a step, hence the checks for sorted
  // order and for a last value of 200000.
  options.progress = [&](uint64_t rows) { reported.push_back(rows); };
  const PostgresTable result = read_postgres_query(
      {test_server::connection(),
       "SELECT n, 'p' || (n % 100) AS product FROM generate_series(1, 200000) AS n"},
      options);
  const Table& t = result.table;
  ASSERT_EQ(t.row_count(), 200000u);
  EXPECT_EQ(t.column(0).int64_values().back(), 200000);
  // Rows count from zero, so row 12345 holds n = 12346, and 12346 % 100 is 46.
  EXPECT_EQ(t.column(1).text_at(12345), "p46");
  // The remainder takes 100 values, so the 200000 texts share a dictionary of 100 entries.
  EXPECT_EQ(t.column(1).dictionary().size(), 100u);
  ASSERT_GE(reported.size(), 2u);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  EXPECT_EQ(reported.back(), 200000u);
  // The host in the name starts with a slash because the connection goes through a Unix socket,
  // whose host setting is a directory path.
  EXPECT_THAT(result.source_name, HasSubstr("PostgreSQL: sales @ /"));
}

TEST(PostgresSource, FailuresCarryTheServersMessage) {
  // Some failures come from the server and some are results the reader cannot use: a bare SELECT
  // is valid in PostgreSQL but gives no columns. The DROP and DELETE cases must fail before they
  // change anything, which the row count after the loop confirms.
  const struct {
    const char* sql;
    const char* message;
  } cases[] = {
      {"SELEC 1", "syntax error at or near \"SELEC\""},
      {"SELECT nothing FROM sales", "column \"nothing\" does not exist"},
      {"SELECT", "the query returns no columns"},
      {"  ;\n", "the query is empty"},
      {"SELECT 1; DROP TABLE sales", "cannot insert multiple commands"},
      {"WITH gone AS (DELETE FROM sales RETURNING *) SELECT * FROM gone",
       "data-modifying statement"},
      {"SELECT 1 / 0", "division by zero"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(read_failure({test_server::connection(), c.sql}), HasSubstr(c.message)) << c.sql;
  // Nothing above wrote or dropped anything.
  EXPECT_EQ(read("SELECT count(*) FROM sales").column(0).cell(0), Cell{int64_t{150}});
}

TEST(PostgresSource, ConnectionFailuresNameTheCause) {
  // Port 1 is expected to have no listener, so the refusal comes at once and the timeout does not
  // matter.
  EXPECT_THAT(read_failure({"host=127.0.0.1 port=1 connect_timeout=5", "SELECT 1"}),
              HasSubstr("Connection refused"));
  // The second dbname wins over the one already in the connection string.
  EXPECT_THAT(read_failure({test_server::connection() + " dbname=nowhere", "SELECT 1"}),
              HasSubstr("database \"nowhere\" does not exist"));
  EXPECT_THAT(read_failure({"host=", "SELECT 1"}), HasSubstr("PostgreSQL"));
}

TEST(PostgresSource, PasswordIsAskedForAndNeverRepeated) {
  const std::string tcp = test_server::tcp_connection();
  const std::string password = test_server::analyst_password();
  // A missing password has an exception type of its own, so a caller can tell it from other
  // failures and ask for one.
  EXPECT_THROW(read_postgres_query({tcp, "SELECT 1"}), PostgresPasswordNeeded);

  const std::string wrong = "wrong-" + password;
  // The wrong password arrives by four routes: the options, a keyword, a URI, and a keyword value
  // broken by a blank. The URI points to port 1, so that case fails while connecting and not at
  // the login. Whatever the route, the message must not contain the password.
  for (const auto& [query, options] :
       {std::pair<PostgresQuery, PostgresReadOptions>{{tcp, "SELECT 1"}, with_password(wrong)},
        {{tcp + " password=" + wrong, "SELECT 1"}, {}},
        {{"postgresql://analyst:" + wrong + "@127.0.0.1:1/sales", "SELECT 1"}, {}},
        // Unquoted, the blank ends the password; libpq quotes the rest as unreadable.
        {{tcp + " password=x " + wrong, "SELECT 1"}, {}}}) {
    const std::string message = read_failure(query, options);
    EXPECT_THAT(message, HasSubstr("PostgreSQL")) << message;
    EXPECT_THAT(message, Not(HasSubstr(wrong))) << message;
  }
  EXPECT_THAT(read_failure({tcp, "SELECT 1"}, with_password(wrong)),
              HasSubstr("password authentication failed"));

  // The right password reads the same 150 rows, so the failures above came from the password and
  // not from the TCP route.
  const Table t =
      read_postgres_query({tcp, "SELECT count(*) FROM sales"}, with_password(password)).table;
  EXPECT_EQ(t.column(0).cell(0), Cell{int64_t{150}});
}

TEST(PostgresSource, CancelStopsALongQueryOnTheServer) {
  PostgresCancel cancel;
  const auto start = std::chrono::steady_clock::now();
  // The future is declared after the cancel object and so is destroyed first. Its destructor waits
  // for the thread, which means the thread cannot outlive the object it points to.
  auto reading = std::async(std::launch::async, [&] {
    return read_failure({test_server::connection(), "SELECT pg_sleep(30) AS slept"},
                        with_cancel(cancel));
  });
  // Gives the read time to connect and start the query, so that the cancel meets a running query
  // and not a connection attempt.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  cancel.cancel();
  const std::string message = reading.get();
  EXPECT_THAT(message, HasSubstr("cancelled"));
  // Well before the 30 seconds that the query would take.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // The server is free for the next query.
  EXPECT_EQ(read("SELECT 1").row_count(), 1u);
}

// A server that takes the connection and never answers it.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system for any free port, so the
    // test does not depend on a fixed one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The order matters: bind picks the port, listen opens it, and getsockname then reads back
    // which one it was. There is no accept call; the system completes the TCP handshake by itself,
    // so a client connects and then waits for a reply that does not come.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no listening socket";
    // The port is stored in network byte order and has to be converted before it goes into the
    // connection text.
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  std::string connection() const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=x user=x";
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(PostgresSource, ConnectingToASilentServerEndsByCancelOrTimeout) {
  SilentServer silent;
  PostgresCancel cancel;
  auto reading = std::async(std::launch::async, [&] {
    return read_failure({silent.connection(), "SELECT 1"}, with_cancel(cancel));
  });
  // Long enough for the connection to open, so the cancel arrives while the client waits for the
  // server's first reply.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  cancel.cancel();
  EXPECT_THAT(reading.get(), HasSubstr("cancelled"));
  // No cancel is given here, so connect_timeout alone has to end the wait, after about two
  // seconds.
  EXPECT_THAT(read_failure({silent.connection() + " connect_timeout=2", "SELECT 1"}),
              HasSubstr("no answer within connect_timeout"));
}

TEST(PostgresSource, CancelBeforeTheStartReadsNothing) {
  PostgresCancel cancel;
  // The request is made before any read exists and must still count when one starts, so a cancel
  // that comes early is not lost.
  cancel.cancel();
  EXPECT_THAT(read_failure({test_server::connection(), "SELECT 1"}, with_cancel(cancel)),
              HasSubstr("cancelled"));
}

}  // namespace
}  // namespace trelmor
