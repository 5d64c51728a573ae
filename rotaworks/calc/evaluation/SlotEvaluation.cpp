// Judges every slot of an employee: absence, lateness, early leaving, missing punches, overtime.
#include "evaluation/SlotEvaluation.h"

#include "evaluation/DayMap.h"
#include "evaluation/LeaveAdjustment.h"
#include "tables/CalcTime.h"
#include "tables/DecimalRound.h"

#include <algorithm>

namespace rotaworks {

using namespace calctime;

namespace {

// Seconds of floating work from which evaluateFloating takes off an hour.
constexpr qint64 kEightHours = 8 * 3600;
constexpr double kDaySeconds = 86400.0;
constexpr int kClockWidth = 8; // TLate, TEarly and TAdd keep 8 characters

// Reads one of the slot's stored times; an unreadable text ends the evaluation with a CalcError
// naming the slot's date and time table, so callers can subtract the result without checking it.
Moment readMoment(const MemTab& slot, const QString& text) {
    const auto m = parseMoment(text);
    if (!m)
        throw CalcError(
            QStringLiteral("slot %1 %2: \"%3\" is not a date and time").arg(slot.UDate, slot.TimeName, text));
    return *m;
}

Moment readPunch(const MemRecord& row) {
    const QString text = row.Checktime;
    const auto m = parseMoment(text);
    if (!m)
        throw CalcError(
            QStringLiteral("punch of %1: \"%2\" is not a date and time").arg(QString(row.Ucode), text));
    return *m;
}

// Judges the slots of one employee one after another. Each verdict lands in two places: the flags
// and texts of the slot itself, and the running sums in the totals, which the judge holds by
// reference and which must therefore outlive it.
class SlotJudge {
public:
    SlotJudge(const EvalContext& ctx, EmployeeTotals& t) : ctx_(ctx), count_(ctx), t_(t) {}

    void evaluate(MemTab& slot) {
        if (slot.IsFreeTime)
            evaluateFloating(slot);
        else
            evaluateFixed(slot);
    }

private:
    // AbnorFlag holds a single verdict, so a sign-out verdict (2 or 5) replaces a sign-in verdict
    // (1 or 4). TLate, TEarly, IsNoIn and IsNoOut still keep both sides.
    void evaluateFixed(MemTab& s) {
        const TBasePar& par = ctx_.BasePar;
        MemStat& stat = t_.stat;
        // Added before the absence check, so an absent slot counts as due but never reaches the
        // attendedDays sum below.
        t_.dueDays += s.Workday;
        stat.Normal += count_.slotLength(RuleItem::Normal, s);

        const bool hasIn = !s.AOntime.isEmpty();
        const bool hasOut = !s.AOfftime.isEmpty();
        // Absent means no punch at all, or a required punch missing while its Noclockin or
        // Noclockout setting is off. With the setting on, the slot goes on and the missing side is
        // charged a fixed time further down.
        if ((!hasIn && !hasOut) || (!hasIn && s.OnFlag && !par.Noclockin) ||
            (!hasOut && s.OffFlag && !par.Noclockout)) {
            s.IsNowork = true;
            s.AbnorFlag = 3;
            stat.Absenttime += count_.slotLength(RuleItem::Absent, s);
            return;
        }

        const int dayType = ctx_.dayTypes.GetDayType(s.UDate);
        // Takes seconds. Worktime loses them as hours here, ahead of the slot's full length being
        // added: 900 seconds late on a 480-minute slot gives -0.25 + 8.0 = 7.75 hours.
        const auto late = [&](qint64 d) {
            s.TLate = clockText(d);
            s.AbnorFlag = 1;
            stat.Worktime -= double(d) / 3600.0;
            stat.Latetime += count_.measured(RuleItem::Late, double(d) / kDaySeconds, FromUnit::Days);
        };
        const auto early = [&](qint64 d) {
            s.TEarly = clockText(d);
            s.AbnorFlag = 2;
            stat.Worktime -= double(d) / 3600.0;
            stat.Earlytime += count_.measured(RuleItem::Early, double(d) / kDaySeconds, FromUnit::Days);
        };

        // Sign-in: late beyond the allowance, or overtime when far enough before the start.
        qint64 before = 0;
        if (hasIn) {
            const qint64 d = readMoment(s, s.AOntime) - readMoment(s, s.OnTime);
            const qint64 threshold = qint64(par.OvertimeIn) * 60;
            // The allowance only decides whether the sign-in is late; the whole delay is then
            // charged. With LateTime 5, a sign-in 7 minutes after the start counts 420 seconds,
            // not 120.
            if (d > qint64(s.LateTime) * 60) {
                late(d);
            } else if (par.IsovertimeIn && d < -threshold) {
                // With OvertimeIn 30 and a sign-in 40 minutes early, d is -2400 and the threshold
                // 1800: DeductIn leaves 600 seconds of overtime, otherwise all 2400 count.
                before = par.DeductIn ? -d - threshold : -d;
                s.TAdd = clockText(before);
                count_.overtimeAfter(t_, double(before) / kDaySeconds, dayType);
            }
        } else if (s.OnFlag) {
            // Reached only with Noclockin set, as the slot would be absent otherwise. There is no
            // punch to measure, so the configured minutes are charged.
            late(qint64(par.Latetime) * 60);
        } else {
            // The sign-in is not required here, so its lack is flagged and counted without taking
            // time off.
            s.IsNoIn = true;
            s.AbnorFlag = 4;
            ++stat.Noin;
        }

        // Sign-out: early before the allowance, or overtime when far enough after the end.
        if (hasOut) {
            // The operands are swapped against the sign-in, so a positive d again means time
            // missed: leaving at 16:40 for an end of 17:00 gives 1200.
            const qint64 d = readMoment(s, s.OffTime) - readMoment(s, s.AOfftime);
            const qint64 threshold = qint64(par.Overtime) * 60;
            if (d > qint64(s.EarlyTime) * 60) {
                early(d);
            } else if (par.Isovertime && d < -threshold) {
                const qint64 after = par.DeductOut ? -d - threshold : -d;
                // The text shows both ends together, but only the part after the end is counted
                // below, because the part before the start was counted at the sign-in.
                s.TAdd = clockText(before + after);
                count_.overtimeAfter(t_, double(after) / kDaySeconds, dayType);
            }
        } else if (s.OffFlag) {
            early(qint64(par.Leavetime) * 60);
        } else {
            s.IsNoOut = true;
            s.AbnorFlag = 5;
            ++stat.Noout;
        }

        t_.attendedDays += s.Workday;
        stat.Actual += count_.slotLength(RuleItem::Normal, s);
        if (!s.IsOverTime) {
            stat.Worktime += double(s.WorkLong) / 60.0;
            return;
        }
        // From here the slot as a whole is overtime. Counted by times, it adds 1 whatever its
        // length.
        const TRULE& rule = ctx_.rules.rule(RuleItem::Overtime);
        if (rule.Istimes) {
            stat.Overtime += 1.0;
            return;
        }
        const double m = DayMultiplier(dayType, par);
        // Replaces any TAdd written for early or late punches with the slot's own length, WorkLong
        // minutes turned into days and weighted by the day type.
        s.TAdd = FormatLongDuration(double(s.WorkLong) * m / 1440.0).left(kClockWidth);
        if (rule.Units == 2)
            count_.overtimeBefore(t_, s.Workday, FromUnit::Workdays, dayType);
        else
            count_.overtimeBefore(t_, s.WorkLong, FromUnit::Minutes, dayType);
    }

    // A floating slot is measured purely from its two punches. With either one missing it is only
    // flagged -1 and adds nothing to the totals.
    void evaluateFloating(MemTab& s) {
        if (s.AOntime.isEmpty() || s.AOfftime.isEmpty()) {
            s.AbnorFlag = -1;
            return;
        }
        qint64 w = readMoment(s, s.AOfftime) - readMoment(s, s.AOntime);
        if (w >= kEightHours) w -= 3600; // a break of an hour in a long day
        if (!s.IsOverTime) {
            t_.stat.Worktime += double(w) / 3600.0;
            return;
        }
        const int dayType = ctx_.dayTypes.GetDayType(s.UDate);
        const double m = DayMultiplier(dayType, ctx_.BasePar);
        const double days = double(w) / kDaySeconds;
        s.TAdd = FormatLongDuration(days * m).left(kClockWidth);
        const TRULE& rule = ctx_.rules.rule(RuleItem::Overtime);
        if (rule.Istimes) {
            t_.stat.Overtime += 1.0;
        } else if (rule.Units == 2) {
            // The worked share of the slot's length times its workdays; a slot without length has none.
            const double workdays = s.WorkLong > 0 ? days * 1440.0 / s.WorkLong * s.Workday : 0.0;
            // Four hours worked in a slot of 480 minutes and one workday give 240 / 480 * 1 = 0.5
            // workdays.
            count_.overtimeBefore(t_, workdays, FromUnit::Workdays, dayType);
        } else {
            count_.overtimeBefore(t_, days, FromUnit::Days, dayType);
        }
    }

    const EvalContext& ctx_;
    ItemCounter count_;
    EmployeeTotals& t_;
};

// Free-overtime pairs ("i" then "o") and going-out pairs ("0" then "1") of the employee's punches.
void CountPairs(const QList<MemRecord>& memRecord, const EvalContext& ctx, EmployeeTotals& t,
                QList<MemAbnor>& memAbnor) {
    const ItemCounter count(ctx);
    const QString& deleted = ctx.texts.DisposeRecord;
    for (qsizetype i = 0; i < memRecord.size(); ++i) {
        const MemRecord& start = memRecord[i];
        const bool overtime = start.Utype == QLatin1String("i");
        const bool goingOut = start.Utype == QLatin1String("0");
        if ((!overtime && !goingOut) || start.Disposeplan == deleted) continue;
        // The following row is taken as the end candidate and used up even when its type does not
        // fit, so it is not tried as a start itself.
        ++i;
        if (i >= memRecord.size()) break;
        const MemRecord& end = memRecord[i];
        if (end.Utype != (overtime ? QLatin1String("o") : QLatin1String("1"))) continue;

        const qint64 d = readPunch(end) - readPunch(start);
        MemAbnor row;
        row.Ucode = start.Ucode;
        row.Udept = start.Udept;
        row.Uname = start.Uname;
        // The pair's punches as the punch grid shows them: one at exactly midnight is its date alone.
        row.Begintime = punchText(start.Checktime);
        row.Endtime = punchText(end.Checktime);
        row.Abnorshow = (overtime ? ctx.texts.RecordAbnor1 : ctx.texts.RecordAbnor2).left(20);
        row.Timelong = clockText(d);
        memAbnor.append(std::move(row));
        if (overtime) {
            // The day type comes from the starting punch, so a pair running past midnight counts
            // wholly under the day it began.
            count.overtimeAfter(t, double(d < 0 ? -d : d) / kDaySeconds,
                                ctx.dayTypes.GetDayType(start.Checktime));
        } else {
            // Time away is taken off Worktime in hours, while Awaytime receives it as the rule for
            // going out measures it.
            t.stat.Worktime -= double(d) / 3600.0;
            t.stat.Awaytime += count.measured(RuleItem::Out, double(d) / kDaySeconds, FromUnit::Days);
        }
    }
}

} // namespace

// Sets MaxFlag to 2 on the slots to judge: those without AutoClass, the AutoClass slots marked 1,
// and the last slot of a day that has no 1. Flags 0, 1, 0 become 0, 2, 0, and 0, 0, 0 become 0, 0,
// 2. Slots of one date must stand together. Run it once per build: a second pass finds no 1 left
// and would mark the last slot too.
void MarkSlotsToEvaluate(QList<MemTab>& memTab) {
    memTab.removeIf([](const MemTab& s) { return s.UDate.isEmpty(); });
    bool dayHasChoice = false;
    for (qsizetype i = 0; i < memTab.size(); ++i) {
        MemTab& s = memTab[i];
        if (i > 0 && s.UDate != memTab[i - 1].UDate) {
            if (!dayHasChoice) memTab[i - 1].MaxFlag = 2;
            dayHasChoice = false;
        }
        // Must come before the next line, which overwrites the 1 this test looks for.
        if (s.MaxFlag == 1) dayHasChoice = true;
        if (!s.AutoClass || s.MaxFlag == 1) s.MaxFlag = 2;
    }
    // The loop settles a day when the next date appears, so the final day is settled here.
    if (!memTab.isEmpty() && !dayHasChoice) memTab.last().MaxFlag = 2;
}

// The order matters: marking decides which slots are judged, and leave and punch pairs add to the
// same totals, so rounding and the attendance rate come after them.
MemStat EvaluateSlots(QList<MemTab>& memTab, const QList<MemRecord>& memRecord, const QList<LeaveRow>& leave,
                      const CalcEmployee& employee, const EvalContext& ctx, QList<MemAbnor>& memAbnor) {
    MarkSlotsToEvaluate(memTab);

    EmployeeTotals t;
    t.stat.Ucode = employee.StoredUserid;
    t.stat.Udept = employee.DeptName;
    t.stat.Uname = employee.Name;
    t.stat.LeaveClassValues.fill(0.0, ctx.leaveClasses.size());

    SlotJudge judge(ctx, t);
    for (MemTab& slot : memTab)
        if (!slot.Ucode.isEmpty() && slot.MaxFlag == 2) judge.evaluate(slot);

    ApplyLeave(memTab, leave, employee, ctx, t, memAbnor);
    CountPairs(memRecord, ctx, t, memAbnor);
    ctx.rules.RoundTotals(t.stat);

    t.stat.Worktime = FormatFixed(t.stat.Worktime, 1, 8).toDouble();
    t.stat.Attrate = AttendanceRate(t.dueDays, t.attendedDays, t.tripDays);
    return t.stat;
}

// Without due days the rate is 0, which also avoids dividing by zero. Trip days can lift the sum
// above the due days, hence the upper bound: 20 due, 20 attended and 2 on trips would give 110 and
// yields 100.
double AttendanceRate(double dueDays, double attendedDays, double tripDays) {
    if (dueDays == 0.0) return 0.0;
    return std::clamp(RoundHalfEven((attendedDays + tripDays) / dueDays * 100.0), 0.0, 100.0);
}

void CopySlotsToView(const QList<MemTab>& memTab, ViewRows<MemUClass>& memUClass) {
    for (const MemTab& s : memTab) {
        // The same condition EvaluateSlots judges by, so slots that were passed over do not reach
        // the view.
        if (s.MaxFlag != 2 || s.Ucode.isEmpty()) continue;
        memUClass.emplace_back(s);
    }
}

} // namespace rotaworks
