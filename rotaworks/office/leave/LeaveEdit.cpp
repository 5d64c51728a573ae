// Reads and writes the business trips and leave periods of UserLeave.
#include "leave/LeaveEdit.h"

#include "database/DbTransaction.h"
#include "input/DeptTree.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {

// Checks, stores, deletes and lists leave periods through SQL. SaveLeave tests for a clash and
// writes within one transaction, while LeaveSearch and LeaveRows run nothing: they build
// statements from the shared kSelect and kOrder for the caller to open. The remaining functions
// look up leave classes, where the lowest Classid wins if a name occurs twice. Database messages
// reach callers through fail, whose constant false lets a function report and return in one step.
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

// Keys 3 and 7 give "3,7". An empty list gives an empty text, which would leave "IN ()" behind, so
// callers handle that case before using the result.
QString lshList(const QList<int>& lsh) {
    QStringList ids;
    for (int id : lsh)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

// Each period comes with its employee's name and department and the name of its leave type, in one
// statement for all rows.
const QString kSelect =
    QStringLiteral("SELECT l.*, u.Name AS Username, d.DeptName AS Deptname, c.Classname AS LeaveClassname "
                   "FROM UserLeave l LEFT JOIN Userinfo u ON u.Userid = l.Userid "
                   "LEFT JOIN Dept d ON d.Deptid = u.Deptid "
                   "LEFT JOIN LeaveClass c ON c.Classid = l.LeaveClassid WHERE ");
// Begins with a space because it is appended directly to a finished condition.
const QString kOrder = QStringLiteral(" ORDER BY Userid, BeginTime");

} // namespace

LeaveWrite SaveLeave(QSqlDatabase& db, int lsh, const LeaveFields& f, int* savedLsh, QString* error) {
    QSqlQuery check(db);
    QSqlQuery q(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return LeaveWrite::Failed;
    // A stored 08:00-12:00 does not block a new 12:00-17:30, since its end is not later than the
    // new start, but it blocks 11:00-13:00. The separate test for equal starts also catches a
    // stored period of zero length, which the overlap test alone would miss. Excluding the
    // period's own key lets an edit keep its times.
    if (!check.prepare(QStringLiteral("SELECT count(*) FROM UserLeave WHERE Userid = ? AND Lsh <> ? AND "
                                      "(BeginTime = ? OR (BeginTime < ? AND EndTime > ?))"))) {
        fail(check, error);
        return LeaveWrite::Failed;
    }
    // The placeholders are positional: the end is bound before the second start because the
    // condition compares BeginTime with the new end first.
    check.addBindValue(f.Userid);
    check.addBindValue(lsh);
    check.addBindValue(f.BeginTime);
    check.addBindValue(f.EndTime);
    check.addBindValue(f.BeginTime);
    if (!check.exec() || !check.next()) {
        fail(check, error);
        return LeaveWrite::Failed;
    }
    if (check.value(0).toInt() > 0) return LeaveWrite::Repeated;
    // Both statements take the same five values in the same order, so the bindings are shared and
    // only the update adds the key as a sixth.
    if (!q.prepare(lsh == 0
                       ? QStringLiteral("INSERT INTO UserLeave (Userid, BeginTime, EndTime, LeaveClassid, "
                                        "Whys) VALUES (?, ?, ?, ?, ?)")
                       : QStringLiteral("UPDATE UserLeave SET Userid = ?, BeginTime = ?, EndTime = ?, "
                                        "LeaveClassid = ?, Whys = ? WHERE Lsh = ?"))) {
        fail(q, error);
        return LeaveWrite::Failed;
    }
    q.addBindValue(f.Userid);
    q.addBindValue(f.BeginTime);
    q.addBindValue(f.EndTime);
    q.addBindValue(f.LeaveClassid);
    q.addBindValue(f.Whys);
    if (lsh != 0) q.addBindValue(lsh);
    if (!q.exec()) {
        fail(q, error);
        return LeaveWrite::Failed;
    }
    const int id = lsh == 0 ? q.lastInsertId().toInt() : lsh;
    if (!tx.commit(error)) return LeaveWrite::Failed;
    // Set only after the commit, so a caller never receives the key of a period that was not
    // stored.
    if (savedLsh) *savedLsh = id;
    return LeaveWrite::Saved;
}

bool DeleteLeave(QSqlDatabase& db, int lsh, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM UserLeave WHERE Lsh = ?"))) return fail(q, error);
    q.addBindValue(lsh);
    // A key that matches no row also counts as success.
    return q.exec() || fail(q, error);
}

Statement LeaveSearch(const QString& from, const QString& to, const QString& userid, const QString& deptIds,
                      const QList<int>& alsoLsh) {
    Statement s;
    // The outer bracket closes after the employee condition, so the keys added with OR are listed
    // whatever their time or employee. A period from 22:00 on the 31st to 06:00 on the 1st is
    // found by a search starting at 00:00 on the 1st, because its end lies after that start.
    s.sql = kSelect + QStringLiteral("((l.EndTime >= :Rq1 AND l.BeginTime <= :Rq2) AND ");
    s.params = {{QStringLiteral(":Rq1"), from}, {QStringLiteral(":Rq2"), to}};
    if (userid.isEmpty()) {
        s.sql += QStringLiteral("l.Userid IN (SELECT Userid FROM Userinfo WHERE %1))")
                     .arg(DeptScopeCondition(QStringLiteral("Userinfo.Deptid"), deptIds));
    } else {
        s.sql += QStringLiteral("l.Userid = :Userid)");
        s.params.emplace_back(QStringLiteral(":Userid"), userid);
    }
    if (!alsoLsh.isEmpty()) s.sql += QStringLiteral(" OR l.Lsh IN (%1)").arg(lshList(alsoLsh));
    s.sql += kOrder;
    return s;
}

Statement LeaveRows(const QList<int>& lsh) {
    return {kSelect +
                QStringLiteral("l.Lsh IN (%1)").arg(lsh.isEmpty() ? QStringLiteral("0") : lshList(lsh)) +
                kOrder,
            {}};
}

int LeaveClassId(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT Classid FROM LeaveClass WHERE Classname = ? ORDER BY Classid")))
        return 0;
    q.addBindValue(name);
    // A failed query gives 0 as well, the same value as for an unknown name.
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QColor LeaveColor(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT ViewColor FROM LeaveClass WHERE Classname = ? ORDER BY Classid")))
        return Qt::white;
    q.addBindValue(name);
    if (!q.exec() || !q.next()) return Qt::white;
    // A stored colour is red, green and blue from the lowest byte up.
    const quint32 c = q.value(0).toUInt();
    // A stored 255 is pure red, 65280 pure green and 16711680 pure blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QStringList LeaveClassNames(QSqlDatabase& db, QString* error) {
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Classname FROM LeaveClass ORDER BY Classid"))) {
        // The empty list alone does not tell a failure from a table without classes; the error
        // text does.
        fail(q, error);
        return names;
    }
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace rotaworks
