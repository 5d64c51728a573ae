// A small attendance database in memory and the calculation calls on it, for the step tests.
#include "CalcFixture.h"

namespace calctest {

// Builds the attendance tables of one employee in memory and runs the schedule expansion on them.
// A test adds time tables and shifts, which get ids counted from 1, then assigns a shift to the
// employee, and may add holidays, temporary shifts and punches. After that expand() or preview()
// reads the tables for a date range, so rows added between two calls count in the second. The
// dayTimes() functions turn either result into short texts to compare.
QDate day(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}

TimeTableRow timeTable(const QString& name, const QString& in, const QString& out, const QString& bIn,
                       const QString& eIn, const QString& bOut, const QString& eOut, int Longtime,
                       double WorkDays) {
    TimeTableRow t;
    t.Timename = name;
    t.Intime = in;
    t.Outtime = out;
    t.BIntime = bIn;
    t.EIntime = eIn;
    t.BOuttime = bOut;
    t.EOuttime = eOut;
    t.Latetime = 5;
    t.Leavetime = 5;
    t.WorkDays = WorkDays;
    t.Longtime = Longtime;
    t.MustIn = t.MustOut = true;
    return t;
}

int CalcFixture::addTime(const QString& name, const QString& in, const QString& out, const QString& bIn,
                         const QString& eIn, const QString& bOut, const QString& eOut) {
    // Starts from the common time table and then changes the early leaving tolerance from 5 to 10
    // minutes; the lateness tolerance stays 5.
    TimeTableRow t = timeTable(name, in, out, bIn, eIn, bOut, eOut, 480, 1.0);
    t.Timeid = nextTimeid_++;
    t.Leavetime = 10;
    db.TimeTable.append(t);
    return t.Timeid;
}

// The reference points into the list, so change the row through it before the next addTime(),
// which may move the rows. An unknown id throws, which ends the test rather than changing a wrong
// row.
TimeTableRow& CalcFixture::time(int Timeid) {
    for (auto& t : db.TimeTable)
        if (t.Timeid == Timeid) return t;
    throw std::out_of_range("no such time table");
}

int CalcFixture::addShift(int cycles, int units, const QList<std::pair<int, int>>& dayTimes, bool autoClass) {
    const int id = nextSchid_++;
    db.Schedule.append({id, QStringLiteral("shift%1").arg(id), cycles, units, autoClass});
    for (const auto& [beginDay, timeid] : dayTimes)
        db.SchTime.append({id, beginDay, timeid});
    return id;
}

int CalcFixture::addIndexedShift(int cycles, int units) {
    // A unit is 1 day for 0, 7 days for 1 and 31 days for any other value. Two cycles of unit 1
    // give 14 days, with time tables k0 to k13.
    const int days = cycles * (units == 0 ? 1 : units == 1 ? 7 : 31);
    QList<std::pair<int, int>> dayTimes;
    for (int k = 0; k < days; ++k)
        dayTimes.append({k, addTime(QStringLiteral("k%1").arg(k))});
    return addShift(cycles, units, dayTimes);
}

// Takes the employee's id at the moment of the call, as temp() and punch() do, so a test that
// changes the employee must do so first.
void CalcFixture::assign(int Schid, const QString& begin, const QString& end) {
    db.Usershift.append({employee.Userid, Schid, begin, end});
}

void CalcFixture::holiday(const QString& BDate, int Days) {
    db.Holiday.append({BDate, Days});
}

void CalcFixture::temp(const QString& WorkDate, int Timeid) {
    db.UserTempshift.append({employee.Userid, WorkDate, Timeid});
}

void CalcFixture::punch(const QString& CheckTime, const QString& CheckType, bool Checked) {
    db.Checkinout.append({employee.Userid, CheckTime, CheckType, QStringLiteral("1"), Checked, 0});
}

// Prepares the run data anew on each call and passes on the parameters and the whole employee,
// unlike preview(), which needs just the employee's id.
QList<MemTab> CalcFixture::expand(QDate from, QDate to, bool withHolidays) {
    const CalcRunData run = PrepareRun(db.readRun(from, to));
    QList<MemTab> memTab;
    BuildUserSlots(run, db.readSchedule(employee.Userid, from, to), par, employee, withHolidays, from, to,
                   memTab);
    return memTab;
}

QList<MemClass> CalcFixture::preview(QDate from, QDate to, bool withHolidays) {
    const CalcRunData run = PrepareRun(db.readRun(from, to));
    QList<MemClass> memClass;
    BuildUserSchedule(run, db.readSchedule(employee.Userid, from, to), employee.Userid, withHolidays, from,
                      to, memClass);
    return memClass;
}

QStringList dayTimes(const QList<MemTab>& memTab) {
    QStringList out;
    for (const auto& s : memTab)
        out << s.UDate + ' ' + s.TimeName;
    return out;
}

QStringList dayTimes(const QList<MemClass>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.UDate + ' ' + r.TimeName;
    return out;
}

} // namespace calctest
