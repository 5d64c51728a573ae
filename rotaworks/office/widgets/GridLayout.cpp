// A grid's column layout (visibility, width, order) kept in the per-user store between showings.
#include "widgets/GridLayout.h"

#include "widgets/Registry.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace rotaworks {

void StoreGridLayout(const QTableView* grid, const QString& gridKey, const QStringList& names) {
    const QHeaderView* header = grid->horizontalHeader();
    const RegistryBatch batch;
    for (int c = 0; c < names.size() && c < header->count(); ++c) {
        const QString key = ColumnKey(gridKey, names[c]);
        const bool hidden = header->isSectionHidden(c);
        SetColumnVisible(key, !hidden);
        // A hidden column has no width on screen: it keeps the one it had when last shown.
        if (!hidden) WriteColumnValue(key, QStringLiteral("Width"), QString::number(header->sectionSize(c)));
        WriteColumnValue(key, QStringLiteral("Index"), QString::number(header->visualIndex(c)));
    }
}

void RestoreGridLayout(QTableView* grid, const QString& gridKey, const QStringList& names) {
    QHeaderView* header = grid->horizontalHeader();
    std::vector<std::pair<int, int>> places; // stored place, column
    for (int c = 0; c < names.size() && c < header->count(); ++c) {
        const QString key = ColumnKey(gridKey, names[c]);
        bool ok = false;
        const int width = ReadColumnValue(key, QStringLiteral("Width")).toInt(&ok);
        if (ok && width > 0) header->resizeSection(c, width);
        const int place = ReadColumnValue(key, QStringLiteral("Index")).toInt(&ok);
        if (ok && place >= 0) places.emplace_back(place, c);
    }
    // Moving the columns in the order of their stored places puts each where it was.
    std::sort(places.begin(), places.end());
    for (const auto& [place, column] : places)
        if (place < header->count()) header->moveSection(header->visualIndex(column), place);
}

} // namespace rotaworks
