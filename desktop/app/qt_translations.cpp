#include "desktop/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace trelmor::desktop {

bool load_qt_translations(QCoreApplication& application) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QLocale::setDefault(russian);
  // Owned by the application, so it lives as long as the texts it translates.
  auto* translator = new QTranslator(&application);
  // "qtbase_ru" holds the dialogs, buttons and menus of the widgets.
  if (!translator->load(russian, "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace trelmor::desktop
