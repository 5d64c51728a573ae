// Splits and stores the lines of the record import, listing the ones it cannot take.
#include "imports/RecordImport.h"

#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "TextWidth.h"
#include "database/DbTransaction.h"
#include "imports/ImportText.h"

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
    TDbTransaction transaction(db_);
    if (!transaction.begun(error)) return false;
    std::vector<Result> results;
    QStringList share;
    share.reserve(kShare);
    std::vector<bool> undecodable;
    for (bool more = true; more;) {
        share.clear();
        undecodable.clear();
        QString readError;
        for (QString line; share.size() < kShare;) {
            bool damaged = false;
            if (!(more = next(&line, &damaged, &readError))) break;
            share << line;
            undecodable.push_back(damaged);
        }
        if (!readError.isEmpty()) {
            if (error) *error = readError;
            return false;
        }
        if (share.isEmpty()) break;
        if (!importShare(share, undecodable, &results, error)) return false;
        if (!done(share, results)) break;
    }
    return transaction.commit(error);
}

bool TRecordImport::importShare(const QStringList& lines, const std::vector<bool>& undecodable,
                                std::vector<Result>* results, QString* error) {
    results->assign(size_t(lines.size()), Result::Imported);
    QSqlError failure;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        Result& result = (*results)[size_t(k)];
        if (HasNulCharacter(lines[k])) {
            result = Result::Invalid;
            continue;
        }
        const RecordLine r = SplitRecordLine(lines[k]);
        bool known = false;
        if (!punches_.IsEmployee(r.Userid, &known, &failure)) {
            if (error) *error = tallydb::DbErrorText(failure);
            return false;
        }
        if (!known) {
            result = Result::UnknownEmployee;
            continue;
        }
        const QString time = RecordTimeText(r.Checktime);
        // Both engines refuse a text wider than its column alike (the file would store it whole).
        if (time.isEmpty() || undecodable[size_t(k)] || IsTooLongLine(lines[k]) ||
            tallydb::FindTooLongText(
                QStringLiteral("Checkinout"),
                {{QStringLiteral("CheckType"), r.Checktype}, {QStringLiteral("Sensorid"), r.Sensorid}},
                nullptr, nullptr)) {
            result = Result::NotStored;
            continue;
        }
        punches_.Add(size_t(k), {r.Userid, time, r.Checktype, r.Sensorid});
    }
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
