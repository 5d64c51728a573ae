// The rows selected in a list grid, in selection order, and the Lsh numbers they carry.
#pragma once

#include "app/MemTables.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace polldesk {

// The rows selected in a list grid, in the order of the selection.
inline std::vector<int> SelectedGridRows(const QTableView* view) {
    std::vector<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

// Takes the rows at the positions given out of the table; positions are read before any row goes.
template <class Row> void EraseTableRows(MemTable<Row>& table, const std::vector<int>& positions) {
    std::vector<int> lsh;
    for (int r : positions)
        lsh.push_back(table.rows[static_cast<size_t>(r)].Lsh);
    std::erase_if(table.rows,
                  [&](const Row& row) { return std::find(lsh.begin(), lsh.end(), row.Lsh) != lsh.end(); });
}

} // namespace polldesk
