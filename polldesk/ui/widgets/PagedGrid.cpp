// A grid model over a paged query with captions of its own, its columns named for the language texts.
#include "widgets/PagedGrid.h"

#include "app/MemTableModel.h"

namespace polldesk {

PagedGridModel::PagedGridModel(QStringList captions, QString columnPrefix, QObject* parent)
    : PagedQueryModel(parent), captions_(std::move(captions)), columnPrefix_(std::move(columnPrefix)) {}

int PagedGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant PagedGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size()) return {};
    if (role == ColumnNameRole) return columnPrefix_ + QString::number(section + 1);
    if (role == Qt::DisplayRole) return captions_[section];
    return {};
}

bool PagedGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                   int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size() ||
        role != Qt::DisplayRole)
        return false;
    captions_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace polldesk
