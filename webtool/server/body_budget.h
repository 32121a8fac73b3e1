#pragma once

#include <atomic>
#include <cstddef>

namespace trelmor::web {

// The bytes held by request bodies that have not been answered yet, over the whole server, so
// that many connections each within the body limit cannot hold more than this together.
// Charged as the bytes arrive, not as a length is announced: a client must really send what
// it holds. Shared between threads; a body may be dropped on the binding pool.
class BodyBudget {
 public:
  explicit BodyBudget(size_t limit) : limit_(limit) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  size_t limit() const { return limit_; }
  size_t held() const { return held_.load(); }

  // One body's share of the budget; gives it all back when it goes.
  class Charge {
   public:
    explicit Charge(BodyBudget& budget) : budget_(budget) {}
    ~Charge() { release(); }
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;

    // Adds `bytes`; false, adding nothing, when the budget cannot take them.
    bool add(size_t bytes);
    void release();
    size_t bytes() const { return bytes_; }

   private:
    BodyBudget& budget_;
    size_t bytes_ = 0;
  };

 private:
  const size_t limit_;
  std::atomic<size_t> held_{0};
};

}  // namespace trelmor::web
