// Brings a connected database up to the one schema file in place at every connection.
#include "database/CheckDBStructure.h"

#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace rotaworks {

namespace {

struct SchemaObject {
    enum Kind { Table, Index, View } kind;
    QString name;
    QString table; // the table of an index
    QString sql;
};

std::vector<SchemaObject> schemaObjects() {
    static const QRegularExpression table(QStringLiteral("^CREATE\\s+TABLE\\s+(\\S+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\S+)\\s+ON\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression view(QStringLiteral("^CREATE\\s+VIEW\\s+(\\S+)\\s+AS"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::vector<SchemaObject> objects;
    for (const QString& sql : tallydb::SchemaStatements()) {
        if (auto m = table.match(sql); m.hasMatch())
            objects.push_back({SchemaObject::Table, m.captured(1), {}, sql});
        else if (auto i = index.match(sql); i.hasMatch())
            objects.push_back({SchemaObject::Index, i.captured(1), i.captured(2), sql});
        else if (auto v = view.match(sql); v.hasMatch())
            objects.push_back({SchemaObject::View, v.captured(1), {}, sql});
    }
    return objects;
}

// The column definitions of a CREATE TABLE statement, split at the commas outside parentheses.
QStringList columnDefinitions(const QString& createTable) {
    const qsizetype open = createTable.indexOf(QLatin1Char('('));
    const qsizetype close = createTable.lastIndexOf(QLatin1Char(')'));
    QStringList defs;
    if (open < 0 || close <= open) return defs;
    const QString body = createTable.mid(open + 1, close - open - 1);
    int depth = 0;
    QString current;
    for (const QChar c : body) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            defs << current.simplified();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty()) defs << current.simplified();
    return defs;
}

// The column a definition names, without the quotes of a quoted name.
QString columnName(const QString& definition) {
    const QString d = definition.trimmed();
    if (d.isEmpty()) return {};
    static const QString opening = QStringLiteral("\"[`");
    static const QString closing = QStringLiteral("\"]`");
    const qsizetype quote = opening.indexOf(d.front());
    if (quote < 0) return d.section(QLatin1Char(' '), 0, 0);
    const qsizetype end = d.indexOf(closing.at(quote), 1);
    return end < 0 ? QString() : d.mid(1, end - 1);
}

QString quoted(const QString& name) {
    return QStringLiteral("\"%1\"").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")));
}

// The definition as ALTER TABLE ADD COLUMN accepts it: no expression default, and NOT NULL only
// together with a default.
QString addableDefinition(QString definition) {
    static const QRegularExpression exprDefault(QStringLiteral("\\s+DEFAULT\\s+\\(.*\\)"),
                                                QRegularExpression::CaseInsensitiveOption);
    definition.remove(exprDefault);
    if (!definition.contains(QLatin1String(" DEFAULT "), Qt::CaseInsensitive))
        definition.remove(
            QRegularExpression(QStringLiteral("\\s+NOT NULL"), QRegularExpression::CaseInsensitiveOption));
    return definition;
}

QSet<QString> nameSet(const QStringList& names) {
    return QSet<QString>(names.begin(), names.end());
}

class Runner {
public:
    explicit Runner(QSqlDatabase& db) : db_(db) {}
    bool exec(const QString& sql) {
        QSqlQuery q(db_);
        if (q.exec(tallydb::DialectSql(db_, sql))) return true;
        fail(sql, q.lastError());
        return false;
    }
    // Runs the statements in one transaction; any failure undoes them all.
    bool transaction(const QStringList& statements) {
        if (!db_.transaction()) {
            fail(statements.value(0), tallydb::DbLastError(db_));
            return false;
        }
        for (const QString& sql : statements) {
            QSqlQuery q(db_);
            if (!q.exec(tallydb::DialectSql(db_, sql))) {
                fail(sql, q.lastError());
                db_.rollback();
                return false;
            }
        }
        if (db_.commit()) return true;
        fail(statements.value(0), tallydb::DbLastError(db_));
        db_.rollback();
        return false;
    }
    QStringList failed;

private:
    void fail(const QString& sql, const QSqlError& error) {
        failed << QStringLiteral("%1\n%2").arg(sql, error.text());
    }
    QSqlDatabase& db_;
};

// The definitions of the columns of an existing SQLite table that `schemaColumns` lacks, as its
// own statement gives them (a primary key left out: the rebuilt table has its counter). A column
// whose definition cannot be read keeps its declared type.
QStringList extraColumnDefinitions(QSqlDatabase& db, const QString& table,
                                   const QSet<QString>& schemaColumns) {
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    QMap<QString, QString> written; // lower-case name -> definition
    if (q.exec() && q.next())
        for (const QString& def : columnDefinitions(q.value(0).toString()))
            written.insert(columnName(def).toLower(), def);
    static const QRegularExpression primaryKey(
        QStringLiteral("\\s+PRIMARY\\s+KEY(\\s+(ASC|DESC))?(\\s+AUTOINCREMENT)?"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList extras;
    QSqlQuery info(db);
    info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (info.next()) {
        const QString name = info.value(1).toString();
        if (schemaColumns.contains(name.toLower())) continue;
        QString def = written.value(name.toLower());
        if (def.isEmpty()) def = QStringLiteral("%1 %2").arg(quoted(name), info.value(2).toString());
        extras << def.remove(primaryKey);
    }
    return extras;
}

// A table that lacks its counter column is rebuilt on SQLite, which cannot add one to an existing
// table. The upgrade only adds: every column of the old table, those the schema does not know
// included, comes over with its rows.
void rebuildTable(QSqlDatabase& db, Runner& run, const SchemaObject& table, const QSet<QString>& oldColumns,
                  const std::vector<SchemaObject>& objects) {
    const QString temp = table.name + QStringLiteral("_rebuild");
    QString create = table.sql;
    create.replace(QRegularExpression(QStringLiteral("^CREATE\\s+TABLE\\s+\\S+"),
                                      QRegularExpression::CaseInsensitiveOption),
                   QStringLiteral("CREATE TABLE \"%1\"").arg(temp));
    QSet<QString> schemaColumns;
    for (const QString& def : columnDefinitions(table.sql))
        schemaColumns.insert(columnName(def).toLower());
    const QStringList extras = extraColumnDefinitions(db, table.name, schemaColumns);
    if (!extras.isEmpty())
        create.insert(create.lastIndexOf(QLatin1Char(')')),
                      QStringLiteral(",\n  ") + extras.join(QStringLiteral(",\n  ")));
    QStringList kept;
    for (const QString& c : oldColumns)
        kept << quoted(c);
    kept.sort();
    const QString cols = kept.join(QStringLiteral(", "));
    QStringList steps = {
        create, QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %2 FROM \"%3\"").arg(temp, cols, table.name),
        QStringLiteral("DROP TABLE \"%1\"").arg(table.name),
        QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(temp, table.name)};
    for (const auto& o : objects)
        if (o.kind == SchemaObject::Index && o.table.compare(table.name, Qt::CaseInsensitive) == 0)
            steps << o.sql;
    // Views that name the table stay as they are: the renamed table takes its place under them.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    run.transaction(steps);
    QSqlQuery(db).exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
}

void completeColumns(QSqlDatabase& db, Runner& run, const SchemaObject& table,
                     const std::vector<SchemaObject>& objects) {
    QSet<QString> have = nameSet(tallydb::TableColumns(db, table.name));
    if (have.isEmpty()) return;
    const QStringList defs = columnDefinitions(table.sql);
    const bool server = tallydb::IsServerDatabase(db);
    for (const QString& def : defs) {
        if (have.contains(columnName(def).toLower())) continue;
        if (server && def.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)) {
            // The server numbers the rows that are there when it adds a counter.
            run.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table.name, def));
            have.insert(columnName(def).toLower());
            continue;
        }
        if (def.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)) {
            rebuildTable(db, run, table, have, objects);
            return;
        }
    }
    for (const QString& def : defs)
        if (!have.contains(columnName(def).toLower()))
            run.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table.name, addableDefinition(def)));
}

// A server keeps a decimal column of the schema with the scale an older schema gave it (one
// decimal: 0.25 stored as 0.3, where the file keeps 0.25). Such a column loses its scale, with the
// schema's views that name its table made again around the change; the file never rounded.
void dropNumericScales(QSqlDatabase& db, Runner& run, const std::vector<SchemaObject>& objects) {
    if (!tallydb::IsServerDatabase(db)) return;
    static const QRegularExpression unscaled(QStringLiteral("^\\S+\\s+NUMERIC\\b(?!\\s*\\()"),
                                             QRegularExpression::CaseInsensitiveOption);
    QSet<QString> scaled;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns WHERE "
                               "table_schema = current_schema() AND data_type = 'numeric' AND "
                               "numeric_scale IS NOT NULL")))
        return;
    while (q.next())
        scaled.insert(q.value(0).toString().toLower() + QLatin1Char('.') + q.value(1).toString().toLower());
    for (const auto& table : objects) {
        if (table.kind != SchemaObject::Table) continue;
        QStringList steps;
        for (const QString& def : columnDefinitions(table.sql))
            if (unscaled.match(def).hasMatch() &&
                scaled.contains(table.name.toLower() + QLatin1Char('.') + columnName(def).toLower()))
                steps << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE NUMERIC")
                             .arg(table.name, columnName(def));
        if (steps.isEmpty()) continue;
        const QRegularExpression names(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table.name)),
                                       QRegularExpression::CaseInsensitiveOption);
        QStringList views;
        for (const auto& view : objects)
            if (view.kind == SchemaObject::View && view.sql.contains(names)) {
                steps.prepend(QStringLiteral("DROP VIEW IF EXISTS %1").arg(view.name));
                views << view.sql;
            }
        run.transaction(steps + views);
    }
}

} // namespace

QStringList CheckDBStructure(QSqlDatabase& db) {
    Runner run(db);
    const std::vector<SchemaObject> objects = schemaObjects();
    const QSet<QString> tables = nameSet(tallydb::ReadCatalogue(db).tables);
    for (const auto& o : objects) {
        if (o.kind != SchemaObject::Table) continue;
        if (tables.contains(o.name.toLower()))
            completeColumns(db, run, o, objects);
        else
            run.exec(o.sql);
    }
    dropNumericScales(db, run, objects);
    const tallydb::DbCatalogue after = tallydb::ReadCatalogue(db);
    const QSet<QString> indexes = nameSet(after.indexes);
    for (const auto& o : objects)
        if (o.kind == SchemaObject::Index && !indexes.contains(o.name.toLower())) run.exec(o.sql);
    const QSet<QString> views = nameSet(after.views);
    for (const auto& o : objects) {
        if (o.kind != SchemaObject::View) continue;
        // V_Class follows the current definition even where an older version made it; should the
        // new definition fail, the old view stays.
        if (o.name.compare(QLatin1String("V_Class"), Qt::CaseInsensitive) == 0)
            run.transaction({QStringLiteral("DROP VIEW IF EXISTS V_Class"), o.sql});
        else if (!views.contains(o.name.toLower()))
            run.exec(o.sql);
    }
    return run.failed;
}

} // namespace rotaworks
