// Splits and stores the lines of the record import, listing the ones it cannot take.
#include "imports/RecordImport.h"

#include "Clock.h"
#include "DateText.h"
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
    return platform::DateTimeText(QDateTime(date, time));
}

TRecordImport::TRecordImport(QSqlDatabase db)
    : db_(db), punches_(db, {QStringLiteral("Userid"), QStringLiteral("CheckTime"), QStringLiteral("CheckType"),
                             QStringLiteral("Sensorid")}) {}

bool TRecordImport::Run(const QStringList& lines, const ShareDone& done, QString* error) {
    TDbTransaction transaction(db_);
    if (!transaction.begun(error)) return false;
    std::vector<Result> results;
    for (qsizetype first = 0; first < lines.size(); first += kShare) {
        if (!importShare(lines, first, &results, error)) return false;
        done(first, results);
    }
    return transaction.commit(error);
}

bool TRecordImport::importShare(const QStringList& lines, qsizetype first, std::vector<Result>* results,
                                QString* error) {
    const qsizetype count = std::min(kShare, lines.size() - first);
    results->assign(size_t(count), Result::Imported);
    QSqlError failure;
    for (qsizetype k = 0; k < count; ++k) {
        const RecordLine r = SplitRecordLine(lines[first + k]);
        bool known = false;
        if (!punches_.IsEmployee(r.Userid, &known, &failure)) {
            if (error) *error = failure.text();
            return false;
        }
        Result& result = (*results)[size_t(k)];
        if (!known) {
            result = Result::UnknownEmployee;
            continue;
        }
        const QString time = RecordTimeText(r.Checktime);
        if (time.isEmpty()) {
            result = Result::Invalid;
            continue;
        }
        punches_.Add(size_t(k), {r.Userid, time, r.Checktype, r.Sensorid});
    }
    const auto stored = [&](size_t k, bool added) { (*results)[k] = added ? Result::Imported : Result::Duplicate; };
    if (punches_.Store(stored, &failure)) return true;
    if (error) *error = failure.text();
    return false;
}

QString RawRecordLine(const QString& userid, const QString& checkTime, const QString& sensorid,
                      const QString& checkType) {
    QString time = checkTime;
    if (time.endsWith(QLatin1String(" 00:00:00"))) time.chop(9);
    return userid + QLatin1Char('\t') + time + QLatin1Char('\t') + sensorid + QLatin1Char('\t') + checkType;
}

} // namespace rotaworks
