// Departments and the employee lists of the staff page, read and changed in the database.
#pragma once

#include "TemplateFile.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace polldesk {

// One department as the trees show it.
struct DeptRow {
    int Deptid = 0;
    QString DeptName;
    int SupDeptid = 0;
};

// The departments a tree shows, in the order of one ordered pass: first the roots (a root named
// `rootName` is inserted when there is none), then every other department whose parent is already
// in the list, by (SupDeptid, Deptid). A department whose parent comes later or is gone is left
// out, with everything below it.
bool LoadDeptTree(const QSqlDatabase& db, const QString& rootName, std::vector<DeptRow>* rows,
                  QString* error);

// Adds a department below `parentId`. `duplicate` is set when another department has the name.
bool AddDept(const QSqlDatabase& db, const QString& name, int parentId, int* newId, bool* duplicate,
             QString* error);
bool RenameDept(const QSqlDatabase& db, int deptId, const QString& name, bool* duplicate, QString* error);
// Deletes a department and moves its employees to `parentId`, in one transaction. Refused (false,
// `refused` set) for a root and for a department that still has sub-departments, shown or not.
bool DeleteDept(const QSqlDatabase& db, int deptId, int parentId, bool* refused, QString* error);

// The statement of the user grid for a department click: every employee for a root, else the
// employees of the listed departments. The grid's statements select the columns it shows, not the
// pictures.
QString DeptUserSql(bool root, const std::vector<int>& deptIds);

// The search of the user grid: every condition whose text is not empty, as named bound values.
struct UserSearch {
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
};
UserSearch SearchUserSql(const QString& userId, const QString& name, const QString& clientNumber);

// Moves the employees to `deptId`, in one transaction.
bool MoveUsers(const QSqlDatabase& db, const QStringList& userIds, int deptId, QString* error);

// The terminal numbers of every employee from `UserPower`, joined by "," in (Userid, ClientNumber)
// order.
std::map<QString, QString> LoadUserTerminals(const QSqlDatabase& db, QString* error);

// Deletes an employee with everything stored about it (punches, correction log, shifts, leave,
// terminal rights and the `Userinfo` row) in one transaction, then its template files.
bool DeleteUserData(const QSqlDatabase& db, const QString& userId, QString* error);

// Gives each employee exactly the terminals `clientNumbers` (PowerFlag 0), in one transaction.
bool SetUserPower(const QSqlDatabase& db, const QStringList& userIds, const QStringList& clientNumbers,
                  QString* error);
// The terminal numbers an employee has rows for, ordered by ClientNumber.
QStringList UserPowerTerminals(const QSqlDatabase& db, const QString& userId, QString* error);

// True when `Userinfo` has the employee.
bool UserExists(const QSqlDatabase& db, const QString& userId, QString* error);
// Copies the group, verification mode and terminal rows of `sourceId` to every target but the
// source itself, in one transaction. False with `missing` set when the source does not exist.
// `step` runs once per target, the skipped source included.
bool CopyUserPower(const QSqlDatabase& db, const QString& sourceId, const QStringList& targetIds,
                   bool* missing, QString* error, const std::function<void()>& step = {});

// The terminals of the list, as the rights tree groups them.
struct TerminalRow {
    QString ClientNumber;
    QString ClientName;
    int Floorid = 0;
};
// Terminals of group `floor`, ordered by ClientNumber.
std::vector<TerminalRow> TerminalsOfFloor(const QSqlDatabase& db, int floor, QString* error);

} // namespace polldesk
