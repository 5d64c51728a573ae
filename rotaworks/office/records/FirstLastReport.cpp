// The daily first and last punch report built from the raw punches alone.
#include "records/FirstLastReport.h"

#include "RowFeed.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "input/DeptTree.h"
#include "records/LogSearch.h"
#include "statistics/StatReports.h"
#include "tables/DecimalRound.h"

#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace rotaworks {

namespace {

// Turns raw punches into one row per employee and day, and the rows into a printable document.
// ForEachReportPunch reads the punches in order and hands them to a callback,
// MemReportBuilder::add collects them into rows, and finish works out the totals, overtime and
// shortfall. The builder compares each punch only with the last one it took, so it depends on the
// order by employee and moment. FirstLastReportDoc then groups the finished rows by employee while
// the report is drawn.
constexpr int kRepeatSeconds = 5 * 60;

QString reportText(const QString& key, const QString& def) {
    return GetLangText(QStringLiteral("Report_DZ"), key, def);
}

// Hours in the format "#.00": two decimals, no leading zero (".50", a zero sum ".00").
QString hours(int seconds) {
    // Only a zero before the point is dropped: 5400 seconds stay "1.50", while -1800 seconds go
    // from "-0.50" to "-.50".
    QString s = FormatFixed(seconds / 3600.0, 2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

} // namespace

// The end of a period is exclusive: a holiday from Monday for 2 days covers Tuesday 23:59:59 but
// not Wednesday 00:00. Periods without a valid date are skipped, and Days of 0 covers nothing.
// Holidays are tested first, so a Friday inside one gives 2.
int ReportDayType(const QDateTime& moment, const std::vector<ReportHoliday>& holidays) {
    for (const ReportHoliday& h : holidays) {
        if (!h.BDate.isValid()) continue;
        const QDateTime begin(h.BDate, QTime(0, 0));
        const QDateTime end(h.BDate.addDays(h.Days), QTime(0, 0));
        if (begin <= moment && moment < end) return 2;
    }
    return moment.date().dayOfWeek() == Qt::Friday ? 1 : 0;
}

MemReportBuilder::MemReportBuilder(std::vector<ReportHoliday> holidays, int workdaylong)
    : holidays_(std::move(holidays)), workdaylong_(workdaylong) {}

// Takes the next punch: it either opens a new row or extends the last one. A punch that is passed
// over does not become taken_, so the gap is measured from the last accepted punch: of 08:00,
// 08:04 and 08:06 the second is dropped and the third taken. A gap of exactly 300 seconds is
// taken. The test also reaches over midnight, since it compares full moments.
void MemReportBuilder::add(const ReportPunch& p) {
    const bool sameEmployee = taken_ && taken_->Userid == p.Userid;
    if (sameEmployee && taken_->CheckTime.secsTo(p.CheckTime) < kRepeatSeconds) return;
    const int at = p.CheckTime.time().msecsSinceStartOfDay() / 1000;
    // A change of employee or of calendar day starts a new row. breakOpened_ needs no reset,
    // because the second punch of the day sets it before the third reads it.
    if (!sameEmployee || taken_->CheckTime.date() != p.CheckTime.date()) {
        k_ = 1;
        MemReportRow row;
        row.Userid = p.Userid;
        row.Uname = p.Name;
        row.Udept = p.DeptName;
        row.date = p.CheckTime.date();
        row.time1 = at;
        restSoFar_ = 0;
        // The employee's own minutes win over the system's; 480 minutes become 28800 seconds, and
        // on a day of type 1 nothing is due.
        const int minutes = p.Workdaylong != 0 ? p.Workdaylong : workdaylong_;
        row.normalTime = ReportDayType(p.CheckTime, holidays_) == 1 ? 0 : minutes * 60;
        rows_.push_back(row);
    } else {
        ++k_;
        MemReportRow& row = rows_.back();
        row.time2 = at;
        // Even punches end a stretch of work and odd ones end a break. With 08:00, 12:00, 13:00
        // and 17:00 the break opens at 12:00, the third punch adds 3600 seconds, and the fourth
        // copies them into the row. A break thus reaches restTime only once a later punch closes
        // the work after it.
        if (k_ % 2 == 0) {
            row.restTime = restSoFar_;
            breakOpened_ = at;
        } else {
            restSoFar_ += at - breakOpened_;
        }
    }
    taken_ = p;
}

// Fills in what depends on the whole day. For 08:00 to 17:00 with an hour's rest the total is
// 32400 seconds and the work 28800. A day with a single punch has no time2, so its workTime stays
// 0 and the full normal time is deducted.
std::vector<MemReportRow> MemReportBuilder::finish() {
    for (MemReportRow& row : rows_) {
        // A punch at 00:00:00 counts as no punch here: such a day has no total.
        if (row.time1 != 0 && row.time2 && *row.time2 != 0) {
            row.totalTime = *row.time2 - row.time1;
            row.workTime = *row.totalTime - row.restTime.value_or(0);
        }
        // Exactly one of the two fields is set: with 28800 due, 30600 worked gives 1800 overtime,
        // and 28800 worked gives a deduction of 0 and no overtime.
        if (row.normalTime >= row.workTime)
            row.DeductedHours = row.normalTime - row.workTime;
        else
            row.OTHours = row.workTime - row.normalTime;
    }
    // Without this reset, a next punch of the same employee and day would be added to the last row
    // of an empty list. The holidays and the normal minutes stay, so the builder can be used
    // again.
    taken_.reset();
    return std::exchange(rows_, {});
}

// Seconds are cut off, not rounded: 30659 seconds are 510 full minutes and give "08:30".
QString ReportTimeText(const std::optional<int>& seconds) {
    if (!seconds) return QString();
    const int minutes = *seconds / 60;
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool ForEachReportPunch(const QSqlDatabase& db, const QString& from, const QString& to, const QString& userid,
                        const QString& deptIds, const std::function<bool(const ReportPunch&)>& perPunch,
                        QString* error) {
    // The inner join leaves out punches whose employee is not in Userinfo; the left join keeps
    // those of an employee without a department, with an empty name.
    QString sql =
        QStringLiteral("SELECT c.Userid, u.Name, d.DeptName, c.CheckTime, u.workdaylong, c.Sensorid, "
                       "c.CheckType FROM Checkinout c "
                       "JOIN Userinfo u ON u.Userid = c.Userid LEFT JOIN Dept d ON d.Deptid = u.Deptid "
                       "WHERE c.CheckTime >= :Rq1 AND c.CheckTime <= :Rq2 ");
    if (!userid.isEmpty())
        sql += QStringLiteral("AND c.Userid = :Userid ");
    else
        sql += QStringLiteral("AND %1 ").arg(DeptScopeCondition(QStringLiteral("u.Deptid"), deptIds));
    // MemReportBuilder needs this order to recognise a new employee or day.
    sql += QStringLiteral("ORDER BY c.Userid, c.CheckTime");
    // Read on a worker: the caller's window answers (and may stop) while the database sorts, and
    // grids may read on the same connection meanwhile.
    return tallydb::ReadRows(
        db.connectionName(), sql,
        {{QStringLiteral(":Rq1"), from}, {QStringLiteral(":Rq2"), to}, {QStringLiteral(":Userid"), userid}},
        [&](const QSqlRecord& row) {
            const QDateTime moment =
                QDateTime::fromString(row.value(3).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!moment.isValid()) return true; // a punch without a readable moment has no day
            // The values follow the order of the SELECT list and of the ReportPunch fields, so the
            // three must change together. A NULL workdaylong reads as 0, which stands for the
            // system's value.
            return perPunch({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                             moment, row.value(4).toInt(), row.value(5).toString(), row.value(6).toString()});
        },
        error);
}

// The list is emptied first, so after a failure it holds nothing. Only the first ten characters of
// BDate are read, which drops a time part; an unreadable date becomes invalid and ReportDayType
// skips it.
bool LoadReportHolidays(const QSqlDatabase& db, std::vector<ReportHoliday>* holidays, QString* error) {
    holidays->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT BDate, Days FROM Holiday"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    while (q.next())
        holidays->push_back({QDate::fromString(q.value(0).toString().left(10), QStringLiteral("yyyy-MM-dd")),
                             q.value(1).toInt()});
    return true;
}

ReportDoc FirstLastReportDoc(const std::vector<MemReportRow>& rows, const QDate& from, const QDate& to) {
    ReportDoc doc;
    ReportContext ctx;
    ctx.Company = BasePar.Company;
    ctx.OPname = CZY.Name;
    ctx.FromDate = from;
    ctx.ToDate = to;
    SetReportCells(doc, ctx, reportText(QStringLiteral("Cell100"), QStringLiteral("员工考勤表")));
    doc.orientation = QPageLayout::Landscape;
    // Keys, default captions, column widths and the cells of each detail line share one order.
    // Cell110 stands seventh, out of its number, because the normal time is printed there.
    const char* const keys[] = {"Cell101", "Cell102", "Cell103", "Cell104", "Cell105",
                                "Cell106", "Cell110", "Cell107", "Cell108", "Cell109"};
    const char* const defs[] = {"Date",     "Firs in",     "Last out", "Total",    "rest",
                                "Net Work", "Normal Work", "OT Hours", "Deducted", "Remarks"};
    QStringList captions;
    for (int i = 0; i < 10; ++i)
        captions << reportText(QString::fromLatin1(keys[i]), QString::fromLatin1(defs[i]));
    doc.headerRows << captions;
    doc.columnWidths = {1.4, 1, 1, 1, 1, 1, 1, 1, 1, 1.4};
    // The lambda holds a reference to the rows and runs when the report is drawn. A false from the
    // sink ends the drawing at once and is passed on.
    doc.stream = [&rows](const ReportLineSink& sink) {
        // The sums and the signatures stand under the columns, each in a third of the width.
        const auto sums = [&sink](int net, int ot, int total) {
            return sink({ReportLine::GroupFooter,
                         {QStringLiteral("Net hours Worked  ") + hours(net),
                          QStringLiteral("O.T Worked  ") + hours(ot),
                          QStringLiteral("Total hours worked  ") + hours(total)},
                         true});
        };
        int net = 0, ot = 0, total = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const MemReportRow& r = rows[i];
            // A group starts where the employee differs from the row before, so the rows of one
            // employee must be adjacent. The sums of the previous group are printed before they
            // are set back to 0.
            if (i == 0 || rows[i - 1].Userid != r.Userid) {
                if (i != 0 && !sums(net, ot, total)) return false;
                net = ot = total = 0;
                if (!sink({ReportLine::GroupHeader,
                           {QStringLiteral("Emp. Code %1        Employee Name:  %2")
                                .arg(r.Userid, r.Uname)}}) ||
                    !sink({ReportLine::GroupHeader, {QStringLiteral("Dept. ") + r.Udept}}))
                    return false;
            }
            net += r.workTime;
            ot += r.OTHours.value_or(0);
            total += r.totalTime.value_or(0);
            if (!sink({ReportLine::Detail,
                       {r.date.toString(QStringLiteral("yyyy-MM-dd")), ReportTimeText(r.time1),
                        ReportTimeText(r.time2), ReportTimeText(r.totalTime), ReportTimeText(r.restTime),
                        ReportTimeText(r.workTime), ReportTimeText(r.normalTime), ReportTimeText(r.OTHours),
                        ReportTimeText(r.DeductedHours), QString()}}))
                return false;
        }
        // The loop prints sums only when the next employee begins, so the last group is closed
        // here. Without rows only the signature line is printed.
        if (!rows.empty() && !sums(net, ot, total)) return false;
        return sink({ReportLine::Summary,
                     {QStringLiteral("Section Head"), QStringLiteral("Approved by Dept. Head"),
                      QStringLiteral("Approved Administration Manager")},
                     true});
    };
    return doc;
}

} // namespace rotaworks
