// Departments and the employee lists of the staff page, read and changed in the database.
#include "users/StaffData.h"

#include "Database.h"
#include "DbStatement.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <set>

namespace polldesk {

using tallydb::RunStatement;
using tallydb::TDbTransaction;

// Builds the list in one pass over a single ordered query, so a row can join only after its parent
// has. With 7 below root 1, 2 below 7 and 4 below 2, the order by SupDeptid gives 7, 4, 2: 4 is
// dropped because 2 is not listed yet, while 7 and 2 are kept. When the second SELECT fails,
// `rows` already holds the roots, so a caller must go by the result.
bool LoadDeptTree(const QSqlDatabase& db, const QString& rootName, std::vector<DeptRow>* rows,
                  QString* error) {
    rows->clear();
    QSqlQuery q(db);
    if (!RunStatement(q, QStringLiteral("SELECT Deptid, DeptName, SupDeptid FROM Dept WHERE SupDeptid = 0"),
                      {}, error))
        return false;
    while (q.next())
        rows->push_back({q.value(0).toInt(), q.value(1).toString(), 0});
    if (rows->empty()) {
        if (!RunStatement(q, QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, 0)"),
                          {rootName}, error))
            return false;
        // The new id has to be taken before `q` runs the next SELECT, because it belongs to the
        // INSERT that `q` ran last.
        rows->push_back({q.lastInsertId().toInt(), rootName, 0});
    }
    // Ids already in the list. The roots go in first, so that their direct children pass the test
    // below.
    std::set<int> shown;
    for (const DeptRow& r : *rows)
        shown.insert(r.Deptid);
    if (!RunStatement(q,
                      QStringLiteral("SELECT Deptid, DeptName, SupDeptid FROM Dept WHERE SupDeptid <> 0 "
                                     "ORDER BY SupDeptid, Deptid"),
                      {}, error))
        return false;
    while (q.next()) {
        const DeptRow row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
        if (!shown.count(row.SupDeptid)) continue;
        // Adding the id here lets later rows of this same pass hang below the department.
        shown.insert(row.Deptid);
        rows->push_back(row);
    }
    return true;
}

// Does not look for the name beforehand: the database's unique rule refuses the INSERT, and
// `duplicate` is derived from that error. `newId` is written on success only.
bool AddDept(const QSqlDatabase& db, const QString& name, int parentId, int* newId, bool* duplicate,
             QString* error) {
    *duplicate = false;
    QSqlQuery q(db);
    if (!RunStatement(q, QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, ?)"),
                      {name, parentId}, error)) {
        *duplicate = tallydb::IsUniqueViolation(q.lastError());
        return false;
    }
    *newId = q.lastInsertId().toInt();
    return true;
}

// Takes `duplicate` from the failed UPDATE, as AddDept does from its INSERT. True means that the
// statement ran; the number of rows changed is not looked at, so an unknown `deptId` gives true as
// well.
bool RenameDept(const QSqlDatabase& db, int deptId, const QString& name, bool* duplicate, QString* error) {
    *duplicate = false;
    QSqlQuery q(db);
    if (RunStatement(q, QStringLiteral("UPDATE Dept SET DeptName = ? WHERE Deptid = ?"), {name, deptId},
                     error))
        return true;
    *duplicate = tallydb::IsUniqueViolation(q.lastError());
    return false;
}

// Both checks run before the transaction opens, so a refusal changes nothing. A false result with
// `refused` unset is a database error. Sub-departments are counted in the table and not in the
// shown list, because LoadDeptTree can leave some out.
bool DeleteDept(const QSqlDatabase& db, int deptId, int parentId, bool* refused, QString* error) {
    *refused = false;
    QSqlQuery q(db);
    if (!RunStatement(q, QStringLiteral("SELECT SupDeptid FROM Dept WHERE Deptid = ?"), {deptId}, error))
        return false;
    const bool isRoot = q.next() && q.value(0).toInt() == 0;
    if (!RunStatement(q, QStringLiteral("SELECT COUNT(*) FROM Dept WHERE SupDeptid = ?"), {deptId}, error))
        return false;
    const bool hasChildren = q.next() && q.value(0).toInt() > 0;
    // A `parentId` of 0 is refused too: 0 marks a root's missing parent and is no department that
    // could take over the employees.
    if (isRoot || hasChildren || parentId == 0) {
        *refused = true;
        return false;
    }
    // The DELETE and the move of the employees belong together: an early return below skips the
    // commit, so employees are not left pointing to a deleted department.
    TDbTransaction t(db);
    if (!t.begun(error)) return false;
    if (!t.run(q, QStringLiteral("DELETE FROM Dept WHERE Deptid = ?"), {deptId}, error)) return false;
    if (!t.run(q, QStringLiteral("UPDATE Userinfo SET Deptid = ? WHERE Deptid = ?"), {parentId, deptId},
               error))
        return false;
    return t.commit(error);
}

namespace {
// Shared by DeptUserSql and SearchUserSql, so both fill the grid with the same columns in the same
// order. A reader that goes by column position depends on this order.
const QString kUserGridSelect =
    QStringLiteral("SELECT Userid, Cardnum, Name, Sex, Pwd, MgFlag, Duty, Brithday, EmployDate, Telephone, "
                   "Address, Deptid, Groupid, UserFlag FROM Userinfo");
} // namespace

// The ids are integers turned into digits, so they can stand in the text without quoting or bound
// values: {3, 7} gives "WHERE Deptid IN (3,7) ORDER BY Userid". For a root the ids are ignored,
// which also brings in employees whose department is missing from the tree.
QString DeptUserSql(bool root, const std::vector<int>& deptIds) {
    if (root) return kUserGridSelect + QStringLiteral(" ORDER BY Userid");
    QStringList ids;
    for (int id : deptIds)
        ids << QString::number(id);
    return kUserGridSelect + QStringLiteral(" WHERE Deptid IN (") + ids.join(QLatin1Char(',')) +
           QStringLiteral(") ORDER BY Userid");
}

// Adds a condition and its bound value side by side, so every placeholder in `sql` has its entry
// in `params`. The typed texts never enter the SQL itself. The conditions are joined by AND and
// compare for equality, not for a part of the text.
UserSearch SearchUserSql(const QString& userId, const QString& name, const QString& clientNumber) {
    UserSearch s;
    QStringList where;
    if (!userId.isEmpty()) {
        where << QStringLiteral("Userid = :Userid");
        s.params.emplace_back(QStringLiteral(":Userid"), userId);
    }
    if (!name.isEmpty()) {
        where << QStringLiteral("Name = :Name");
        s.params.emplace_back(QStringLiteral(":Name"), name);
    }
    // A subquery instead of a join keeps an employee to one grid row, even with several
    // `UserPower` rows for the terminal.
    if (!clientNumber.isEmpty()) {
        where << QStringLiteral(
            "Userid IN (SELECT Userid FROM UserPower WHERE ClientNumber = :ClientNumber)");
        s.params.emplace_back(QStringLiteral(":ClientNumber"), clientNumber);
    }
    s.sql = kUserGridSelect;
    // With three empty texts there is no WHERE, and the search lists every employee.
    if (!where.isEmpty()) s.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    s.sql += QStringLiteral(" ORDER BY Userid");
    return s;
}

// A failure at one employee returns before the commit, so the earlier moves are not kept either.
// An id without a `Userinfo` row changes nothing and does not stop the others; an empty list
// succeeds.
bool MoveUsers(const QSqlDatabase& db, const QStringList& userIds, int deptId, QString* error) {
    TDbTransaction t(db);
    if (!t.begun(error)) return false;
    QSqlQuery q(db);
    for (const QString& id : userIds)
        if (!t.run(q, QStringLiteral("UPDATE Userinfo SET Deptid = ? WHERE Userid = ?"), {deptId, id}, error))
            return false;
    return t.commit(error);
}

// Employees without a `UserPower` row have no entry in the map. A failed query also gives an empty
// map, so the caller has to look at `error`.
std::map<QString, QString> LoadUserTerminals(const QSqlDatabase& db, QString* error) {
    std::map<QString, QString> terminals;
    QSqlQuery q(db);
    if (!RunStatement(
            q, QStringLiteral("SELECT Userid, ClientNumber FROM UserPower ORDER BY Userid, ClientNumber"), {},
            error))
        return terminals;
    while (q.next()) {
        // The first row of an employee creates an empty text, which is why the comma is added only
        // when something is there already: rows "1" and "2" become "1,2".
        QString& text = terminals[q.value(0).toString()];
        if (!text.isEmpty()) text += QLatin1Char(',');
        text += q.value(1).toString();
    }
    return terminals;
}

bool DeleteUserData(const QSqlDatabase& db, const QString& userId, QString* error) {
    TDbTransaction t(db);
    if (!t.begun(error)) return false;
    QSqlQuery q(db);
    // The table names are fixed words and can be joined into the statement, while the id is bound.
    // `Userinfo` comes last, after the tables that refer to the employee by Userid.
    for (const char* table :
         {"Checkinout", "CheckLog", "Usershift", "UserTempshift", "UserLeave", "UserPower", "Userinfo"}) {
        const QString sql =
            QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" WHERE Userid = ?");
        if (!t.run(q, sql, {userId}, error)) return false;
    }
    if (!t.commit(error)) return false;
    // Files cannot be rolled back, so they go only after the commit; a failed transaction leaves
    // the templates in place. Template files count fingers from 0 to 9, not from 1 to 10 as on the
    // wire.
    for (int n = 0; n < 10; ++n) {
        const QString path = fingerprint::UserTemplatePath(userId, n);
        if (!path.isEmpty()) QFile::remove(path);
    }
    return true;
}

// Replaces the rights instead of merging them: two employees and three terminals make two DELETEs
// and six INSERTs. An empty `clientNumbers` therefore takes away every terminal of the employees.
bool SetUserPower(const QSqlDatabase& db, const QStringList& userIds, const QStringList& clientNumbers,
                  QString* error) {
    TDbTransaction t(db);
    if (!t.begun(error)) return false;
    QSqlQuery q(db);
    for (const QString& id : userIds) {
        if (!t.run(q, QStringLiteral("DELETE FROM UserPower WHERE Userid = ?"), {id}, error)) return false;
        for (const QString& client : clientNumbers)
            if (!t.run(q,
                       QStringLiteral(
                           "INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, 0)"),
                       {id, client}, error))
                return false;
    }
    return t.commit(error);
}

// An empty list can mean no rows or a failed query; `error` is what tells them apart.
QStringList UserPowerTerminals(const QSqlDatabase& db, const QString& userId, QString* error) {
    QStringList clients;
    QSqlQuery q(db);
    if (!RunStatement(
            q, QStringLiteral("SELECT ClientNumber FROM UserPower WHERE Userid = ? ORDER BY ClientNumber"),
            {userId}, error))
        return clients;
    while (q.next())
        clients << q.value(0).toString();
    return clients;
}

// False also covers a failed query, so a caller must check `error` before treating the employee as
// absent.
bool UserExists(const QSqlDatabase& db, const QString& userId, QString* error) {
    QSqlQuery q(db);
    return RunStatement(q, QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid = ?"), {userId}, error) &&
           q.next();
}

bool CopyUserPower(const QSqlDatabase& db, const QString& sourceId, const QStringList& targetIds,
                   bool* missing, QString* error, const std::function<void()>& step) {
    *missing = false;
    QSqlQuery q(db);
    if (!RunStatement(q, QStringLiteral("SELECT Groupid, UserFlag FROM Userinfo WHERE Userid = ?"),
                      {sourceId}, error))
        return false;
    if (!q.next()) {
        *missing = true;
        return false;
    }
    const int group = q.value(0).toInt();
    const int flag = q.value(1).toInt();
    // The source's rows are collected first because `q` is reused for the writes below. PowerFlag
    // stays a QVariant and is passed on as read, without conversion to a number.
    std::vector<std::pair<QString, QVariant>> rows;
    if (!RunStatement(
            q,
            QStringLiteral("SELECT ClientNumber, PowerFlag FROM UserPower WHERE Userid = ? ORDER BY Logid"),
            {sourceId}, error))
        return false;
    while (q.next())
        rows.emplace_back(q.value(0).toString(), q.value(1));
    TDbTransaction t(db);
    if (!t.begun(error)) return false;
    for (const QString& target : targetIds) {
        // The source already has these values, so its rows are not deleted and rewritten. `step`
        // still runs, so a progress count reaches the number of targets.
        if (target == sourceId) {
            if (step) step();
            continue;
        }
        if (!t.run(q, QStringLiteral("UPDATE Userinfo SET Groupid = ?, UserFlag = ? WHERE Userid = ?"),
                   {group, flag, target}, error) ||
            !t.run(q, QStringLiteral("DELETE FROM UserPower WHERE Userid = ?"), {target}, error))
            return false;
        for (const auto& [client, power] : rows)
            if (!t.run(q,
                       QStringLiteral(
                           "INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, ?)"),
                       {target, client, power}, error))
                return false;
        // Runs while the transaction is still open: a later failure can undo targets that were
        // already counted.
        if (step) step();
    }
    return t.commit(error);
}

// Matches Floorid exactly. As with UserPowerTerminals, an empty result may come from a failed
// query.
std::vector<TerminalRow> TerminalsOfFloor(const QSqlDatabase& db, int floor, QString* error) {
    std::vector<TerminalRow> rows;
    QSqlQuery q(db);
    if (!RunStatement(
            q,
            QStringLiteral("SELECT ClientNumber, ClientName, Floorid FROM FingerClient WHERE Floorid = ? "
                           "ORDER BY ClientNumber"),
            {floor}, error))
        return rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
    return rows;
}

} // namespace polldesk
