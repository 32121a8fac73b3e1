#pragma once

class QWidget;

namespace trelmor::desktop {

// Lets `picker` take wheel steps only while it has the keyboard focus. Otherwise the wheel
// passes on to the scroll area around it, so scrolling a page never changes a choice that
// happened to slide under the pointer. The picker also stops taking the focus by the wheel.
void take_wheel_only_when_focused(QWidget* picker);

}  // namespace trelmor::desktop
