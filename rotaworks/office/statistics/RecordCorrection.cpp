// The review of classified punches: the marks an operator sets and the filters of the grids.
#include "statistics/RecordCorrection.h"

#include "Clock.h"
#include "DateText.h"
#include "database/DbTransaction.h"
#include "records/PunchEdit.h"
#include "widgets/OfficeBoxes.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {

// Turns an operator's mark into an action number and writes that action back to the stored punch.
// DisposeAction and DisposeMark convert between text and number, ActionCheckType supplies the
// letter to store, and SaveRecordChange logs and applies the action in one transaction before
// updating the view row. RecordShown and SlotShown only test rows already in memory. Marks and
// error texts are matched as text, so rows and filters must use the same ReviewTexts. The letters
// here stand in the order of actions 1 to 6.
const char kTypes[] = "IOio01";

RecordSave failed(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return RecordSave::Failed;
}

} // namespace

ReviewTexts ReviewTexts::Current() {
    ReviewTexts t;
    t.DisposeRecord = MainSettings.DisposeRecord;
    t.CheckTypeText = MainSettings.CheckTypeText;
    // The order is fixed: index 0 is the normal text that SaveRecordChange writes, and RecordShown
    // pairs each index with a filter item. Keys count from 1, so index 0 reads RecordErrorType1.
    static const char16_t* defaults[5] = {u"正常记录", u"重复记录", u"无效记录", u"状态错误", u"手工处理"};
    for (int i = 0; i < 5; ++i)
        t.RecordErrorType[size_t(i)] =
            ResText(QStringLiteral("RecordErrorType%1").arg(i + 1), QString::fromUtf16(defaults[i]));
    t.Whys = ResText(QStringLiteral("RecordEditWhys3"), QStringLiteral(u"考勤数据审核"));
    return t;
}

int DisposeAction(const QString& Disposeplan, const ReviewTexts& texts) {
    if (Disposeplan == texts.DisposeRecord) return 0;
    // The size test allows for a caption list shorter than six. A match on the third caption, k =
    // 2, gives action 3, which ActionCheckType turns into 'i'.
    for (int k = 0; k < 6 && k < texts.CheckTypeText.size(); ++k)
        if (Disposeplan == texts.CheckTypeText[k]) return k + 1;
    return -1;
}

QString DisposeMark(int action, const ReviewTexts& texts) {
    if (action == 0) return texts.DisposeRecord;
    if (action >= 1 && action <= 6 && action <= texts.CheckTypeText.size())
        return texts.CheckTypeText[action - 1];
    return QString();
}

QString ActionCheckType(int action) {
    // The range test also keeps action 0, a deletion, from indexing before the array.
    return action >= 1 && action <= 6 ? QString(QLatin1Char(kTypes[action - 1])) : QString();
}

RecordSave SaveRecordChange(QSqlDatabase& db, MemRecord& row, int action, const ReviewTexts& texts,
                            const QString& opName, QString* error) {
    // The -1 that DisposeAction gives for an unmarked row ends here as Missing, before the
    // database is touched.
    if (action < 0 || action > 6) return RecordSave::Missing;
    QSqlQuery find(db);
    QSqlQuery log(db);
    QSqlQuery change(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return RecordSave::Failed;
    if (!find.prepare(QStringLiteral("SELECT CheckType FROM Checkinout WHERE Userid = ? AND CheckTime = ?")))
        return failed(find, error);
    find.addBindValue(QString(row.Ucode));
    find.addBindValue(QString(row.Checktime));
    if (!find.exec()) return failed(find, error);
    if (!find.next()) return RecordSave::Missing;
    // The type for the log comes from the stored punch, not from the view row, which may no longer
    // agree with it.
    const QVariant oldType = find.value(0);
    find.finish();

    if (!log.prepare(
            QStringLiteral("INSERT INTO CheckLog (Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, "
                           "OPname, DTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return failed(log, error);
    log.addBindValue(QString(row.Ucode));
    log.addBindValue(QString(row.Checktime));
    log.addBindValue(oldType);
    log.addBindValue(QString(row.Sensorid));
    log.addBindValue(int(action == 0 ? PunchDeleted : PunchTypeChanged));
    log.addBindValue(texts.Whys);
    log.addBindValue(opName);
    log.addBindValue(platform::DateTimeText(platform::now()));
    if (!log.exec()) return failed(log, error);

    if (!change.prepare(action == 0
                            ? QStringLiteral("DELETE FROM Checkinout WHERE Userid = ? AND CheckTime = ?")
                            : QStringLiteral("UPDATE Checkinout SET CheckType = ?, Checked = 1 WHERE "
                                             "Userid = ? AND CheckTime = ?")))
        return failed(change, error);
    // The UPDATE has one placeholder more than the DELETE, and it comes first. Action 5 binds '0',
    // employee, time; action 0 binds only employee and time.
    if (action != 0) change.addBindValue(ActionCheckType(action));
    change.addBindValue(QString(row.Ucode));
    change.addBindValue(QString(row.Checktime));
    if (!change.exec()) return failed(change, error);
    if (!tx.commit(error)) return RecordSave::Failed;

    // The row changes only after the commit, so a failed save leaves its mark in place for another
    // try.
    if (action != 0) {
        row.Utype = ActionCheckType(action);
        row.Utypename = DisposeMark(action, texts);
        row.Disposeplan.clear();
        row.Errorshow = texts.RecordErrorType[0];
    }
    return RecordSave::Saved;
}

bool RecordShown(const MemRecord& row, const std::array<bool, 5>& checked, const ReviewTexts& texts) {
    bool all = true;
    for (const bool c : checked)
        all = all && c;
    // This is more than a shortcut: a row whose error text is none of the five is shown only here.
    // With no item checked, every row is hidden.
    if (all) return true;
    for (size_t i = 0; i < 5; ++i)
        if (checked[i] && row.Errorshow == texts.RecordErrorType[i]) return true;
    return false;
}

bool SlotShown(const MemUClass& slot, const std::array<bool, 8>& checked) {
    bool all = true;
    for (const bool c : checked)
        all = all && c;
    if (all) return true;
    // The order must match the first six filter items. Several kinds can hold at once, such as
    // late and early, and one checked kind is enough.
    const bool kinds[6] = {slot.AbnorFlag == 0, !slot.TLate.isEmpty(), !slot.TEarly.isEmpty(),
                           slot.IsNowork,       slot.IsNoIn,           slot.IsNoOut};
    bool kind = false;
    for (size_t i = 0; i < 6; ++i)
        kind = kind || (checked[i] && kinds[i]);
    if (!kind) return false;
    // The last two items only exclude. With just late and overtime checked, a late overtime slot
    // stays, a late floating slot goes, and an overtime slot with none of the checked kinds was
    // already dropped above.
    if (!checked[6] && slot.IsOverTime) return false;
    if (!checked[7] && slot.IsFreeTime) return false;
    return true;
}

} // namespace rotaworks
