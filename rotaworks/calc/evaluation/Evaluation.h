// What judging slots, adjusting leave and pairing punches share for one employee.
#pragma once

// What the evaluation of one employee shares between the judging of slots, the leave adjustment and
// the punch pairs: the run's parameters, the employee's running totals, and the counting rules that
// turn an occurrence into an amount of its statistic item.

#include "evaluation/StatConversion.h"
#include "input/BasePar.h"
#include "input/CalcInput.h"
#include "tables/CalcTexts.h"
#include "tables/WorkTables.h"

namespace rotaworks {

// The same for every employee of a run.
struct EvalContext {
    const TBasePar& BasePar;
    const StatRules& rules;
    const CalcTexts& texts;
    const DayTypes& dayTypes;
    const QList<LeaveClassRow>& leaveClasses;
};

// The totals of the employee under evaluation (named after their MemStat columns) and the three
// workday sums behind the attendance rate.
struct EmployeeTotals {
    MemStat stat;
    double dueDays = 0.0;      // Workday of every fixed slot
    double attendedDays = 0.0; // Workday of every fixed slot not absent, less leave
    double tripDays = 0.0;     // workdays of business trips
};

// How much one occurrence adds to the total of item Item.
class ItemCounter {
public:
    explicit ItemCounter(const EvalContext& ctx) : ctx_(ctx) {}

    // A measured occurrence with value x in unit u: 1 when the item counts occurrences.
    double measured(int Item, double x, int u) const;
    // An occurrence of M minutes standing for W workdays (a slot's length, or the part leave covers).
    double amount(int Item, double M, double W) const;
    double slotLength(int Item, const MemTab& slot) const {
        return amount(Item, slot.WorkLong, slot.Workday);
    }

    // Overtime of x days at the rate of dayType, weighted after the conversion.
    void overtimeAfter(EmployeeTotals& t, double x, int dayType) const;
    // Overtime of x in unit u at the rate of dayType, weighted before the conversion.
    void overtimeBefore(EmployeeTotals& t, double x, int u, int dayType) const;

private:
    void addOvertime(EmployeeTotals& t, double y, int dayType) const;
    const EvalContext& ctx_;
};

} // namespace rotaworks
