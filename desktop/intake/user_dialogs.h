#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "common/io/postgres_source.h"

class QWidget;

namespace trelmor::desktop {

// One file-type entry of a file dialog: a caption and its patterns ("*.xlsx *.xls *.csv").
struct FileType {
  QString caption;
  QString patterns;
};

// Everything the program asks of the person at the desktop: message boxes, file dialogs and
// opening a saved file with its default application. The window code talks only to this
// interface, so tests answer it from a script instead of a person.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // The chosen path, or an empty text when the user cancelled.
  virtual QString open_file(QWidget* parent, const FileType& type) = 0;
  // `default_suffix` (without the dot) is added to a name typed without one; the dialog
  // starts with `suggested_name` filled in.
  virtual QString save_file(QWidget* parent, const QString& title, const QList<FileType>& types,
                            const QString& default_suffix, const QString& suggested_name) = 0;

  virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;

  // "Из базы данных": the connection and the query to load; absent when the user cancelled.
  virtual std::optional<PostgresQuery> database_query(QWidget* parent) = 0;
  // A password, typed without being shown; absent when the user cancelled. The caller keeps
  // it only for the one connection.
  virtual std::optional<QString> password(QWidget* parent, const QString& title,
                                          const QString& text) = 0;

  // Hands a file to the desktop's default application; false when none took it.
  virtual bool open_with_default_application(const QString& path) = 0;
};

// Modal Qt message boxes, file dialogs, the database dialog and the password box, and the
// desktop services' opener. The file dialogs
// open where the last one of their kind was left; that memory lasts for the run only.
class QtUserDialogs final : public UserDialogs {
 public:
  QString open_file(QWidget* parent, const FileType& type) override;
  QString save_file(QWidget* parent, const QString& title, const QList<FileType>& types,
                    const QString& default_suffix, const QString& suggested_name) override;
  void information(QWidget* parent, const QString& title, const QString& text) override;
  void warning(QWidget* parent, const QString& title, const QString& text) override;
  void error(QWidget* parent, const QString& title, const QString& text) override;
  bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
  std::optional<PostgresQuery> database_query(QWidget* parent) override;
  std::optional<QString> password(QWidget* parent, const QString& title,
                                  const QString& text) override;
  bool open_with_default_application(const QString& path) override;

 private:
  QString open_folder_;
  QString save_folder_;
  // The last query asked for, offered again (for the run only): a failed query is corrected,
  // not typed anew.
  PostgresQuery last_query_;
};

}  // namespace trelmor::desktop
