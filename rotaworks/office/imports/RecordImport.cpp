// Splits and stores the lines of the record import, listing the ones it cannot take.
#include "imports/RecordImport.h"

#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "TextWidth.h"
#include "database/DbTransaction.h"
#include "imports/ImportText.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <algorithm>

namespace rotaworks {

RecordLine SplitRecordLine(const QString& line) {
    const QStringList f = SplitTabFields(line, 4);
    return {f[0], f[1], f[2], f[3]};
}

QString RecordTimeText(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = form.match(text);
    if (!m.hasMatch()) return {};
    int year = m.captured(1).toInt();
    // A year of one or two digits lies in the current century, as the date conversion of the
    // platform reads it: "24-03-05" is 2024 (in this century), never the year 24.
    if (m.capturedLength(1) <= 2) year += platform::now().date().year() / 100 * 100;
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.capturedLength(4) > 0
                           ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                           : QTime(0, 0);
    if (!date.isValid() || !time.isValid()) return {};
    // The text is the file's wall-clock time as it stands: no time zone is consulted (a moment in
    // the hour a clock change skips stays as written).
    return platform::DateText(date) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

TRecordImport::TRecordImport(QSqlDatabase db)
    : db_(db), punches_(db, {QStringLiteral("Userid"), QStringLiteral("CheckTime"),
                             QStringLiteral("CheckType"), QStringLiteral("Sensorid")}) {}

bool TRecordImport::Run(const NextLine& next, const ShareDone& done, QString* error) {
    tallydb::CheckpointAside checkpoint(db_);
    TDbTransaction transaction(db_);
    if (!transaction.begun(error)) return false;
    std::vector<Result> results;
    QStringList share;
    share.reserve(kShare);
    // What storing one punch took in the share before: a share ends once its lines and the storing
    // they still need would keep the window from its events longer than a turn. The first share
    // counts with a slow store, a server's far away or the file's own duplicates.
    double storeNsPerPunch = 100e3;
    for (bool more = true; more;) {
        QElapsedTimer turn;
        turn.start();
        share.clear();
        results.clear();
        qsizetype punches = 0;
        QString readError;
        for (QString line; share.size() < kShare;) {
            bool undecodable = false;
            if (!(more = next(&line, &undecodable, &readError))) break;
            share << line;
            results.push_back(Result::Imported);
            if (!takeLine(share.size() - 1, line, undecodable, &results.back(), error)) return false;
            if (results.back() == Result::Imported) ++punches;
            if (double(turn.nsecsElapsed()) + double(punches) * storeNsPerPunch >= kTurnMs * 1e6) break;
        }
        if (!readError.isEmpty()) {
            if (error) *error = readError;
            return false;
        }
        if (share.isEmpty()) break;
        QElapsedTimer storing;
        storing.start();
        if (!storeShare(&results, error)) return false;
        if (punches > 0) storeNsPerPunch = double(storing.nsecsElapsed()) / double(punches);
        if (!done(share, results)) break;
    }
    if (!transaction.commit(error)) return false;
    checkpoint.CheckpointAfterCommit();
    return true;
}

bool TRecordImport::takeLine(qsizetype entry, const QString& line, bool undecodable, Result* result,
                             QString* error) {
    if (HasNulCharacter(line)) {
        *result = Result::Invalid;
        return true;
    }
    const RecordLine r = SplitRecordLine(line);
    bool known = false;
    QSqlError failure;
    if (!punches_.IsEmployee(r.Userid, &known, &failure)) {
        if (error) *error = tallydb::DbErrorText(failure);
        return false;
    }
    if (!known) {
        *result = Result::UnknownEmployee;
        return true;
    }
    const QString time = RecordTimeText(r.Checktime);
    // Both engines refuse a text wider than its column alike (the file would store it whole).
    if (time.isEmpty() || undecodable || IsTooLongLine(line) ||
        tallydb::FindTooLongText(
            QStringLiteral("Checkinout"),
            {{QStringLiteral("CheckType"), r.Checktype}, {QStringLiteral("Sensorid"), r.Sensorid}}, nullptr,
            nullptr)) {
        *result = Result::NotStored;
        return true;
    }
    punches_.Add(size_t(entry), {r.Userid, time, r.Checktype, r.Sensorid});
    return true;
}

bool TRecordImport::storeShare(std::vector<Result>* results, QString* error) {
    QSqlError failure;
    const auto stored = [&](size_t k, bool added) {
        (*results)[k] = added ? Result::Imported : Result::NotStored;
    };
    if (punches_.Store(stored, &failure)) return true;
    if (error) *error = tallydb::DbErrorText(failure);
    return false;
}

QString RawRecordLine(const QString& userid, const QString& checkTime, const QString& sensorid,
                      const QString& checkType) {
    QString time = checkTime;
    if (time.endsWith(QLatin1String(" 00:00:00"))) time.chop(9);
    return userid + QLatin1Char('\t') + time + QLatin1Char('\t') + sensorid + QLatin1Char('\t') + checkType;
}

} // namespace rotaworks
