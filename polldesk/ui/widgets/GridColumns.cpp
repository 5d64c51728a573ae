// The drawn columns of the user and record grids: presence icons, terminal lists, stored flags.
#include "widgets/GridColumns.h"

#include "app/MemTableModel.h"

#include <QApplication>
#include <QStyle>

namespace polldesk {

// Shows chosen columns of a source model in a grid. The constructor translates field names into
// source column numbers once, and data() then either forwards to the source or calls the column's
// own function. Row numbers are the same in both models, so nothing is sorted or filtered here.
// Changes in the source reset the whole grid, while refresh() serves computed columns whose inputs
// changed elsewhere. The source is held as a plain pointer and must outlive this model.
QIcon PresenceIcon(bool present) {
    return QApplication::style()->standardIcon(present ? QStyle::SP_DialogApplyButton
                                                       : QStyle::SP_DialogCancelButton);
}

TGridColumns::TGridColumns(const QString& viewName, std::vector<Column> columns, QAbstractItemModel* source,
                           QObject* parent)
    : QAbstractTableModel(parent), viewName_(viewName), columns_(std::move(columns)), source_(source) {
    for (const Column& c : columns_) {
        // -1 marks a column without a source field, either because its name is empty or because no
        // source header carries it. The source needs its columns in place by now, as this lookup
        // is not repeated.
        int found = -1;
        for (int s = 0; !c.field.isEmpty() && s < source->columnCount(); ++s)
            if (source->headerData(s, Qt::Horizontal, ColumnNameRole).toString() == c.field) found = s;
        sourceColumns_.push_back(found);
    }
    // The grid follows its table whatever changed in it.
    const auto reset = [this] {
        // A full reset makes attached views drop their selection and current cell, even after a
        // single changed value.
        beginResetModel();
        endResetModel();
    };
    connect(source, &QAbstractItemModel::modelReset, this, reset);
    connect(source, &QAbstractItemModel::rowsInserted, this, reset);
    connect(source, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(source, &QAbstractItemModel::dataChanged, this, reset);
}

int TGridColumns::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : source_->rowCount();
}

int TGridColumns::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TGridColumns::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const auto c = static_cast<size_t>(index.column());
    if (sourceColumns_[c] >= 0) return source_->data(source_->index(index.row(), sourceColumns_[c]), role);
    // A column with neither a source field nor a function gives empty cells.
    return columns_[c].value ? columns_[c].value(index.row(), role) : QVariant();
}

QVariant TGridColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].caption;
    if (role == ColumnNameRole) return viewName_ + QStringLiteral("Column") + QString::number(section + 1);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

bool TGridColumns::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    // Both roles set the caption, because EditRole is the default of this call while headerData()
    // returns the caption for DisplayRole.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    columns_[static_cast<size_t>(section)].caption = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

QString TGridColumns::text(int row, const QString& field) const {
    // Searches the source and not columns_, so fields the grid does not show can be read too. An
    // unknown field gives an empty string.
    for (int s = 0; s < source_->columnCount(); ++s)
        if (source_->headerData(s, Qt::Horizontal, ColumnNameRole).toString() == field)
            return source_->data(source_->index(row, s)).toString();
    return {};
}

void TGridColumns::refresh() {
    // With no rows there is no valid index to report. Unlike a reset, dataChanged lets views keep
    // their selection.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

} // namespace polldesk
