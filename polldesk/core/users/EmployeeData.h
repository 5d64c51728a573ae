// Reads and writes the Userinfo columns of the employee editor, with its uniqueness checks.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>

namespace polldesk {

// The `Userinfo` columns the employee editor reads and writes.
struct EmployeeRow {
    QString Userid;
    int Deptid = 0;
    QString CardNum;
    QString IDCard;
    QString Name;
    QString Sex;
    QString Nation;
    QString Polity;
    int Groupid = 1;
    QString Pwd;
    int MGFlag = 1;
    // Null: the column is left as stored (device types 8 and 9).
    QVariant UserFlag;
    QString Brithday;   // "yyyy-MM-dd", empty for none
    QString EmployDate; // "yyyy-MM-dd", empty for none
    QString Duty;
    QString Educated;
    QString Specialty;
    QString Telephone;
    QString Mobile;
    QString NativePlace;
    QString Address;
    QByteArray Picture; // a bitmap file image; empty for none
};

bool LoadEmployee(const QSqlDatabase& db, const QString& userId, EmployeeRow* row, bool* found,
                  QString* error);

// Inserts a new employee and gives it a `UserPower` row (PowerFlag 0) for each of `clientNumbers`;
// a row that cannot be written for a terminal is skipped. `duplicate` is set when the number exists.
bool InsertEmployee(const QSqlDatabase& db, const EmployeeRow& row, const QStringList& clientNumbers,
                    bool* duplicate, QString* error);
// Changes the row of `row.Userid`. False, with `missing` set, when there is no such row (another
// program deleted it): nothing is changed then.
bool UpdateEmployee(const QSqlDatabase& db, const EmployeeRow& row, bool* missing, QString* error);

// True when another employee than `userId` has the card number.
bool CardNumberTaken(const QSqlDatabase& db, const QString& userId, const QString& cardNum, QString* error);

// The verification-mode editor: the ten boxes CB1..CB10 from a mask and back.
using ModeBoxes = std::array<bool, 10>;
ModeBoxes ShowVerifyMode(uint8_t mask);
uint8_t VerifyModeMask(const ModeBoxes& boxes);
// A click that checks box `index` (0 = CB1) unchecks the boxes it excludes; `deviceType` 6 makes
// the number and card boxes exclude each other too.
void CheckModeBox(ModeBoxes& boxes, int index, int deviceType);

// The stored `UserFlag` of a verification list index by device type, and back; types 5, 6, 10
// and 11 keep the mask text, 8 and 9 store nothing (-1).
int UserFlagFromIndex(int deviceType, int index);
int IndexFromUserFlag(int deviceType, int userFlag);

} // namespace polldesk
