// The widths of the text columns of the one schema, so that both engines refuse a text too long
// for its column alike (the SQLite file would store it, a server refuses it).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tallydb {

// The number of characters a text column of the schema holds; 0 for a column without a width
// (numbers, dates, pictures) or one the schema does not know. Names are compared ignoring case.
int TextColumnWidth(const QString& table, const QString& column);

// The first text among `values` (column and value) longer than its column; false when all fit.
bool FindTooLongText(const QString& table, const QList<QPair<QString, QVariant>>& values, QString* column,
                     int* width);

} // namespace tallydb
