// Converts measured quantities into the units and steps of the statistic items, and rounds totals.
#include "evaluation/StatConversion.h"

#include "tables/CalcTime.h"
#include "tables/DecimalRound.h"

#include <cmath>

namespace rotaworks {

std::optional<double> RoundToMinUnit(double y, double MinUnit, int SRControl) {
    if (SRControl < 0 || SRControl > 2) return std::nullopt;
    // Negating the comparison lets a NaN step leave here too, before the division.
    if (!(MinUnit > 0.0)) return y;
    // The quotient as the decimal figure it stands for, so 0.3 h at step 0.1 is 3 steps, not 2.99...
    const double q = DecimalValue(y / MinUnit);
    double n = std::trunc(q);
    if (SRControl == 1) {
        // Only a quotient with a remainder goes up: 1.2 at step 0.5 is 2.4, cut to 2 and raised to
        // 3 steps, 1.5, while 1.0 stays at 2 steps.
        if (q != n) n += 1.0;
    } else if (SRControl == 2) {
        n = RoundHalfEven(q);
    }
    // The product needs the same treatment as the quotient, since 3 * 0.1 is 0.30000000000000004
    // in binary.
    return DecimalValue(n * MinUnit);
}

double StatRules::ConvertItemValue(double Value, int FromUnit, int Item) const {
    const TRULE& r = rule(Item);
    const double day = double(Workdaylong_);
    const bool noDay = Workdaylong_ == 0;
    double y = 0.0;
    switch (FromUnit) {
    case FromUnit::Minutes:
        // With a workday of 480, 90 minutes become 90, 1.5 hours or 0.1875 workdays.
        y = r.Units == 0 ? Value : r.Units == 1 ? Value / 60.0 : r.Units == 2 && !noDay ? Value / day : 0.0;
        break;
    case FromUnit::Days:
        // These are calendar days of 24 hours: half a day is 720 minutes, 12 hours, or 1.5
        // workdays of 480.
        y = r.Units == 0             ? Value * 1440.0
            : r.Units == 1           ? Value * 24.0
            : r.Units == 2 && !noDay ? Value * 1440.0 / day
                                     : 0.0;
        break;
    case FromUnit::Workdays:
        // No noDay test is needed, as nothing is divided by the length: a zero length gives 0, and
        // workdays to workdays keeps the value.
        y = r.Units == 0 ? Value * day : r.Units == 1 ? Value * day / 60.0 : r.Units == 2 ? Value : 0.0;
        break;
    default:
        return 0.0;
    }
    // The sum is rounded later by RoundTotals. Three times 20 minutes, in hours at step 0.5 down,
    // give 1.0 that way, but 0 if each were rounded here.
    if (r.Isaddup && Item != RuleItem::Leave) return y;
    return RoundToMinUnit(y, r.MinUnit, r.SRControl).value_or(0.0);
}

void StatRules::RoundTotals(MemStat& t) const {
    const auto round = [&](double& total, int Item, bool always) {
        const TRULE& r = rule(Item);
        // Istimes is tested before `always`, so it keeps even the overtime totals unrounded.
        if (r.Istimes || !(always || r.Isaddup)) return;
        // An unknown SRControl leaves the total unchanged here, whereas ConvertItemValue turns it
        // into 0.
        if (const auto v = RoundToMinUnit(total, r.MinUnit, r.SRControl)) total = *v;
    };
    round(t.Normal, RuleItem::Normal, false);
    round(t.Actual, RuleItem::Normal, false);
    round(t.Latetime, RuleItem::Late, false);
    round(t.Earlytime, RuleItem::Early, false);
    round(t.Busyleave, RuleItem::BLeave, false);
    round(t.Leave, RuleItem::Leave, false);
    round(t.Absenttime, RuleItem::Absent, false);
    round(t.Awaytime, RuleItem::Out, false);
    // Overtime is rounded as a total whether or not each occurrence was.
    for (double* total : {&t.Overtime, &t.Freeovertime, &t.WOvertime, &t.HOvertime, &t.FOvertime})
        round(*total, RuleItem::Overtime, true);
}

int GetDayType(QDate day, const QList<HolidayRow>& holidays) {
    const qint64 d = day.toJulianDay();
    for (const HolidayRow& h : holidays) {
        const auto begin = calctime::parseDate(h.BDate);
        if (!begin) throw CalcError(QStringLiteral("Holiday.BDate: \"%1\" is not a date").arg(h.BDate));
        const qint64 b = begin->toJulianDay();
        // Three days from 1 May cover 1 to 3 May, and Days 0 covers nothing. Returning here puts a
        // holiday before the weekend test.
        if (b <= d && b + h.Days > d) return DayType::Holiday;
    }
    return day.dayOfWeek() >= 6 ? DayType::Weekend : DayType::Workday;
}

DayTypes::DayTypes(const QList<HolidayRow>& holidays, QDate FromDate, QDate ToDate) : holidays_(holidays) {
    // The table then stays empty, and every day asked for takes the uncached way.
    if (!FromDate.isValid() || !ToDate.isValid() || ToDate < FromDate) return;
    first_ = FromDate.toJulianDay();
    types_.assign(size_t(ToDate.toJulianDay() - first_ + 1), kUnknown);
}

int DayTypes::GetDayType(QDate day) const {
    const qint64 i = day.toJulianDay() - first_;
    if (i < 0 || i >= qint64(types_.size())) return rotaworks::GetDayType(day, holidays_);
    signed char& type = types_[size_t(i)];
    // The qualified name calls the free function. If it throws, the entry stays kUnknown and the
    // next asking tries again.
    if (type == kUnknown) type = static_cast<signed char>(rotaworks::GetDayType(day, holidays_));
    return type;
}

int DayTypes::GetDayType(const QString& date) const {
    const auto day = calctime::parseDate(QStringView(date).left(10));
    if (!day) throw CalcError(QStringLiteral("\"%1\" is not a date").arg(date));
    return GetDayType(*day);
}

double DayMultiplier(int dayType, const TBasePar& BasePar) {
    // HOvertime is the weekend rate and FOvertime the holiday rate; any other kind gets the
    // workday rate.
    switch (dayType) {
    case DayType::Holiday:
        return BasePar.FOvertime;
    case DayType::Weekend:
        return BasePar.HOvertime;
    default:
        return BasePar.WOvertime;
    }
}

} // namespace rotaworks
