// The statements of the log viewers and of the employee lists that choose whose rows they show.
#include "records/LogSearch.h"

#include "input/DeptTree.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace rotaworks {

// Builds the statements for the two log viewers and reads the two lists that choose whose rows
// they show. The search functions touch no database: they return the SQL with its named values,
// which the caller has to bind. The list functions run their queries at once, clear the target
// first and return false with the driver's text on failure.
Statement CheckLogSearch(const QString& from, const QString& to, const QString& userid,
                         const QString& deptIds) {
    Statement s;
    // Each change comes with its employee's name and department.
    s.sql =
        QStringLiteral("SELECT l.*, u.Name AS Username, d.DeptName AS Deptname FROM CheckLog l "
                       "LEFT JOIN Userinfo u ON u.Userid = l.Userid LEFT JOIN Dept d ON d.Deptid = u.Deptid "
                       "WHERE (l.Checktime BETWEEN :Rq1 AND :Rq2) AND ");
    // The department choice goes through Userinfo, so changes of an employee no longer listed
    // there are found only by a search for the number, where the left joins leave the name empty.
    if (userid.isEmpty()) {
        s.sql += QStringLiteral("(l.Userid IN (SELECT Userid FROM Userinfo WHERE %1))")
                     .arg(DeptScopeCondition(QStringLiteral("Userinfo.Deptid"), deptIds));
    } else {
        s.sql += QStringLiteral("(l.Userid = :Userid)");
        // The parameter names are stored without the colon that the SQL text carries.
        s.params.emplace_back(QStringLiteral("Userid"), userid);
    }
    // Logid decides between changes written at the same DTime, so the higher number comes first.
    s.sql += QStringLiteral(" ORDER BY DTime DESC, Logid DESC");
    s.params.emplace_back(QStringLiteral("Rq1"), from);
    s.params.emplace_back(QStringLiteral("Rq2"), to);
    return s;
}

Statement OpLogSearch(const QString& from, const QString& to, int opid) {
    Statement s;
    s.sql = QStringLiteral("SELECT * FROM OPLog WHERE (Optime BETWEEN :Rq1 AND :Rq2)");
    // 0 counts as an operator's id; only a negative number drops the condition.
    if (opid >= 0) {
        s.sql += QStringLiteral(" AND (OPid = :Opid)");
        s.params.emplace_back(QStringLiteral("Opid"), opid);
    }
    s.sql += QStringLiteral(" ORDER BY Logid DESC");
    s.params.emplace_back(QStringLiteral("Rq1"), from);
    s.params.emplace_back(QStringLiteral("Rq2"), to);
    return s;
}

bool EmployeesOfDepts(QSqlDatabase& db, const QString& deptIds, std::vector<EmployeeEntry>* employees,
                      QString* error) {
    employees->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Userid, Name FROM Userinfo WHERE %1 ORDER BY Userid")
                    .arg(DeptScopeCondition(QStringLiteral("Userinfo.Deptid"), deptIds)))) {
        // The list is already empty here, so a failed read leaves no employees of an earlier
        // choice.
        if (error) *error = q.lastError().text();
        return false;
    }
    while (q.next())
        employees->push_back({q.value(0).toString(), q.value(1).toString()});
    return true;
}

// The type of error is not told apart: an empty list with true means there are no operators, with
// false that the read failed.
bool OperatorList(QSqlDatabase& db, std::vector<OperatorEntry>* operators, QString* error) {
    operators->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT OPid, Name FROM OPinfo ORDER BY OPid"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    while (q.next())
        operators->push_back({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

} // namespace rotaworks
