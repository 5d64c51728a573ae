// Lays leave and business trips over an employee's evaluated slots and takes back what they explain.
#include "evaluation/LeaveAdjustment.h"

#include "evaluation/DayMap.h"
#include "tables/CalcTime.h"
#include "tables/DecimalRound.h"

#include <algorithm>
#include <vector>

namespace rotaworks {

using namespace calctime;

namespace {

constexpr int kMemoWidth = 20;

Moment readLeaveTime(const LeaveRow& row, const QString& text) {
    const auto m = parseMoment(text);
    if (!m)
        throw CalcError(QStringLiteral("UserLeave %1 of %2: \"%3\" is not a date and time")
                            .arg(row.Lsh)
                            .arg(row.Userid, text));
    return *m;
}

Moment readSlotTime(const MemTab& slot, const QString& text) {
    const auto m = parseMoment(text);
    if (!m)
        throw CalcError(
            QStringLiteral("slot %1 %2: \"%3\" is not a date and time").arg(slot.UDate, slot.TimeName, text));
    return *m;
}

// What the leave adjustment remembers of each slot across the records.
struct SlotState {
    Moment on = 0, off = 0;
    bool removed = false;   // a floating slot a record covered
    bool absent = false;    // absent as the evaluation judged it, before any record
    bool daysTaken = false; // its workdays have left the attended workdays
    // What the evaluation counted for the slot that no record has taken back yet: its absence when
    // absent, else its attendance. Records that together cover more than the slot's length (a day
    // with a break, split between a trip and a leave) take no more than this.
    double left = 0.0;
};

class LeaveJudge {
public:
    LeaveJudge(const EvalContext& ctx, EmployeeTotals& t) : count_(ctx), t_(t) {}

    // Lays one record over one slot it covers; m, w: the covered minutes and workdays.
    void cover(MemTab& s, SlotState& state, const QString& LeaveType, Moment begin, Moment B, Moment E,
               double& m, double& w) {
        s.AbnorFlag = 0;
        s.Memo = (s.Memo.isEmpty() ? LeaveType : s.Memo + QLatin1Char(';') + LeaveType).left(kMemoWidth);

        const bool startsInside = state.on <= B;
        const bool endsInside = state.off >= E;
        const bool wholeSlot = !startsInside && !endsInside;
        if (wholeSlot) {
            m = s.WorkLong;
            w = s.Workday;
        } else {
            const Moment to = endsInside ? E : state.off;
            const Moment from = startsInside ? begin : state.on;
            m = double(to - from) / 60.0;
            // A slot without length has no share to measure: once covered, it counts whole.
            w = s.WorkLong > 0 ? s.Workday * m / s.WorkLong : 0.0;
            if (m > s.WorkLong) {
                m = s.WorkLong;
                w = s.Workday;
            }
        }

        if (startsInside && endsInside) {
            if (!state.absent && s.TLate.isEmpty() && s.TEarly.isEmpty()) t_.stat.Worktime -= m / 60.0;
            state.on == B ? excuseIn(s, m) : flagIn(s);
            state.off == E ? excuseOut(s, m) : flagOut(s);
        } else if (startsInside) {
            excuseOut(s, m);
            state.on == B ? excuseIn(s, m) : flagIn(s);
        } else if (endsInside) {
            excuseIn(s, m);
            state.off == E ? excuseOut(s, m) : flagOut(s);
        } else {
            excuseOut(s, m);
            excuseIn(s, m);
        }

        // The covered time leaves the absence of a slot judged absent, else the attendance, never
        // more than the slot counted there; the slot's workdays leave the attended workdays once,
        // however many records cover it.
        const double taken =
            std::min(count_.amount(state.absent ? RuleItem::Absent : RuleItem::Normal, m, w), state.left);
        state.left -= taken;
        if (state.absent) {
            s.IsNowork = false;
            t_.stat.Absenttime -= taken;
        } else {
            if (!state.daysTaken) t_.attendedDays -= s.Workday;
            state.daysTaken = true;
            t_.stat.Actual -= taken;
        }
    }

private:
    void excuseIn(MemTab& s, double m) {
        if (s.IsNoIn) {
            s.IsNoIn = false;
            --t_.stat.Noin;
        }
        if (!s.TLate.isEmpty()) {
            const double late = double(readClock(s, s.TLate));
            t_.stat.Worktime += late / 3600.0 - m / 60.0;
            t_.stat.Latetime -= count_.measured(RuleItem::Late, late / 86400.0, FromUnit::Days);
            s.TLate.clear();
        }
    }
    void excuseOut(MemTab& s, double m) {
        if (s.IsNoOut) {
            s.IsNoOut = false;
            --t_.stat.Noout;
        }
        if (!s.TEarly.isEmpty()) {
            const double early = double(readClock(s, s.TEarly));
            t_.stat.Worktime += early / 3600.0 - m / 60.0;
            t_.stat.Earlytime -= count_.measured(RuleItem::Early, early / 86400.0, FromUnit::Days);
            s.TEarly.clear();
        }
    }
    void flagIn(MemTab& s) {
        if (!s.AOntime.isEmpty() || s.IsNoIn) return;
        s.IsNoIn = true;
        s.AbnorFlag = 4;
        ++t_.stat.Noin;
    }
    void flagOut(MemTab& s) {
        if (!s.AOfftime.isEmpty() || s.IsNoOut) return;
        s.IsNoOut = true;
        s.AbnorFlag = 5;
        ++t_.stat.Noout;
    }
    static qint64 readClock(const MemTab& s, const QString& text) {
        const auto c = parseClock(text);
        if (!c)
            throw CalcError(
                QStringLiteral("slot %1 %2: \"%3\" is not a time").arg(s.UDate, s.TimeName, text));
        return *c;
    }

    ItemCounter count_;
    EmployeeTotals& t_;
};

} // namespace

void ApplyLeave(QList<MemTab>& memTab, const QList<LeaveRow>& leave, const CalcEmployee& employee,
                const EvalContext& ctx, EmployeeTotals& totals, QList<MemAbnor>& memAbnor) {
    if (leave.isEmpty()) return;
    const ItemCounter count(ctx);
    std::vector<SlotState> states(size_t(memTab.size()));
    for (qsizetype i = 0; i < memTab.size(); ++i) {
        SlotState& st = states[size_t(i)];
        const MemTab& s = memTab[i];
        st.on = readSlotTime(s, s.OnTime);
        st.off = readSlotTime(s, s.OffTime);
        st.absent = s.IsNowork;
        st.left = count.slotLength(st.absent ? RuleItem::Absent : RuleItem::Normal, s);
    }

    LeaveJudge judge(ctx, totals);
    for (const LeaveRow& record : leave) {
        const Moment begin = readLeaveTime(record, record.BeginTime);
        const Moment end = readLeaveTime(record, record.EndTime);
        const Moment B = begin - begin % 60;
        const Moment E = end - end % 60;
        const QString LeaveType = record.LeaveClassid == 0
                                      ? ctx.texts.Beaway
                                      : GetLeaveClassName(record.LeaveClassid, ctx.leaveClasses);
        double leaveMinutes = 0.0;
        double leaveDays = 0.0;
        for (qsizetype i = 0; i < memTab.size(); ++i) {
            SlotState& st = states[size_t(i)];
            MemTab& s = memTab[i];
            if (st.removed || std::min(st.off, E) - std::max(st.on, B) <= 0) continue;
            if (s.MaxFlag != 2 || s.Ucode.isEmpty()) continue;
            if (s.IsFreeTime) {
                st.removed = true;
                continue;
            }
            double m = 0.0, w = 0.0;
            judge.cover(s, st, LeaveType, begin, B, E, m, w);
            leaveMinutes += m;
            leaveDays += w;
        }

        if (record.LeaveClassid == 0) {
            totals.tripDays += leaveDays;
            totals.stat.Busyleave += count.amount(RuleItem::BLeave, leaveMinutes, leaveDays);
        } else {
            const double amount = count.amount(RuleItem::Leave, leaveMinutes, leaveDays);
            totals.stat.Leave += amount;
            if (!LeaveType.isEmpty()) {
                const qsizetype columns =
                    std::min(ctx.leaveClasses.size(), totals.stat.LeaveClassValues.size());
                for (qsizetype c = 0; c < columns; ++c) {
                    if (ctx.leaveClasses[c].Classname.compare(LeaveType, Qt::CaseInsensitive) == 0) {
                        totals.stat.LeaveClassValues[c] += amount;
                        break;
                    }
                }
            }
        }

        MemAbnor row;
        row.Ucode = record.Userid;
        row.Udept = employee.DeptName;
        row.Uname = employee.Name;
        row.Begintime = secondText(begin);
        row.Endtime = secondText(end);
        row.Timelong = FormatLongDuration(leaveMinutes / 1440.0);
        row.Workday = DecimalValue(RoundHalfEven(leaveDays * 10.0) / 10.0);
        row.Abnorshow = LeaveType.left(20);
        row.Remark = record.Whys.left(20);
        memAbnor.append(std::move(row));
    }

    for (qsizetype i = memTab.size() - 1; i >= 0; --i)
        if (states[size_t(i)].removed) memTab.removeAt(i);
}

} // namespace rotaworks
