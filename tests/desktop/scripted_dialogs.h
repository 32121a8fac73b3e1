/*
 * Stands in for the program's dialogs so that each call returns at once and nothing is drawn. The
 * answer lists are queues taken from the front, one entry per call, so a test fills them before it
 * triggers the action that asks. What the program passed in stays in the recording fields, which
 * the test reads once the action is over.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "desktop/intake/user_dialogs.h"

namespace trelmor::desktop {

// A message box as the user would have seen it.
struct ShownBox {
  QString kind;  // "information", "warning", "error", "question" or "password"
  QString title;
  QString text;
};

// Answers the program's dialogs from a script and records every box, so a test drives the
// window without a person. An exhausted script answers "cancel" and "no".
class ScriptedDialogs final : public UserDialogs {
 public:
  QString open_file(QWidget*, const FileType& type) override {
    open_types.push_back(type);
    return open_answers.isEmpty() ? QString() : open_answers.takeFirst();
  }
  QString save_file(QWidget*, const QString& title, const QList<FileType>& types,
                    const QString& default_suffix, const QString& suggested_name) override {
    // A later save request overwrites these four fields, so a test sees the latest one; open
    // requests pile up in open_types instead.
    save_title = title;
    save_suggestion = suggested_name;
    save_types = types;
    save_suffix = default_suffix;
    return save_answers.isEmpty() ? QString() : save_answers.takeFirst();
  }
  void information(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back({"information", title, text});
  }
  void warning(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back({"warning", title, text});
  }
  void error(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back({"error", title, text});
  }
  bool ask_yes_no(QWidget*, const QString& title, const QString& text) override {
    boxes.push_back({"question", title, text});
    return yes_no_answers.isEmpty() ? false : yes_no_answers.takeFirst();
  }
  std::optional<PostgresQuery> database_query(QWidget*) override {
    if (database_answers.isEmpty()) return std::nullopt;
    return database_answers.takeFirst();
  }
  std::optional<QString> password(QWidget*, const QString& title, const QString& text) override {
    // Recorded before the answer is looked up, so a declined prompt still shows in boxes. A
    // database query leaves no box.
    boxes.push_back({"password", title, text});
    if (password_answers.isEmpty()) return std::nullopt;
    return password_answers.takeFirst();
  }
  bool open_with_default_application(const QString& path) override {
    opened << path;
    // The path is recorded even when the test makes the opening fail, and the flag holds for each
    // call until the test changes it.
    return opener_works;
  }

  QStringList open_answers;
  QStringList save_answers;
  QList<bool> yes_no_answers;
  QList<PostgresQuery> database_answers;
  QStringList password_answers;
  bool opener_works = true;

  std::vector<FileType> open_types;
  QString save_title;
  QList<FileType> save_types;
  QString save_suffix;
  QString save_suggestion;
  std::vector<ShownBox> boxes;
  QStringList opened;
};

}  // namespace trelmor::desktop
