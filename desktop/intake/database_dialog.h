#pragma once

#include <QDialog>

#include "common/io/postgres_source.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trelmor::desktop {

// "Из базы данных": where the rows come from (a libpq connection string or service=NAME) and
// the SQL query that gives them. "Загрузить" accepts once a query is written.
class DatabaseDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DatabaseDialog(QWidget* parent, const PostgresQuery& last = {});

  PostgresQuery query() const;

 private:
  QLineEdit* connection_;
  QPlainTextEdit* sql_;
  QPushButton* load_;
};

}  // namespace trelmor::desktop
