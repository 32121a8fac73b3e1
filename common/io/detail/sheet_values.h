#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/dates/datetime.h"

namespace trelmor {

// The values of a worksheet once interpreted, row by row in sheet order: what the table
// builder takes. Shared strings travel as their index and are looked up by the receiver.
class SheetValueSink {
 public:
  virtual ~SheetValueSink() = default;
  // The sheet says it spans rows 1 to `last_row`: a hint for making room, never trusted
  // further.
  virtual void expect_rows(uint32_t last_row) = 0;
  virtual void add_whole(uint32_t column, int64_t value) = 0;
  virtual void add_fraction(uint32_t column, double value) = 0;
  virtual void add_bool(uint32_t column, bool value) = 0;
  virtual void add_text(uint32_t column, std::string_view text) = 0;
  // Shared string `index`, already checked to exist.
  virtual void add_shared_text(uint32_t column, uint32_t index) = 0;
  virtual void add_datetime(uint32_t column, DateTime value) = 0;
  // A number cell as written, for the receiver to read (row and style for its messages and
  // dates): the reading thread hands numbers on unread when it is the busier one.
  virtual void add_number_text(uint32_t column, uint32_t row, uint32_t style,
                               std::string_view text) = 0;
  virtual void end_row() = 0;
};

// Values packed into a byte string, to be handed between threads in batches.
class SheetValueBatch final : public SheetValueSink {
 public:
  void expect_rows(uint32_t last_row) override;
  void add_whole(uint32_t column, int64_t value) override;
  void add_fraction(uint32_t column, double value) override;
  void add_bool(uint32_t column, bool value) override;
  void add_text(uint32_t column, std::string_view text) override;
  void add_shared_text(uint32_t column, uint32_t index) override;
  void add_datetime(uint32_t column, DateTime value) override;
  void add_number_text(uint32_t column, uint32_t row, uint32_t style,
                       std::string_view text) override;
  void end_row() override;

  size_t bytes() const { return records_.size(); }
  void clear() { records_.clear(); }
  // Replays the values, in order, into the sink.
  void replay(SheetValueSink& sink) const;

 private:
  void add(uint8_t kind, uint32_t column, uint64_t payload);

  std::string records_;
};

// Runs `produce` on a thread of its own and replays the values it gives its sink into
// `consumer` on the calling thread, in batches of about `batch_bytes`, so that the two work
// at once. Everything `produce` delivered before it failed reaches `consumer` first, then its
// exception is rethrown here; if `consumer` throws, `produce` is stopped and joined.
void relay_sheet_values(size_t batch_bytes, const std::function<void(SheetValueSink&)>& produce,
                        SheetValueSink& consumer);

}  // namespace trelmor
