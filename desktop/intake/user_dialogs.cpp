/*
 * Implements the program's questions and messages with modal Qt dialogs. Open and save each
 * remember their own folder, and the database dialog its last accepted query, so one object has to
 * serve the whole run for that memory to work. Message boxes share one helper; cancelled file
 * dialogs return an empty path, and cancelled query or password dialogs return nullopt.
 */
#include "desktop/intake/user_dialogs.h"

#include "desktop/intake/database_dialog.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

namespace trelmor::desktop {

namespace {

// Gives Qt's filter form, such as "Excel и CSV (*.xlsx *.xls *.csv)".
QString filter_text(const FileType& type) { return type.caption + " (" + type.patterns + ")"; }

}  // namespace

QString QtUserDialogs::open_file(QWidget* parent, const FileType& type) {
  const QString path =
      QFileDialog::getOpenFileName(parent, QString(), open_folder_, filter_text(type));
  // A cancelled dialog leaves the remembered folder as it was.
  if (!path.isEmpty()) open_folder_ = QFileInfo(path).absolutePath();
  return path;
}

QString QtUserDialogs::save_file(QWidget* parent, const QString& title,
                                 const QList<FileType>& types, const QString& default_suffix,
                                 const QString& suggested_name) {
  // Before the first save, reports go next to the tables they came from.
  const QString folder = save_folder_.isEmpty() ? open_folder_ : save_folder_;
  // A dialog object is used rather than getSaveFileName because that static call takes no default
  // suffix.
  QFileDialog dialog(parent, title, folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // With the suffix "xlsx", a typed "report" comes back as "report.xlsx".
  dialog.setDefaultSuffix(default_suffix);
  QStringList filters;
  for (const FileType& type : types) filters << filter_text(type);
  dialog.setNameFilters(filters);
  if (!suggested_name.isEmpty()) dialog.selectFile(suggested_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString path = dialog.selectedFiles().first();
  // From here on saving has its own folder, and later opens no longer move it.
  save_folder_ = QFileInfo(path).absolutePath();
  return path;
}

namespace {

// Boxes carry file, column and product names: their text is shown as written, never as
// markup. The title is the window's, which is plain anyway.
QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title, text, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtUserDialogs::information(QWidget* parent, const QString& title, const QString& text) {
  show_box(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

void QtUserDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
  show_box(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void QtUserDialogs::error(QWidget* parent, const QString& title, const QString& text) {
  show_box(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

bool QtUserDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
  // Anything but Yes counts as a refusal, including closing the box with Escape.
  return show_box(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

std::optional<PostgresQuery> QtUserDialogs::database_query(QWidget* parent) {
  DatabaseDialog dialog(parent, last_query_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Stored on acceptance only, before the query is run, so cancelling keeps the earlier text and a
  // query that fails later is still offered again.
  last_query_ = dialog.query();
  return last_query_;
}

std::optional<QString> QtUserDialogs::password(QWidget* parent, const QString& title,
                                               const QString& text) {
  // The flag tells an empty password that was confirmed from a cancelled box, since the text is
  // empty in both cases.
  bool ok = false;
  QString typed = QInputDialog::getText(parent, title, text, QLineEdit::Password, {}, &ok);
  if (!ok) return std::nullopt;
  return typed;
}

bool QtUserDialogs::open_with_default_application(const QString& path) {
  // fromLocalFile treats the text as a path, so a "#" in a file name does not start a URL
  // fragment.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace trelmor::desktop
