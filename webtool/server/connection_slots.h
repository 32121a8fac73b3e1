#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace trelmor::web {

// Where a served connection stands in its current request, to judge whether it gives way.
struct SlotUse {
  // False once the connection has given up its slot (it is still finishing).
  bool holds_slot = true;
  // Answered and closing, or closed: gives way first.
  bool closing = false;
  // Waiting for bytes of the client (between requests, or for a head or a body), as opposed to
  // a request that has all arrived and is being worked on or answered: gives way before those.
  bool awaiting_client = true;
  // When the current request began: the connection's start, or the end of its last answer.
  std::chrono::steady_clock::time_point request_started;
  // Bytes received for the current request so far.
  size_t received = 0;
};

// How fast a connection moves its request along, in bytes per second, over at least `window`.
// A request's worth of allowance is counted as received, so a connection opened a moment ago
// ranks above one that has trickled for long, and an idle one ranks lower the longer it idles.
double request_pace(const SlotUse& use, std::chrono::steady_clock::time_point now,
                    std::chrono::milliseconds window);

// A served connection, as the slots see it.
class SlotHolder {
 public:
  virtual ~SlotHolder() = default;
  virtual SlotUse slot_use() const = 0;
  // Closes the connection; its slot now belongs to another.
  virtual void give_up_slot() = 0;
};

// The connections served at once. A connection that arrives when all are taken takes the slot
// of the slowest served one: a closing one first, then one awaiting its client before one whose
// request has all arrived, then the lowest request_pace, then the oldest request. So
// clients that trickle bytes, idle or hold connections open cannot keep others out: to keep
// their slots they must move their requests along faster than the newcomers. admit() runs on
// the connections' thread; release() on any.
class ConnectionSlots {
 public:
  ConnectionSlots(size_t capacity, std::chrono::milliseconds pace_window)
      : capacity_(capacity), pace_window_(pace_window) {}
  ConnectionSlots(const ConnectionSlots&) = delete;
  ConnectionSlots& operator=(const ConnectionSlots&) = delete;

  // True when the connection may be served, having made room for it when all slots were taken;
  // false when there is no slot and none can be freed.
  bool admit(const std::shared_ptr<SlotHolder>& holder);
  // A served connection that ended without giving up its slot.
  void release() { --taken_; }

 private:
  std::shared_ptr<SlotHolder> slowest();

  const size_t capacity_;
  const std::chrono::milliseconds pace_window_;
  std::atomic<size_t> taken_{0};
  std::vector<std::weak_ptr<SlotHolder>> holders_;
};

}  // namespace trelmor::web
