#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trelmor {

// Splits CSV text into records of fields: comma separator, double-quote quoting (a quote
// opens a quoted field only as its first character; inside, "" is one quote and separators
// and line breaks are text), line breaks LF, CRLF or a lone CR. Characters between a closing
// quote and the next separator are appended to the field as written.
// The fields of the current record stay valid until the next call of next().
// A record keeps at most `most_fields + 1` fields, enough to tell that it has too many: the
// rest are let go of as the record is split, so a line of millions of commas costs no memory.
class CsvRecords {
 public:
  enum class Step { Record, End, UnclosedQuote };

  CsvRecords(std::string_view text, size_t start, size_t most_fields = SIZE_MAX);

  Step next();

  size_t field_count() const { return fields_.size(); }
  std::string_view field(size_t i) const {
    const Span& f = fields_[i];
    return f.unescaped ? std::string_view(unescaped_).substr(f.begin, f.end - f.begin)
                       : text_.substr(f.begin, f.end - f.begin);
  }
  // Whether field(i) views the text itself, and so stays valid after the next record.
  bool field_in_text(size_t i) const { return !fields_[i].unescaped; }
  // A line with no characters or only blanks and tabs.
  bool is_blank() const;

  size_t record_start() const { return record_start_; }
  // Offset just after the current record and its line break.
  size_t position() const { return pos_; }
  // After Step::UnclosedQuote: offset of the opening quote.
  size_t unclosed_quote() const { return unclosed_quote_; }

 private:
  struct Span {
    size_t begin;
    size_t end;
    bool unescaped;  // in unescaped_ rather than in the text
  };

  size_t find_separator_or_break(size_t pos);
  size_t find_separator_or_break_in_blocks(size_t pos);
  uint64_t separator_or_break_mask(size_t base) const;
  bool read_quoted_field(size_t open_quote, size_t& field_end);
  void drop_extra_fields() {
    if (fields_.size() > kept_fields_) fields_.resize(kept_fields_);
  }

  std::string_view text_;
  size_t pos_;
  size_t kept_fields_;
  size_t record_start_ = 0;
  size_t unclosed_quote_ = 0;
  bool first_field_quoted_ = false;
  std::vector<Span> fields_;
  std::string unescaped_;
  // Bit i set when text_[block_base_ + i] is a comma, LF or CR.
  size_t block_base_ = SIZE_MAX;
  uint64_t block_mask_ = 0;
};

// 1-based physical line of the byte at `offset`: LF, CRLF and a lone CR each end a line,
// inside quoted fields too.
size_t line_number_at(std::string_view text, size_t offset);

}  // namespace trelmor
