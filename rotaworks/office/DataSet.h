#pragma once

#include <QHash>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <functional>
#include <vector>

namespace rotaworks {

// A query of the data module: a statement with named parameters, the columns it selects and, after
// them, lookup and calculated fields computed from each row. Grids show it as a table model.
class TDataSet : public QSqlQueryModel {
    Q_OBJECT
public:
    using FieldFunction = std::function<QVariant(const QSqlRecord&)>;

    TDataSet(QString connectionName, QString designStatement, QObject* parent = nullptr);

    QString statement() const { return statement_; }
    // Replaces the statement; the parameters are cleared and the data set is closed.
    void setStatement(const QString& sql);
    void setParam(const QString& name, const QVariant& value);

    // Runs the statement; false with the database's message when it fails.
    bool open(QString* error = nullptr);
    // Empties the data set and lets go of its connection, which may then be closed.
    void close();
    bool isActive() const { return active_; }

    // A field computed from the row: a lookup into another data set or a calculated field.
    void addField(const QString& name, FieldFunction compute);
    // The value of `resultField` in the first row of this data set whose `keyField` equals `key`
    // (as text); invalid when there is none.
    QVariant lookup(const QString& keyField, const QVariant& key, const QString& resultField) const;

    int fieldIndex(const QString& name) const;
    QVariant fieldValue(int row, const QString& name) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Field {
        QString name;
        FieldFunction compute;
    };
    QString connection_;
    QString statement_;
    std::vector<std::pair<QString, QVariant>> params_;
    std::vector<Field> fields_;
    bool active_ = false;
    mutable QHash<QString, QHash<QString, int>> lookupCache_;
};

} // namespace rotaworks
