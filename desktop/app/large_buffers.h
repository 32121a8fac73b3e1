#pragma once

namespace trelmor::desktop {

// Lets the allocator keep freed column-sized buffers (tens of megabytes at ten million rows)
// for the next operation instead of returning them to the system at once: otherwise every
// filter action maps its buffers anew and the system zeroes each page on first touch, which
// costs more than the filtering itself. Call once at start, before any table is loaded.
void keep_large_buffers_for_reuse();

}  // namespace trelmor::desktop
