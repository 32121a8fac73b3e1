// ReplacingSave and file identities: symbolic links are followed as a save follows them,
// leftovers of killed saves are cleaned up, and spellings of one file are recognised.
#include "common/io/replacing_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/io/file_identity.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

namespace fs = std::filesystem;
using testing_support::read_bytes;
using testing_support::ScratchFolder;
using testing_support::write_bytes;

void save(const fs::path& target, const std::string& bytes) {
  ReplacingSave replacing(target);
  write_bytes(replacing.temp_path(), bytes);
  replacing.commit();
}

TEST(ReplacingSave, LinksAreFollowedAndStay) {
  ScratchFolder folder;
  const fs::path dir = folder.path();
  fs::create_directory(dir / "sub");
  struct Case {
    const char* name;
    fs::path link;
    fs::path points_to;  // as written in the link
    fs::path written;    // the file that must hold the bytes
  };
  const Case cases[] = {
      {"to an existing file", dir / "a.json", "real-a.json", dir / "real-a.json"},
      {"dangling, relative", dir / "b.json", "sub/new-b.json", dir / "sub" / "new-b.json"},
      {"dangling, absolute", dir / "c.json", dir / "new-c.json", dir / "new-c.json"},
      {"to a dangling link", dir / "d.json", "d2.json", dir / "sub" / "new-d.json"},
  };
  write_bytes(dir / "real-a.json", "old");
  fs::create_symlink("sub/new-d.json", dir / "d2.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_symlink(c.points_to, c.link);
    save(c.link, "new");
    EXPECT_TRUE(fs::is_symlink(c.link));
    EXPECT_EQ(read_bytes(c.written), "new");
    EXPECT_EQ(read_bytes(c.link), "new");
  }
  EXPECT_TRUE(fs::is_symlink(dir / "d2.json"));
}

TEST(ReplacingSave, ALinkLoopIsAnErrorNamingTheFile) {
  ScratchFolder folder;
  const fs::path loop = folder.path() / "loop.json";
  fs::create_symlink("loop.json", loop);
  const fs::path pair = folder.path() / "one.json";
  fs::create_symlink("two.json", pair);
  fs::create_symlink("one.json", folder.path() / "two.json");
  for (const fs::path& path : {loop, pair, loop / "below.json"}) {
    SCOPED_TRACE(path);
    try {
      ReplacingSave replacing(path);
      ADD_FAILURE() << "no error";
    } catch (const SaveError& e) {
      EXPECT_EQ(e.error_number(), ELOOP);
      EXPECT_EQ(std::string(e.what()), path.string() + ": " + std::strerror(ELOOP));
    }
  }
}

TEST(ReplacingSave, StaleTemporaryFilesOfKilledSavesAreRemoved) {
  ScratchFolder folder;
  const fs::path dir = folder.path();
  const auto two_days_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
  struct Case {
    const char* name;
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {".report.xlsx.tmp-Ab3dE9", true, true},    // a killed save's leftover
      {".r.json.tmp-000000", true, true},         // of another file in the folder
      {".report.xlsx.tmp-Zz9yY8", false, false},  // perhaps still being written
      {"report.xlsx.tmp-Ab3dE9", true, false},    // not hidden: not ours
      {".report.xlsx.tmp-Ab3dE", true, false},    // not mkstemp's six characters
      {".report.xlsx.tmp-Ab3d-9", true, false},  {".report.xlsx.bak", true, false},
  };
  for (const Case& c : cases) {
    write_bytes(dir / c.name, "x");
    if (c.old) fs::last_write_time(dir / c.name, two_days_ago);
  }
  fs::create_directory(dir / ".old.tmp-Dir123");
  fs::last_write_time(dir / ".old.tmp-Dir123", two_days_ago);

  save(dir / "report.xlsx", "new");
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir / ".old.tmp-Dir123"));
  EXPECT_EQ(read_bytes(dir / "report.xlsx"), "new");
}

TEST(FileIdentity, SpellingsOfOneFileAreOneIdentity) {
  ScratchFolder folder;
  const fs::path dir = folder.path();
  fs::create_directory(dir / "sub");
  write_bytes(dir / "in.csv", "A\n1\n");
  fs::create_hard_link(dir / "in.csv", dir / "hard.csv");
  fs::create_symlink("in.csv", dir / "soft.csv");
  fs::create_symlink("sub/new.json", dir / "dangling.json");
  struct Case {
    fs::path a, b;
    bool same;
  };
  const Case cases[] = {
      {dir / "in.csv", dir / "sub" / ".." / "in.csv", true},
      {dir / "in.csv", dir / "hard.csv", true},
      {dir / "in.csv", dir / "soft.csv", true},
      {dir / "new.json", dir / "." / "new.json", true},  // neither exists yet
      {dir / "sub" / "new.json", dir / "dangling.json", true},
      {dir / "new.json", dir / "sub" / "new.json", false},
      {dir / "new.json", dir / "new.JSON", false},
      {dir / "in.csv", dir / "new.json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.string() + " / " + c.b.string());
    const auto a = file_identity(c.a);
    const auto b = file_identity(c.b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a == *b, c.same);
  }
  EXPECT_FALSE(file_identity(dir / "no-such-folder" / "x.json"));
}

}  // namespace
}  // namespace trelmor
