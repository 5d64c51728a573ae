#pragma once

class QAction;
class QTableView;
class QWidget;

namespace rotaworks {

// Exports every row of the grid's visible columns, in their shown order, to a text file (TAB
// between cells) or a spreadsheet, asking for the file and before replacing one. True when a file
// was written.
bool ExportGrid(QTableView* grid, QWidget* parent);

// Flips the menu entry's check mark and shows the column exactly when the entry is checked.
void ToggleColumn(QAction* item, QTableView* grid, int column);

} // namespace rotaworks
