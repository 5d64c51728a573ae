// A grid's view of an in-memory work table with named columns, a filter and row colours.
#pragma once

// A grid's view of an in-memory work table: named columns over the table's fields, the rows that
// pass the grid's filter, and a background rule per cell. The table itself stays where it is (the
// data module); the model reads it through two functions and is told when it changed.

#include <QAbstractTableModel>
#include <QColor>
#include <QFutureWatcher>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <vector>

namespace rotaworks {

struct WorkGridColumn {
    QString name; // component name of the column, e.g. "DB_RecColumn1"
    QString caption;
    QString field;
};

class TWorkGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using RowCount = std::function<int()>;
    // The value of a field of a table row.
    using Value = std::function<QVariant(int tableRow, int column)>;
    using Filter = std::function<bool(int tableRow)>;
    using Background = std::function<QColor(int tableRow, int column)>;

    explicit TWorkGridModel(QObject* parent = nullptr);

    void setSource(RowCount count, Value value);
    void setColumns(std::vector<WorkGridColumn> columns);
    const std::vector<WorkGridColumn>& columns() const { return columns_; }
    int columnNamed(const QString& name) const;
    void setCaption(int column, const QString& caption);
    // An empty filter shows every row.
    void setFilter(Filter filter);
    void setBackground(Background background) { background_ = std::move(background); }
    // Re-reads the table: rows, filter and values. A large table sorted by a column shows its rows
    // in table order until the worker has put them in the column's order, as after a click.
    void refresh();

    // The table row shown at a model row, and back (-1 when not shown).
    int tableRow(int modelRow) const;
    int modelRow(int tableRow) const;
    // The table rows that pass the filter, in the table's own order whatever the sort.
    std::vector<int> filteredTableRows() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the rows shown by a column (texts without regard to case, numbers by value); the order
    // holds through later refreshes until another sort. With as many rows as `kSortedAtOnce` or
    // more, a click's sort runs in a worker on the column's values, taken once, and the rows keep
    // their former order until it lands; a new click or a refresh drops a sort still running. The
    // values are taken where the table is, `kValuesPerTurn` rows (or as many as 20 ms take) at a
    // turn of the event loop, so that the window answers meanwhile.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    static constexpr int kSortedAtOnce = 20000;
    static constexpr int kValuesPerTurn = 16384;
    // With several sort columns on, a header click with Ctrl held adds its column to the order (or
    // turns the direction of a column already in it); a click alone orders by its column only.
    void setMultiSort(bool on) { multiSort_ = on; }
    struct SortKey {
        int column;
        Qt::SortOrder order;
    };
    const std::vector<SortKey>& sortKeys() const { return sortKeys_; }
    void setSortedAtOnce(int rows) { sortedAtOnce_ = rows; }
    void setValuesPerTurn(int rows) { valuesPerTurn_ = std::max(1, rows); }
    bool sorting() const { return sortTaking_ || sortWatcher_; }

private:
    struct SortTaking;
    class SortValue;
    bool sortable() const;
    void applySort();
    void startSort();
    void takeSortValues();
    void dropSort();
    std::vector<std::vector<SortValue>> sortValues() const;
    int sortedAtOnce_ = kSortedAtOnce;
    int valuesPerTurn_ = kValuesPerTurn;
    // A sort whose values are being taken, then the worker's.
    std::shared_ptr<SortTaking> sortTaking_;
    std::unique_ptr<QFutureWatcher<std::vector<int>>> sortWatcher_;
    std::vector<SortKey> sortKeys_;
    bool multiSort_ = false;
    RowCount count_;
    Value value_;
    Filter filter_;
    Background background_;
    std::vector<WorkGridColumn> columns_;
    std::vector<int> shown_;
};

// Draws a boolean cell of a work grid as a check box; its text stays "True"/"False" for the exports
// and prints, which read the model.
class TWorkGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The text of a value as the grids show it: booleans "True"/"False", doubles "#0.##".
QString GridText(const QVariant& value);

} // namespace rotaworks
