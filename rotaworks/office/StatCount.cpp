/*
 * Runs the attendance calculation for one request and copies its results into the tables of the
 * data module. RunStatCount fills a selection, lets CountClick write into local tables and hands
 * these to CopyViewTables, which empties each target before refilling it. UnitCaptions stands
 * apart from a run and needs only the settings.
 */
#include "StatCount.h"

#include "CountHandler.h"
#include "DataModule.h"
#include "DayMap.h"

namespace rotaworks {

StatCountResult RunStatCount(TDM& dm, const StatCountRequest& request, const CalcSettings& settings,
                             CalcRunObserver& observer) {
    CountSelection selection;
    selection.S_Date = request.S_Date;
    selection.S_Time = request.S_Time;
    selection.E_Date = request.E_Date;
    selection.E_Time = request.E_Time;
    selection.UCode = request.UCode;
    selection.Deptid = request.Deptid;
    selection.Deptpower = request.Deptpower;
    CalcViewTables tables;
    const CountResult r = CountClick(dm.db(), selection, settings, tables, observer);
    // Copied before the outcome is looked at, so after a failed or cancelled run too the module
    // holds what that run left in `tables`, not the rows of an earlier one.
    CopyViewTables(tables, dm);
    StatCountResult out;
    out.error = r.error;
    // The two enums are matched by name, so neither depends on the numeric order of the other. The
    // error text is passed on whatever the outcome.
    switch (r.outcome) {
    case CountOutcome::NothingToDo:
        out.outcome = StatCountOutcome::NothingToDo;
        break;
    case CountOutcome::NoUser:
        out.outcome = StatCountOutcome::NoUser;
        break;
    case CountOutcome::Completed:
        out.outcome = StatCountOutcome::Completed;
        break;
    case CountOutcome::Cancelled:
        out.outcome = StatCountOutcome::Cancelled;
        break;
    case CountOutcome::Failed:
        out.outcome = StatCountOutcome::Failed;
        break;
    }
    return out;
}

void CopyViewTables(const CalcViewTables& t, TDM& dm) {
    dm.MemRecord2.clear();
    // Rows are filled by position here and in the next two loops: the values must follow the field
    // order of the row type, and a field inserted there shifts all that come after it.
    for (const MemRecord& r : t.memRecord2)
        dm.MemRecord2.append(MemRecordRow{0, r.Ucode, r.Checktime, r.Udept, r.Uname, r.Utype, r.Utypename,
                                          r.Sensorid, r.Timename, r.Disposeplan, r.Errorshow, r.Checked,
                                          r.WorkCode});
    dm.MemUClass.clear();
    for (const MemUClass& s : t.memUClass)
        dm.MemUClass.append(MemUClassRow{
            s.Ucode,      s.UDate,     s.Udept,    s.Uname,    s.TimeName,      s.TimeID,      s.OnTime,
            s.OffTime,    s.SOntime,   s.SOfftime, s.EOntime,  s.EOfftime,      s.LateTime,    s.EarlyTime,
            s.OnFlag,     s.OffFlag,   s.Workday,  s.WorkLong, s.AOntime,       s.AOfftime,    s.TLate,
            s.TEarly,     s.TAdd,      s.IsNoIn,   s.IsNoOut,  s.IsNowork,      s.IsFreeTime,  s.IsOverTime,
            s.Memo,       s.AbnorFlag, s.OnView,   s.OffView,  s.APassfromtime, s.APasstotime, s.PassfromView,
            s.PasstoView, s.FLate,     s.FAbsent,  s.FAdd,     s.UDate2});
    dm.MemAbnor.clear();
    for (const MemAbnor& a : t.memAbnor)
        dm.MemAbnor.append(MemAbnorRow{0, a.Ucode, a.Udept, a.Uname, a.Begintime, a.Endtime, a.Abnorshow,
                                       a.Timelong, a.Workday, a.Remark});
    dm.MemStat.clear();
    // The column count of the layout decides the length of LeaveValues, so the layout must be set
    // before the copy. With 5 columns and 3 values the last two stay 0.0; with 7 values the last
    // two are dropped. A negative count is taken as none.
    const int leaveColumns = std::max(0, dm.MemStat.layout().leaveCount);
    for (const MemStat& m : t.memStat) {
        MemStatRow r;
        r.Udept = m.Udept;
        r.Ucode = m.Ucode;
        r.Uname = m.Uname;
        r.Normal = m.Normal;
        r.Actual = m.Actual;
        r.Latetime = m.Latetime;
        r.Earlytime = m.Earlytime;
        r.Absenttime = m.Absenttime;
        r.Overtime = m.Overtime;
        r.WOvertime = m.WOvertime;
        r.HOvertime = m.HOvertime;
        r.FOvertime = m.FOvertime;
        r.Freeovertime = m.Freeovertime;
        r.Noin = m.Noin;
        r.Noout = m.Noout;
        r.Awaytime = m.Awaytime;
        r.Busyleave = m.Busyleave;
        r.Leave = m.Leave;
        r.LeaveValues.assign(size_t(leaveColumns), 0.0);
        for (int i = 0; i < leaveColumns && i < m.LeaveClassValues.size(); ++i)
            r.LeaveValues[size_t(i)] = m.LeaveClassValues[i];
        r.Worktime = m.Worktime;
        r.Attrate = m.Attrate;
        dm.MemStat.append(std::move(r));
    }
    dm.MemDay.clear();
    for (const MemDay& d : t.memDay) {
        MemDayRow r;
        r.Ucode = d.Ucode;
        r.Uname = d.Uname;
        r.Udept = d.Udept;
        for (size_t i = 0; i < 31; ++i)
            r.Day[i] = d.Day[i];
        r.TotalDay = d.TotalDay;
        dm.MemDay.append(std::move(r));
    }
}

// Nine is Item::Count, so the index passed on runs from Item::Normal, 0, to Item::FreeOT, 8.
std::array<QString, 9> UnitCaptions(const CalcSettings& settings) {
    std::array<QString, 9> out;
    for (int i = 0; i < 9; ++i)
        out[size_t(i)] = ItemUnitCaption(i, settings.Rule, settings.texts);
    return out;
}

} // namespace rotaworks
