#pragma once

#include <QFont>

namespace trelmor::desktop {

// "Consolas" 10 where installed, otherwise the system's monospace font at 10 points.
QFont log_font();
// "Arial" at the given size where installed, otherwise the system's sans font.
QFont caption_font(int points, bool bold);

}  // namespace trelmor::desktop
