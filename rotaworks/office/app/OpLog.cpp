// Writes one operator-log row for the logged-in operator.
#include "app/OpLog.h"

#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "app/OfficeGlobals.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

// Stores the operator id from CZY, the current time and the given text as one row. A failed
// prepare and a failed exec both end in the error text and false. Before a login the id is 0.
bool WriteOpLog(QSqlDatabase& db, const QString& text, QString* error) {
    QSqlQuery q(db);
    if (q.prepare(QStringLiteral("INSERT INTO OPLog (OPid, Optime, OPlog) VALUES (?, ?, ?)"))) {
        q.addBindValue(CZY.OPid);
        q.addBindValue(platform::DateTimeText(platform::now()));
        q.addBindValue(text);
        if (q.exec()) return true;
    }
    if (error) *error = tallydb::DbErrorText(q);
    return false;
}

} // namespace rotaworks
