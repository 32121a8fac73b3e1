// Parallel uploads and chart requests: every answer comes from one whole table.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "webtool/upload/base64.h"

namespace trelmor::web {
namespace {

using testing_support::RunningServer;

// Table k: column "G" all "k", column "V" all k, and k * 50 rows; its third column is named
// "only_k", so each upload's option list shows whose table it read.
std::string table_csv(int k) {
  std::string csv = "G,V,only_" + std::to_string(k) + "\n";
  // The trailing comma leaves the third column empty in each row, so that column matters only by
  // its name. For k = 2 this gives 100 rows of "2,2,".
  for (int row = 0; row < k * 50; ++row) csv += std::to_string(k) + "," + std::to_string(k) + ",\n";
  return "data:text/csv;base64," + encode_base64(csv);
}

TEST(Concurrency, ChartsAlwaysSeeOneWholeTable) {
  RunningServer server;
  // Uploaded before the threads start, so that even the first chart request finds a table with G
  // and V.
  ASSERT_EQ(
      Json::parse(
          server.call("update_columns", Json::array({table_csv(1), "t1.csv"}))->body)["outputs"][2],
      "Загружен: t1.csv");
  std::atomic<int> failures{0};
  std::atomic<int> charts{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // k runs from 1 to 7 and differs between the threads at the same i: for i = 0 they upload
        // tables 1, 4, 7 and 3.
        const int k = 1 + (t * 10 + i) % 7;
        const auto res = server.call("update_columns", Json::array({table_csv(k), "t.csv"}));
        const Json outputs = res ? Json::parse(res->body)["outputs"] : Json();
        const Json expected =
            Json{{"label", "only_" + std::to_string(k)}, {"value", "only_" + std::to_string(k)}};
        // The test of res comes first because outputs is a null Json without an answer and must
        // not be indexed.
        if (!res || res->status != 200 || outputs[0].size() != 3 || outputs[0][2] != expected)
          ++failures;
      }
    });
  }
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const bool count = (t + i) % 2 == 0;
        const auto res =
            server.call("update_graph", Json::array({Json::array({"G"}), "V", "Treemap",
                                                     count ? "COUNT" : "SUM", nullptr, nullptr}));
        if (!res || res->status != 200) {
          ++failures;
          continue;
        }
        const Json trace = Json::parse(res->body)["outputs"][0]["data"][0];
        // Which table is current is unknown here, so the label itself tells k and the value must
        // fit it. For k = 3, COUNT gives 150 and SUM 3 * 150 = 450; a label and a value from
        // different tables would disagree.
        const int k = std::stoi(trace["labels"][0].get<std::string>());
        const double expected = count ? k * 50.0 : k * k * 50.0;
        if (trace["labels"].size() != 1 || trace["values"][0].get<double>() != expected) ++failures;
        ++charts;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // Six threads of 25 requests; a request without a 200 answer is not counted.
  EXPECT_EQ(charts.load(), 150);
}

}  // namespace
}  // namespace trelmor::web
