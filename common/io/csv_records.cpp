#include "common/io/detail/csv_records.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trelmor {

namespace {

bool is_separator_or_break(char c) { return c == ',' || c == '\n' || c == '\r'; }

}  // namespace

CsvRecords::CsvRecords(std::string_view text, size_t start, size_t most_fields)
    : text_(text), pos_(start), kept_fields_(most_fields == SIZE_MAX ? SIZE_MAX : most_fields + 1) {
  fields_.reserve(64);
}

uint64_t CsvRecords::separator_or_break_mask(size_t base) const {
  const size_t n = text_.size();
  uint64_t mask = 0;
#if defined(__SSE2__)
  if (base + 64 <= n) {
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (int k = 0; k < 4; ++k) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + base + 16 * k));
      const __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, lf)),
                       _mm_cmpeq_epi8(bytes, cr));
      mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hits))) << (16 * k);
    }
    return mask;
  }
#endif
  const size_t stop = base + 64 <= n ? base + 64 : n;
  for (size_t i = base; i < stop; ++i)
    if (is_separator_or_break(text_[i])) mask |= uint64_t{1} << (i - base);
  return mask;
}

// The next comma, LF or CR at or after pos, or the end of the text. Scans 64-byte blocks
// into a bit mask once and then answers from the mask, so a short field costs a shift and
// a count of trailing zeros: that much is inline, as it is asked for every field.
inline __attribute__((always_inline)) size_t CsvRecords::find_separator_or_break(size_t pos) {
  const size_t base = pos & ~size_t{63};
  if (base == block_base_) {
    const uint64_t rest = block_mask_ >> (pos - base);
    if (rest != 0) return pos + static_cast<size_t>(__builtin_ctzll(rest));
  }
  return find_separator_or_break_in_blocks(pos);
}

size_t CsvRecords::find_separator_or_break_in_blocks(size_t pos) {
  // Once per block of 64 bytes at most: fields past the limit, as many as a block holds, are
  // let go of here rather than checked for one by one.
  drop_extra_fields();
  const size_t n = text_.size();
  while (pos < n) {
    const size_t base = pos & ~size_t{63};
    if (base != block_base_) {
      block_mask_ = separator_or_break_mask(base);
      block_base_ = base;
    }
    const uint64_t rest = block_mask_ >> (pos - base);
    if (rest != 0) return pos + static_cast<size_t>(__builtin_ctzll(rest));
    pos = base + 64;
  }
  return n;
}

// Reads the quoted field opening at `open_quote` and any characters after its closing quote;
// false when the text ends inside the quotes.
bool CsvRecords::read_quoted_field(size_t open_quote, size_t& field_end) {
  const char* const data = text_.data();
  const size_t n = text_.size();
  size_t segment = open_quote + 1;
  bool copied = false;
  const size_t scratch_begin = unescaped_.size();
  for (;;) {
    const void* hit = segment < n ? std::memchr(data + segment, '"', n - segment) : nullptr;
    if (hit == nullptr) return false;
    const size_t quote = static_cast<size_t>(static_cast<const char*>(hit) - data);
    if (quote + 1 < n && data[quote + 1] == '"') {
      // A doubled quote: keep one and go on inside the quotes.
      unescaped_.append(data + segment, quote + 1 - segment);
      copied = true;
      segment = quote + 2;
      continue;
    }
    const size_t after = find_separator_or_break(quote + 1);
    if (!copied && after == quote + 1) {
      fields_.push_back({open_quote + 1, quote, false});
    } else {
      unescaped_.append(data + segment, quote - segment);
      unescaped_.append(data + quote + 1, after - quote - 1);
      fields_.push_back({scratch_begin, unescaped_.size(), true});
    }
    field_end = after;
    return true;
  }
}

CsvRecords::Step CsvRecords::next() {
  const size_t n = text_.size();
  if (pos_ >= n) return Step::End;
  fields_.clear();
  unescaped_.clear();
  record_start_ = pos_;
  first_field_quoted_ = text_[pos_] == '"';
  size_t field_start = pos_;
  for (;;) {
    size_t end;
    if (field_start < n && text_[field_start] == '"') {
      if (!read_quoted_field(field_start, end)) {
        unclosed_quote_ = field_start;
        return Step::UnclosedQuote;
      }
    } else {
      end = find_separator_or_break(field_start);
      fields_.push_back({field_start, end, false});
    }
    if (end < n && text_[end] == ',') {
      field_start = end + 1;
      continue;
    }
    if (end < n && text_[end] == '\r' && end + 1 < n && text_[end + 1] == '\n') ++end;
    pos_ = end < n ? end + 1 : n;
    drop_extra_fields();
    return Step::Record;
  }
}

bool CsvRecords::is_blank() const {
  if (fields_.size() != 1 || first_field_quoted_) return false;
  for (const char c : field(0))
    if (c != ' ' && c != '\t') return false;
  return true;
}

size_t line_number_at(std::string_view text, size_t offset) {
  size_t line = 1;
  const size_t stop = offset < text.size() ? offset : text.size();
  for (size_t i = 0; i < stop; ++i) {
    if (text[i] == '\n')
      ++line;
    else if (text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))
      ++line;
  }
  return line;
}

}  // namespace trelmor
