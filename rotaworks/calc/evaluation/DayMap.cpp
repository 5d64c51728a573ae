// The daily symbol map of an employee and the lookups the evaluation and reports make in it.
#include "evaluation/DayMap.h"

#include "tables/CalcTime.h"

#include <cmath>

namespace rotaworks {

namespace {

const QString kNormal = QStringLiteral("/");

// The symbol of a slot by its result code.
QString codeSymbol(int AbnorFlag) {
    switch (AbnorFlag) {
    case -1:
        return QString();
    case 1:
        return QStringLiteral(">");
    case 2:
        return QStringLiteral("<");
    case 3:
        return QStringLiteral("-");
    case 4:
        return QStringLiteral("[");
    case 5:
        return QStringLiteral("]");
    default:
        return kNormal;
    }
}

// Day index 1..31 of `date` in the map starting at From; 0 when outside (or no date).
int dayIndex(QStringView date, QDate From) {
    const auto d = calctime::parseDate(date.left(10));
    if (!d) return 0;
    const qint64 k = d->toJulianDay() - From.toJulianDay() + 1;
    return k >= 1 && k <= 31 ? int(k) : 0;
}

} // namespace

QString FormatLongDuration(double Value) {
    const qint64 ms = std::llround(std::fabs(Value) * 86400000.0);
    const qint64 seconds = ms / 1000;
    const qint64 hours = seconds / 3600;
    return QStringLiteral("%1:%2")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(calctime::clockText(seconds).mid(3));
}

QString GetLeaveClassName(int Classid, const QList<LeaveClassRow>& leaveClasses) {
    for (const LeaveClassRow& c : leaveClasses)
        if (c.Classid == Classid) return c.Classname;
    return QString();
}

QString GetLeaveSymbol(const QString& Name, const QList<LeaveClassRow>& leaveClasses) {
    for (const LeaveClassRow& c : leaveClasses)
        if (c.Classname.startsWith(Name, Qt::CaseInsensitive)) return c.Showas;
    return QStringLiteral("L");
}

QString DayColumnTitle(QDate From, int N) {
    return calctime::dateText(From.addDays(N)).mid(8, 2);
}

QString ItemUnitCaption(int Item, const TRuleSet& Rule, const CalcTexts& texts) {
    if (Item < 0 || Item >= int(Rule.size())) return QString();
    const TRULE& r = Rule[size_t(Item)];
    if (r.Istimes) return texts.Times;
    switch (r.Units) {
    case 0:
        return texts.Minute;
    case 1:
        return texts.Hour;
    case 2:
        return texts.Day;
    default:
        return QString();
    }
}

void BuildDayMap(const QList<MemTab>& memTab, const QList<MemAbnor>& memAbnor, QDate From,
                 const QList<LeaveClassRow>& leaveClasses, const CalcTexts& texts, MemDay& day) {
    for (const MemTab& slot : memTab) {
        if (slot.UDate.isEmpty()) continue;
        const int k = dayIndex(slot.UDate, From);
        if (k == 0) break;
        QString symbol;
        if (!slot.Memo.isEmpty())
            symbol =
                slot.Memo == texts.Beaway ? QStringLiteral("BL") : GetLeaveSymbol(slot.Memo, leaveClasses);
        else
            symbol = codeSymbol(slot.AbnorFlag);
        if (slot.IsOverTime && symbol == kNormal) symbol = QStringLiteral("+");
        // An abnormal, leave or overtime symbol replaces "/"; "/" and nothing never replace a symbol.
        SmallText& cell = day.Day[size_t(k - 1)];
        if (cell.isEmpty() || (!symbol.isEmpty() && symbol != kNormal)) cell = symbol;
    }

    // Other abnormalities that carry the overtime text mark their day as overtime.
    for (const MemAbnor& row : memAbnor) {
        if (row.Abnorshow != texts.RecordAbnor3) continue;
        const int k = dayIndex(row.Begintime, From);
        if (k == 0) break;
        SmallText& cell = day.Day[size_t(k - 1)];
        if (cell.isEmpty() || cell == kNormal) cell = QStringLiteral("+");
    }
}

} // namespace rotaworks
