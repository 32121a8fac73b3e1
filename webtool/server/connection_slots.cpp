#include "webtool/server/connection_slots.h"

#include <algorithm>
#include <tuple>

namespace trelmor::web {

namespace {

// About one request head: what a newcomer is credited with before it has sent anything.
constexpr double kAllowanceBytes = 1024;

}  // namespace

double request_pace(const SlotUse& use, std::chrono::steady_clock::time_point now,
                    std::chrono::milliseconds window) {
  if (use.closing) return -1;
  const std::chrono::duration<double> age =
      std::max<std::chrono::steady_clock::duration>(now - use.request_started, window);
  return (static_cast<double>(use.received) + kAllowanceBytes) / std::max(age.count(), 1e-3);
}

bool ConnectionSlots::admit(const std::shared_ptr<SlotHolder>& holder) {
  if (taken_++ >= capacity_) {
    std::shared_ptr<SlotHolder> victim = slowest();
    if (!victim) {
      --taken_;
      return false;
    }
    // The slot passes from the victim to the newcomer; the victim no longer releases it.
    victim->give_up_slot();
    --taken_;
  }
  // Ended connections leave their entries behind; sweep them before the list grows much.
  if (holders_.size() >= 2 * capacity_ + 16)
    std::erase_if(holders_, [](const std::weak_ptr<SlotHolder>& h) { return h.expired(); });
  holders_.push_back(holder);
  return true;
}

std::shared_ptr<SlotHolder> ConnectionSlots::slowest() {
  const auto now = std::chrono::steady_clock::now();
  // Lower gives way first.
  using Rank = std::tuple<int, double, std::chrono::steady_clock::time_point>;
  std::shared_ptr<SlotHolder> found;
  Rank found_rank;
  for (const std::weak_ptr<SlotHolder>& entry : holders_) {
    std::shared_ptr<SlotHolder> candidate = entry.lock();
    if (!candidate) continue;
    const SlotUse use = candidate->slot_use();
    if (!use.holds_slot) continue;
    const Rank rank{use.closing           ? 0
                    : use.awaiting_client ? 1
                                          : 2,
                    request_pace(use, now, pace_window_), use.request_started};
    if (!found || rank < found_rank) {
      found = std::move(candidate);
      found_rank = rank;
    }
  }
  return found;
}

}  // namespace trelmor::web
