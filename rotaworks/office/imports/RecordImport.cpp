// Splits and stores the lines of the record import, listing the ones it cannot take.
#include "imports/RecordImport.h"

#include "Database.h"
#include "DateText.h"
#include "SqlDialect.h"
#include "database/DbTransaction.h"
#include "imports/ImportText.h"

#include <QRegularExpression>
#include <QSqlError>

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
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.capturedLength(4) > 0
                           ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                           : QTime(0, 0);
    if (!date.isValid() || !time.isValid()) return {};
    return platform::DateTimeText(QDateTime(date, time));
}

TRecordImport::TRecordImport(QSqlDatabase db) : db_(db), findUser_(db), insert_(db) {}

TRecordImport::~TRecordImport() = default;

bool TRecordImport::Begin(QString* error) {
    transaction_ = std::make_unique<TDbTransaction>(db_);
    if (!transaction_->begun(error)) return false;
    if (!findUser_.prepare(QStringLiteral("SELECT Userid FROM Userinfo WHERE Userid = :Userid")) ||
        !insert_.prepare(platform::InsertIgnoringDuplicates(
            QStringLiteral("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) "
                           "VALUES (:Userid, :CheckTime, :CheckType, :Sensorid)")))) {
        if (error)
            *error =
                findUser_.lastError().isValid() ? findUser_.lastError().text() : insert_.lastError().text();
        return false;
    }
    return true;
}

TRecordImport::Result TRecordImport::ImportLine(const QString& line, QString* error) {
    const RecordLine r = SplitRecordLine(line);
    findUser_.bindValue(QStringLiteral(":Userid"), r.Userid);
    if (!findUser_.exec()) {
        if (error) *error = findUser_.lastError().text();
        return Result::Failed;
    }
    const bool known = findUser_.next();
    findUser_.finish();
    if (!known) return Result::UnknownEmployee;
    const QString time = RecordTimeText(r.Checktime);
    if (time.isEmpty()) return Result::Invalid;
    insert_.bindValue(QStringLiteral(":Userid"), r.Userid);
    insert_.bindValue(QStringLiteral(":CheckTime"), time);
    insert_.bindValue(QStringLiteral(":CheckType"), r.Checktype);
    insert_.bindValue(QStringLiteral(":Sensorid"), r.Sensorid);
    switch (platform::ExecInsert(insert_)) {
    case platform::InsertOutcome::Stored:
        return Result::Imported;
    case platform::InsertOutcome::Duplicate:
        return Result::Duplicate;
    case platform::InsertOutcome::Failed:
        break;
    }
    if (error) *error = insert_.lastError().text();
    return Result::Failed;
}

bool TRecordImport::Commit(QString* error) {
    if (!transaction_) return false;
    const bool ok = transaction_->commit(error);
    transaction_.reset();
    return ok;
}

QString RawRecordLine(const QString& userid, const QString& checkTime, const QString& sensorid,
                      const QString& checkType) {
    QString time = checkTime;
    if (time.endsWith(QLatin1String(" 00:00:00"))) time.chop(9);
    return userid + QLatin1Char('\t') + time + QLatin1Char('\t') + sensorid + QLatin1Char('\t') + checkType;
}

} // namespace rotaworks
