/*
 * Runs posted jobs on a fixed set of threads and builds a parallel index loop on top of them. Jobs
 * pass through one mutex-guarded queue, oldest first. An index loop shares one run object between
 * its caller and some helper jobs, which draw indices from an atomic counter. The caller works
 * too, then waits until the finished count reaches the total.
 */
#include "common/parallel/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace trelmor {

unsigned machine_thread_count() {
  // The whole text must be a positive number: "8x" and "0" fall through to the hardware count,
  // while "1000" gives 256.
  if (const char* text = std::getenv("TRELMOR_THREADS")) {
    unsigned value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error == std::errc() && last == end && value > 0) return std::min(value, 256u);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool::WorkerPool(unsigned threads) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

// Jobs still queued are run before the threads exit, because serve() leaves its loop only on an
// empty queue.
WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::serve() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

WorkerPool& shared_worker_pool() {
  static WorkerPool pool(machine_thread_count() - 1);
  return pool;
}

namespace {

// Shared by the caller and the helper jobs; a helper that starts after the work is done
// finds no index left and only drops its reference.
struct IndexRun {
  IndexRun(size_t count, const std::function<void(size_t)>& body)
      : count(count), body(body), failures(count) {}

  // Takes indices until none is left; returns once this thread has nothing more to do.
  void work() {
    for (size_t i = next++; i < count; i = next++) {
      try {
        body(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
      if (++finished == count) {
        // Without the lock, this wake-up could fall between the caller's check of `finished` and
        // its sleep, and be lost.
        std::lock_guard lock(mutex);
        all_done.notify_all();
      }
    }
  }

  const size_t count;
  const std::function<void(size_t)>& body;
  std::vector<std::exception_ptr> failures;
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};
  std::mutex mutex;
  std::condition_variable all_done;
};

}  // namespace

void for_each_index(size_t count, const std::function<void(size_t)>& body) {
  if (count == 0) return;
  WorkerPool& pool = shared_worker_pool();
  const unsigned helpers = static_cast<unsigned>(std::min<size_t>(count, pool.width()) - 1);
  // Shared ownership, since a helper may start after this function has returned; finding no index
  // left, it does not touch `body`.
  auto run = std::make_shared<IndexRun>(count, body);
  for (unsigned h = 0; h < helpers; ++h) pool.post([run] { run->work(); });
  run->work();
  {
    std::unique_lock lock(run->mutex);
    run->all_done.wait(lock, [&] { return run->finished == count; });
  }
  for (const std::exception_ptr& failure : run->failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace trelmor
