// What the punch imports share: which employees exist, and the insert that skips a stored punch.
#include "PunchImport.h"

namespace platform {

KnownEmployees::KnownEmployees(QSqlDatabase db) : find_(db) {
    find_.setForwardOnly(true);
}

bool KnownEmployees::Find(const QString& userid, bool* known, QSqlError* error) {
    if (const auto it = answers_.constFind(userid); it != answers_.cend()) {
        *known = *it;
        return true;
    }
    if (!prepared_ && !find_.prepare(QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid = ?"))) {
        *error = find_.lastError();
        return false;
    }
    prepared_ = true;
    find_.bindValue(0, userid);
    if (!find_.exec()) {
        *error = find_.lastError();
        return false;
    }
    *known = find_.next();
    find_.finish();
    answers_.insert(userid, *known);
    return true;
}

DuplicateSkippingInsert PunchInsert(const QSqlDatabase& db, const QStringList& columns) {
    return DuplicateSkippingInsert(db, QStringLiteral("Checkinout"), columns,
                                   {QStringLiteral("Userid"), QStringLiteral("CheckTime")});
}

} // namespace platform
