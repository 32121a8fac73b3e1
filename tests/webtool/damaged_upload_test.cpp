// Uploads of workbooks on which the XLS library crashes: an error answer, the server serving
// on with the table it had, and nothing written to disk.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "server_fixture.h"
#include "webtool/upload/base64.h"

namespace trelmor::web {
namespace {

using testing_support::RunningServer;

std::string upload_of(const std::string& relative) {
  std::ifstream in(std::string(TRELMOR_TEST_DATA) + "/" + relative, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return "data:application/vnd.ms-excel;base64," + encode_base64(bytes);
}

// An empty temporary folder of the process's own (TMPDIR) while alive, so that a file
// written there by a reader shows.
class OwnTempFolder {
 public:
  OwnTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "upload-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", path_.c_str(), 1);
  }
  ~OwnTempFolder() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  bool empty() const {
    return std::filesystem::directory_iterator(path_) == std::filesystem::directory_iterator();
  }

 private:
  std::filesystem::path path_;
  std::optional<std::string> old_;
};

TEST(DamagedUpload, TheServerAnswersWithAnErrorAndServesOn) {
  const OwnTempFolder temp;  // before the server's threads start
  RunningServer server;
  const auto first =
      server.call("update_columns", Json::array({upload_of("xls/layout.xls"), "a.xls"}));
  ASSERT_TRUE(first);
  ASSERT_EQ(Json::parse(first->body)["outputs"][2], "Загружен: a.xls");
  const auto table = server.table().get();

  for (const std::string name : {"xls-segv.xls", "xls-stack-underflow.xls"}) {
    SCOPED_TRACE(name);
    const auto res =
        server.call("update_columns", Json::array({upload_of("xls/damaged/" + name), name}));
    ASSERT_TRUE(res) << "no answer";
    EXPECT_EQ(res->status, 200);
    const std::string status = Json::parse(res->body)["outputs"][2];
    EXPECT_TRUE(status.starts_with("Ошибка загрузки файла: " + name + ". ")) << status;
    EXPECT_EQ(server.table().get(), table);
  }
  EXPECT_TRUE(temp.empty());

  const auto after =
      server.call("update_columns", Json::array({upload_of("xls/types.xls"), "b.xls"}));
  ASSERT_TRUE(after);
  EXPECT_EQ(Json::parse(after->body)["outputs"][2], "Загружен: b.xls");
}

}  // namespace
}  // namespace trelmor::web
