// Reads and writes the shift assignments of employees in Usershift.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace rotaworks {

// The assignments of shifts to employees (`Usershift`): dates are "yyyy-MM-dd" texts, stored as
// picked, without checks of their order, overlaps or repeats.

// The range offered for a new assignment: the first day of today's month and 365 days after it.
void DefaultAssignRange(const QDate& today, QDate* from, QDate* to);

bool AddAssignment(QSqlDatabase& db, const QString& userid, int schid, const QDate& from, const QDate& to,
                   QString* error = nullptr);
// Deletes the one row of that row key (rows carry no key column of their own).
bool DeleteAssignment(QSqlDatabase& db, qint64 rowKey, QString* error = nullptr);

// Gives every employee of `targets` except `source` a copy of the assignments of `source`, replacing
// all of its own, in one transaction: either every employee has the copy or none is changed.
// `progress(i)` is called before target i is handled.
bool CopyAssignments(QSqlDatabase& db, const QString& source, const QStringList& targets,
                     const std::function<void(int)>& progress, QString* error = nullptr);

} // namespace rotaworks
