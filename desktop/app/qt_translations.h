#pragma once

class QCoreApplication;

namespace trelmor::desktop {

// Russian for everything Qt draws itself (file dialogs, message-box buttons, context menus,
// the calendar's month and day names) and Russian dates and numbers by default. Qt's own
// catalogues come from the system's Qt translations; without them Qt stays English. Call
// once, after the application object exists and before the first window. True when the
// catalogue was found.
bool load_qt_translations(QCoreApplication& application);

}  // namespace trelmor::desktop
