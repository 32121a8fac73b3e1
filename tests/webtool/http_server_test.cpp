#include "webtool/server/http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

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
    EXPECT_EQ(res->body, asset.bytes);  // the client undoes the build-time gzip
    EXPECT_EQ(res->get_header_value("Content-Encoding"), asset.gzip_bytes.empty() ? "" : "gzip");
    EXPECT_EQ(res->get_header_value("Content-Type"), asset.content_type);
    EXPECT_EQ(res->get_header_value("Cache-Control"),
              asset.long_cache ? "public, max-age=31536000, immutable" : "no-cache");
  }
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<title>Интерактивная древовидная диаграмма</title>"),
            std::string::npos);
  for (const char* path : {"/index.html", "/assets/", "/assets/../CMakeLists.txt", "/etc/passwd",
                           "/api/binding/update_graph"}) {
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
    const auto res = client.Post("/api/binding/toggle_theme", c.headers, R"({"inputs": [true]})",
                                 "application/json");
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
      {"/api/binding/toggle_theme", R"({"inputs": [true]})", "application/x-www-form-urlencoded",
       415},
      {"/api/binding/toggle_theme", R"({"inputs": [true)", "application/json", 400},
      {"/api/binding/toggle_theme", R"([true])", "application/json", 400},
      {"/api/binding/toggle_theme", R"({"inputs": true})", "application/json", 400},
      {"/api/binding/toggle_theme", R"({"inputs": []})", "application/json", 400},
      {"/api/binding/update_graph", R"({"inputs": [null, null]})", "application/json", 400},
      {"/api/binding/update_graph", R"({"inputs": [5, null, null, null, null, null]})",
       "application/json", 400},
      {"/api/binding/drop_tables", R"({"inputs": []})", "application/json", 400},
      {"/api/binding/toggle_theme", R"({"inputs": [true]})", "application/json; charset=utf-8",
       200},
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

  const auto uploaded =
      server.call("update_columns", Json::array({csv_url("R,V\nx,1\ny,3\n"), "t.csv"}));
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(Json::parse(uploaded->body)["outputs"][2], "Загружен: t.csv");

  const auto chart = server.call(
      "update_graph", Json::array({Json::array({"R"}), "V", "Icicle", "SUM", nullptr, "dark"}));
  ASSERT_TRUE(chart);
  const Json figure = Json::parse(chart->body)["outputs"][0];
  EXPECT_EQ(figure["data"][0]["type"], "icicle");
  EXPECT_EQ(figure["data"][0]["values"], Json::parse("[1.0, 3.0]"));
  EXPECT_EQ(figure["layout"]["paper_bgcolor"], "#2c2c2c");

  const auto failed = server.call("update_columns", Json::array({csv_url("\xff,\n"), "bad.csv"}));
  ASSERT_TRUE(failed);
  EXPECT_TRUE(server.log().starts_with("Ошибка загрузки файла: "));
}

// The upload's data URL arrives whole however the body travels: with its length announced or
// in chunks, escapes included. (Compressed bodies are refused: http_hardening_test.cpp.)
TEST(HttpServer, UploadsArriveInEveryTransferForm) {
  RunningServer server;
  std::string csv = "R,V\n";
  for (int row = 0; row < 20000; ++row)
    csv += "r" + std::to_string(row % 7) + "," + std::to_string(row) + "\n";
  std::string escaped_url = csv_url(csv);
  for (size_t slash = escaped_url.find('/'); slash != std::string::npos;
       slash = escaped_url.find('/', slash + 2))
    escaped_url.replace(slash, 1, "\\/");
  const std::string body = R"({"inputs": [")" + escaped_url + R"(", "t\u002ecsv"]})";
  ASSERT_NE(escaped_url.find("\\/"), std::string::npos);

  const auto chunked = [&body](size_t offset, httplib::DataSink& sink) {
    if (offset < body.size())
      return sink.write(body.data() + offset, std::min<size_t>(1000, body.size() - offset));
    sink.done();
    return true;
  };
  for (const std::string form : {"length", "chunked"}) {
    SCOPED_TRACE(form);
    server.table().replace(std::make_shared<const Table>());
    httplib::Client client = server.client();
    const auto res = form == "chunked"
                         ? client.Post("/api/binding/update_columns", chunked, "application/json")
                         : client.Post("/api/binding/update_columns", body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(Json::parse(res->body)["outputs"][2], "Загружен: t.csv");
    EXPECT_EQ(server.table().get()->row_count(), 20000u);
  }
}

// A body past the server's limit is refused with 413 before it is parsed, whether its length is
// announced or it comes in chunks; a compressed one is refused (415) before it could grow.
TEST(HttpServer, BodiesPastTheLimitAreRefused) {
  RunningServer server(1000);
  const std::string fits = R"({"inputs": [true)" + std::string(1000 - 18, ' ') + "]}";
  const std::string too_long = R"({"inputs": [true)" + std::string(1001 - 18, ' ') + "]}";
  ASSERT_EQ(fits.size(), 1000u);
  const auto chunked = [&too_long](size_t offset, httplib::DataSink& sink) {
    if (offset < too_long.size())
      return sink.write(too_long.data() + offset, std::min<size_t>(100, too_long.size() - offset));
    sink.done();
    return true;
  };
  httplib::Client client = server.client();
  auto res = client.Post("/api/binding/toggle_theme", fits, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  res = client.Post("/api/binding/toggle_theme", too_long, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  httplib::Client chunks = server.client();
  res = chunks.Post("/api/binding/toggle_theme", chunked, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  httplib::Client compressed = server.client();
  compressed.set_compress(true);
  res = compressed.Post("/api/binding/toggle_theme",
                        R"({"inputs": [true)" + std::string(5000, ' ') + "]}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 415);
}

// A refusal depends on the head alone, whatever the body's kind and size: multipart and form
// bodies of any number of parts or bytes get the refusal of their content type, with its text.
TEST(HttpServer, RefusalsDependOnTheHeadAlone) {
  RunningServer server;
  httplib::MultipartFormDataItems parts;
  for (int i = 0; i < CPPHTTPLIB_MULTIPART_FORM_DATA_FILE_MAX_COUNT; ++i)
    parts.push_back({"part" + std::to_string(i), "v", "", ""});
  httplib::Client client = server.client();
  for (int extra = 0; extra < 2; ++extra) {
    if (extra > 0) parts.push_back({"one_more", "v", "", ""});
    const auto res = client.Post("/api/binding/update_columns", parts);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 415);
    EXPECT_EQ(Json::parse(res->body)["error"], "the body must be application/json");
  }

  const std::string form =
      "a=" + std::string(CPPHTTPLIB_FORM_URL_ENCODED_PAYLOAD_MAX_LENGTH - 2, 'b');
  for (const auto& [path, body, origin, status] : {
           std::tuple<std::string, std::string, std::string, int>{"/api/binding/update_columns",
                                                                  form, "", 415},
           {"/api/binding/update_columns", form + "b", "", 415},
           {"/api/binding/update_columns", form + "b", "http://evil.example", 403},
           {"/api/binding/nothing", form + "b", "", 415},
       }) {
    httplib::Headers headers;
    if (!origin.empty()) headers.emplace("Origin", origin);
    const auto res = client.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, status) << path << " " << body.size();
    EXPECT_TRUE(Json::parse(res->body).contains("error"));
  }
}

// A refusal closes its connection (nothing after a refused head is read as a request); the
// client's next request, on a new connection, is understood.
TEST(HttpServer, ConnectionsStayUsableAfterRefusals) {
  RunningServer server;
  httplib::Client client = server.client();
  client.set_keep_alive(true);
  const std::string padded = R"({"inputs": [null, null]})" + std::string(20000, ' ');
  struct Case {
    std::string path, content_type;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"/api/binding/update_columns", "text/plain", {}, 415},
      {"/api/binding/update_columns", "application/json", {{"Origin", "http://evil.example"}}, 403},
      {"/api/binding/nothing", "application/json", {}, 400},
      {"/api/binding/toggle_theme", "application/json", {}, 400},
  };
  for (const Case& c : cases) {
    auto res = client.Post(c.path.c_str(), c.headers, padded, c.content_type.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.path;
    res = client.Post("/api/binding/toggle_theme", R"({"inputs": [true]})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << "after " << c.path;
    EXPECT_EQ(res->body, R"({"outputs":["dark"]})");
  }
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
