// Creates the shared database from the one schema file and upgrades an older one in place.
#include "Schema.h"

#include "Database.h"
#include "SqlDialect.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace tallydb {

// Brings a database to the tables the program expects and loads the status names from it. The
// schema script is split into statements, which CreateSchema runs on a database without tables;
// UpgradeSchema and EnsureUserCtrlLog add to an older one what it lacks. These statements are
// written for SQLite and pass through DialectSql on their way to the engine. On a server, a
// connection also gets its own temporary work table, made from the same script. LoadStatusTable
// needs the Status table, so it comes after creation or upgrade, and fills this array, where the
// index is the Statusid.
std::array<StatusEntry, 16> StatusCache;

namespace {

// The error text is dropped and only success is told. The upgrade relies on this: a column that is
// already there makes its step fail, and the next step still runs.
bool execQuietly(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    return q.exec(tallydb::DialectSql(db, sql));
}

// What the engine needs before the schema's own types can be used: a database made by an older
// version on a server may lack it.
void ensurePreamble(QSqlDatabase& db) {
    for (const QString& sql : tallydb::DialectPreamble(db))
        execQuietly(db, sql);
}

} // namespace

// Gives the statements in the order of the script, or an empty list when the resource cannot be
// opened, which the callers report as a missing schema.
QStringList SchemaStatements() {
    QFile f(QStringLiteral(":/schema/Tallydb.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList statements;
    QString current;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Only a line holding nothing but ";;" ends a statement, so single semicolons inside one
        // stay part of it. Trimming also takes off the carriage return of a Windows line end.
        if (line.trimmed() == QLatin1String(";;")) {
            statements << current.trimmed();
            current.clear();
        } else if (!line.trimmed().startsWith(QLatin1String("--"))) {
            // Only lines that begin with "--" are left out. A remark after code on the same line
            // is kept, and the line break put back here is what ends it.
            current += line + QLatin1Char('\n');
        }
    }
    // The last statement needs no ";;" after it.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool IsFreshDatabase(const QSqlDatabase& db) {
    return tallydb::HasNoTables(db);
}

bool CreateSchema(QSqlDatabase& db, QString* error) {
    QStringList statements = SchemaStatements();
    if (statements.isEmpty()) {
        if (error)
            *error = QStringLiteral("schema resource missing");
        return false;
    }
    // One transaction for the whole script: where the engine can roll back the creation of tables,
    // a failure leaves none behind, and EnsureSchema finds the database fresh again next time.
    if (!db.transaction()) {
        if (error) *error = DbErrorText(db);
        return false;
    }
    // The preamble goes first because the types used by the schema's tables may depend on it.
    statements = tallydb::DialectPreamble(db) + statements;
    for (const QString& sql : std::as_const(statements)) {
        QSqlQuery q(db);
        if (!q.exec(tallydb::DialectSql(db, sql))) {
            // The first 60 characters of the statement, as the script has it before translation,
            // tell which one failed.
            if (error)
                *error = q.lastError().text() + QStringLiteral(": ") + sql.left(60);
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error) *error = DbErrorText(db);
        db.rollback();
        return false;
    }
    return true;
}

// One table of any kind is enough for the database to count as existing. Tables missing from it
// are not added here; that is left to UpgradeSchema and EnsureUserCtrlLog.
bool EnsureSchema(QSqlDatabase& db, QString* error) {
    if (!IsFreshDatabase(db))
        return true;
    return CreateSchema(db, error);
}

// The tables every server connection holds a temporary copy of.
const QString kWorkTable = QStringLiteral("MemStat");

// Does nothing for an SQLite file, which uses the table of the schema itself. On a server the
// temporary table belongs to one connection, so this has to run for each connection opened.
bool CreateConnectionWorkTables(QSqlDatabase& db, QString* error) {
    if (!tallydb::IsServerDatabase(db)) return true;
    // The pattern is tied to the start of the statement, which SchemaStatements has trimmed, and
    // the word boundary keeps out a table whose longer name merely begins the same way.
    static const QRegularExpression workTable(QStringLiteral("^CREATE\\s+TABLE\\s+%1\\b").arg(kWorkTable),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString& sql : SchemaStatements()) {
        if (!workTable.match(sql).hasMatch()) continue;
        // The connection may come before the schema (a fresh database).
        const QStringList steps = tallydb::DialectPreamble(db) << tallydb::CreateTempTable(db, sql);
        // Unlike in ensurePreamble, a preamble step that fails here ends the work and is reported.
        for (const QString& step : steps) {
            QSqlQuery q(db);
            if (q.exec(step)) continue;
            if (error)
                *error = q.lastError().text();
            return false;
        }
        return true;
    }
    // Reached when the script could not be read and also when none of its statements creates the
    // work table.
    if (error)
        *error = QStringLiteral("schema resource missing");
    return false;
}

// ReadRows asks this before it reads over a second connection, which would not see this one's
// temporary table. The name counts wherever it stands as a whole word, even inside a quoted text;
// such a false match only keeps the read on the calling thread.
bool ReadsConnectionWorkTable(const QString& statement) {
    static const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(kWorkTable),
                                          QRegularExpression::CaseInsensitiveOption);
    return named.match(statement).hasMatch();
}

// T_UpdateClient stands for the whole upgrade: where it can be read, nothing below runs. A step
// added to the list later would therefore not reach a database that has this table, and needs a
// probe of its own, as EnsureUserCtrlLog has.
void UpgradeSchema(QSqlDatabase& db) {
    {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT * FROM T_UpdateClient")))
            return;
    }
    ensurePreamble(db);
    // Local time as text, worked out at each insert. SQLite takes an expression as a default only
    // in parentheses.
    const QString now = QStringLiteral("(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))");
    // The order matters: the views come last because they name tables and columns added above
    // them, such as UserPower, Status and FingerClient.ClientNumber.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE T_Checkinout (\nLogid INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "Userid VARCHAR(20) NOT NULL COLLATE NOCASE,\nCheckTime TEXT DEFAULT %1,\n"
                       "CheckType VARCHAR(2) COLLATE NOCASE,\nSensorid VARCHAR(10) COLLATE NOCASE,\n"
                       "Checked INTEGER DEFAULT 0 NOT NULL,\nWorkType INTEGER DEFAULT 0 NOT NULL,\n"
                       "AttFlag INTEGER DEFAULT 0 NOT NULL)")
            .arg(now),
        QStringLiteral("CREATE TABLE T_UpdateClient (\nClientid VARCHAR(10) NOT NULL PRIMARY KEY COLLATE NOCASE)"),
        // SQLite adds one column per statement; the pair stays one step that fails as a whole.
        QStringLiteral("ALTER TABLE BasePara ADD IsAutoDownRec INTEGER"),
        QStringLiteral("CREATE TABLE Status (\nStatusid INTEGER NOT NULL PRIMARY KEY,\n"
                       "StatusChar VARCHAR(2) NOT NULL COLLATE NOCASE,\nStatusText VARCHAR(50) NOT NULL COLLATE NOCASE)"),
        QStringLiteral("CREATE TABLE UserPower (\nLogid INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "Userid VARCHAR(20) NOT NULL COLLATE NOCASE,\nClientNumber VARCHAR(10) NOT NULL COLLATE NOCASE,\n"
                       "PowerFlag INTEGER NOT NULL)"),
        QStringLiteral("ALTER TABLE Userinfo ADD Picture BLOB"),
        QStringLiteral("ALTER TABLE FingerClient ADD ClientNumber VARCHAR(10) COLLATE NOCASE"),
        QStringLiteral("ALTER TABLE FingerClient ADD Baudrate INTEGER"),
        QStringLiteral("ALTER TABLE FingerClient ADD Floorid INTEGER"),
        // SQLite cannot add a counter column to an existing table; its rowid keeps the order of arrival.
        QStringLiteral("ALTER TABLE Checkinout ADD Logid INTEGER"),
        QStringLiteral("ALTER TABLE FingerClient ADD RecStatus INTEGER DEFAULT 0"),
        QStringLiteral("ALTER TABLE FingerClient ADD MachineType INTEGER DEFAULT 0"),
        QStringLiteral("CREATE VIEW V_UserClient AS\nSELECT UserPower.Logid, UserPower.Userid, UserPower.ClientNumber, "
                       "UserPower.PowerFlag,\nUserinfo.Name, Userinfo.Pwd, Userinfo.Cardnum, Userinfo.MgFlag, "
                       "Userinfo.UserFlag, Userinfo.Groupid\nFROM UserPower LEFT JOIN Userinfo ON UserPower.Userid = "
                       "Userinfo.Userid"),
        QStringLiteral(
            "CREATE VIEW V_Record AS\nSELECT Checkinout.Logid, Checkinout.Userid, Checkinout.CheckTime, "
            "Checkinout.CheckType, Checkinout.Sensorid,\nCheckinout.WorkType, Checkinout.AttFlag, Userinfo.Name, "
            "Userinfo.Deptid, Userinfo.Duty, Dept.DeptName,\nFingerClient.Clientid, FingerClient.ClientName, "
            "Status.StatusText\nFROM (((Checkinout LEFT JOIN Userinfo ON Checkinout.Userid = Userinfo.Userid)\n"
            "LEFT JOIN Dept ON Userinfo.Deptid = Dept.Deptid)\nLEFT JOIN FingerClient ON Checkinout.Sensorid = "
            "FingerClient.ClientNumber)\nLEFT JOIN Status ON Checkinout.CheckType = Status.StatusChar"),
    };
    for (int i = 0; i < statements.size(); ++i) {
        // Steps run one by one without a common transaction, and a failure does not stop those
        // after it. Index 2 is the step that adds IsAutoDownRec to BasePara; a statement inserted
        // before it must move that number too.
        const bool ok = execQuietly(db, statements[i]);
        // The second half of the BasePara step.
        if (ok && i == 2)
            execQuietly(db, QStringLiteral("ALTER TABLE BasePara ADD DownRecTime VARCHAR(50) COLLATE NOCASE"));
    }
}

// Has its own probe, so a database that UpgradeSchema passes over still gets this table. A failure
// to create it is not reported.
void EnsureUserCtrlLog(QSqlDatabase& db) {
    {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT * FROM UserCtrlLog")))
            return;
    }
    ensurePreamble(db);
    execQuietly(db, QStringLiteral("CREATE TABLE UserCtrlLog (\nLogid INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                   "Clientid VARCHAR(10) NOT NULL COLLATE NOCASE,\n"
                                   "Userid VARCHAR(20) NOT NULL COLLATE NOCASE,\n"
                                   "CheckTime TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),\n"
                                   "ULog VARCHAR(150) COLLATE NOCASE)"));
}

// Reads the numbers 0 to 15 one at a time and writes a default row for each that is missing. On an
// error it stops there: the entries before that number are already replaced, the rest keep what
// they had.
bool LoadStatusTable(QSqlDatabase& db, QString* error) {
    for (int n = 0; n < 16; ++n) {
        QSqlQuery q(db);
        if (!q.prepare(
                QStringLiteral("SELECT StatusChar, StatusText FROM Status WHERE Statusid = :Statusid"))) {
            if (error) *error = q.lastError().text();
            return false;
        }
        q.bindValue(QStringLiteral(":Statusid"), n);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        QString ch, text;
        if (q.next()) {
            ch = q.value(0).toString();
            text = q.value(1).toString();
        } else {
            // Number 0 gets "I" and 1 gets "O"; the others get their own digits, so 12 becomes
            // "12", which still fits the two characters of StatusChar. The text is the number in
            // every case, so 0 is stored as "I" with the text "0".
            ch = n == 0 ? QStringLiteral("I") : n == 1 ? QStringLiteral("O") : QString::number(n);
            text = QString::number(n);
            // The default is stored as well as cached, so that V_Record, which joins on
            // StatusChar, finds a text for it too.
            QSqlQuery ins(db);
            if (!ins.prepare(QStringLiteral(
                    "INSERT INTO Status (Statusid, StatusChar, StatusText) VALUES (?, ?, ?)"))) {
                if (error) *error = ins.lastError().text();
                return false;
            }
            ins.addBindValue(n);
            ins.addBindValue(ch);
            ins.addBindValue(text);
            if (!ins.exec()) {
                if (error)
                    *error = ins.lastError().text();
                return false;
            }
        }
        // Set only after the row was read or inserted, so a default that could not be stored does
        // not enter the cache.
        StatusCache[n] = StatusEntry{QString::number(n), ch, text};
    }
    return true;
}

} // namespace tallydb
