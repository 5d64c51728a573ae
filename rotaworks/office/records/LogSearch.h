// The statements of the log viewers and of the employee lists that choose whose rows they show.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace rotaworks {

// The statements of the log viewers and of the employee lists that choose whose rows they show.
// Values are always bound; department lists are rebuilt from the integers they hold.

struct Statement {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
};

// The `CheckLog` rows whose punch time lies in [from, to] (texts 'yyyy-MM-dd HH:mm:ss'), of one
// employee, or, with an empty `userid`, of every employee of the departments `deptIds`; the newest
// change first.
Statement CheckLogSearch(const QString& from, const QString& to, const QString& userid,
                         const QString& deptIds);

// The operator-log lines written in [from, to], of the operator `opid` or of all with `opid` < 0;
// the newest line first.
Statement OpLogSearch(const QString& from, const QString& to, int opid);

struct EmployeeEntry {
    QString Userid;
    QString Name;
};
// The employees of the departments `deptIds`, ordered by number; false on a database error.
bool EmployeesOfDepts(QSqlDatabase& db, const QString& deptIds, std::vector<EmployeeEntry>* employees,
                      QString* error = nullptr);

// An operator of the operator list: id and name, in table order.
struct OperatorEntry {
    int OPid = 0;
    QString Name;
};
bool OperatorList(QSqlDatabase& db, std::vector<OperatorEntry>* operators, QString* error = nullptr);

} // namespace rotaworks
