#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/io/detail/csv_records.h"
#include "common/io/detail/text_windows.h"

namespace trelmor {

// A fault in a CSV text. Its message needs the line, counted from the start of the text, and
// invalid UTF-8 anywhere in the text must be named before any other fault: whoever reports
// it looks at the whole text again.
struct CsvFault {
  size_t offset = SIZE_MAX;  // of the fault in the whole text; SIZE_MAX: of no one place
  std::string what;          // empty for invalid UTF-8
  bool invalid_utf8() const { return what.empty(); }
};

// Goes through the records of a text given in windows, from the first window's start on, and
// checks the UTF-8 of the bytes it passes when asked to. Each record keeps at most
// `most_fields + 1` fields (CsvRecords). Throws CsvFault.
class CsvRecordWalk {
 public:
  explicit CsvRecordWalk(bool check_utf8, size_t most_fields = SIZE_MAX)
      : check_(check_utf8), most_fields_(most_fields) {}

  // Calls on_record(records, offset of the window) for each record that starts before `stop`
  // (an offset in the whole text), while it returns true, and on_window_end() before the
  // window moves on: texts of the records may view it. A record that runs to the end of a
  // window that does not reach the end of the text may go on in the next one: it is split
  // again there. Returns the offset just after the last record walked: the start of the
  // first record at or after `stop`, or the end of the text. The window is left where it was
  // when the walk ended, starting at or before that offset.
  template <typename OnRecord, typename OnWindowEnd>
  size_t walk(TextWindows& text, size_t stop, OnRecord on_record, OnWindowEnd on_window_end);

 private:
  // Whether a record ends in the window for sure: before its end, or with a line break.
  static bool ends_whole(const CsvRecords& records, CsvRecords::Step step,
                         std::string_view window) {
    if (step != CsvRecords::Step::Record) return false;
    if (records.position() < window.size()) return true;
    return !window.empty() && (window.back() == '\n' || window.back() == '\r');
  }
  void validate_to(std::string_view window, size_t offset, size_t end);
  size_t validate_ahead(const TextWindows& text, size_t position);

  bool check_;
  size_t most_fields_;
  size_t validated_ = SIZE_MAX;  // checked up to here; SIZE_MAX before the first window
};

template <typename OnRecord, typename OnWindowEnd>
size_t CsvRecordWalk::walk(TextWindows& text, size_t stop, OnRecord on_record,
                           OnWindowEnd on_window_end) {
  if (validated_ == SIZE_MAX) validated_ = text.offset();
  for (;;) {
    const std::string_view window = text.window();
    const size_t offset = text.offset();
    CsvRecords records(window, 0, most_fields_);
    size_t consumed = 0;
    size_t next_check = 0;
    bool more = true;
    for (;;) {
      if (offset + records.position() >= stop) {
        more = false;
        break;
      }
      if (check_ && records.position() >= next_check)
        next_check = validate_ahead(text, records.position());
      const CsvRecords::Step step = records.next();
      if (step == CsvRecords::Step::End) {
        consumed = window.size();
        break;
      }
      if (!text.at_end() && !ends_whole(records, step, window)) {
        consumed = records.record_start();
        break;
      }
      if (step == CsvRecords::Step::UnclosedQuote)
        throw CsvFault{offset + records.unclosed_quote(),
                       "a quoted field is not closed before the end of the file"};
      more = on_record(records, offset);
      consumed = records.position();
      if (!more) break;
    }
    on_window_end();
    // What is let go of must have been checked: it ends after a line break or at a record's
    // start, so it splits no character.
    if (check_) validate_to(window, offset, offset + consumed);
    if (!more || (text.at_end() && consumed == window.size())) return offset + consumed;
    text.consume(consumed);
  }
}

}  // namespace trelmor
