// A grid's column layout (visibility, width, order) kept in the per-user store between showings.
#pragma once

#include <QString>
#include <QStringList>

class QTableView;

namespace rotaworks {

// Stores each column's value `Visible` ("1"/"0"), `Width` and `Index` (its place from the left)
// under ColumnKey(gridKey, name), `names` giving the stored name of each column of the model.
void StoreGridLayout(const QTableView* grid, const QString& gridKey, const QStringList& names);

// Gives the columns their stored widths and order; visibility is left to the caller, which reads it
// with IsColumnVisible. Columns without a stored layout keep theirs.
void RestoreGridLayout(QTableView* grid, const QString& gridKey, const QStringList& names);

} // namespace rotaworks
