// The daily first and last punch report built from the raw punches alone.
#pragma once

// The daily first and last punch report: one line per employee and calendar day, drawn from the
// raw punches alone (first and last punch, total, rest between paired punches, net working time
// against the normal time due, overtime and shortfall).

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace rotaworks {

struct ReportDoc;

// A punch as the report reads it, ordered by employee, then moment.
struct ReportPunch {
    QString Userid;
    QString Name;
    QString DeptName;
    QDateTime CheckTime;
    int Workdaylong = 0; // the employee's own normal minutes a day; 0: the system's
    QString Sensorid;
    QString CheckType;
};

// A holiday period: from the start of BDate for Days days.
struct ReportHoliday {
    QDate BDate;
    int Days = 1;
};

// A row of `MemReport`; times are seconds, a missing value stays empty.
struct MemReportRow {
    QString Userid;
    QString Udept;
    QString Uname;
    QDate date;
    int time1 = 0;
    std::optional<int> time2;
    std::optional<int> totalTime;
    std::optional<int> restTime;
    int workTime = 0;
    int normalTime = 0;
    std::optional<int> OTHours;
    std::optional<int> DeductedHours;
};

// 2 within a holiday period, else 1 on a Friday, else 0.
int ReportDayType(const QDateTime& moment, const std::vector<ReportHoliday>& holidays);

// Builds the rows from the punches handed over one at a time, in order (a punch less than 5 minutes
// after the previously taken one of the same employee is passed over); `workdaylong` is the
// system's normal minutes a day.
class MemReportBuilder {
public:
    MemReportBuilder(std::vector<ReportHoliday> holidays, int workdaylong);
    void add(const ReportPunch& p);
    // The rows with their totals; the builder is then empty.
    std::vector<MemReportRow> finish();

private:
    std::vector<ReportHoliday> holidays_;
    int workdaylong_;
    std::vector<MemReportRow> rows_;
    std::optional<ReportPunch> taken_;
    int k_ = 0;
    int restSoFar_ = 0;
    int breakOpened_ = 0;
};

// "hh:nn" of seconds; empty for a missing value.
QString ReportTimeText(const std::optional<int>& seconds);

// Hands over the punches of [from, to] of the employee `userid`, or, with it empty, of the
// departments `deptIds`, one at a time as they are read; all punch types; ordered by employee, then
// moment. `perPunch` stops the reading by giving false. False when stopped or failed (`error`).
bool ForEachReportPunch(const QSqlDatabase& db, const QString& from, const QString& to, const QString& userid,
                        const QString& deptIds, const std::function<bool(const ReportPunch&)>& perPunch,
                        QString* error = nullptr);
bool LoadReportHolidays(const QSqlDatabase& db, std::vector<ReportHoliday>* holidays,
                        QString* error = nullptr);

// The printed report over the rows: title, range, one group per employee with its lines and
// the sums of net, overtime and total hours, the signature lines. The lines are made from `rows`
// while the report is drawn: the rows must outlive the document.
ReportDoc FirstLastReportDoc(const std::vector<MemReportRow>& rows, const QDate& from, const QDate& to);

} // namespace rotaworks
