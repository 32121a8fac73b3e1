#include "webtool/server/http_server.h"

#include <gtest/gtest.h>

#include "server_fixture.h"
#include "webtool/page/embedded_assets.h"
#include "webtool/upload/base64.h"

namespace trelmor::web {
namespace {

using testing_support::RunningServer;

std::string csv_url(const std::string& csv) { return "data:text/csv;base64," + encode_base64(csv); }

TEST(HttpServer, ServesEveryEmbeddedFileByExactPath) {
  RunningServer server;
  httplib::Client client = server.client();
  ASSERT_GE(embedded_assets().size(), 8u);
  for (const EmbeddedAsset& asset : embedded_assets()) {
    SCOPED_TRACE(std::string(asset.path));
    httplib::Headers headers = {{"Accept-Encoding", "br, gzip"}};
    const auto res = client.Get(std::string(asset.path).c_str(), headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, asset.bytes);
    EXPECT_FALSE(res->has_header("Content-Encoding"));
    EXPECT_EQ(res->get_header_value("Content-Type"), asset.content_type);
    EXPECT_EQ(res->get_header_value("Cache-Control"),
              asset.long_cache ? "public, max-age=31536000, immutable" : "no-cache");
  }
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<title>Интерактивная древовидная диаграмма</title>"), std::string::npos);
  for (const char* path : {"/index.html", "/assets/", "/assets/../CMakeLists.txt", "/etc/passwd", "/api/binding/update_graph"}) {
    const auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << path;
  }
}

TEST(HttpServer, RefusesForeignHostsAndOrigins) {
  RunningServer server;
  const std::string port = std::to_string(server.port());
  struct Case {
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {{{"Host", "127.0.0.1:" + port}}, 200},
      {{{"Host", "localhost:" + port}}, 200},
      {{{"Host", "evil.example:" + port}}, 403},
      {{{"Host", "127.0.0.1:1"}}, 403},
      {{{"Host", "127.0.0.1"}}, 403},
      {{{"Origin", "http://127.0.0.1:" + port}}, 200},
      {{{"Host", "localhost:" + port}, {"Origin", "http://localhost:" + port}}, 200},
      {{{"Origin", "http://evil.example"}}, 403},
      {{{"Origin", "http://localhost:" + port}}, 403},  // not the page's own origin
      {{{"Origin", "https://127.0.0.1:" + port}}, 403},
      {{{"Origin", "null"}}, 403},
  };
  for (const Case& c : cases) {
    httplib::Client client = server.client();
    const auto res = client.Post("/api/binding/toggle_theme", c.headers, R"({"inputs": [true]})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.headers.begin()->second;
  }
  httplib::Client client = server.client();
  const auto page = client.Get("/", {{"Host", "rebound.example:" + port}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

TEST(HttpServer, BadBindingRequestsGet4xxAndTheServerGoesOn) {
  RunningServer server;
  struct Case {
    std::string path, body, content_type;
    int status;
  };
  const Case cases[] = {
      {"/api/binding/toggle_theme", R"({"inputs": [true]})", "text/plain", 415},
      {"/api/binding/toggle_theme", R"({"inputs": [true]})", "application/x-www-form-urlencoded", 415},
      {"/api/binding/toggle_theme", R"({"inputs": [true)", "application/json", 400},
      {"/api/binding/toggle_theme", R"([true])", "application/json", 400},
      {"/api/binding/toggle_theme", R"({"inputs": true})", "application/json", 400},
      {"/api/binding/toggle_theme", R"({"inputs": []})", "application/json", 400},
      {"/api/binding/update_graph", R"({"inputs": [null, null]})", "application/json", 400},
      {"/api/binding/update_graph", R"({"inputs": [5, null, null, null, null, null]})", "application/json", 400},
      {"/api/binding/drop_tables", R"({"inputs": []})", "application/json", 400},
      {"/api/binding/toggle_theme", R"({"inputs": [true]})", "application/json; charset=utf-8", 200},
  };
  for (const Case& c : cases) {
    httplib::Client client = server.client();
    const auto res = client.Post(c.path.c_str(), c.body, c.content_type.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.path << " " << c.body;
    if (c.status != 200) {
      EXPECT_TRUE(Json::parse(res->body).contains("error"));
    }
  }
}

TEST(HttpServer, BindingAnswersCarryOutputsOrNoUpdate) {
  RunningServer server;
  const auto no_update = server.call("update_columns", Json::array({nullptr, nullptr}));
  ASSERT_TRUE(no_update);
  EXPECT_EQ(Json::parse(no_update->body), Json::parse(R"({"noUpdate": true})"));

  const auto uploaded = server.call("update_columns", Json::array({csv_url("R,V\nx,1\ny,3\n"), "t.csv"}));
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(Json::parse(uploaded->body)["outputs"][2], "Загружен: t.csv");

  const auto chart = server.call("update_graph", Json::array({Json::array({"R"}), "V", "Icicle", "SUM", nullptr, "dark"}));
  ASSERT_TRUE(chart);
  const Json figure = Json::parse(chart->body)["outputs"][0];
  EXPECT_EQ(figure["data"][0]["type"], "icicle");
  EXPECT_EQ(figure["data"][0]["values"], Json::parse("[1.0, 3.0]"));
  EXPECT_EQ(figure["layout"]["paper_bgcolor"], "#2c2c2c");

  const auto failed = server.call("update_columns", Json::array({csv_url("\xff,\n"), "bad.csv"}));
  ASSERT_TRUE(failed);
  EXPECT_TRUE(server.log().starts_with("Ошибка загрузки файла: "));
}

TEST(HttpServer, SecondServerOnATakenPortFailsWithTheReason) {
  RunningServer first;
  WebServer second;
  try {
    second.bind("127.0.0.1", first.port());
    FAIL() << "bound a port in use";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Address already in use"), std::string::npos) << e.what();
  }
}

TEST(HttpServer, RunServerAsksForTheBrowserBeforeBinding) {
  RunningServer first;
  std::string asked;
  ServerOptions options;
  options.open_browser = [&asked](const std::string& url) { asked = url; };
  EXPECT_THROW(run_server("127.0.0.1", first.port(), options), std::runtime_error);
  EXPECT_EQ(asked, "http://127.0.0.1:" + std::to_string(first.port()));
}

}  // namespace
}  // namespace trelmor::web
