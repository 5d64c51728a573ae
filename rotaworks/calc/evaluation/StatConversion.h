// Converts measured quantities into the units and steps of the statistic items, and rounds totals.
#pragma once

// The unit arithmetic of the statistics: a measured quantity converted into the unit of its statistic
// item and brought to the item's smallest step as its rule says, the rounding of an employee's totals,
// and the kind of a day (workday, weekend, holiday) that picks the overtime rate.

#include "input/BasePar.h"
#include "input/CalcInput.h"
#include "tables/WorkTables.h"

#include <QDate>
#include <QList>
#include <optional>
#include <vector>

namespace rotaworks {

// Units of a value handed to ConvertItemValue.
namespace FromUnit {
enum : int { Minutes = 0, Days = 1, Workdays = 2 };
}

// y brought to a multiple of MinUnit: SRControl 0 down, 1 up, 2 to the nearest (halfway to even).
// Empty for any other SRControl. A MinUnit of 0 or less leaves y as it is (no step to round to).
std::optional<double> RoundToMinUnit(double y, double MinUnit, int SRControl);

class StatRules {
public:
    StatRules(const TRuleSet& Rule, int Workdaylong) : Rule_(Rule), Workdaylong_(Workdaylong) {}

    const TRULE& rule(int Item) const { return Rule_[size_t(Item)]; }

    // Value (in FromUnit) in the unit of item Item, rounded to the item's step unless the rule rounds
    // only the total (Isaddup, never for Leave). 0 for an unknown unit or rounding mode, and for a
    // conversion to or from workdays while a workday has no length.
    double ConvertItemValue(double Value, int FromUnit, int Item) const;

    // Rounds the item totals of one employee in place, once all of them are counted.
    void RoundTotals(MemStat& totals) const;

private:
    const TRuleSet& Rule_;
    int Workdaylong_;
};

// Kind of a day: 2 holiday, 1 Saturday or Sunday, 0 any other day.
namespace DayType {
enum : int { Workday = 0, Weekend = 1, Holiday = 2 };
}

// The kind of `day` among the holidays: a holiday covers BDate up to BDate + Days - 1.
// Throws CalcError on a holiday date that does not read.
int GetDayType(QDate day, const QList<HolidayRow>& holidays);

// The kinds of the days of a range, each worked out when first asked for and kept; days outside the
// range are worked out on every asking. An unreadable holiday date fails the first asking (CalcError),
// so a run stops at the employee that needs a day's kind, not before the first one.
class DayTypes {
public:
    DayTypes(const QList<HolidayRow>& holidays, QDate FromDate, QDate ToDate);
    int GetDayType(QDate day) const;
    // "yyyy-MM-dd" (a time after the date is ignored); throws CalcError when it is no date.
    int GetDayType(const QString& date) const;

private:
    static constexpr signed char kUnknown = -1;
    QList<HolidayRow> holidays_;
    qint64 first_ = 0;
    mutable std::vector<signed char> types_;
};

// The overtime rate of a kind of day.
double DayMultiplier(int dayType, const TBasePar& BasePar);

} // namespace rotaworks
