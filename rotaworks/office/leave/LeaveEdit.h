// Reads and writes the business trips and leave periods of UserLeave.
#pragma once

#include "records/LogSearch.h"

#include <QColor>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace rotaworks {

// The periods of `UserLeave`: business trips (class 0) and leave of the classes of `LeaveClass`.
// Moments are "yyyy-MM-dd HH:mm:ss" texts.
struct LeaveFields {
    QString Userid;
    QString BeginTime;
    QString EndTime;
    int LeaveClassid = 0;
    QString Whys;
};

enum class LeaveWrite {
    Saved,
    Repeated, // the employee has a period that starts at the same moment or overlaps this one
    Failed,   // the database refused: `error` holds its message
};

// Inserts (lsh 0) or changes a period, unless another period of the same employee starts at the same
// moment or overlaps it (periods that only touch do not overlap). `savedLsh` receives its key.
LeaveWrite SaveLeave(QSqlDatabase& db, int lsh, const LeaveFields& fields, int* savedLsh,
                     QString* error = nullptr);
bool DeleteLeave(QSqlDatabase& db, int lsh, QString* error = nullptr);

// The periods overlapping [from, to] (ends included) of the employee `userid`, or with an empty
// `userid` of the employees of the departments `deptIds`; also the rows whose keys `alsoLsh` holds.
// Ordered by employee, then start.
Statement LeaveSearch(const QString& from, const QString& to, const QString& userid, const QString& deptIds,
                      const QList<int>& alsoLsh = {});
// Only the rows whose keys `lsh` holds, in the same order.
Statement LeaveRows(const QList<int>& lsh);

// The class of that name: its Classid, 0 when there is none.
int LeaveClassId(QSqlDatabase& db, const QString& name);
// The display colour of the first leave class of that name; white when there is none.
QColor LeaveColor(QSqlDatabase& db, const QString& name);
// The names of the leave classes in Classid order.
QStringList LeaveClassNames(QSqlDatabase& db, QString* error = nullptr);

} // namespace rotaworks
