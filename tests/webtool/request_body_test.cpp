#include "webtool/server/request_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace trelmor::web {
namespace {

std::string text_of(RequestBody& body) {
  return std::string(body.bytes().begin(), body.bytes().end());
}

// Pieces land in order whether the room was reserved or not, and growing past the reserved
// room keeps what arrived before, also when a body outgrows the heap for a mapping of its own.
TEST(RequestBody, CollectsPiecesInOrder) {
  for (const size_t reserved :
       {size_t{0}, size_t{10}, size_t{5000}, size_t{1} << 20, size_t{3} << 20}) {
    SCOPED_TRACE(reserved);
    RequestBody body(size_t{64} << 20);
    body.reserve(reserved);
    std::string expected;
    for (int piece = 0; piece < 300; ++piece) {
      const std::string bytes(static_cast<size_t>(piece * 997 % 16384),
                              static_cast<char>('a' + piece % 26));
      ASSERT_TRUE(body.append(bytes.data(), bytes.size()));
      expected += bytes;
    }
    ASSERT_GT(expected.size(), size_t{2} << 20);
    EXPECT_EQ(text_of(body), expected);
  }
  RequestBody empty(100);
  EXPECT_TRUE(empty.bytes().empty());
}

// The limit counts every byte; a piece that would pass it is refused whole.
TEST(RequestBody, RefusesPiecesPastTheLimit) {
  RequestBody body(10);
  body.reserve(size_t{1} << 40);  // an announced length past the limit reserves nothing
  EXPECT_TRUE(body.append("abcdef", 6));
  EXPECT_FALSE(body.append("ghijk", 5));
  EXPECT_EQ(text_of(body), "abcdef");
  EXPECT_TRUE(body.append("ghij", 4));
  EXPECT_FALSE(body.append("k", 1));
  EXPECT_EQ(text_of(body), "abcdefghij");
}

// Room handed out for a reader keeps what arrived before it, grows past the heap like
// append(), and never reaches past the limit.
TEST(RequestBody, SpareRoomFillsUpToTheLimit) {
  const size_t limit = (size_t{3} << 20) + 5;
  RequestBody body(limit);
  std::string expected;
  for (int piece = 0; expected.size() < limit; ++piece) {
    const std::span<char> room = body.spare(size_t{1} << 20);
    ASSERT_FALSE(room.empty());
    ASSERT_LE(expected.size() + room.size(), limit);
    const size_t used = std::min(room.size(), size_t{700001});
    std::fill_n(room.data(), used, static_cast<char>('a' + piece % 26));
    body.commit(used);
    expected.append(used, static_cast<char>('a' + piece % 26));
  }
  EXPECT_TRUE(body.spare(1).empty());
  EXPECT_EQ(text_of(body), expected);
}

// Room for reading grows with what has arrived, not with the announced length: before any byte
// it is the first room alone, then at most twice what arrived besides. Once a megabyte has
// arrived, the room reaches the end of the announced length at once.
TEST(RequestBody, RoomGrowsWithTheBytesThatArrive) {
  const size_t first = RequestBody::kFirstRoom;
  const size_t megabyte = size_t{1} << 20;
  for (const size_t announced : {size_t{0}, size_t{900000}, 3 * megabyte + 5}) {
    SCOPED_TRACE(announced);
    RequestBody body(size_t{1} << 30);
    std::string expected;
    bool reached_announced = false;
    while (expected.size() < std::max(announced, 3 * megabyte)) {
      const size_t held = expected.size();
      const std::span<char> room = body.next_room(announced);
      ASSERT_FALSE(room.empty());
      if (held < megabyte) {
        EXPECT_LE(held + room.size(), 2 * held + first);
      }
      if (held >= megabyte && held + room.size() >= announced) reached_announced = true;
      // A read fills only part of its room now and then.
      const size_t used = held % 3 == 0 ? room.size() : std::max<size_t>(room.size() / 2, 1);
      std::fill_n(room.data(), used, static_cast<char>('a' + held % 26));
      body.commit(used);
      expected.append(used, static_cast<char>('a' + held % 26));
    }
    EXPECT_EQ(text_of(body), expected);
    EXPECT_TRUE(reached_announced);
  }
  RequestBody announced_only(size_t{1} << 30);
  EXPECT_EQ(announced_only.next_room(size_t{1} << 29).size(), first);
}

}  // namespace
}  // namespace trelmor::web
