#pragma once

// The language texts the classification writes into the record rows, with their built-in defaults
// (section `Resource`). The program fills them from the language file before a run.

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
