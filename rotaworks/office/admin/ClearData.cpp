// Deletes attendance data older than a cut-off, which must lie at least 30 days back.
#include "admin/ClearData.h"

#include "Database.h"
#include "DateText.h"
#include "app/OfficeLang.h"
#include "app/OpLog.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

// The day count is positive only for a cut-off in the past. With today the 31st, a cut-off on the
// 1st of the same month gives 30 and passes, the 2nd gives 29 and is refused, and a future day
// gives a negative count.
bool ClearCutoffAllowed(const QDate& cutoff, const QDate& today) {
    return cutoff.isValid() && cutoff.daysTo(today) >= kClearDataMinAgeDays;
}

// The age limit is not tested in here, so a caller has to ask ClearCutoffAllowed first. All
// comparisons are strict, so rows dated on the cut-off day itself stay.
bool ClearOldData(QSqlDatabase& db, const QDate& cutoff, const std::function<void(int)>& step,
                  QString* error) {
    // Moments are compared with the cut-off's midnight, dates with its date.
    const QString moment = platform::DateTimeText(QDateTime(cutoff, QTime(0, 0)));
    const QString date = platform::DateText(cutoff);
    struct Statement {
        int step;
        const char* sql;
        // Refers to one of the two texts above instead of copying it, so both must outlive the
        // table.
        const QString& bound;
    };
    const Statement statements[] = {
        {1, "DELETE FROM Checkinout WHERE CheckTime < ?", moment},
        {2, "DELETE FROM CheckLog WHERE Checktime < ?", moment},
        {3, "DELETE FROM Usershift WHERE EndDate < ?", date},
        {3, "DELETE FROM UserTempshift WHERE Workdate < ?", date},
        {4, "DELETE FROM OPLog WHERE Optime < ?", moment},
    };
    auto fail = [&db, error](const QString& text) {
        if (error) *error = text;
        db.rollback();
        return false;
    };
    if (!db.transaction()) {
        if (error) *error = tallydb::DbErrorText(db);
        return false;
    }
    int shown = 0;
    for (const Statement& s : statements) {
        // Step 3 covers two statements, so the callback hears 1, 2, 3, 4 and not a second 3.
        if (s.step != shown && step) step(s.step);
        shown = s.step;
        QSqlQuery q(db);
        if (!q.prepare(QString::fromLatin1(s.sql))) return fail(q.lastError().text());
        q.addBindValue(s.bound);
        if (!q.exec()) return fail(q.lastError().text());
    }
    // Written after the old lines went, so it stays.
    QString logError;
    const QString line = FillText(GetLangText(QStringLiteral("Resource"), QStringLiteral("WriteOPLog12"),
                                              QStringLiteral("清除 “ %s ” 之前的数据")),
                                  {date});
    if (!WriteOpLog(db, line, &logError)) return fail(logError);
    if (!db.commit()) return fail(tallydb::DbErrorText(db));
    // Reported after the commit, so 5 also means that the deletions are permanent.
    if (step) step(5);
    return true;
}

} // namespace rotaworks
