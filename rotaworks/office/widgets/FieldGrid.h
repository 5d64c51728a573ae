// A grid over a data set with named columns, its layout stored per user.
#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QTableView>
#include <functional>
#include <vector>

namespace tallydb {
class RowOrderRelay;
}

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
// the data set reads them. Sorting by a column has the data set read its rows in that order.
class TGridColumns : public QAbstractProxyModel {
    Q_OBJECT
public:
    // `rule(row, column, text)` gives the background of a cell, or an invalid value.
    using BackgroundRule = std::function<QVariant(int row, int column, const QString& text)>;

    explicit TGridColumns(QObject* parent = nullptr);
    void setSource(TDataSet* source, std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setCaption(int column, const QString& caption);
    void setBackgroundRule(BackgroundRule rule) { rule_ = std::move(rule); }
    // The data set's field of each column.
    QStringList fields() const;
    // The data set's column that column `column` shows; -1 when none.
    int sourceColumn(int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    TDataSet* dataSet_ = nullptr;
    tallydb::RowOrderRelay* relay_ = nullptr; // a child
    std::vector<GridColumn> columns_;
    BackgroundRule rule_;
};

// A read-only grid over a data set: whole rows selected, sorting by a click on a column header (the
// data set reads its rows again in that order), an optional background rule per cell. A column is
// never narrower than its header: whatever width a window gives it, it widens to its caption (in
// the current font and language) when the grid shows or its captions change.
class TFieldGrid : public QTableView {
    Q_OBJECT
public:
    explicit TFieldGrid(QWidget* parent = nullptr);

    void setDataSet(TDataSet* dataSet, std::vector<GridColumn> columns);
    TDataSet* dataSet() const { return dataSet_; }
    TGridColumns* columns() const { return columns_; }
    // Every column's caption from the language file, section `section`, the current one as default.
    void applyCaptions(const QString& section);

    using BackgroundRule = TGridColumns::BackgroundRule;
    void setBackgroundRule(BackgroundRule rule);

    // Keeps the grid at least as wide as all its columns, for a short list beside a form whose last
    // column the layout would otherwise cut off.
    void showEveryColumn();
    // Keeps a column wide enough for `widest`, its longest content, in the grid's current font (for a
    // moment column: platform::MomentSample).
    void fitColumnTo(int column, const QString& widest);

    // Rows of the data set: the current one (-1 when none) and those selected in the order of their
    // selection. The grid shows the data set's rows in its order.
    int currentSourceRow() const;
    std::vector<int> selectedSourceRows() const;
    void selectSourceRow(int sourceRow);
    // The integer key `field` of the current row; 0 when no row is current.
    int currentKey(const QString& field) const;
    // Makes the row whose `field` is `key` current, else the first row; nothing when the set is empty.
    void selectKey(const QString& field, int key);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Widens the columns to their headers and, when every column shows, the grid to its columns.
    void fitColumns();
    TDataSet* dataSet_ = nullptr;
    TGridColumns* columns_;
    QMetaObject::Connection failedShown_;
    bool everyColumn_ = false;
    QHash<int, QString> widest_;
};

} // namespace rotaworks
