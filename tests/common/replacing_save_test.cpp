// ReplacingSave and file identities: symbolic links are followed as a save follows them,
// leftovers of killed saves are cleaned up, devices and pipes are written in place (a pipe
// without a reader is refused), and spellings of one file are recognised.
#include "common/io/replacing_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/io/file_identity.h"
#include "common/io/save_bytes.h"
#include "common/io/stream_target.h"
#include "tests/common/workbook_test_support.h"
#include "tests/support/fifo_peers.h"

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
      {".report.xlsx.trelmor-save-Ab3dE9", true, true},    // a killed save's leftover
      {".r.json.trelmor-save-000000", true, true},         // of another file in the folder
      {".long-name-c.trelmor-save-a1B2c3", true, true},    // a long name, cut
      {".report.xlsx.trelmor-save-Zz9yY8", false, false},  // perhaps still being written
      {"report.xlsx.trelmor-save-Ab3dE9", true, false},    // not hidden: not ours
      {".report.xlsx.trelmor-save-Ab3dE", true, false},    // not mkstemp's six characters
      {".report.xlsx.trelmor-save-Ab3d-9", true, false},
      {".trelmor-save-Ab3dE9", true, false},  // no name before the marker
      {".report.xlsx.bak", true, false},
      // Another program's temporary files, however much alike.
      {".report.xlsx.tmp-Ab3dE9", true, false},
      {".notes.txt.tmp-123456", true, false},
      {".report.xlsx.Trelmor-save-Ab3dE9", true, false},
  };
  for (const Case& c : cases) {
    write_bytes(dir / c.name, "x");
    if (c.old) fs::last_write_time(dir / c.name, two_days_ago);
  }
  fs::create_directory(dir / ".old.trelmor-save-Dir123");
  fs::last_write_time(dir / ".old.trelmor-save-Dir123", two_days_ago);

  save(dir / "report.xlsx", "new");
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir / ".old.trelmor-save-Dir123"));
  EXPECT_EQ(read_bytes(dir / "report.xlsx"), "new");
}

TEST(ReplacingSave, NamesUpToTheFileSystemsLimitCanBeSaved) {
  ScratchFolder folder;
  // 2-byte letters: a cut temporary name must not split one.
  std::string cyrillic;
  while (cyrillic.size() < 250) cyrillic += "ё";
  const std::string names[] = {std::string(251, 'a'), std::string(250, 'b') + ".json",
                               cyrillic + ".json", std::string(200, 'd') + ".xlsx"};
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    const fs::path target = folder.path() / name;
    save(target, "first");
    save(target, "second");
    EXPECT_EQ(read_bytes(target), "second");
    EXPECT_EQ(folder.entry_count(), 1u);  // no temporary file left
    fs::remove(target);
  }
}

// A character device made in the scratch folder (the same device as /dev/null, whose node
// a test must never touch); nothing where the system does not permit it.
std::optional<fs::path> make_null_device(const fs::path& path) {
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return std::nullopt;
  return path;
}

bool is_character_device(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

TEST(ReplacingSave, DevicesAndPipesAreWrittenInPlaceNotReplaced) {
  ScratchFolder folder;
  const std::string content = "{\"saved\": true}\n" + std::string(200'000, 'x');
  {  // a pipe: its reader gets every byte, and the pipe stays a pipe
    const fs::path pipe = folder.path() / "out.fifo";
    test_support::FifoReader reader(pipe);
    save(pipe, content);
    EXPECT_EQ(reader.finish(), content);
    EXPECT_TRUE(fs::is_fifo(pipe));
  }
  if (const auto device = make_null_device(folder.path() / "null")) {
    save(*device, content);
    EXPECT_TRUE(is_character_device(*device));
    {
      ReplacingSave abandoned(*device);  // never committed: nothing written, nothing left
    }
    EXPECT_TRUE(is_character_device(*device));
  } else {
    std::cout << "[ note ] mknod not permitted here: the device case is left out\n";
  }
  EXPECT_EQ(folder.entry_count(), is_character_device(folder.path() / "null") ? 2u : 1u);
}

// A pipe that nobody reads is refused instead of waited for: the save ends with a message
// and the pipe stays. Should a save wait all the same, a reader comes after a while and lets
// it go on, so that the test fails instead of hanging.
TEST(ReplacingSave, APipeWithoutReaderIsRefused) {
  ScratchFolder folder;
  const fs::path pipe = folder.path() / "nobody-reads.fifo";
  test_support::make_fifo(pipe);
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"ReplacingSave", [&] { save(pipe, "content"); }},
      {"save_bytes", [&] { save_bytes(pipe, "content"); }},
  };
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    auto saving = std::async(std::launch::async, [&way]() -> std::string {
      try {
        way();
      } catch (const SaveError& e) {
        return std::to_string(e.error_number()) + " " + e.what();
      }
      return "saved";
    });
    if (saving.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the save waits for a reader";
      const int late_reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      saving.wait();
      ::close(late_reader);
    }
    EXPECT_EQ(saving.get(), std::to_string(ENXIO) + " " + pipe.string() +
                                ": no program reads from this pipe; start its reader first");
    EXPECT_TRUE(fs::is_fifo(pipe));
  }
  EXPECT_EQ(folder.entry_count(), 1u);
}

TEST(ReplacingSave, TargetsThatAreNeitherFilesNorStreamsAreRefused) {
  ScratchFolder folder;
  const fs::path dir = folder.path() / "a-folder";
  fs::create_directory(dir);
  const fs::path socket_path = folder.path() / "s.sock";
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket_fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    fs::path target;
    std::string message;
  };
  const Case cases[] = {
      {dir, dir.string() + ": " + std::strerror(EISDIR)},
      {socket_path, socket_path.string() +
                        ": a socket cannot be written; name a regular file, a character "
                        "device or a pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    try {
      ReplacingSave replacing(c.target);
      ADD_FAILURE() << "no error";
    } catch (const SaveError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  ::close(socket_fd);
  EXPECT_EQ(folder.entry_count(), 2u);
  EXPECT_TRUE(fs::is_socket(socket_path));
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
