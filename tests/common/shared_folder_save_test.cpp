// Saves into a folder that every user may write into (sticky, like /tmp): another user's
// pipe, link or file under the save's name is refused and gets nothing; the user's own are
// used as anywhere else. Planting another user's entry needs root (lchown).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/io/replacing_save.h"
#include "common/io/save_bytes.h"
#include "tests/common/workbook_test_support.h"
#include "tests/support/fifo_peers.h"

namespace trelmor {
namespace {

namespace fs = std::filesystem;
using testing_support::read_bytes;
using testing_support::ScratchFolder;
using testing_support::write_bytes;

constexpr uid_t kStranger = 65534;  // "nobody"

// The two ways a save writes: a workbook through ReplacingSave, JSON and images as bytes.
struct SaveWay {
  const char* name;
  std::function<void(const fs::path&, const std::string&)> save;
};

const std::vector<SaveWay>& save_ways() {
  static const std::vector<SaveWay> ways = {
      {"ReplacingSave",
       [](const fs::path& target, const std::string& bytes) {
         ReplacingSave replacing(target);
         write_bytes(replacing.temp_path(), bytes);
         replacing.commit();
       }},
      {"save_bytes",
       [](const fs::path& target, const std::string& bytes) { save_bytes(target, bytes); }},
  };
  return ways;
}

// A scratch folder with a shared (sticky, world-writable) folder in it and a private one.
class SharedFolderSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "another user's entries can only be planted as root (lchown): the "
                      "shared-folder cases are left out";
    fs::create_directory(shared());
    fs::permissions(shared(), fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory(own());
  }
  fs::path shared() const { return scratch_.path() / "shared"; }
  fs::path own() const { return scratch_.path() / "own"; }
  static void give_away(const fs::path& entry) {
    ASSERT_EQ(::lchown(entry.c_str(), kStranger, kStranger), 0) << entry;
  }
  // The save's failure message, or "" when it saved.
  static std::string failure(const SaveWay& way, const fs::path& target) {
    try {
      way.save(target, "report");
    } catch (const SaveError& e) {
      return e.what();
    }
    return "";
  }

  ScratchFolder scratch_;
};

std::string refusal(const fs::path& target, const fs::path& entry, const char* kind) {
  std::string text = target.string() + ": ";
  if (entry != target) text += "leads to " + entry.string() + ", ";
  return text + kind + " of another user in " + entry.parent_path().string() +
         ", a folder that every user may write into; nothing was written. Choose another "
         "name or folder";
}

TEST_F(SharedFolderSave, AnotherUsersPipeGetsNothing) {
  for (const SaveWay& way : save_ways()) {
    SCOPED_TRACE(way.name);
    const fs::path pipe = shared() / "report.xlsx";
    test_support::FifoReader stranger(pipe);
    give_away(pipe);
    EXPECT_EQ(failure(way, pipe), refusal(pipe, pipe, "a pipe"));
    EXPECT_EQ(stranger.finish(), "");
    EXPECT_TRUE(fs::is_fifo(pipe));
    fs::remove(pipe);
  }
}

TEST_F(SharedFolderSave, AnotherUsersLinkIsNotFollowed) {
  const fs::path precious = own() / "precious.txt";
  const fs::path target = shared() / "report.json";
  const fs::path own_link = shared() / "mine.json";
  struct Case {
    const char* name;
    fs::path points_to;
    bool own_link_first;  // the save names the user's own link, which leads to the stranger's
  };
  const Case cases[] = {
      {"to the user's file", precious, false},
      {"dangling, to a name the save would create", own() / "new.txt", false},
      {"relative, to the user's file", "../own/precious.txt", false},
      {"behind the user's own link", precious, true},
  };
  for (const SaveWay& way : save_ways()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.name);
      write_bytes(precious, "old");
      fs::create_symlink(c.points_to, target);
      give_away(target);
      if (c.own_link_first) fs::create_symlink("report.json", own_link);
      const fs::path named = c.own_link_first ? own_link : target;
      EXPECT_EQ(failure(way, named), refusal(named, target, "a link"));
      EXPECT_EQ(read_bytes(precious), "old");
      EXPECT_FALSE(fs::exists(own() / "new.txt"));
      EXPECT_TRUE(fs::is_symlink(target));
      fs::remove(target);
      fs::remove(own_link);
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(shared()), fs::directory_iterator()), 0);
}

// Another user's plain file is not replaced either: the rename would hand the new file the
// old one's permissions, and the sticky bit refuses other users such a rename anyway.
TEST_F(SharedFolderSave, AnotherUsersFileIsKept) {
  for (const SaveWay& way : save_ways()) {
    SCOPED_TRACE(way.name);
    const fs::path file = shared() / "report.json";
    write_bytes(file, "theirs");
    give_away(file);
    EXPECT_EQ(failure(way, file), refusal(file, file, "a file"));
    EXPECT_EQ(read_bytes(file), "theirs");
    fs::remove(file);
  }
}

TEST_F(SharedFolderSave, TheUsersOwnPipeLinkAndFileAreUsed) {
  for (const SaveWay& way : save_ways()) {
    SCOPED_TRACE(way.name);
    const fs::path pipe = shared() / "out.fifo";
    {
      test_support::FifoReader reader(pipe);
      EXPECT_EQ(failure(way, pipe), "");
      EXPECT_EQ(reader.finish(), "report");
      EXPECT_TRUE(fs::is_fifo(pipe));
    }
    const fs::path link = shared() / "link.json";
    fs::create_symlink(own() / "linked.json", link);
    EXPECT_EQ(failure(way, link), "");
    EXPECT_EQ(read_bytes(own() / "linked.json"), "report");
    EXPECT_TRUE(fs::is_symlink(link));

    const fs::path file = shared() / "plain.json";
    write_bytes(file, "old");
    EXPECT_EQ(failure(way, file), "");
    EXPECT_EQ(read_bytes(file), "report");
    for (const fs::path& made : {pipe, link, file, own() / "linked.json"}) fs::remove(made);
  }
}

}  // namespace
}  // namespace trelmor
