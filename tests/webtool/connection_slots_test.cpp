// Which served connection gives way when a new one arrives at a full server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "webtool/server/connection_slots.h"

namespace trelmor::web {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connection with a fixed state and pace. Giving way clears holds_slot, so later calls of
// slot_use() report the slot as given up, and sets gave_way for the test to read.
class FakeConnection : public SlotHolder {
 public:
  explicit FakeConnection(SlotUse use) : use_(use) {}
  SlotUse slot_use() const override { return use_; }
  void give_up_slot() override {
    use_.holds_slot = false;
    gave_way = true;
  }
  bool gave_way = false;

 private:
  SlotUse use_;
};

// The three helpers differ only in the second and third flags: waiting sets the third, closing the
// second, answering neither. The age is turned into a start time when the helper is called, so it
// goes on growing while the test runs.
SlotUse waiting(Clock::duration age, size_t received) {
  return {true, false, true, Clock::now() - age, received};
}
SlotUse answering(Clock::duration age, size_t received) {
  return {true, false, false, Clock::now() - age, received};
}
SlotUse closing(Clock::duration age, size_t received) {
  return {true, true, false, Clock::now() - age, received};
}

TEST(ConnectionSlots, TheSlowestGivesWayToANewcomer) {
  struct Case {
    std::string name;
    std::vector<SlotUse> served;
    size_t gives_way;
  };
  // Bytes over age alone does not decide: in the first case the fresh connection has received 0
  // bytes and the other 300 in 20 s, or 15 a second, yet the second gives way. The fresh one is
  // only 10 ms old, far below the 1000 ms passed to ConnectionSlots.
  const Case cases[] = {
      {"a trickling body before a fresh connection", {waiting(10ms, 0), waiting(20s, 300)}, 1},
      {"an idle connection before a body arriving fast",
       {waiting(5s, 5'000'000), waiting(5s, 0)},
       1},
      {"of equal pace, the oldest request",
       {waiting(200ms, 0), waiting(400ms, 0), waiting(300ms, 0)},
       1},
      {"a closing connection first, however fresh", {waiting(30s, 0), closing(1ms, 1'000'000)}, 1},
      {"one awaiting its client before a request being answered, however slow",
       {answering(60s, 100), waiting(1ms, 1'000'000)},
       1},
      {"of requests being answered, the slowest",
       {answering(1s, 1'000'000), answering(30s, 200)},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As many slots as served connections, so the newcomer below finds none free.
    ConnectionSlots slots(c.served.size(), 1000ms);
    std::vector<std::shared_ptr<FakeConnection>> served;
    for (const SlotUse& use : c.served) {
      served.push_back(std::make_shared<FakeConnection>(use));
      ASSERT_TRUE(slots.admit(served.back()));
    }
    EXPECT_TRUE(slots.admit(std::make_shared<FakeConnection>(waiting(0ms, 0))));
    // Every connection is checked, so a second one giving way fails the case too.
    for (size_t i = 0; i < served.size(); ++i)
      EXPECT_EQ(served[i]->gave_way, i == c.gives_way) << i;
  }
}

// Ended connections free their slots; a newcomer gets 503 only when no served connection is
// left to give way.
TEST(ConnectionSlots, ReleasedSlotsAreTakenWithoutEviction) {
  ConnectionSlots slots(2, 1000ms);
  auto first = std::make_shared<FakeConnection>(waiting(1s, 0));
  auto second = std::make_shared<FakeConnection>(waiting(1s, 0));
  ASSERT_TRUE(slots.admit(first));
  ASSERT_TRUE(slots.admit(second));
  // release() names no connection: it frees one slot, while first and second both live on and
  // still report holding theirs. The third must take the free slot and leave them alone.
  slots.release();
  auto third = std::make_shared<FakeConnection>(waiting(0ms, 0));
  EXPECT_TRUE(slots.admit(third));
  EXPECT_FALSE(first->gave_way);
  EXPECT_FALSE(second->gave_way);

  // The served ones are gone without releasing their slots yet (they are still finishing).
  ConnectionSlots none_left(1, 1000ms);
  {
    // The only owner in the test goes at the end of this block. The refusal below shows that the
    // slots do not keep a connection alive, and that its slot stays taken until release() is
    // called.
    auto ended = std::make_shared<FakeConnection>(waiting(1s, 0));
    ASSERT_TRUE(none_left.admit(ended));
  }
  EXPECT_FALSE(none_left.admit(std::make_shared<FakeConnection>(waiting(0ms, 0))));
}

}  // namespace
}  // namespace trelmor::web
