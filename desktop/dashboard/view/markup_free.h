#pragma once

#include <QString>
#include <QTextDocument>

namespace trelmor::dashboard::view {

// Chart titles, axis and legend labels and tooltips are read by Qt as markup when they look
// like it. Texts from the data (category, product and column names) go through these so a
// name such as "<b>x" shows as written and deep or huge markup is never laid out.

// For titles, axis categories and legend names, which Qt draws as rich text.
inline QString markup_free(const QString& text) { return text.toHtmlEscaped(); }

// A tooltip that shows its text as written, line breaks kept.
inline QString plain_tooltip(const QString& text) {
  return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace trelmor::dashboard::view
