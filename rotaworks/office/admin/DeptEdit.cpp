// The changes the departments window makes to Dept, apart from the window.
#include "admin/DeptEdit.h"

#include "Database.h"
#include "app/OpLog.h"
#include "app/Rights.h"
#include "database/DbTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {

// The constant false lets callers report and return in one expression, as in "exec() ||
// fail(...)".
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

// SameName leaves the error text untouched, so callers must go by the result and not by whether a
// text was set.
DeptWrite writeResult(const QSqlQuery& q, QString* error) {
    if (tallydb::IsUniqueViolation(q.lastError())) return DeptWrite::SameName;
    fail(q, error);
    return DeptWrite::Failed;
}

// Grants the department to the operator unless the operator holds it already.
bool grantDept(QSqlDatabase& db, int opid, int deptid, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT Deptpower FROM OPinfo WHERE OPid = ?"))) return fail(q, error);
    q.addBindValue(opid);
    if (!q.exec()) return fail(q, error);
    // An operator id without a row has nothing to extend. This counts as success, so the new
    // department is still kept.
    if (!q.next()) return true;
    const QString power = q.value(0).toString();
    q.finish();
    if (DeptPermitted(power, deptid)) return true;
    QSqlQuery u(db);
    if (!u.prepare(QStringLiteral("UPDATE OPinfo SET Deptpower = ? WHERE OPid = ?"))) return fail(u, error);
    // The new item is appended to the existing text: "A3Z" with department 12 becomes "A3ZA12Z".
    u.addBindValue(power + DeptItem(deptid));
    u.addBindValue(opid);
    return u.exec() || fail(u, error);
}

} // namespace

DeptWrite AddDept(QSqlDatabase& db, const QString& name, int parentId, int opid, const QString& logText,
                  int* newId, QString* error) {
    QSqlQuery q(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return DeptWrite::Failed;
    if (!q.prepare(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, ?)")))
        return writeResult(q, error);
    q.addBindValue(name);
    q.addBindValue(parentId);
    if (!q.exec()) return writeResult(q, error);
    // Must be read before the log line is written: SQLite keeps one last row id per connection,
    // and the log insert would replace it.
    const int id = q.lastInsertId().toInt();
    // The chain stops at the first failure, so the commit is reached only after the grant and the
    // log line succeeded. An empty logText means no log line.
    if (!grantDept(db, opid, id, error) || (!logText.isEmpty() && !WriteOpLog(db, logText, error)) ||
        !tx.commit(error))
        return DeptWrite::Failed;
    // Set only after the commit, so the caller does not receive the id of a row that was undone. A
    // null newId is allowed.
    if (newId) *newId = id;
    return DeptWrite::Done;
}

// Uniqueness is left to the database, which does not count the row's own old name, so a change of
// case alone goes through. As in AddDept, an empty logText skips the log line.
DeptWrite RenameDept(QSqlDatabase& db, int deptid, const QString& name, const QString& logText,
                     QString* error) {
    QSqlQuery q(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return DeptWrite::Failed;
    if (!q.prepare(QStringLiteral("UPDATE Dept SET DeptName = ? WHERE Deptid = ?")))
        return writeResult(q, error);
    q.addBindValue(name);
    q.addBindValue(deptid);
    if (!q.exec()) return writeResult(q, error);
    if ((!logText.isEmpty() && !WriteOpLog(db, logText, error)) || !tx.commit(error)) return DeptWrite::Failed;
    return DeptWrite::Done;
}

// The first sort key is 0 for department 1 and 1 for the others, which puts 1 in front. With roots
// 1, 4 and 7, deleting 7 gives 1 and deleting 1 gives 4. A failed query also returns 0, so the
// caller must look at the error text to tell the cases apart.
int DeptForMovedEmployees(QSqlDatabase& db, int deletedId, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("SELECT Deptid FROM Dept WHERE Deptid <> ? AND (Deptid = 1 OR SupDeptid = 0) "
                           "ORDER BY Deptid <> 1, Deptid"))) {
        fail(q, error);
        return 0;
    }
    q.addBindValue(deletedId);
    if (!q.exec()) {
        fail(q, error);
        return 0;
    }
    return q.next() ? q.value(0).toInt() : 0;
}

DeptDelete DeleteDept(QSqlDatabase& db, int deptid, const QString& logText, QString* error) {
    QSqlQuery q(db);
    QSqlQuery del(db);
    QSqlQuery move(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return DeptDelete::Failed;
    // Counted inside the transaction that deletes, so the check and the deletion belong together.
    if (!q.prepare(QStringLiteral("SELECT count(*) FROM Dept WHERE SupDeptid = ?"))) {
        fail(q, error);
        return DeptDelete::Failed;
    }
    q.addBindValue(deptid);
    if (!q.exec() || !q.next()) {
        fail(q, error);
        return DeptDelete::Failed;
    }
    if (q.value(0).toInt() > 0) return DeptDelete::HasChildren;
    q.finish();
    // A text of its own, since 0 is a valid answer and the caller's error may be null or hold an
    // older message.
    QString lookupError;
    const int home = DeptForMovedEmployees(db, deptid, &lookupError);
    if (!lookupError.isEmpty()) {
        if (error) *error = lookupError;
        return DeptDelete::Failed;
    }
    if (!del.prepare(QStringLiteral("DELETE FROM Dept WHERE Deptid = ?"))) {
        fail(del, error);
        return DeptDelete::Failed;
    }
    del.addBindValue(deptid);
    if (!move.prepare(QStringLiteral("UPDATE Userinfo SET Deptid = ? WHERE Deptid = ?"))) {
        fail(move, error);
        return DeptDelete::Failed;
    }
    // The markers bind by position: the new department for SET comes first, the deleted one for
    // WHERE second.
    move.addBindValue(home);
    move.addBindValue(deptid);
    if (!del.exec()) {
        fail(del, error);
        return DeptDelete::Failed;
    }
    if (!move.exec()) {
        fail(move, error);
        return DeptDelete::Failed;
    }
    // Unlike in AddDept and RenameDept, the log line is written even when logText is empty.
    if (!WriteOpLog(db, logText, error) || !tx.commit(error)) return DeptDelete::Failed;
    return DeptDelete::Deleted;
}

} // namespace rotaworks
