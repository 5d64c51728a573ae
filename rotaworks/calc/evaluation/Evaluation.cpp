// What judging slots, adjusting leave and pairing punches share for one employee.
#include "evaluation/Evaluation.h"

namespace rotaworks {

double ItemCounter::measured(int Item, double x, int u) const {
    if (ctx_.rules.rule(Item).Istimes) return 1.0;
    return ctx_.rules.ConvertItemValue(x, u, Item);
}

// M and W describe the same occurrence, and the item's unit picks which is converted: a slot of
// 480 minutes standing for 1 workday enters a day item as 1, not as 480 / 1440.
double ItemCounter::amount(int Item, double M, double W) const {
    const TRULE& r = ctx_.rules.rule(Item);
    if (r.Istimes) return 1.0;
    if (r.Units == 0 || r.Units == 1) return ctx_.rules.ConvertItemValue(M, FromUnit::Minutes, Item);
    if (r.Units == 2) return ctx_.rules.ConvertItemValue(W, FromUnit::Workdays, Item);
    // Any other unit adds nothing, just as ItemUnitCaption gives it no caption.
    return 0.0;
}

void ItemCounter::overtimeAfter(EmployeeTotals& t, double x, int dayType) const {
    if (ctx_.rules.rule(RuleItem::Overtime).Istimes) {
        // A counted occurrence skips the multiplier and addOvertime, so the day type columns stay
        // unchanged.
        t.stat.Overtime += 1.0;
        return;
    }
    const double y = ctx_.rules.ConvertItemValue(x, FromUnit::Days, RuleItem::Overtime) *
                     DayMultiplier(dayType, ctx_.BasePar);
    addOvertime(t, y, dayType);
}

void ItemCounter::overtimeBefore(EmployeeTotals& t, double x, int u, int dayType) const {
    if (ctx_.rules.rule(RuleItem::Overtime).Istimes) {
        t.stat.Overtime += 1.0;
        return;
    }
    // The weight goes in before the conversion, so any rounding there acts on the weighted time.
    const double y =
        ctx_.rules.ConvertItemValue(x * DayMultiplier(dayType, ctx_.BasePar), u, RuleItem::Overtime);
    addOvertime(t, y, dayType);
}

void ItemCounter::addOvertime(EmployeeTotals& t, double y, int dayType) const {
    switch (dayType) {
    case DayType::Holiday:
        t.stat.FOvertime += y;
        break;
    case DayType::Weekend:
        t.stat.HOvertime += y;
        break;
    // Every remaining day type lands here, so each measured amount enters exactly one column
    // besides the total.
    default:
        t.stat.WOvertime += y;
        break;
    }
    t.stat.Overtime += y;
}

} // namespace rotaworks
