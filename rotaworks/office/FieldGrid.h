#pragma once

#include <QAbstractProxyModel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <functional>
#include <vector>

namespace rotaworks {

class TDataSet;

// One column of a grid over a data set: its component name (the language key is the name followed
// by ".Caption"), its caption and the field it shows.
struct GridColumn {
    QString name;
    QString caption;
    QString field;
};

// The chosen fields of a data set as columns, in the given order, under their captions; rows as
// the data set holds them.
class TGridColumns : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit TGridColumns(QObject* parent = nullptr);
    void setSource(TDataSet* source, std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setCaption(int column, const QString& caption);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int sourceColumn(int column) const;
    TDataSet* dataSet_ = nullptr;
    std::vector<GridColumn> columns_;
};

// A read-only grid over a data set: whole rows selected, sorting by a click on a column header,
// an optional background rule that sees the row as shown (so it holds after sorting too).
class TFieldGrid : public QTableView {
    Q_OBJECT
public:
    explicit TFieldGrid(QWidget* parent = nullptr);

    void setDataSet(TDataSet* dataSet, std::vector<GridColumn> columns);
    TDataSet* dataSet() const { return dataSet_; }
    TGridColumns* columns() const { return columns_; }
    // Every column's caption from the language file, section `section`, the current one as default.
    void applyCaptions(const QString& section);

    // `rule(shownRow, column, text)` gives the background of a cell, or an invalid value.
    using BackgroundRule = std::function<QVariant(int shownRow, int column, const QString& text)>;
    void setBackgroundRule(BackgroundRule rule);

    // Rows of the data set: the current one (-1 when none), those selected in the order of their
    // selection, and the one shown at a row of the grid.
    int currentSourceRow() const;
    std::vector<int> selectedSourceRows() const;
    int sourceRowAt(int shownRow) const;
    void selectSourceRow(int sourceRow);
    // The integer key `field` of the current row; 0 when no row is current.
    int currentKey(const QString& field) const;
    // Makes the row whose `field` is `key` current, else the first row; nothing when the set is empty.
    void selectKey(const QString& field, int key);

private:
    class Sorter;
    TDataSet* dataSet_ = nullptr;
    TGridColumns* columns_;
    Sorter* sorter_;
};

} // namespace rotaworks
