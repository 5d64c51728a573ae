// A table model over an in-memory table, its columns named by field for the language texts.
#pragma once

#include "app/MemTables.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace polldesk {

// The header role that gives a column's own name (the field name), so that the language texts can
// address grid columns by name whatever their shown caption.
inline constexpr int ColumnNameRole = Qt::UserRole + 1;

// One column of an in-memory table: the field's name and how to read it from a row.
template <typename Row> struct MemColumn {
    QString name;
    std::function<QVariant(const Row&)> value;
};

// The fields of each in-memory table, in their order.
template <typename Row> std::vector<MemColumn<Row>> MemColumns();
template <> std::vector<MemColumn<MemUserRow>> MemColumns<MemUserRow>();
template <> std::vector<MemColumn<MemRecordRow>> MemColumns<MemRecordRow>();
template <> std::vector<MemColumn<MemMessageRow>> MemColumns<MemMessageRow>();
template <> std::vector<MemColumn<MemAttPicRow>> MemColumns<MemAttPicRow>();

// The one read-only table model over the rows of an in-memory table. The table stays the data's
// owner; rows added through the model are shown at once, direct changes after refresh().
template <typename Row> class MemTableModel : public QAbstractTableModel {
public:
    explicit MemTableModel(MemTable<Row>& table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), table_(table), columns_(MemColumns<Row>()) {
        for (const auto& c : columns_)
            captions_.push_back(c.name);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) ||
            index.row() >= rowCount() || index.column() >= columnCount())
            return {};
        return columns_[static_cast<size_t>(index.column())].value(
            table_.rows[static_cast<size_t>(index.row())]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::DisplayRole) return captions_[static_cast<size_t>(section)];
        if (role == ColumnNameRole) return columns_[static_cast<size_t>(section)].name;
        return {};
    }
    // Column captions follow the language; the names stay.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() ||
            (role != Qt::DisplayRole && role != Qt::EditRole))
            return false;
        captions_[static_cast<size_t>(section)] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }
    int columnOf(const QString& name) const {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].name == name) return static_cast<int>(i);
        return -1;
    }

    Row& append(Row row) {
        const int at = rowCount();
        beginInsertRows(QModelIndex(), at, at);
        Row& added = table_.append(std::move(row));
        endInsertRows();
        return added;
    }
    void clear() {
        beginResetModel();
        table_.clear();
        endResetModel();
    }
    void refresh() {
        beginResetModel();
        endResetModel();
    }
    MemTable<Row>& table() { return table_; }

private:
    MemTable<Row>& table_;
    std::vector<MemColumn<Row>> columns_;
    std::vector<QString> captions_;
};

} // namespace polldesk
