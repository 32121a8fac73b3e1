#include "common/io/detail/csv_record_walk.h"

#include <algorithm>

#include "common/text/utf8.h"

namespace trelmor {

namespace {

// UTF-8 is checked in pieces just ahead of the splitter, while the bytes are in cache.
constexpr size_t kUtf8Piece = size_t{256} << 10;

}  // namespace

// Checks the UTF-8 of the window from validated_ to `end`, which must split no character.
void CsvRecordWalk::validate_to(std::string_view window, size_t offset, size_t end) {
  while (validated_ < end) {
    size_t stop = end;
    if (end - validated_ > kUtf8Piece) {
      stop = offset + utf8_piece_end(window, validated_ + kUtf8Piece - offset);
      if (stop <= validated_) stop = end;
    }
    const size_t bad = find_invalid_utf8(window.substr(validated_ - offset, stop - validated_));
    if (bad != std::string_view::npos) throw CsvFault{validated_ + bad, {}};
    validated_ = stop;
  }
}

// Checks the UTF-8 well ahead of the splitter at `position` in the window, as far as the
// window allows: a character may go on past the end of a window that does not reach the
// end of the text. Returns the position at which to check further, SIZE_MAX for none.
size_t CsvRecordWalk::validate_ahead(const TextWindows& text, size_t position) {
  const std::string_view window = text.window();
  const size_t offset = text.offset();
  size_t limit = window.size();
  if (!text.at_end()) limit = window.empty() ? 0 : utf8_piece_end(window, window.size() - 1);
  size_t end = std::min(position + 2 * kUtf8Piece, limit);
  if (end < limit) end = utf8_piece_end(window, end);
  if (offset + end > validated_) validate_to(window, offset, offset + end);
  return end >= limit ? SIZE_MAX : end - kUtf8Piece;
}

}  // namespace trelmor
