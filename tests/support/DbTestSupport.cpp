// Statements the database tests run alike on both engines: writes, refused writes and the catalogue.
#include "DbTestSupport.h"

#include "Database.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

// Runs SQL for tests on SQLite or PostgreSQL, branching on IsServerDatabase where their trigger
// syntax differs. RefuseWrites installs a trigger that makes matching writes fail, and AllowWrites
// removes it again by the same name. Both go through RunSql, which returns false on failure and
// only then fills a given error. Other helpers flatten query results and the catalogue into string
// lists, while DriverWarnings collects certain Qt messages during its lifetime.
bool RunSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery q(db);
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(tallydb::DialectSql(db, sql));
    } else if (q.prepare(sql)) {
        tallydb::BindValues(q, values);
        ok = q.exec();
    }
    if (!ok && error) *error = q.lastError().text();
    return ok;
}

bool RefuseWrites(const QSqlDatabase& db, const QString& name, const QString& event, const QString& table,
                  const QString& when, const QString& message) {
    QString quoted = message;
    // Doubled quotes keep the message inside its SQL literal: can't becomes can''t.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    if (!tallydb::IsServerDatabase(db)) {
        return RunSql(
            db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                    .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when,
                         quoted));
    }
    // A PostgreSQL trigger calls a function, so that is created first; if it fails, && skips the
    // trigger.
    return RunSql(db, QStringLiteral("CREATE FUNCTION %1_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
                          .arg(name, quoted)) &&
           RunSql(db, QStringLiteral(
                          "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1_refuse()")
                          .arg(name, event, table,
                               when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
}

bool AllowWrites(const QSqlDatabase& db, const QString& name, const QString& table) {
    if (!tallydb::IsServerDatabase(db)) return RunSql(db, QStringLiteral("DROP TRIGGER %1").arg(name));
    // The trigger goes first, since PostgreSQL won't drop a function that a trigger still depends
    // on.
    return RunSql(db, QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table)) &&
           RunSql(db, QStringLiteral("DROP FUNCTION %1_refuse()").arg(name));
}

QStringList ColumnValues(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    QStringList values;
    // A failed query yields one "<error: ...>" entry, distinct from the empty list of a query
    // without rows.
    if (!q.exec(sql)) return {QStringLiteral("<error: %1>").arg(q.lastError().text())};
    while (q.next())
        values << q.value(0).toString();
    return values;
}

QStringList CatalogueLines(const QSqlDatabase& db) {
    const tallydb::DbCatalogue c = tallydb::ReadCatalogue(db);
    QStringList lines;
    // Columns a and b of table t with one unique key k give "table t a,b unique k".
    for (const QString& t : c.tables)
        lines << QStringLiteral("table ") + t + QLatin1Char(' ') + c.columns.value(t).join(QLatin1Char(',')) +
                     QStringLiteral(" unique ") + c.uniqueKeys.value(t).join(QLatin1Char(' '));
    for (const QString& v : c.views)
        lines << QStringLiteral("view ") + v + QLatin1Char(' ') + c.columns.value(v).join(QLatin1Char(','));
    for (const QString& i : c.indexes)
        lines << QStringLiteral("index ") + i;
    return lines;
}

QStringList LowerCase(QStringList names) {
    for (QString& n : names)
        n = n.toLower();
    return names;
}

namespace {
// Shared by every DriverWarnings, because a message handler is a plain function pointer and can't
// capture the object.
QStringList& warningTexts() {
    static QStringList texts;
    return texts;
}
} // namespace

DriverWarnings::DriverWarnings() {
    warningTexts().clear();
    // Until the destructor restores the previous handler, messages with any other beginning are
    // dropped.
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.startsWith(QLatin1String("Unable to free statement"))) warningTexts() << text;
    });
}

DriverWarnings::~DriverWarnings() {
    qInstallMessageHandler(previous_);
}

// The reference is to the shared list, which the next DriverWarnings empties.
const QStringList& DriverWarnings::seen() {
    return warningTexts();
}
