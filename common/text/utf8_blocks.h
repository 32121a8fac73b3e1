#pragma once

#include <cstddef>

namespace trelmor {

// Checks UTF-8 32 bytes at a time with vector instructions, where the processor has them.
// Returns the length of the longest run of whole 32-byte blocks at the start of the text in
// which no byte breaks the rules given the bytes before it; 0 when the processor lacks the
// instructions. A sequence still open at the end of that run is not judged: the caller goes
// on from the start of the last character there.
size_t utf8_checked_blocks(const unsigned char* text, size_t size);

}  // namespace trelmor
