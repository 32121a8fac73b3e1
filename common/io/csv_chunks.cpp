#include "common/io/detail/csv_chunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/io/detail/column_builder.h"
#include "common/io/detail/csv_record_walk.h"
#include "common/io/detail/csv_rows.h"
#include "common/parallel/worker_pool.h"

namespace trelmor {

namespace {

// Chunks read but not yet merged, at most, before a reader waits: bounds the memory they hold
// when merging falls behind.
constexpr size_t kMostWaitingChunks = 4;

// Moves the window, which starts at `begin - 1`, on to the first line start at or after
// `begin`: just after a LF, a CRLF or a lone CR, as if no field were quoted. Returns its
// offset, the end of the text when there is none; nothing when no line break lies before
// `limit`, where the search stops so that a chunk inside one long line costs only its own
// bytes.
std::optional<size_t> move_to_line_start(TextWindows& text, size_t limit) {
  for (;;) {
    const std::string_view window = text.window();
    const size_t room = limit > text.offset() ? limit - text.offset() : 0;
    const size_t scan = std::min(window.size(), room);
    size_t i = 0;
    while (i < scan && window[i] != '\n' && window[i] != '\r') ++i;
    if (i == scan) {
      if (scan == room) return std::nullopt;
      if (text.at_end()) {
        if (!window.empty()) text.consume(window.size());
        return text.offset() + text.window().size();
      }
      text.consume(window.size());
      continue;
    }
    if (window[i] == '\r' && i + 1 == window.size() && !text.at_end()) {
      // Whether a LF follows is in the next window.
      text.consume(i);
      continue;
    }
    const size_t after =
        i + 1 + (window[i] == '\r' && i + 1 < window.size() && window[i + 1] == '\n');
    text.consume(after);
    return text.offset();
  }
}

// One chunk's rows, read into builders of their own from `start` on, up to the first record
// that starts at or after the next chunk's beginning.
struct ChunkPart {
  size_t start = 0;
  size_t end = 0;  // offset after its last record: where the next chunk's records start
  size_t rows = 0;
  std::vector<ColumnBuilder> columns;
  std::vector<uint8_t> read_as_text;  // columns read as text from the first row on
  std::optional<CsvFault> fault;
  // No line break lies in the chunk, so no record starts in it: the record that covers it
  // started in an earlier chunk, which reads it to its end.
  bool inside_one_record = false;
};

// Reads the chunks on the pool, each from a line start found without regard to quotes, and
// merges them in file order into one set of column builders. A chunk is read again, while
// merging, when that guess was wrong (its start lies inside a quoted field) or when it read a
// column in another way than one pass would have: as numbers after a text in an earlier
// chunk had made the column text, or as text when no earlier chunk had.
class ChunkedCsvReader {
 public:
  ChunkedCsvReader(const CsvTextSource& source, size_t chunk_bytes)
      : source_(source), chunk_bytes_(std::max<size_t>(chunk_bytes, 1)) {}

  std::optional<Table> read() {
    {
      const auto text = source_.from(0);
      try {
        header_ = read_csv_header(*text);
      } catch (const CsvFault&) {
        return std::nullopt;
      }
    }
    const size_t column_count = header_.names.size();
    max_rows_ = csv_row_limit(source_.size, column_count);
    columns_.resize(column_count);
    const size_t data_bytes = source_.size - header_.data_start;
    chunk_count_ = std::max<size_t>((data_bytes + chunk_bytes_ - 1) / chunk_bytes_, 1);
    first_text_chunk_ = std::vector<std::atomic<size_t>>(column_count);
    for (auto& first : first_text_chunk_) first.store(SIZE_MAX, std::memory_order_relaxed);
    parts_.resize(chunk_count_);
    next_start_ = header_.data_start;

    for_each_index(chunk_count_, [this](size_t k) {
      try {
        if (abandoned()) return;
        deposit(k, read_chunk(k));
      } catch (...) {
        abandon();
        throw;
      }
    });
    if (abandoned_ || next_to_merge_ != chunk_count_) return std::nullopt;

    fill_number_texts(columns_, [this] { return source_.from(header_.data_start); });
    Table table;
    for (size_t i = 0; i < column_count; ++i)
      table.set_column(header_.names[i], columns_[i].finish());
    return table;
  }

 private:
  size_t chunk_begin(size_t k) const { return header_.data_start + k * chunk_bytes_; }
  size_t chunk_stop(size_t k) const { return k + 1 < chunk_count_ ? chunk_begin(k + 1) : SIZE_MAX; }

  ChunkPart read_chunk(size_t k) {
    std::vector<uint8_t> as_text(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c)
      as_text[c] = first_text_chunk_[c].load(std::memory_order_relaxed) < k;
    const auto text = source_.from(k == 0 ? header_.data_start : chunk_begin(k) - 1);
    if (k > 0 && !move_to_line_start(*text, chunk_stop(k) - 1)) {
      ChunkPart part;
      part.inside_one_record = true;
      return part;
    }
    ChunkPart part = read_part(*text, chunk_stop(k), as_text);
    for (size_t c = 0; c < columns_.size(); ++c) {
      if (!part.columns[c].is_text()) continue;
      size_t first = first_text_chunk_[c].load(std::memory_order_relaxed);
      while (k < first && !first_text_chunk_[c].compare_exchange_weak(first, k)) {
      }
    }
    return part;
  }

  ChunkPart read_part(TextWindows& text, size_t stop, const std::vector<uint8_t>& as_text) {
    ChunkPart part;
    part.start = text.offset();
    part.read_as_text = as_text;
    part.columns = take_spare_columns();
    for (size_t c = 0; c < columns_.size(); ++c)
      if (as_text[c]) part.columns[c].start_as_text();
    CsvRows rows(part.columns, max_rows_);
    try {
      part.end = rows.read(text, stop, std::min(stop, source_.size));
    } catch (const CsvFault& fault) {
      part.fault = fault;
    }
    part.rows = rows.rows();
    return part;
  }

  void deposit(size_t k, ChunkPart part) {
    {
      std::lock_guard lock(state_mutex_);
      parts_[k] = std::make_unique<ChunkPart>(std::move(part));
      ++waiting_;
    }
    merge_ready();
    std::unique_lock lock(state_mutex_);
    merged_.wait(lock, [this] { return waiting_ < kMostWaitingChunks || abandoned_; });
  }

  // Merges the chunks that are next in order and read, unless another thread is merging;
  // that one then merges them.
  void merge_ready() {
    for (;;) {
      std::unique_lock merging(merge_mutex_, std::try_to_lock);
      if (!merging.owns_lock()) return;
      for (;;) {
        std::unique_ptr<ChunkPart> part;
        {
          std::lock_guard lock(state_mutex_);
          if (!next_is_ready()) break;
          part = std::move(parts_[next_to_merge_]);
        }
        merge(next_to_merge_, *part);
        {
          std::lock_guard lock(state_mutex_);
          ++next_to_merge_;
          --waiting_;
          if (!abandoned_ && !part->inside_one_record)
            spare_columns_.push_back(std::move(part->columns));
        }
        part.reset();
        merged_.notify_all();
      }
      merging.unlock();
      // A chunk handed in while this thread held the merge lock found it taken.
      std::lock_guard lock(state_mutex_);
      if (!next_is_ready()) return;
    }
  }

  // Builders merged before, emptied with their storage kept, or fresh ones.
  std::vector<ColumnBuilder> take_spare_columns() {
    std::lock_guard lock(state_mutex_);
    if (spare_columns_.empty()) return std::vector<ColumnBuilder>(columns_.size());
    std::vector<ColumnBuilder> columns = std::move(spare_columns_.back());
    spare_columns_.pop_back();
    return columns;
  }

  bool next_is_ready() const {
    return !abandoned_ && next_to_merge_ < chunk_count_ && parts_[next_to_merge_] != nullptr;
  }

  void merge(size_t k, ChunkPart& part) {
    if (part.inside_one_record) return;
    // Invalid UTF-8 is a fault wherever the chunk started.
    if (part.fault && part.fault->invalid_utf8()) return abandon();
    std::vector<uint8_t> as_text(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) as_text[c] = columns_[c].is_text();
    if (!read_as_one_pass_would(part, as_text))
      part = read_part(*source_.from(next_start_), chunk_stop(k), as_text);
    if (part.fault || part.rows > max_rows_ - rows_) return abandon();
    // Each column merges on its own: a thread of the pool that is free takes some of them.
    for_each_index(columns_.size(),
                   [this, &part](size_t c) { columns_[c].append_rows_of(part.columns[c]); });
    rows_ += part.rows;
    next_start_ = part.end;
    if (k == 0) reserve_for_rest();
  }

  // Whether the chunk started where the records of the chunks before end, and read each
  // column as a text or as numbers just as one pass would have, given the columns as merged
  // so far (`as_text`: which are text).
  bool read_as_one_pass_would(const ChunkPart& part, const std::vector<uint8_t>& as_text) const {
    if (part.start != next_start_) return false;
    for (size_t c = 0; c < columns_.size(); ++c) {
      if (part.read_as_text[c] && !as_text[c]) return false;
      if (as_text[c] && part.columns[c].holds_numbers()) return false;
    }
    return true;
  }

  // Sizes the columns for the rows of the whole text, judged from the first chunk.
  void reserve_for_rest() {
    if (rows_ == 0) return;
    const size_t read = next_start_ - header_.data_start;
    const size_t rest = source_.size > next_start_ ? source_.size - next_start_ : 0;
    const size_t bytes_per_row = std::max<size_t>(read / rows_, 1);
    const size_t guess = rows_ + rest / bytes_per_row * 9 / 8;
    const size_t cap = rows_ + rest / 2 + 1;
    for (auto& column : columns_) column.reserve(std::min({guess, cap, max_rows_}));
  }

  bool abandoned() {
    std::lock_guard lock(state_mutex_);
    return abandoned_;
  }
  void abandon() {
    {
      std::lock_guard lock(state_mutex_);
      abandoned_ = true;
    }
    merged_.notify_all();
  }

  const CsvTextSource& source_;
  const size_t chunk_bytes_;
  CsvHeader header_;
  size_t max_rows_ = 0;
  size_t chunk_count_ = 0;
  // Per column, the first chunk read that found a text in it: later chunks read it as text.
  std::vector<std::atomic<size_t>> first_text_chunk_;

  // Held by the one thread that merges; guards what follows up to state_mutex_.
  std::mutex merge_mutex_;
  std::vector<ColumnBuilder> columns_;
  size_t rows_ = 0;
  size_t next_start_ = 0;  // where the records of the chunks merged so far end

  std::mutex state_mutex_;
  std::condition_variable merged_;
  std::vector<std::unique_ptr<ChunkPart>> parts_;
  size_t next_to_merge_ = 0;
  size_t waiting_ = 0;
  std::vector<std::vector<ColumnBuilder>> spare_columns_;
  bool abandoned_ = false;
};

}  // namespace

std::optional<Table> read_csv_in_chunks(const CsvTextSource& source, size_t chunk_bytes) {
  return ChunkedCsvReader(source, chunk_bytes).read();
}

}  // namespace trelmor
