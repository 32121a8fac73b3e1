/*
 * Makes horizontal lines marked with a dynamic property, and registers an accessibility factory
 * that recognises the mark and presents such a frame as a nameless separator.
 */
#include "desktop/intake/separator_line.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>

namespace trelmor::desktop {

namespace {

constexpr const char* kSeparatorProperty = "trelmor_separator";

// A separator has nothing to say: no name of its own, nor one borrowed from its group's title.
class SeparatorInterface : public QAccessibleWidget {
 public:
  explicit SeparatorInterface(QWidget* line) : QAccessibleWidget(line, QAccessible::Separator) {}
  QString text(QAccessible::Text) const override { return {}; }
};

// Qt also tries the names of base classes, so a subclass of QFrame can arrive here as "QFrame";
// the property tells the marked lines apart. A null answer leaves the object to other factories.
QAccessibleInterface* separator_interface(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("QFrame") || object == nullptr || !object->isWidgetType() ||
      !object->property(kSeparatorProperty).toBool())
    return nullptr;
  return new SeparatorInterface(static_cast<QWidget*>(object));
}

}  // namespace

QFrame* separator_line(QWidget* parent) {
  // The static initialiser registers the factory once, with the first line made.
  static const bool installed = [] {
    QAccessible::installFactory(separator_interface);
    return true;
  }();
  (void)installed;
  auto* line = new QFrame(parent);
  line->setProperty(kSeparatorProperty, true);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace trelmor::desktop
