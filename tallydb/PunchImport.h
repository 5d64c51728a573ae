// What the punch imports share: which employees exist, and the insert that skips a stored punch.
#pragma once

#include "SqlDialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace platform {

// Whether employee numbers are in Userinfo, asked of the database once per number: a file of many
// punches of a few employees would otherwise cost a round trip to a server for every punch.
class KnownEmployees {
public:
    explicit KnownEmployees(QSqlDatabase db);
    // Sets `known`; false with the database's error when it could not ask.
    bool Find(const QString& userid, bool* known, QSqlError* error);

private:
    QSqlQuery find_;
    bool prepared_ = false;
    QHash<QString, bool> answers_;
};

// The insert of punches into Checkinout with `columns` (Userid and CheckTime among them): a punch of
// an employee who has one at that moment already, stored or earlier in the same rows, is a duplicate.
DuplicateSkippingInsert PunchInsert(const QSqlDatabase& db, const QStringList& columns);

} // namespace platform
