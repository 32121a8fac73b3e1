/*
 * Reserves and returns bytes of one shared atomic count.
 */
#include "webtool/server/body_budget.h"

namespace trelmor::web {

bool BodyBudget::Charge::add(size_t bytes) {
  size_t held = budget_.held_.load();
  do {
    // Subtracted because `held + bytes` could wrap; a failed exchange reloads `held`.
    if (bytes > budget_.limit_ - held) return false;
  } while (!budget_.held_.compare_exchange_weak(held, held + bytes));
  bytes_ += bytes;
  return true;
}

void BodyBudget::Charge::release() {
  budget_.held_ -= bytes_;
  bytes_ = 0;
}

}  // namespace trelmor::web
