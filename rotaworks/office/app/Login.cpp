// Reads operators and checks their passwords, upgrading old stored forms to a salted hash.
#include "app/Login.h"

#include "PasswordHash.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeSettings.h"
#include "app/Rights.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {
// Reads and updates the OPinfo table and keeps CZY, the record of who is logged in.
// TLoginCheck::attempt finds the row by name, checks the password, counts wrong ones and, on a
// match, copies the row into CZY. The administrator functions write full rights and departments to
// the table, and for a logged-in administrator the departments then go to CZY too. This helper
// returns false so that a failing step can report and return in one expression.
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}
} // namespace

QStringList OperatorNames(QSqlDatabase& db, QString* error) {
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Name FROM OPinfo ORDER BY OPid"))) {
        // An empty list can mean no operators or a failed query; only the error text tells them
        // apart.
        fail(q, error);
        return names;
    }
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool FindOperator(QSqlDatabase& db, const QString& name, OperatorRow* row, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "SELECT OPid, Name, Pwd, Authority, Deptpower FROM OPinfo WHERE Name = ? ORDER BY OPid")))
        return fail(q, error);
    q.addBindValue(name);
    if (!q.exec()) return fail(q, error);
    // A missing row leaves the error text untouched, which is how attempt tells an unknown name
    // from a database failure.
    if (!q.next()) return false;
    row->OPid = q.value(0).toInt();
    row->Name = q.value(1).toString();
    row->Pwd = q.value(2).toString();
    row->Authority = q.value(3).toString();
    row->Deptpower = q.value(4).toString();
    return true;
}

void FillCZY(const OperatorRow& row) {
    CZY.OPid = row.OPid;
    CZY.Name = row.Name;
    CZY.Authority = row.Authority.left(32);
    CZY.Deptpower = row.Deptpower;
    CZY.DeptIds = DeptPowerToIdList(row.Deptpower);
    CZY.LoggedIn = true;
}

TLoginCheck::Result TLoginCheck::attempt(QSqlDatabase& db, const QString& name, const QString& password,
                                         QString* error) {
    // After three wrong passwords even the right one is refused here, before the database is
    // asked. The count belongs to this object and never goes down, so a new TLoginCheck starts
    // again from 0.
    if (tries_ >= 3) return Result::TooManyTries;
    OperatorRow row;
    // A local string is known to be empty beforehand and works even when the caller passes no
    // error pointer.
    QString dbError;
    if (!FindOperator(db, name, &row, &dbError)) {
        if (dbError.isEmpty()) return Result::UnknownName;
        if (error) *error = dbError;
        return Result::DatabaseError;
    }
    bool legacy = false;
    // A legacy scrambled value holds the password's bytes in the PC's code page.
    if (!platform::CheckStoredPassword(password, row.Pwd, key_, MainSettings.SystemCodePage, &legacy)) {
        ++tries_;
        // The first two wrong passwords give WrongPassword; the third raises the count to 3 and
        // gives TooManyTries at once.
        return tries_ >= 3 ? Result::TooManyTries : Result::WrongPassword;
    }
    if (legacy) {
        QSqlQuery q(db);
        // The operator is in all the same; the scrambled value is replaced at a later login.
        if (q.prepare(QStringLiteral("UPDATE OPinfo SET Pwd = ? WHERE OPid = ?"))) {
            q.addBindValue(platform::HashPassword(password));
            q.addBindValue(row.OPid);
            q.exec();
        }
    }
    FillCZY(row);
    return Result::Accepted;
}

bool CreateFirstAdmin(QSqlDatabase& db, const QString& password, const QString& allDepts, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("INSERT INTO OPinfo (Name, Pwd, Authority, Deptpower) VALUES (?, ?, ?, ?)")))
        return fail(q, error);
    q.addBindValue(QStringLiteral("Admin"));
    q.addBindValue(platform::HashPassword(password));
    q.addBindValue(AllRights());
    q.addBindValue(allDepts);
    return q.exec() || fail(q, error);
}

bool RefreshAdmin(QSqlDatabase& db, const QString& allDepts, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT OPid, Name FROM OPinfo ORDER BY OPid"))) return fail(q, error);
    while (q.next()) {
        if (q.value(1).toString().toUpper() != QLatin1String("ADMIN")) continue;
        const int opid = q.value(0).toInt();
        // The id is copied out first because the query's values are gone after finish(), which
        // frees the select before the update runs on the same connection.
        q.finish();
        QSqlQuery u(db);
        if (!u.prepare(QStringLiteral("UPDATE OPinfo SET Authority = ?, Deptpower = ? WHERE OPid = ?")))
            return fail(u, error);
        u.addBindValue(AllRights());
        u.addBindValue(allDepts);
        u.addBindValue(opid);
        return u.exec() || fail(u, error);
    }
    // A table without an administrator counts as success, with nothing to refresh.
    return true;
}

bool RefreshLoggedInAdmin(QSqlDatabase& db, QString* error) {
    if (!CZY.LoggedIn || CZY.Name.toUpper() != QLatin1String("ADMIN")) return true;
    QString dbError;
    const QString allDepts = AllDeptPower(db, &dbError);
    if (!dbError.isEmpty()) {
        if (error) *error = dbError;
        return false;
    }
    // An unchanged department list needs no write.
    if (allDepts == CZY.Deptpower) return true;
    // The table is written first: if that fails, CZY keeps its old departments and does not run
    // ahead of what is stored.
    if (!RefreshAdmin(db, allDepts, error)) return false;
    CZY.Deptpower = allDepts;
    CZY.DeptIds = DeptPowerToIdList(allDepts);
    return true;
}

bool HasOperators(QSqlDatabase& db, bool* has, QString* error) {
    QSqlQuery q(db);
    // count(*) gives one row even for an empty table, so having no row is treated as a failure.
    // The result is written only on success.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM OPinfo")) || !q.next()) return fail(q, error);
    *has = q.value(0).toInt() > 0;
    return true;
}

} // namespace rotaworks
