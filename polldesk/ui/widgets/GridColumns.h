// The drawn columns of the user and record grids: presence icons, terminal lists, stored flags.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <functional>
#include <vector>

namespace polldesk {

// The two images of the drawn yes/no cells (a template file, a password, a downloaded photo):
// image 4 of the main window's image list when present, image 3 when absent.
QIcon PresenceIcon(bool present);

// The columns a dialog's grid shows of a source table model, in the grid's order, each named
// "<view>Column<n>" (n from 1) for the language texts. A column either shows a source column by
// its field name or is computed from the source row (a column without field).
class TGridColumns : public QAbstractTableModel {
public:
    struct Column {
        QString field; // the source column's ColumnNameRole name; empty: computed
        QString caption;
        // For a computed column: the data of a role for a source row.
        std::function<QVariant(int sourceRow, int role)> value;
    };

    TGridColumns(const QString& viewName, std::vector<Column> columns, QAbstractItemModel* source,
                 QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // The display text of a source field in a row.
    QString text(int row, const QString& field) const;
    // Redraws every row (a computed column changed).
    void refresh();

private:
    QString viewName_;
    std::vector<Column> columns_;
    std::vector<int> sourceColumns_;
    QAbstractItemModel* source_;
};

} // namespace polldesk
