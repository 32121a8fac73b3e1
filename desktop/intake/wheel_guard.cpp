#include "desktop/intake/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace trelmor::desktop {

namespace {

class WheelGuard : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->hasFocus()) return false;
    // Swallowed here but left unaccepted: the application hands it to the parent widgets,
    // the scroll area among them.
    event->ignore();
    return true;
  }
};

}  // namespace

void take_wheel_only_when_focused(QWidget* picker) {
  picker->setFocusPolicy(Qt::StrongFocus);
  picker->installEventFilter(new WheelGuard(picker));
}

}  // namespace trelmor::desktop
