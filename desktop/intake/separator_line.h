#pragma once

class QFrame;
class QWidget;

namespace trelmor::desktop {

// A sunken horizontal line between groups of controls. Assistive technology reads it as a
// separator without a name, not as an empty frame.
QFrame* separator_line(QWidget* parent);

}  // namespace trelmor::desktop
