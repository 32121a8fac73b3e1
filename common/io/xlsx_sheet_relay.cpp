#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "common/io/detail/xlsx_sheet_cells.h"
#include "common/parallel/bounded_queue.h"

namespace trelmor {

namespace {

constexpr size_t kBatchesInFlight = 4;

struct RelayedBatch {
  SheetCellBatch cells;
  std::exception_ptr failure;  // of the producer, after the cells above
  bool last = false;
};

// Thrown inside the producer when the consumer has given up; it only unwinds the producer.
struct RelayClosed {};

// Packs cells into batches and hands each full one to the consumer's queue.
class BatchingSink : public SheetCellSink {
 public:
  BatchingSink(size_t batch_bytes, BoundedQueue<RelayedBatch>& full,
               BoundedQueue<SheetCellBatch>& spare)
      : batch_bytes_(batch_bytes), full_(full), spare_(spare) {}

  void cell(const SheetCell& cell) override {
    batch_.add_cell(cell);
    if (batch_.bytes() >= batch_bytes_) hand_over({}, false);
  }
  void end_row() override { batch_.add_end_row(); }

  // Hands over what is pending, then the end or the failure.
  void finish(std::exception_ptr failure) { hand_over(std::move(failure), true); }

 private:
  void hand_over(std::exception_ptr failure, bool last) {
    if (!full_.push(RelayedBatch{std::move(batch_), std::move(failure), last})) throw RelayClosed{};
    if (last) return;
    std::optional<SheetCellBatch> reused = spare_.try_pop();
    batch_ = reused ? std::move(*reused) : SheetCellBatch{};
    batch_.clear();
  }

  size_t batch_bytes_;
  BoundedQueue<RelayedBatch>& full_;
  BoundedQueue<SheetCellBatch>& spare_;
  SheetCellBatch batch_;
};

}  // namespace

void relay_sheet_cells(size_t batch_bytes, const std::function<void(SheetCellSink&)>& produce,
                       SheetCellSink& consumer) {
  BoundedQueue<RelayedBatch> full(kBatchesInFlight);
  // Replayed batches go back to the producer: their buffers are warm, fresh ones fault in.
  BoundedQueue<SheetCellBatch> spare(kBatchesInFlight + 2);

  std::thread producer;
  try {
    producer = std::thread([&] {
      BatchingSink sink(batch_bytes, full, spare);
      try {
        produce(sink);
        sink.finish(nullptr);
      } catch (const RelayClosed&) {
      } catch (...) {
        try {
          sink.finish(std::current_exception());
        } catch (const RelayClosed&) {
        }
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had (a process limit): the cells go straight to the consumer.
    return produce(consumer);
  }
  struct Join {
    BoundedQueue<RelayedBatch>& full;
    BoundedQueue<SheetCellBatch>& spare;
    std::thread& producer;
    ~Join() {
      full.close();
      spare.close();
      producer.join();
    }
  } join{full, spare, producer};

  for (;;) {
    std::optional<RelayedBatch> batch = full.pop();
    if (!batch) return;  // not reached: only this side closes the queue
    batch->cells.replay(consumer);
    if (batch->failure) std::rethrow_exception(batch->failure);
    if (batch->last) return;
    spare.try_push(std::move(batch->cells));
  }
}

}  // namespace trelmor
