// Writes the chosen columns of a grid to a text file or a spreadsheet, with progress and cancel.
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace rotaworks {

// What a grid export writes: the captions of the chosen columns, how many rows there are (for the
// progress) and a reader that hands over the rows' values one row at a time, in order. The reader
// gives false when the row callback stopped it or when reading failed (then with the reason).
struct GridRows {
    using PerRow = std::function<bool(const std::vector<QVariant>&)>;
    QStringList captions;
    int count = 0;
    std::function<bool(const PerRow&, QString* error)> read;
};

// A cell of a grid export: a number where the grid holds a number (as the grid shows it, with its
// decimals), else what the grid shows.
QVariant ExportValue(const QVariant& edited, const QVariant& shown);

// The rows of a model over the chosen columns, as the model shows them; numbers stay numbers.
GridRows GridRowsOf(const QAbstractItemModel& model, const std::vector<int>& columns);

// Told after each row how many rows are written; false cancels the export.
using ExportProgress = std::function<bool(int written)>;

// A cell as a text file holds it: TAB and line breaks inside it become blanks.
QString TextCell(const QVariant& value);

// One line per row, the cells separated by one TAB, nothing before or after a line, CR LF line
// ends, in the PC's code page (`SystemCodePage`). The exports write every row or no file: a cancelled or
// failed export leaves an existing file as it was. False when cancelled (`error` empty) or failed.
bool WriteGridText(const GridRows& rows, const QString& path, const ExportProgress& progress = {},
                   QString* error = nullptr);

// A spreadsheet (.xlsx): a first row of captions, then one row per grid row; more rows than a sheet
// holds go on in further sheets, each beginning with the captions (`sheets` tells how many).
// Numbers stay numbers; every other value is written as text, so a cell beginning with "=", "+",
// "-" or "@" is never taken for a formula. A write the spreadsheet library refuses fails the
// export with its reason.
bool WriteGridXlsx(const GridRows& rows, const QString& path, const ExportProgress& progress = {},
                   QString* error = nullptr, int* sheets = nullptr);

} // namespace rotaworks
