/*
 * Asks for a connection string and an SQL query, both filled in from the values passed to the
 * constructor. The load button is enabled only while the query holds something other than white
 * space, and accepting or rejecting just ends the dialog. The caller runs it and then reads the
 * fields through query(); no connection is made here.
 */
#include "desktop/intake/database_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trelmor::desktop {

DatabaseDialog::DatabaseDialog(QWidget* parent, const PostgresQuery& last) : QDialog(parent) {
  setObjectName("database_dialog");
  setWindowTitle("Из базы данных");
  setModal(true);
  resize(640, 420);

  connection_ = new QLineEdit(QString::fromStdString(last.connection), this);
  connection_->setObjectName("db_connection");
  connection_->setPlaceholderText("host=localhost dbname=sales user=analyst   или   service=sales");
  sql_ = new QPlainTextEdit(QString::fromStdString(last.sql), this);
  sql_->setObjectName("db_query");
  sql_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  sql_->setPlaceholderText(
      "SELECT date_trunc('day', sold_at) AS \"Дата\", product AS \"Товар\",\n"
      "       region AS \"Регион\", sum(amount) AS \"Продажи\"\n"
      "FROM sales GROUP BY 1, 2, 3");
  auto* hint = new QLabel(
      "PostgreSQL и совместимые с ним базы. Строка подключения libpq или service=ИМЯ; "
      "переменные PG*, файлы служб и паролей libpq действуют. Запрос выполняется только на "
      "чтение. Пароль спрашивается, если сервер его потребует, и нигде не сохраняется.",
      this);
  hint->setWordWrap(true);
  hint->setStyleSheet("color: grey;");

  auto* form = new QFormLayout;
  form->addRow("Подключение:", connection_);
  form->addRow("Запрос SQL:", sql_);

  auto* buttons = new QDialogButtonBox(this);
  load_ = buttons->addButton("Загрузить", QDialogButtonBox::AcceptRole);
  load_->setObjectName("btn_db_load");
  // Enter in the connection field presses this button; in the query field it starts a new line.
  load_->setDefault(true);
  buttons->addButton("Отмена", QDialogButtonBox::RejectRole)->setObjectName("btn_db_cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // White space alone does not count as a query. An empty connection field is let through, as only
  // the query is tested.
  const auto need_query = [this] { load_->setEnabled(!sql_->toPlainText().trimmed().isEmpty()); };
  connect(sql_, &QPlainTextEdit::textChanged, this, need_query);
  // The initial text was set before the connection above, so the button's first state has to be
  // worked out by hand.
  need_query();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form, 1);
  layout->addWidget(hint);
  layout->addWidget(buttons);
  (connection_->text().isEmpty() ? static_cast<QWidget*>(connection_) : sql_)->setFocus();
}

// The connection loses its outer spaces, while the SQL is handed over exactly as typed.
PostgresQuery DatabaseDialog::query() const {
  return {connection_->text().trimmed().toStdString(), sql_->toPlainText().toStdString()};
}

}  // namespace trelmor::desktop
