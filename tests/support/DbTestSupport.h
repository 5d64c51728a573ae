// Statements the database tests run alike on both engines: writes, refused writes and the catalogue.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

// Statements of the database tests that read the same on both engines.

// Runs `sql` on `db`: prepared, with `values` bound as the programs bind them, when there are any;
// otherwise as it is, a schema statement in the engine's dialect (a server prepares none). The
// database's message in `error`.
bool RunSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {},
            QString* error = nullptr);

// Makes `db` refuse a write as a full disk would: the trigger `name` fails each `event` ("INSERT",
// "UPDATE" or "DELETE") on `table` with `message` wherever the condition `when` holds (a condition
// on NEW or OLD; empty for every row).
bool RefuseWrites(const QSqlDatabase& db, const QString& name, const QString& event, const QString& table,
                  const QString& when, const QString& message);
// Removes the trigger `name` of `table` that RefuseWrites made.
bool AllowWrites(const QSqlDatabase& db, const QString& name, const QString& table);

// The first column of every row of `sql`, as texts.
QStringList ColumnValues(const QSqlDatabase& db, const QString& sql);

// The database's catalogue as lines: every table, view and index, the columns of each table and view,
// the unique keys of each table.
QStringList CatalogueLines(const QSqlDatabase& db);

// The names in `names`, lower case: how both engines' catalogues are compared.
QStringList LowerCase(QStringList names);

// The database driver's "Unable to free statement" warnings while it lives: each says a failed
// statement stayed prepared on the server for the rest of the connection.
class DriverWarnings {
public:
    DriverWarnings();
    ~DriverWarnings();
    DriverWarnings(const DriverWarnings&) = delete;
    DriverWarnings& operator=(const DriverWarnings&) = delete;
    static const QStringList& seen();

private:
    QtMessageHandler previous_;
};
