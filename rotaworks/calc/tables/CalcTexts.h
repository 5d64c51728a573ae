// The language texts the calculation writes into the work tables, with their built-in defaults.
#pragma once

// The language texts of the calculation, with their built-in defaults (section `Resource`): what the
// classification and the evaluation write into the work tables, the unit captions and the texts of a
// run. The program fills them from the language file before a run.

#include <QString>
#include <array>

namespace rotaworks {

struct CalcTexts {
    // RecordErrorType1 .. RecordErrorType5: normal, repeated, invalid, type error, by hand.
    std::array<QString, 5> RecordErrorType{QStringLiteral(u"正常记录"), QStringLiteral(u"重复记录"),
                                           QStringLiteral(u"无效记录"), QStringLiteral(u"状态错误"),
                                           QStringLiteral(u"手工处理")};
    QString DisposeRecord = QStringLiteral(u"删除");
    // CheckType1 .. CheckType6: the texts of the punch types "I", "O", "i", "o", "0", "1".
    std::array<QString, 6> CheckTypeText{QStringLiteral(u"上班签到"), QStringLiteral(u"下班签退"),
                                         QStringLiteral(u"加班到"),   QStringLiteral(u"加班退"),
                                         QStringLiteral(u"外出"),     QStringLiteral(u"外出回")};

    QString RecordAbnor1 = QStringLiteral(u"自由加班"); // a free-overtime pair
    QString RecordAbnor2 = QStringLiteral(u"外出");     // a going-out pair
    QString RecordAbnor3 = QStringLiteral(u"加班");     // an other abnormality that marks a day "+"
    QString Beaway = QStringLiteral(u"公出");           // the leave type of a business trip
    QString Times = QStringLiteral(u"次");              // unit caption of an item that counts occurrences
    // Unit captions of statistic values (Syshint): hours, minutes, workdays.
    QString Hour = QStringLiteral(u"小时");
    QString Minute = QStringLiteral(u"分钟");
    QString Day = QStringLiteral(u"工作日");
    // The all-employees entry of the employee list (SelAll) and the texts of a run.
    QString SelAll = QStringLiteral(u"全部");
    QString NoUser = QStringLiteral(u"选择的部门没有员工，请重新选择！");
    QString CheckRecordCaption = QStringLiteral(u"系统进程：考勤数据审核");
    QString CheckRecordProcess1 = QStringLiteral(u"正在审核员工考勤数据，请稍等……");
    QString CheckRecordProcess2 = QStringLiteral(u"正在审核员工 %s 的考勤数据……");
    QString CheckRecordProcess3 = QStringLiteral(u"审核员工考勤数据完成！ ");

    const QString& normal() const { return RecordErrorType[0]; }
    const QString& invalid() const { return RecordErrorType[2]; }
    const QString& typeError() const { return RecordErrorType[3]; }

    // The display text of a punch type: the type text for "I", "O", "i", "o", "0", "1" (case counts),
    // any other type as it stands.
    QString TypeName(const QString& CheckType) const {
        static const QString codes = QStringLiteral("IOio01");
        if (CheckType.size() == 1) {
            const qsizetype i = codes.indexOf(CheckType[0]);
            if (i >= 0) return CheckTypeText[size_t(i)];
        }
        return CheckType;
    }
};

} // namespace rotaworks
