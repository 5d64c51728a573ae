// The export save dialog, column choice and other helpers the office grids share.
#pragma once

#include "widgets/GridExport.h"

#include <QString>
#include <functional>

class QAction;
class QTableView;
class QWidget;

namespace rotaworks {

// The save dialog of an export with `filter`; the chosen filter (1 first) lands in `index` and
// picks the extension from `suffixes` ("txt", "xlsx", …), which replaces a different one. An
// existing file is replaced only after the question. Empty when the user gave up.
QString AskExportFile(QWidget* parent, const QString& filter, const QStringList& suffixes, int* index);

// The rows of the grid's visible columns in their shown order. A grid over a data set reads them
// from its query again, in the grid's order; another grid from its model.
GridRows GridRowsOf(const QTableView& grid);

// Runs `write` under the progress window with its Stop button, the gauge running to `count`. True
// when written; false when stopped (`error` empty) or failed.
bool RunWithProgress(QWidget* parent, int count,
                     const std::function<bool(const ExportProgress&, QString* error)>& write, QString* error);

// Writes the rows as a text file or, with `spreadsheet`, as a spreadsheet under the progress window;
// `sheets` tells how many sheets the spreadsheet took.
bool WriteRowsWithProgress(QWidget* parent, const GridRows& rows, const QString& path, bool spreadsheet,
                           QString* error, int* sheets = nullptr);

// Exports every row of the grid's visible columns, in their shown order, to a text file (TAB
// between cells) or a spreadsheet, asking for the file and before replacing one. True when a file
// was written. The save dialog's filter is the language file's `SaveDialogOutFilter`.
bool ExportGrid(QTableView* grid, QWidget* parent);
// The same with a filter of the caller's; ExportFilter() is the built-in one.
bool ExportGrid(QTableView* grid, QWidget* parent, const QString& filter);
QString ExportFilter();

// The message that an export is written, naming the file with its folder and, when the rows took
// more than one, the number of sheets.
void ExportDoneBox(const QString& path, QWidget* parent, int sheets = 1);

// Flips the menu entry's check mark and shows the column exactly when the entry is checked.
void ToggleColumn(QAction* item, QTableView* grid, int column);

} // namespace rotaworks
