/*
 * Runs a statement with named parameters and presents its rows as a table model with computed
 * columns appended. setStatement and setParam only store what open later binds, executes and
 * fetches in full. Column numbers below the query's own count go to the base class; higher ones,
 * less that count, index fields_. Lookups by name go through a cache of row numbers that a model
 * reset empties.
 */
#include "DataSet.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

TDataSet::TDataSet(QString connectionName, QString designStatement, QObject* parent)
    : QSqlQueryModel(parent), connection_(std::move(connectionName)), statement_(std::move(designStatement)) {
    // Cached row numbers are right only for the rows they were built from, so a reset must drop
    // them.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { lookupCache_.clear(); });
}

void TDataSet::setStatement(const QString& sql) {
    close();
    statement_ = sql;
    params_.clear();
}

void TDataSet::setParam(const QString& name, const QVariant& value) {
    for (auto& p : params_)
        if (p.first == name) {
            p.second = value;
            return;
        }
    params_.emplace_back(name, value);
}

bool TDataSet::open(QString* error) {
    // The `false` keeps Qt from opening a closed connection here; the statement then fails and is
    // reported as an error.
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // A Qt query model refuses forward-only queries, because it must be able to step back to
    // earlier rows.
    q.setForwardOnly(false);
    bool ok = q.prepare(statement_);
    if (ok) {
        for (const auto& p : params_)
            q.bindValue(p.first.startsWith(QLatin1Char(':')) ? p.first : QLatin1Char(':') + p.first,
                        p.second);
        ok = q.exec();
    }
    if (!ok) {
        if (error) *error = q.lastError().text();
        close();
        return false;
    }
    setQuery(std::move(q));
    // Some drivers let the model load rows in blocks. Fetching the rest at once makes rowCount()
    // the full count, which lookup relies on to see every key.
    while (canFetchMore())
        fetchMore();
    active_ = true;
    return true;
}

void TDataSet::close() {
    clear();
    // Clearing leaves the model an empty query of the same connection, whose driver goes when the
    // connection is closed; the next clear would then run on a driver that no longer exists. A
    // closed data set keeps nothing of its connection.
    setQuery(QSqlQuery());
    active_ = false;
}

void TDataSet::addField(const QString& name, FieldFunction compute) {
    beginResetModel();
    fields_.push_back(Field{name, std::move(compute)});
    endResetModel();
}

QVariant TDataSet::lookup(const QString& keyField, const QVariant& key, const QString& resultField) const {
    // A null key would read as empty text and could match a row whose own key is null or empty.
    if (!active_ || key.isNull()) return {};
    const QString cacheKey = keyField.toLower();
    if (!lookupCache_.contains(cacheKey)) {
        QHash<QString, int>& map = lookupCache_[cacheKey];
        // Going from the last row up lets an earlier row overwrite a later one: with keys 5, 7, 5
        // in rows 0 to 2, key 5 ends at row 0.
        for (int r = rowCount() - 1; r >= 0; --r)
            map.insert(fieldValue(r, keyField).toString(), r);
    }
    const auto& map = lookupCache_[cacheKey];
    const auto it = map.find(key.toString());
    return it == map.end() ? QVariant() : fieldValue(*it, resultField);
}

// Selected columns are searched first, so they win over a computed field of the same name. With
// three selected columns, the second computed field has index 3 + 1 = 4.
int TDataSet::fieldIndex(const QString& name) const {
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return rec.count() + static_cast<int>(i);
    return -1;
}

QVariant TDataSet::fieldValue(int row, const QString& name) const {
    const int column = fieldIndex(name);
    return column < 0 ? QVariant() : data(index(row, column), Qt::EditRole);
}

int TDataSet::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return QSqlQueryModel::columnCount() + static_cast<int>(fields_.size());
}

QVariant TDataSet::data(const QModelIndex& index, int role) const {
    const int base = QSqlQueryModel::columnCount();
    if (!index.isValid() || index.column() < base) return QSqlQueryModel::data(index, role);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const size_t f = static_cast<size_t>(index.column() - base);
    if (f >= fields_.size() || index.row() >= rowCount()) return {};
    // The record holds the selected columns only, so a compute function cannot read another
    // computed field from it.
    return fields_[f].compute(record(index.row()));
}

QVariant TDataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    const int base = QSqlQueryModel::columnCount();
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= base &&
        section - base < static_cast<int>(fields_.size()))
        return fields_[static_cast<size_t>(section - base)].name;
    return QSqlQueryModel::headerData(section, orientation, role);
}

} // namespace rotaworks
