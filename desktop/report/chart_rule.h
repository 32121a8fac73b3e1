#pragma once

#include <cstddef>

namespace trelmor::report {

enum class ChartKind { Bar, Column, Line };

// A bar or column chart of more categories than this turns into unreadable slivers.
inline constexpr size_t kMaxBarCategories = 50;
// A line of more points than this is a solid band on a laptop screen.
inline constexpr size_t kMaxLinePoints = 500;

// Whether a chart of `points` categories (points per line) is worth drawing: one point
// shows no comparison, and too many points read as noise. Every chart of the report passes
// this one rule.
bool worth_charting(ChartKind kind, size_t points);

}  // namespace trelmor::report
