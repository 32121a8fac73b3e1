/*
 * Picks the fonts for logs and captions, falling back to a system font where the preferred family
 * is not installed.
 */
#include "desktop/intake/fonts.h"

#include <QFontDatabase>

namespace trelmor::desktop {

namespace {

// The family is looked up first because QFont accepts an unknown name and silently substitutes
// another font.
QFont family_or_system(const QString& family, QFontDatabase::SystemFont fallback, int points) {
  QFont font =
      QFontDatabase::hasFamily(family) ? QFont(family) : QFontDatabase::systemFont(fallback);
  font.setPointSize(points);
  return font;
}

}  // namespace

QFont log_font() {
  QFont font = family_or_system("Consolas", QFontDatabase::FixedFont, 10);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

QFont caption_font(int points, bool bold) {
  QFont font = family_or_system("Arial", QFontDatabase::GeneralFont, points);
  font.setBold(bold);
  return font;
}

}  // namespace trelmor::desktop
