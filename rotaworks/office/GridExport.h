#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace rotaworks {

// What a grid export writes: the captions and the values of the chosen columns for every row.
struct GridContent {
    QStringList captions;
    std::vector<std::vector<QVariant>> rows;
};

GridContent GridContentOf(const QAbstractItemModel& model, const std::vector<int>& columns);

// A cell as a text file holds it: TAB and line breaks inside it become blanks.
QString TextCell(const QVariant& value);

// One line per row, the cells separated by one TAB, nothing before or after a line, CR LF line
// ends, UTF-8 without a byte-order mark.
bool WriteGridText(const GridContent& content, const QString& path, QString* error = nullptr);

// A spreadsheet (.xlsx): a first row of captions, then one row per grid row. Numbers stay numbers;
// every other value is written as text, so a cell beginning with "=", "+", "-" or "@" is never
// taken for a formula.
bool WriteGridXlsx(const GridContent& content, const QString& path, QString* error = nullptr);

} // namespace rotaworks
