#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace trelmor {

// Threads worth running on this machine: the hardware's count, or TRELMOR_THREADS when set
// (1 gives the single-threaded paths, for comparisons and debugging).
unsigned machine_thread_count();

// A fixed set of threads taking jobs from one queue. Jobs must not wait on other jobs of the
// same pool; `for_each_index` is safe to nest because its caller does the work itself when
// every thread is busy.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads of the pool plus the calling thread, which takes part in `for_each_index`.
  unsigned width() const { return static_cast<unsigned>(threads_.size()) + 1; }
  void post(std::function<void()> job);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The process-wide pool: machine_thread_count() - 1 threads besides the caller.
WorkerPool& shared_worker_pool();

// Runs body(i) for every i in [0, count) on the calling thread and the shared pool's threads,
// and returns when all are done. If bodies throw, the exception of the lowest index is rethrown
// after every index has run, so the outcome does not depend on timing.
void for_each_index(size_t count, const std::function<void(size_t)>& body);

}  // namespace trelmor
