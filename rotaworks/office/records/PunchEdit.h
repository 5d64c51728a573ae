// Hand changes of punches, each written together with the CheckLog row that can undo it.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace rotaworks {

// Hand changes of punches: each one is written together with its `CheckLog` row, which keeps the
// punch as it was before the change, so that the record modification log can undo it.

// `CheckLog.OPFlag`: what the change did to the punch.
enum CheckLogFlag : int { PunchAdded = 1, PunchTypeChanged = 2, PunchDeleted = 3 };

enum class PunchWrite {
    Added,
    Duplicate, // the employee has a punch at that moment already
    Failed,    // any other refusal; `error` holds the database's message
};

// Adds a punch by hand (no terminal, not checked) and its `CheckLog` row (OPFlag 1, `whys`, the
// operator's name, the change stamped now), in one transaction: either both are stored or neither.
PunchWrite AddHandPunch(QSqlDatabase& db, const QString& userid, const QString& checkTime,
                        const QString& checkType, const QString& whys, const QString& opName,
                        QString* error = nullptr);

// One `CheckLog` row as the restore needs it; the values as stored (a NULL stays NULL).
struct CheckLogEntry {
    QVariant Userid;
    QVariant Checktime;
    QVariant Checktype;
    QVariant Sensorid;
    int OPFlag = 0;
};

// Undoes the logged changes on `Checkinout`, in order and in one transaction: an added punch is
// deleted, a changed one gets its logged type back (not checked), a deleted one is inserted again.
// A change that cannot be undone because the punch is there again (a second insert) or no longer
// there is passed over; any other database error undoes the whole restore and gives false.
// `CheckLog` stays as it is; the operator log gets the line `logText`, its "%d" filled with the
// number of changes that altered a row (also given in `restored`).
bool RestoreChanges(QSqlDatabase& db, const std::vector<CheckLogEntry>& entries, const QString& logText,
                    int* restored = nullptr, QString* error = nullptr);

} // namespace rotaworks
