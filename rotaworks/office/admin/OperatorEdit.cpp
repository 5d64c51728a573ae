// The operators of OPinfo as the operators window keeps them, apart from the window.
#include "admin/OperatorEdit.h"

#include "IniFile.h"
#include "PasswordHash.h"
#include "app/OfficeSettings.h"
#include "app/OpLog.h"
#include "database/DbTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace rotaworks {

namespace {

bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

// Names compare as the login compares them: without regard to case.
OperatorWrite checkName(QSqlDatabase& db, const OperatorRecord& record, QString* error) {
    if (record.Name.trimmed().isEmpty()) return OperatorWrite::EmptyName;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT count(*) FROM OPinfo WHERE Name = ? AND OPid <> ?"))) {
        fail(q, error);
        return OperatorWrite::Failed;
    }
    q.addBindValue(record.Name);
    q.addBindValue(record.OPid);
    if (!q.exec() || !q.next()) {
        fail(q, error);
        return OperatorWrite::Failed;
    }
    return q.value(0).toInt() > 0 ? OperatorWrite::SameName : OperatorWrite::Done;
}

} // namespace

// The result has 32 characters whatever the input: missing entries stay N and entries past the
// 32nd are ignored. Checks of true, false, true give "YNY" followed by 29 N.
QString RightsText(const std::vector<bool>& checked) {
    QString text(32, QLatin1Char('N'));
    for (size_t i = 0; i < checked.size() && i < 32; ++i)
        if (checked[i]) text[static_cast<qsizetype>(i)] = QLatin1Char('Y');
    return text;
}

// The reverse of RightsText, cut or filled to `count` entries. "YN" with a count of 4 gives true,
// false, false, false. Only a capital Y grants a right.
std::vector<bool> RightsChecks(const QString& authority, int count) {
    // A negative count must become 0 before the cast, which would otherwise turn it into an
    // enormous size.
    std::vector<bool> checks(static_cast<size_t>(std::max(count, 0)), false);
    for (int n = 0; n < count && n < authority.size(); ++n)
        checks[static_cast<size_t>(n)] = authority.at(n) == QLatin1Char('Y');
    return checks;
}

// The password goes into the table exactly as given, so the caller passes the stored form, such as
// the one DefaultOperatorPassword returns, and not typed text.
OperatorWrite AddOperator(QSqlDatabase& db, OperatorRecord& record, const QString& storedPwd,
                          const QString& logText, QString* error) {
    QSqlQuery q(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return OperatorWrite::Failed;
    // With 0 no existing operator is left out of the name check, as automatic ids start at 1. It
    // also stays in the record when adding fails, so a nonzero OPid afterwards means the row was
    // committed.
    record.OPid = 0;
    if (const OperatorWrite named = checkName(db, record, error); named != OperatorWrite::Done) return named;
    if (!q.prepare(
            QStringLiteral("INSERT INTO OPinfo (Name, Pwd, Authority, Deptpower) VALUES (?, ?, ?, ?)"))) {
        fail(q, error);
        return OperatorWrite::Failed;
    }
    q.addBindValue(record.Name);
    q.addBindValue(storedPwd);
    q.addBindValue(record.Authority);
    q.addBindValue(record.Deptpower);
    if (!q.exec()) {
        fail(q, error);
        return OperatorWrite::Failed;
    }
    // Read before WriteOpLog, whose own insert would change the connection's last row id.
    const int opid = q.lastInsertId().toInt();
    if (!WriteOpLog(db, logText, error) || !tx.commit(error)) return OperatorWrite::Failed;
    record.OPid = opid;
    return OperatorWrite::Done;
}

// Leaves Pwd alone; SetOperatorPassword changes that separately. The name check runs in the same
// transaction as the update, and an empty logText skips the log line.
OperatorWrite UpdateOperator(QSqlDatabase& db, const OperatorRecord& record, const QString& logText,
                             QString* error) {
    QSqlQuery q(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return OperatorWrite::Failed;
    if (const OperatorWrite named = checkName(db, record, error); named != OperatorWrite::Done) return named;
    if (!q.prepare(
            QStringLiteral("UPDATE OPinfo SET Name = ?, Authority = ?, Deptpower = ? WHERE OPid = ?"))) {
        fail(q, error);
        return OperatorWrite::Failed;
    }
    q.addBindValue(record.Name);
    q.addBindValue(record.Authority);
    q.addBindValue(record.Deptpower);
    q.addBindValue(record.OPid);
    if (!q.exec()) {
        fail(q, error);
        return OperatorWrite::Failed;
    }
    if ((!logText.isEmpty() && !WriteOpLog(db, logText, error)) || !tx.commit(error)) return OperatorWrite::Failed;
    return OperatorWrite::Done;
}

bool DeleteOperator(QSqlDatabase& db, int opid, const QString& logText, QString* error) {
    QSqlQuery q(db);
    TDbTransaction tx(db);
    // The log line goes in before the deletion but shares its transaction, so it becomes permanent
    // only with the commit at the end.
    if (!tx.begun(error) || !WriteOpLog(db, logText, error)) return false;
    if (!q.prepare(QStringLiteral("DELETE FROM OPinfo WHERE OPid = ?"))) return fail(q, error);
    q.addBindValue(opid);
    if (!q.exec()) return fail(q, error);
    return tx.commit(error);
}

QString DefaultOperatorPassword() {
    const platform::IniFile ini(SettingsFilePath());
    const QString value = ini.readString(QStringLiteral("SYSCONTROL"), QStringLiteral("DefaultOpPwd"));
    // The setting may hold a hash or plain text. A hash is passed on as it is, because hashing it
    // again would make the password unmatchable; plain text is hashed below. An empty setting is
    // returned empty.
    if (value.isEmpty() || platform::IsPasswordHash(value)) return value;
    return platform::HashPassword(value);
}

// Only reads, so it needs no transaction. A missing operator, a wrong password and a database
// failure are kept apart, and the error text is set only for the last.
PasswordCheck CheckOperatorPassword(QSqlDatabase& db, int opid, const QString& typed, uint16_t legacyKey,
                                    QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT Pwd FROM OPinfo WHERE OPid = ?"))) {
        fail(q, error);
        return PasswordCheck::Failed;
    }
    q.addBindValue(opid);
    if (!q.exec()) {
        fail(q, error);
        return PasswordCheck::Failed;
    }
    if (!q.next()) return PasswordCheck::NoOperator;
    // A legacy scrambled value holds the password's bytes in the PC's code page.
    return platform::CheckStoredPassword(typed, q.value(0).toString(), legacyKey, MainSettings.SystemCodePage)
               ? PasswordCheck::Match
               : PasswordCheck::Wrong;
}

bool SetOperatorPassword(QSqlDatabase& db, int opid, const QString& password, const QString& logText,
                         QString* error) {
    QSqlQuery q(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return false;
    if (!q.prepare(QStringLiteral("UPDATE OPinfo SET Pwd = ? WHERE OPid = ?"))) return fail(q, error);
    q.addBindValue(password.isEmpty() ? QStringLiteral("") : platform::HashPassword(password));
    q.addBindValue(opid);
    if (!q.exec()) return fail(q, error);
    // No row matched, so the operator does not exist: false is returned without an error text and
    // no log line is written. Setting the same password again does not end here, because SQLite
    // counts matched rows even when the value stays equal.
    if (q.numRowsAffected() == 0) return false;
    return (logText.isEmpty() || WriteOpLog(db, logText, error)) && tx.commit(error);
}

} // namespace rotaworks
