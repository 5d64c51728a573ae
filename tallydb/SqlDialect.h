// The statements that differ between the SQLite file and a PostgreSQL server of the shared database.
#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// What differs between the two engines of the shared database: the SQLite file and a PostgreSQL
// server. Every statement that would name something one engine does not know goes through here;
// everything else is written once and runs on both.
namespace tallydb {

// True when the connection is to a PostgreSQL server.
bool IsServerDatabase(const QSqlDatabase& db);

// A statement of the schema, written in SQLite's dialect, in the dialect of `db`. On PostgreSQL:
// text that ignores case (COLLATE NOCASE) is citext, other text has no length limit (as on
// SQLite), counters are identity columns, integers are 64-bit, REAL is double precision, BLOB is
// bytea, and the default "now" is the same local-time text. A table without an INTEGER PRIMARY KEY
// gets a counter column "rowid", so the order of arrival reads the same on both engines.
QString DialectSql(const QSqlDatabase& db, const QString& sqliteStatement);

// The statements that make the engine ready for the schema's statements: on PostgreSQL the
// extension of the text type that ignores case (a no-op where it is there).
QStringList DialectPreamble(const QSqlDatabase& db);

// An INSERT ... VALUES that silently skips a row whose unique key is taken, and only such a row:
// "ON CONFLICT DO NOTHING", which both engines know (SQLite's "INSERT OR IGNORE" would skip a
// row that breaks NOT NULL as well). The statement's affected-row count tells a new row (1) from
// a duplicate (0).
QString InsertIgnoringDuplicates(const QString& insert);

// Inserts many rows into one table, skipping the rows whose unique key is taken, and tells which rows
// were added. `keyColumns`, a part of `columns`, are the unique key that makes a row a duplicate. On
// a server, thousands of rows go in one statement (a statement per row costs a round trip each).
class DuplicateSkippingInsert {
public:
    DuplicateSkippingInsert(QSqlDatabase db, QString table, QStringList columns, QStringList keyColumns);
    // Inserts `rows`, each a value per column in the order of `columns`; `added[i]` tells whether
    // row i is new (a row repeating an earlier one of `rows` is a duplicate of it). False with the
    // database's error on any error but a duplicate; the rows added before it stay in the caller's
    // transaction, which the caller rolls back.
    bool Insert(const std::vector<QVariantList>& rows, std::vector<bool>* added, QSqlError* error);

    // Rows to a statement on a server: from about a thousand on, more save nothing measurable.
    static constexpr size_t kRowsPerStatement = 2000;

private:
    QString insertInto() const; // "INSERT INTO table (columns)"
    bool insertIntoFile(const std::vector<QVariantList>& rows, std::vector<bool>* added, QSqlError* error);
    bool insertOnServer(const std::vector<QVariantList>& rows, std::vector<bool>* added, QSqlError* error);
    // The server's type of each column, for the arrays that carry the rows.
    bool readServerTypes(QSqlError* error);

    QSqlDatabase db_;
    QString table_;
    QStringList columns_;
    QStringList keyColumns_;
    QList<int> keyAt_; // where each key column is in `columns`
    QStringList serverTypes_;
};

// Runs the prepared `q`, an InsertIgnoringDuplicates statement: Stored for a new row, Duplicate when
// its unique key was taken (a transaction goes on on both engines), Failed with q.lastError() else.
enum class InsertOutcome { Stored, Duplicate, Failed };
InsertOutcome ExecInsert(QSqlQuery& q);

// A temporary table of the connection: "CREATE TEMP TABLE" with the columns of the schema
// statement `createTable`; it hides a table of the same name for this connection only.
QString CreateTempTable(const QSqlDatabase& db, const QString& createTable);

// The placeholder of a bound text that compares ignoring case by itself, as a COLLATE NOCASE column
// does, for a list of values (VALUES) matched against such a column: on PostgreSQL a value of the
// list is plain text, which would make the comparison heed case.
QString CaseIgnoringPlaceholder(const QSqlDatabase& db);

// An ORDER BY expression, the same on both engines, that orders the texts of `column` (an employee
// number) as numbers where they are numbers, whatever their length, and never fails on any text:
// texts that are not all digits (empty or NULL included) first, in text order; then the numbers by
// their value (leading zeros aside). A cast to an integer would fail on the server for "A01" or a
// number beyond its range, and on the file would take "A01" for 0.
QString NumericTextOrder(const QString& column);

// The name of `table` for Qt's table models, which quote it: on the server the schema's unquoted
// names are stored lower case.
QString QuotableTableName(const QSqlDatabase& db, const QString& table);

// The names in the database, lower case: tables, views and indexes of the main schema (a
// connection's temporary tables are not listed), and each table's columns (without the counter
// "rowid" that only PostgreSQL's tables show).
struct DbCatalogue {
    QStringList tables;
    QStringList views;
    QStringList indexes;
    QMap<QString, QStringList> columns;    // table or view -> columns in order
    QMap<QString, QStringList> uniqueKeys; // table -> "col1,col2" of each unique index, sorted
};
DbCatalogue ReadCatalogue(const QSqlDatabase& db);
// The columns of one table or view, lower case, in order; empty when it does not exist.
QStringList TableColumns(const QSqlDatabase& db, const QString& table);
// True when the database holds no table or view yet.
bool HasNoTables(const QSqlDatabase& db);

} // namespace tallydb
