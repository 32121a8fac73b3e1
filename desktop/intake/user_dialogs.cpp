#include "desktop/intake/user_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace trelmor::desktop {

namespace {

QString filter_text(const FileType& type) { return type.caption + " (" + type.patterns + ")"; }

}  // namespace

QString QtUserDialogs::open_file(QWidget* parent, const FileType& type) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter_text(type));
}

QString QtUserDialogs::save_file(QWidget* parent, const QString& title,
                                 const QList<FileType>& types, const QString& default_suffix) {
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(default_suffix);
  QStringList filters;
  for (const FileType& type : types) filters << filter_text(type);
  dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void QtUserDialogs::information(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

void QtUserDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::warning(parent, title, text);
}

void QtUserDialogs::error(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::critical(parent, title, text);
}

bool QtUserDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

bool QtUserDialogs::open_with_default_application(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace trelmor::desktop
