// Runs the calculation over a set of employees and collects their results for the statistics window.
#include "run/CalcRun.h"

#include "LangRules.h"
#include "evaluation/DayMap.h"
#include "evaluation/EmployeeCalc.h"
#include "evaluation/SlotEvaluation.h"
#include "tables/CalcTime.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace rotaworks {

namespace {

int compareText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}
int compareText(const SmallText& a, const SmallText& b) {
    return SmallText::compare(a, b, Qt::CaseInsensitive);
}

// Each row's place in the text order (case ignored) of the distinct texts of one field: texts that
// order equal share a rank. A view holds few distinct names, codes and times against its many rows,
// so the texts are compared once each and the sort compares numbers.
template <class Row, class Field> std::vector<quint32> textRanks(const ViewRows<Row>& rows, Field field) {
    using Text = std::remove_cvref_t<decltype(rows.front().*field)>;
    QHash<Text, quint32> distinct;
    std::vector<const Text*> texts;
    std::vector<quint32> ofRow(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Text& text = rows[i].*field;
        auto found = distinct.constFind(text);
        if (found == distinct.cend()) {
            found = distinct.insert(text, quint32(texts.size()));
            texts.push_back(&text);
        }
        ofRow[i] = *found;
    }
    std::vector<quint32> order(texts.size());
    std::iota(order.begin(), order.end(), quint32(0));
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return compareText(*texts[a], *texts[b]) < 0; });
    std::vector<quint32> rank(texts.size());
    quint32 r = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && compareText(*texts[order[k - 1]], *texts[order[k]]) != 0) ++r;
        rank[order[k]] = r;
    }
    for (quint32& v : ofRow)
        v = rank[v];
    return ofRow;
}

// Text order of the key fields, case ignored; ties keep the rows' order.
template <class Row, class... Keys> void sortOn(ViewRows<Row>& rows, Keys... keys) {
    const std::array<std::vector<quint32>, sizeof...(Keys)> ranks{textRanks(rows, keys)...};
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        for (const std::vector<quint32>& rank : ranks)
            if (rank[x] != rank[y]) return rank[x] < rank[y];
        return false;
    });
    // Place i takes the row from place order[i]: each cycle of the permutation is followed once,
    // and a place that holds its row is marked by order[i] == i.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == i) continue;
        Row moving = std::move(rows[i]);
        size_t place = i;
        for (;;) {
            const size_t from = order[place];
            order[place] = place;
            if (from == i) {
                rows[place] = std::move(moving);
                break;
            }
            rows[place] = std::move(rows[from]);
            place = from;
        }
    }
}

template <class Rows> int nextLsh(const Rows& rows) {
    return rows.empty() ? 1 : rows.back().Lsh + 1;
}

void CalculateEmployee(CalcReader& reader, const CalcRunData& run, const EvalContext& ctx,
                       const CalcSettings& settings, const CalcEmployee& employee, const CalcRange& range,
                       CalcViewTables& tables, DayTimesMemo& memo) {
    ExpandAndClassify(reader, run, settings.BasePar, settings.texts, employee, range.FromDate, range.ToDate,
                      range.FromText, range.ToText, tables.memTab, tables.memRecord, &memo);
    const QList<LeaveRow> leave = reader.readLeave(employee.Userid, range.FromText, range.ToText);
    QList<MemAbnor> abnor;
    MemStat stat = EvaluateSlots(tables.memTab, tables.memRecord, leave, employee, ctx, abnor);

    MemDay day;
    day.Ucode = employee.Userid;
    day.Uname = employee.Name;
    day.Udept = employee.DeptName;
    BuildDayMap(tables.memTab, abnor, range.FromDate, run.leaveClasses, settings.texts, day);

    // The employee's rows join the views together, so a failure leaves no half-done employee there.
    for (MemRecord r : tables.memRecord) {
        r.Lsh = nextLsh(tables.memRecord2);
        tables.memRecord2.push_back(std::move(r));
    }
    CopySlotsToView(tables.memTab, tables.memUClass);
    for (MemAbnor& a : abnor) {
        a.Lsh = nextLsh(tables.memAbnor);
        tables.memAbnor.push_back(std::move(a));
    }
    stat.Lsh = nextLsh(tables.memStat);
    tables.memStat.push_back(std::move(stat));
    tables.memDay.push_back(std::move(day));
}

// What the run asks the reader: the employees it calculates, the range, and the widest range of
// punches an employee's slots may ask for (ExpandAndClassify reads from the earliest sign-in window to
// the latest sign-out window, where they reach beyond the range): on the first day the earliest window
// a time table opens, on the last day the latest one it closes. A time table whose times do not read
// is left out, as a slot of it ends the run.
CalcReadPlan PlanRun(const CalcRunData& run, const TBasePar& BasePar, const QList<CalcEmployee>& employees,
                     const CalcRange& range) {
    CalcReadPlan plan{{},           range.FromDate, range.ToDate, range.FromText,
                      range.ToText, range.FromText, range.ToText};
    for (const CalcEmployee& employee : employees)
        if (employee.IsAtt) plan.Userids << employee.Userid;
    auto from = calctime::parseMoment(range.FromText);
    auto to = calctime::parseMoment(range.ToText);
    if (!from || !to) return plan;
    for (const TimeTableRow& time : run.timeTables) {
        MemTab first, last;
        try {
            FillDayTimes(first, range.FromDate, time, BasePar.Twoday);
            FillDayTimes(last, range.ToDate, time, BasePar.Twoday);
        } catch (const CalcError&) {
            continue;
        }
        if (const auto m = calctime::parseMoment(first.SOntime)) from = std::min(*from, *m);
        if (const auto m = calctime::parseMoment(last.EOfftime)) to = std::max(*to, *m);
    }
    plan.PunchFrom = calctime::secondText(*from);
    plan.PunchTo = calctime::secondText(*to);
    return plan;
}

} // namespace

void CalcViewTables::clear() {
    memRecord2.clear();
    memUClass.clear();
    memAbnor.clear();
    memStat.clear();
    memDay.clear();
    memTab.clear();
    memRecord.clear();
}

void SortViewTables(CalcViewTables& tables) {
    sortOn(tables.memAbnor, &MemAbnor::Udept, &MemAbnor::Ucode, &MemAbnor::Begintime);
    sortOn(tables.memStat, &MemStat::Udept, &MemStat::Ucode);
    sortOn(tables.memUClass, &MemUClass::Udept, &MemUClass::Ucode, &MemUClass::OnTime);
    sortOn(tables.memDay, &MemDay::Udept, &MemDay::Ucode);
}

CalcRange CalcRange::of(QDate S_Date, QTime S_Time, QDate E_Date, QTime E_Time) {
    const auto text = [](QDate d, QTime t) {
        return calctime::secondText(calctime::momentOf(d, t.hour() * 3600 + t.minute() * 60 + t.second()));
    };
    return CalcRange{S_Date, E_Date, text(S_Date, S_Time), text(E_Date, E_Time)};
}

RunEnd RunCalculation(CalcReader& reader, const CalcSettings& settings, const QList<CalcEmployee>& employees,
                      const CalcRange& range, CalcViewTables& tables, CalcRunObserver& observer) {
    const CalcRunData run = PrepareRun(reader.readRun(range.FromDate, range.ToDate));
    const StatRules rules(settings.Rule, settings.BasePar.Workdaylong);
    const DayTypes dayTypes(run.holidays, range.FromDate, range.ToDate);
    const EvalContext ctx{settings.BasePar, rules, settings.texts, dayTypes, run.leaveClasses};
    reader.plan(PlanRun(run, settings.BasePar, employees, range));

    DayTimesMemo memo;
    int position = 0;
    for (const CalcEmployee& employee : employees) {
        if (observer.cancelRequested()) return RunEnd::Cancelled;
        observer.progress(
            platform::FillText(settings.texts.CheckRecordProcess2,
                               {employee.Name + QLatin1Char('(') + employee.StoredUserid + QLatin1Char(')')}),
            ++position);
        if (!employee.IsAtt) continue;
        CalculateEmployee(reader, run, ctx, settings, employee, range, tables, memo);
    }
    return RunEnd::Completed;
}

} // namespace rotaworks
