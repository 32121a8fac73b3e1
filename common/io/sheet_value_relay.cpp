#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "common/io/detail/sheet_values.h"
#include "common/parallel/bounded_queue.h"

namespace trelmor {

namespace {

constexpr size_t kBatchesInFlight = 4;

struct RelayedBatch {
  SheetValueBatch values;
  std::exception_ptr failure;  // of the producer, after the values above
  bool last = false;
};

// Thrown inside the producer when the consumer has given up; it only unwinds the producer.
struct RelayClosed {};

// Packs values into batches and hands each full one to the consumer's queue.
class BatchingSink final : public SheetValueSink {
 public:
  BatchingSink(size_t batch_bytes, BoundedQueue<RelayedBatch>& full,
               BoundedQueue<SheetValueBatch>& spare)
      : batch_bytes_(batch_bytes), full_(full), spare_(spare) {}

  void expect_rows(uint32_t last_row) override { batch_.expect_rows(last_row); }
  void add_whole(uint32_t column, int64_t value) override {
    batch_.add_whole(column, value);
    hand_over_when_full();
  }
  void add_fraction(uint32_t column, double value) override {
    batch_.add_fraction(column, value);
    hand_over_when_full();
  }
  void add_bool(uint32_t column, bool value) override {
    batch_.add_bool(column, value);
    hand_over_when_full();
  }
  void add_text(uint32_t column, std::string_view text) override {
    batch_.add_text(column, text);
    hand_over_when_full();
  }
  void add_shared_text(uint32_t column, uint32_t index) override {
    batch_.add_shared_text(column, index);
    hand_over_when_full();
  }
  void add_datetime(uint32_t column, DateTime value) override {
    batch_.add_datetime(column, value);
    hand_over_when_full();
  }
  void add_number_text(uint32_t column, uint32_t row, uint32_t style,
                       std::string_view text) override {
    batch_.add_number_text(column, row, style, text);
    hand_over_when_full();
  }
  void end_row() override { batch_.end_row(); }

  // Hands over what is pending, then the end or the failure.
  void finish(std::exception_ptr failure) { hand_over(std::move(failure), true); }

 private:
  void hand_over_when_full() {
    if (batch_.bytes() >= batch_bytes_) hand_over({}, false);
  }
  void hand_over(std::exception_ptr failure, bool last) {
    if (!full_.push(RelayedBatch{std::move(batch_), std::move(failure), last})) throw RelayClosed{};
    if (last) return;
    std::optional<SheetValueBatch> reused = spare_.try_pop();
    batch_ = reused ? std::move(*reused) : SheetValueBatch{};
    batch_.clear();
  }

  size_t batch_bytes_;
  BoundedQueue<RelayedBatch>& full_;
  BoundedQueue<SheetValueBatch>& spare_;
  SheetValueBatch batch_;
};

}  // namespace

void relay_sheet_values(size_t batch_bytes, const std::function<void(SheetValueSink&)>& produce,
                        SheetValueSink& consumer) {
  BoundedQueue<RelayedBatch> full(kBatchesInFlight);
  // Replayed batches go back to the producer: their buffers are warm, fresh ones fault in.
  BoundedQueue<SheetValueBatch> spare(kBatchesInFlight + 2);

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
    // No thread to be had (a process limit): the values go straight to the consumer.
    return produce(consumer);
  }
  struct Join {
    BoundedQueue<RelayedBatch>& full;
    BoundedQueue<SheetValueBatch>& spare;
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
    batch->values.replay(consumer);
    if (batch->failure) std::rethrow_exception(batch->failure);
    if (batch->last) return;
    spare.try_push(std::move(batch->values));
  }
}

}  // namespace trelmor
