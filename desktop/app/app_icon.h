#pragma once

#include <QIcon>

namespace trelmor::desktop {

// The program's icon, drawn in code: the toolkit here reads no SVG, the desktop's menu uses
// the installed brevandt.svg of the same picture.
QIcon app_icon();

}  // namespace trelmor::desktop
