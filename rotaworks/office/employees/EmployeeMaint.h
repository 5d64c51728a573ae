// The writes and searches of the employee window, apart from its widgets.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rotaworks {

// The personnel fields of the employee window as the user left them; dates as "yyyy-MM-dd" text,
// empty when the picker is unticked.
struct EmployeeForm {
    QString Userid;
    QString Cardnum;
    QString Name;
    QString IDCard;
    QString Sex;
    QString Nation;
    QString Brithday;
    QString Educated;
    QString Specialty;
    QString Duty;
    QString Telephone;
    QString Mobile;
    QString EmployDate;
    QString NativePlace;
    QString Address;
    QString Polity;
    bool IsAtt = true;
    bool Isovertime = true;
    bool Isrest = true;
    int UserTypeIndex = 0; // 0 ordinary user, 1 administrator
    int GroupIndex = 0;    // the group number itself
};

// The stored terminal privilege of a user-type item (0 stores 1, 1 stores 3, others themselves),
// and the item a stored value shows (1 for 3, 0 for anything else).
int MgFlagFromIndex(int index);
int IndexFromMgFlag(const QVariant& mgFlag);

enum class SaveMode { Insert = 1, Edit = 2 };

enum class SaveResult {
    Saved,
    EmptyNumber, // nothing is saved without a number
    LeadingZero, // the trimmed number begins with "0"
    CardTaken,   // another employee holds the card number
    Duplicate,   // another employee has the number (insert)
    TooLong,     // a text is longer than its column (named in TooLongField)
    NotFound,    // the edited employee is gone
    DbError,
};

// The column of a text that does not fit, and how many characters the column holds.
struct TooLongField {
    QString column;
    int width = 0;
};

// Saves the form: a new employee joins `deptId`; an edit rewrites the employee `form.Userid`
// (the number cannot change while editing). The number and card are trimmed. The password,
// remark, terminal flag, work-day length and picture are never written, nor the department of
// an edited employee. A text longer than its column is refused before anything is stored, on
// either engine alike.
SaveResult SaveEmployee(QSqlDatabase& db, SaveMode mode, int deptId, const EmployeeForm& form,
                        QString* error = nullptr, TooLongField* tooLong = nullptr);

// A statement with its named parameters and their values.
struct EmployeeQuery {
    QString sql;
    QList<QPair<QString, QVariant>> params;
};

// The employees of the listed departments (the operator's scope for a root node, the department
// and its descendants otherwise). With `unassigned`, also the employees of no department (terminals
// deliver their users without one, and a deleted department leaves its employees without one), but
// only when the list holds every department: an operator limited to some departments never
// reaches them.
EmployeeQuery DeptEmployeesQuery(const QString& deptIds, bool unassigned = false);
// The employees of the scope (and those of no department, as above) whose number equals `text` or whose name,
// telephone or duty contains it; all of them for an empty text. The text is bound, never spliced.
EmployeeQuery SearchEmployeesQuery(const QString& deptIds, const QString& text);

// The values of a user-defined list ("Field1".."Field5"), in the order stored.
QStringList DefineFieldItems(const QSqlDatabase& db, const QString& fieldName, QString* error = nullptr);

// Deletes the employees with their punches, record logs, shift assignments, temporary shifts and
// leave rows in one transaction, then their template files of fingers 0 and 1, and writes one
// operator-log line `logText`. Nothing is deleted when any statement fails.
bool DeleteEmployees(QSqlDatabase& db, const QStringList& userIds, const QString& logText,
                     QString* error = nullptr);

} // namespace rotaworks
