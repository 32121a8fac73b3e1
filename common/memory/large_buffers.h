#pragma once

namespace trelmor {

// Lets the allocator keep freed column-sized buffers (tens of megabytes at ten million rows)
// for the next step instead of returning them to the system at once: otherwise every step
// and every filter action maps its buffers anew and the system zeroes each page on first
// touch, which can cost more than the work done with them. For the programs (the window and
// the batch runner), not the libraries: call once at start, before any table is loaded.
void keep_large_buffers_for_reuse();

}  // namespace trelmor
