// A data-module query with named parameters, selected columns and lookup and calculated fields.
#include "database/DataSet.h"

#include "Database.h"

#include <QSqlDriver>
#include <QSqlQuery>

namespace rotaworks {

// Runs a statement as a paged table model and appends computed fields after the selected columns.
// Both kinds share one column numbering, selected first, and fieldIndex, data, the headers and
// sort all split it at the count of selected columns. The base class reads the rows and holds the
// order text, while sortColumn_ and sortOrder_ mirror that order for the header, so each path that
// changes or loses an order has to bring the pair back in step. Row and column numbers found by
// name are cached until the next model reset.
TDataSet::TDataSet(QString connectionName, QString designStatement, QObject* parent)
    : PagedQueryModel(parent), connection_(std::move(connectionName)),
      statement_(std::move(designStatement)) {
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        lookupCache_.clear();
        fieldIndexCache_.clear();
    });
    // A new order the database refused while it was read: the sorting is the former one again.
    connect(this, &PagedQueryModel::failed, this, [this] {
        // The order in effect now is looked up by its text; one that was never recorded leaves the
        // pair as it is.
        std::tie(sortColumn_, sortOrder_) =
            sortOfOrder_.value(chosenOrder(), std::pair(sortColumn_, sortOrder_));
    });
}

// Computed fields and captions survive the change, since they belong to the data set and not to
// the statement.
void TDataSet::setStatement(const QString& sql) {
    close();
    statement_ = sql;
    params_.clear();
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
    sortOfOrder_.clear();
    setOrder(QString());
}

void TDataSet::setParam(const QString& name, const QVariant& value) {
    // Bound as the database stores it: a check box's bool or a date edit's date would otherwise
    // reach the statement in the driver's own form, which a server refuses or compares differently.
    const QVariant bound = tallydb::DbValue(value);
    // A name already present is replaced in place, so each name stands once in the list; names
    // compare exactly, case included. Nothing is run here: the value counts from the next open.
    for (auto& p : params_)
        if (p.first == name) {
            p.second = bound;
            return;
        }
    params_.emplace_back(name, bound);
}

bool TDataSet::open(QString* error) {
    return openQuery(connection_, statement_, params_, error);
}

bool TDataSet::openInstead(const QString& sql, const Params& params, QString* error) {
    Params bound;
    for (const auto& [name, value] : params)
        bound.emplace_back(name, tallydb::DbValue(value));
    // The new rows come in the statement's order: unsorted already while the views take them, so
    // that no header marks a column the rows no longer follow. A failed statement keeps the former
    // rows and their sorting.
    const auto sorting = std::tuple(sortColumn_, sortOrder_, sortOfOrder_);
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
    sortOfOrder_.clear();
    // The empty order travels with the statement instead of going through setOrder first, so
    // nothing here touches the order before the statement has been tried.
    const QString unsorted;
    if (!openQuery(connection_, sql, bound, error, &unsorted)) {
        std::tie(sortColumn_, sortOrder_, sortOfOrder_) = sorting;
        return false;
    }
    // Taken over only after success, so that a later open repeats the statement whose rows are
    // shown.
    statement_ = sql;
    params_ = std::move(bound);
    return true;
}

void TDataSet::close() {
    closeQuery();
}

void TDataSet::addField(const QString& name, FieldFunction compute, SortExpression sortExpression) {
    // The column count changes, so the views need a reset. It also empties the name cache, which
    // may hold -1 for this very name.
    beginResetModel();
    fields_.push_back(Field{name, std::move(compute), std::move(sortExpression)});
    endResetModel();
}

// An empty text makes the field unsortable, just like leaving the expression out.
void TDataSet::addField(const QString& name, FieldFunction compute, const QString& sortExpression) {
    addField(name, std::move(compute), [sortExpression] { return sortExpression; });
}

QVariant TDataSet::lookup(const QString& keyField, const QVariant& key, const QString& resultField) const {
    if (!isActive() || key.isNull()) return {};
    const QString cacheKey = keyField.toLower();
    // The first lookup by a key field reads all rows into a map from key text to row number; later
    // ones only consult the map until a reset drops it.
    if (!lookupCache_.contains(cacheKey)) {
        QHash<QString, int>& map = lookupCache_[cacheKey];
        // Reading backwards lets the first row win among duplicates: with key 5 in rows 2 and 7,
        // row 7 goes in first and row 2 then replaces it.
        for (int r = rowCount() - 1; r >= 0; --r)
            map.insert(fieldValue(r, keyField).toString(), r);
    }
    const auto& map = lookupCache_[cacheKey];
    const auto it = map.find(key.toString());
    // The map holds row numbers, not results, so one map serves every result field.
    return it == map.end() ? QVariant() : fieldValue(*it, resultField);
}

// Names match without regard to case, and a selected column wins over a computed field of the same
// name. With three selected columns the second computed field has index 3 + 1 = 4; an unknown name
// gives -1.
int TDataSet::fieldIndex(const QString& name) const {
    const QString key = name.toLower();
    const auto cached = fieldIndexCache_.constFind(key);
    if (cached != fieldIndexCache_.constEnd()) return *cached;
    const QSqlRecord rec = record();
    int found = -1;
    for (int i = 0; i < rec.count() && found < 0; ++i)
        if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) found = i;
    for (size_t i = 0; i < fields_.size() && found < 0; ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            found = rec.count() + static_cast<int>(i);
    // The columns are known only while the data set is open.
    if (isActive()) fieldIndexCache_.insert(key, found);
    return found;
}

QVariant TDataSet::computed(size_t field, const QSqlRecord& row) const {
    // A compute function is never handed an empty record; a row that could not be had gives an
    // invalid value.
    return field < fields_.size() && !row.isEmpty() ? fields_[field].compute(row) : QVariant();
}

QVariant TDataSet::fieldValue(int row, const QString& name) const {
    const int column = fieldIndex(name);
    return column < 0 ? QVariant() : data(index(row, column), Qt::EditRole);
}

bool TDataSet::forEachRow(const QStringList& fields,
                          const std::function<bool(const std::vector<QVariant>&)>& perRow, QString* error,
                          RowOrder rowOrder) const {
    // Each field is looked up once.
    const int base = record().count();
    std::vector<int> columns;
    for (const QString& f : fields)
        columns.push_back(fieldIndex(f));
    // One vector is refilled for every row, so perRow must copy what it wants to keep.
    std::vector<QVariant> values(columns.size());
    return PagedQueryModel::forEachRow(
        [&](const QSqlRecord& row) {
            for (size_t i = 0; i < columns.size(); ++i) {
                const int c = columns[i];
                values[i] = c < 0      ? QVariant()
                            : c < base ? row.value(c)
                                       : computed(static_cast<size_t>(c - base), row);
            }
            return perRow(values);
        },
        error, rowOrder);
}

int TDataSet::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return PagedQueryModel::columnCount() + static_cast<int>(fields_.size());
}

QVariant TDataSet::data(const QModelIndex& index, int role) const {
    const int base = PagedQueryModel::columnCount();
    if (!index.isValid() || index.column() < base) return PagedQueryModel::data(index, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (index.row() >= rowCount()) return {};
    // Nothing is stored: the field is computed again at each request of a view.
    return computed(static_cast<size_t>(index.column() - base), record(index.row()));
}

QString TDataSet::fieldNameAt(int section) const {
    const QSqlRecord rec = record();
    if (section >= 0 && section < rec.count()) return rec.fieldName(section);
    const int f = section - rec.count();
    if (f >= 0 && f < static_cast<int>(fields_.size())) return fields_[static_cast<size_t>(f)].name;
    return {};
}

QVariant TDataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const QString name = fieldNameAt(section);
    if (name.isEmpty()) return {};
    return captions_.value(name, name);
}

bool TDataSet::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole)) return false;
    const QString name = fieldNameAt(section);
    if (name.isEmpty()) return false;
    captions_.insert(name, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TDataSet::sort(int column, Qt::SortOrder order) {
    // The same column and direction need no new reading. Without a column the direction has no
    // meaning and is not compared.
    if (column == sortColumn_ && (column < 0 || order == sortOrder_)) return;
    QString expression;
    const int base = PagedQueryModel::columnCount();
    if (column >= 0 && column < base) {
        // The column's name as the engine reads it back (PostgreSQL folds unquoted names).
        const QSqlDatabase db = QSqlDatabase::database(connection_, false);
        expression = db.driver()->escapeIdentifier(record().fieldName(column), QSqlDriver::FieldName);
    } else if (column >= base && column - base < static_cast<int>(fields_.size())) {
        const SortExpression& sortExpression = fields_[static_cast<size_t>(column - base)].sortExpression;
        if (sortExpression) expression = sortExpression();
        if (expression.isEmpty()) return;
    } else if (column >= 0) {
        return;
    }
    // The suffix reaches only the last term of a list, so a sort expression has to be a single
    // term: "A, B" would become "A, B DESC". A negative column arrives here with no expression and
    // restores the statement's order.
    if (!expression.isEmpty() && order == Qt::DescendingOrder) expression += QStringLiteral(" DESC");
    const std::pair former(sortColumn_, sortOrder_);
    // Recorded under the old order's text before setOrder changes it, so that the failed handler
    // can find the former pair.
    sortOfOrder_.insert(chosenOrder(), former);
    // Sorted by the column already while the views take the rows in its order, so that the header
    // marks it.
    sortColumn_ = column;
    sortOrder_ = order;
    QString error;
    if (!setOrder(expression, &error)) {
        // Restored before the signal goes out, so that its receivers already see the sorting that
        // holds.
        std::tie(sortColumn_, sortOrder_) = former;
        emit failed(error);
        return;
    }
    sortOfOrder_.insert(chosenOrder(), {column, order});
}

} // namespace rotaworks
