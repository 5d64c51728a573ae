// A data-module query with named parameters, selected columns and lookup and calculated fields.
#pragma once

#include "PagedQuery.h"

#include <QHash>
#include <QSqlRecord>
#include <functional>
#include <vector>

namespace rotaworks {

// A query of the data module: a statement with named parameters, the columns it selects and, after
// them, lookup and calculated fields computed from each row. Grids show it as a table model that
// reads the rows it is asked for a page at a time; sorting by a column reads them again in that
// column's order.
class TDataSet : public tallydb::PagedQueryModel {
    Q_OBJECT
public:
    using FieldFunction = std::function<QVariant(const QSqlRecord&)>;

    TDataSet(QString connectionName, QString designStatement, QObject* parent = nullptr);

    QString statement() const { return statement_; }
    // Replaces the statement; the parameters and the sorting are cleared and the data set is closed.
    void setStatement(const QString& sql);
    // Sets a named parameter, bound as tallydb::DbValue gives it.
    void setParam(const QString& name, const QVariant& value);

    // Runs the statement, in the order its grid is sorted by; false with the database's message when
    // it fails.
    bool open(QString* error = nullptr);
    // Runs `sql` with `params` in place of the statement, in its own order (the sorting is cleared),
    // like setStatement, setParam and open; but when it fails the data set keeps its statement, its
    // rows, their count and their order, and `error` says why.
    bool openInstead(const QString& sql, const Params& params, QString* error = nullptr);
    // Empties the data set and lets go of its connection, which may then be closed.
    void close();

    // A field computed from the row: a lookup into another data set or a calculated field.
    // `sortExpression`, when given, is the SQL over the statement's columns that sorts like it,
    // made at each sorting (so that it may speak of texts that change meanwhile); without one the
    // field cannot be sorted by.
    using SortExpression = std::function<QString()>;
    void addField(const QString& name, FieldFunction compute, SortExpression sortExpression = {});
    void addField(const QString& name, FieldFunction compute, const QString& sortExpression);
    // The value of `resultField` in the first row of this data set whose `keyField` equals `key`
    // (as text); invalid when there is none.
    QVariant lookup(const QString& keyField, const QVariant& key, const QString& resultField) const;

    int fieldIndex(const QString& name) const;
    QVariant fieldValue(int row, const QString& name) const;

    // Every row, reading forward, in the shown order or in the statement's own whatever the grid's
    // sorting: the values of `fields` (columns or computed fields; an unknown name gives empty
    // values). `perRow` stops the reading by giving false. False when stopped or when the database
    // fails (`error` says why; empty for a stop).
    bool forEachRow(const QStringList& fields,
                    const std::function<bool(const std::vector<QVariant>&)>& perRow, QString* error = nullptr,
                    RowOrder rowOrder = RowOrder::Shown) const;

    // The column the rows are sorted by (-1: the statement's order) and its direction.
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A caption for a column, kept by its field's name so it outlives a reopening; without one the
    // header shows the field's name.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    // Reads the rows again ordered by `column`; a column that cannot be sorted by changes nothing.
    // An order the database refuses changes nothing either, and `failed` tells why.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Field {
        QString name;
        FieldFunction compute;
        SortExpression sortExpression;
    };
    QVariant computed(size_t field, const QSqlRecord& row) const;
    QString fieldNameAt(int section) const;

    QString connection_;
    QString statement_;
    Params params_;
    std::vector<Field> fields_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    // The column and direction of each order asked for, to go back to the one shown when the
    // database refuses a later one while it is read.
    QHash<QString, std::pair<int, Qt::SortOrder>> sortOfOrder_;
    mutable QHash<QString, QHash<QString, int>> lookupCache_;
    mutable QHash<QString, int> fieldIndexCache_;
    QHash<QString, QVariant> captions_;
};

} // namespace rotaworks
