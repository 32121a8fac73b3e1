#pragma once

#include <QString>
#include <QTextDocumentFragment>
#include <QWidget>

// A widget's tooltip as the user reads it: the text Qt lays out from it.
inline QString shown_tooltip(const QWidget* widget) {
  return QTextDocumentFragment::fromHtml(widget->toolTip()).toPlainText();
}
