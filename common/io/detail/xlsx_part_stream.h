#pragma once

#include <functional>
#include <string_view>

#include "common/io/detail/xlsx_zip.h"

namespace trelmor {

// Hands the inflated bytes of a part to `consume` piece by piece, in order, ending with one
// empty piece. In a threaded pipeline a part larger than one piece is inflated on a thread of
// its own while `consume` works through the piece before; a failure of inflating then reaches
// the caller after the pieces read before it, just as reading in turn, and a failure of
// `consume` stops the inflating. Throws what the reader or `consume` throw.
void stream_part(ZipPartReader& reader, const std::function<void(std::string_view)>& consume);

}  // namespace trelmor
