// The changes the departments window makes to Dept, apart from the window.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace rotaworks {

// The changes the departments window makes to `Dept`, apart from the window. Department names are
// unique (without regard to case): the database refuses a second one.

enum class DeptWrite {
    Done,
    SameName, // another department has the name
    Failed,   // any other refusal; `error` holds the database's message
};

// Adds `name` below `parentId`, grants it to the operator `opid` (appending its "A<id>Z" to the
// operator's departments unless it is there) and writes the operator-log line `logText`, in one
// transaction; `newId` receives its id.
DeptWrite AddDept(QSqlDatabase& db, const QString& name, int parentId, int opid, const QString& logText,
                  int* newId, QString* error = nullptr);
// Renames the department and writes the operator-log line `logText`, in one transaction.
DeptWrite RenameDept(QSqlDatabase& db, int deptid, const QString& name, const QString& logText,
                     QString* error = nullptr);

enum class DeptDelete { Deleted, HasChildren, Failed };
// Deletes a department without sub-departments (whether or not the operator sees them), moves its
// employees to the department that takes in employees of deleted departments and writes the
// operator-log line `logText`, all in one transaction.
DeptDelete DeleteDept(QSqlDatabase& db, int deptid, const QString& logText, QString* error = nullptr);

// Where employees of a deleted department go: department 1, the root an empty database receives
// first; when it no longer exists (or is the one deleted), the first root department. 0 when the
// database has neither.
int DeptForMovedEmployees(QSqlDatabase& db, int deletedId, QString* error = nullptr);

} // namespace rotaworks
