// A fresh shared database with writers of the office tables, for the run and database-reader tests.
#include "CalcDbFixture.h"

#include "Database.h"
#include "DbTestSupport.h"
#include "Schema.h"
#include "input/CalcParams.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace calctest {

namespace {
// Gives each test its own database: the constructor opens a uniquely named connection in a
// temporary folder and creates the schema, and the destructor closes that connection. The writers
// go through exec(), which binds values by position and fails the test on an error, except
// storePunch(), which prepares its own statement with named placeholders. Ids handed out by the
// database are read back through rows(). The counter is shared by the whole program, so two
// fixtures alive at once get different names, such as calc-test-1 and calc-test-2.
int counter = 0;
}

// The folder is declared before the name, so it exists by the time the body opens a database in
// it. The checks here are EXPECT_TRUE because a fatal gtest assertion cannot be used in a
// constructor; a failed opening is reported and the schema step still runs.
CalcDb::CalcDb() : name_(QStringLiteral("calc-test-%1").arg(++counter)) {
    QString error;
    EXPECT_TRUE(tallydb::OpenDbConnection(name_, folder_.dbConnection(), folder_.path(), &error))
        << error.toStdString();
    QSqlDatabase d = db();
    EXPECT_TRUE(tallydb::EnsureSchema(d, &error)) << error.toStdString();
}

// The body runs before the members are destroyed, so the connection is closed while the temporary
// folder still exists.
CalcDb::~CalcDb() {
    tallydb::CloseDbConnection(name_);
}

// Looks the connection up by name on each call, so the fixture holds no handle of its own that
// would still be in use when the destructor closes the connection.
QSqlDatabase CalcDb::db() const {
    return QSqlDatabase::database(name_);
}

// ASSERT_TRUE returns from this method only. A writer that calls it goes on with its next
// statement after a failure, although the test is already marked as failed.
void CalcDb::exec(const QString& sql, const QVariantList& values) {
    QString error;
    ASSERT_TRUE(RunSql(db(), sql, values, &error)) << error.toStdString() << " " << sql.toStdString();
}

// A failed query marks the test and yields an empty list. A NULL column becomes an empty text, so
// it shows as two blanks in a row between its neighbours.
QStringList CalcDb::rows(const QString& sql) {
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        out << cols.join(QLatin1Char(' '));
    }
    return out;
}

// Writes no Dept, Userinfo, BasePara or Statitems rows; a test adds those with the other helpers.
// Shifts and leaves are inserted directly because addShift() and addLeave() let the database
// choose the id and fix AutoClass or Whys, while here the ids must stay as they are: SchTime and
// Usershift refer to them.
void CalcDb::load(const MemoryCalcReader& m) {
    for (const TimeTableRow& t : m.TimeTable)
        addTime(t);
    for (const auto& s : m.Schedule)
        exec("insert into Schedule (Schid, Schname, Cycles, Units, AutoClass) values (?, ?, ?, ?, ?)",
             {s.Schid, s.Schname, s.Cycles, s.Units, s.AutoClass});
    for (const auto& d : m.SchTime)
        exec("insert into SchTime (Schid, BeginDay, Timeid) values (?, ?, ?)",
             {d.Schid, d.BeginDay, d.Timeid});
    for (const HolidayRow& h : m.Holiday)
        addHoliday(h.BDate, h.Days);
    for (const LeaveClassRow& c : m.LeaveClass)
        addLeaveClass(c.Classid, c.Classname, c.Showas);
    for (const UsershiftRow& a : m.Usershift)
        assign(a.Userid, a.Schid, a.BeginDate, a.EndDate);
    for (const TempShiftRow& t : m.UserTempshift)
        exec("insert into UserTempshift (Userid, Timeid, Workdate) values (?, ?, ?)",
             {t.Userid, t.Timeid, t.WorkDate});
    for (const PunchRow& p : m.Checkinout)
        exec("insert into Checkinout (Userid, CheckTime, CheckType, Sensorid, Checked, WorkType) values (?, "
             "?, ?, ?, ?, ?)",
             {p.Userid, p.CheckTime, p.CheckType, p.Sensorid, p.Checked, p.WorkType});
    for (const LeaveRow& l : m.UserLeave)
        exec("insert into UserLeave (Lsh, Userid, BeginTime, EndTime, LeaveClassid, Whys) values (?, ?, ?, "
             "?, ?, ?)",
             {l.Lsh, l.Userid, l.BeginTime, l.EndTime, l.LeaveClassid, l.Whys});
}

// The id is read back as the highest one, which relies on new ids growing. If that query gives no
// row, value(0) is an empty text and the result is 0.
int CalcDb::addDept(const QString& DeptName, int SupDeptid) {
    exec("insert into Dept (DeptName, SupDeptid) values (?, ?)", {DeptName, SupDeptid});
    return rows("select max(Deptid) from Dept").value(0).toInt();
}

void CalcDb::addEmployee(const QString& Userid, const QString& Name, int Deptid, bool IsAtt, bool Isrest) {
    exec("insert into Userinfo (Userid, Name, Deptid, IsAtt, Isrest) values (?, ?, ?, ?, ?)",
         {Userid, Name, Deptid, IsAtt, Isrest});
}

int CalcDb::addTime(const TimeTableRow& t) {
    // Without an id of its own the row takes the next of the counter.
    QVariantList values = {t.Timename, t.Intime,   t.Outtime,  t.BIntime,    t.EIntime,
                           t.BOuttime, t.EOuttime, t.Latetime, t.Leavetime,  t.WorkDays,
                           t.Longtime, t.MustIn,   t.MustOut,  t.IsFreeTime, t.IsOverTime};
    // The names must stand in the order of the values above, since the placeholders are bound by
    // position.
    QString columns = "Timename, Intime, Outtime, BIntime, EIntime, BOuttime, EOuttime, Latetime, Leavetime, "
                      "WorkDays, Longtime, MustIn, MustOut, IsFreeTime, IsOverTime";
    // The id goes to the front of both lists, which keeps names and values in step: 16 columns
    // with an id, 15 without.
    if (t.Timeid != 0) {
        values.prepend(t.Timeid);
        columns.prepend("Timeid, ");
    }
    // The number of question marks is taken from the value list, so it fits both forms of the
    // statement.
    exec(QString("insert into TimeTable (%1) values (%2)")
             .arg(columns, QStringList(values.size(), "?").join(", ")),
         values);
    return rows("select max(Timeid) from TimeTable").value(0).toInt();
}

// Stores the shift first because its SchTime rows need the new id. Pairs {0, 1} and {1, 2} give
// two rows, time table 1 on day 0 and 2 on day 1; AutoClass is 0, so an automatic shift has to
// come through load().
int CalcDb::addShift(const QString& Schname, int Cycles, int Units,
                     const QList<std::pair<int, int>>& dayTimes) {
    exec("insert into Schedule (Schname, Cycles, Units, AutoClass) values (?, ?, ?, 0)",
         {Schname, Cycles, Units});
    const int id = rows("select max(Schid) from Schedule").value(0).toInt();
    for (const auto& [beginDay, timeid] : dayTimes)
        exec("insert into SchTime (Schid, BeginDay, Timeid) values (?, ?, ?)", {id, beginDay, timeid});
    return id;
}

void CalcDb::assign(const QString& Userid, int Schid, const QString& BeginDate, const QString& EndDate) {
    exec("insert into Usershift (Userid, Schid, BeginDate, EndDate) values (?, ?, ?, ?)",
         {Userid, Schid, BeginDate, EndDate});
}

void CalcDb::addHoliday(const QString& BDate, int Days) {
    exec("insert into Holiday (Name, BDate, Days) values ('', ?, ?)", {BDate, Days});
}

void CalcDb::addLeaveClass(int Classid, const QString& Classname, const QString& Showas) {
    exec("insert into LeaveClass (Classid, Classname, Showas) values (?, ?, ?)",
         {Classid, Classname, Showas});
}

// Leaves Lsh to the database and the reason empty; load() is the way to store a leave with a given
// Lsh or reason.
void CalcDb::addLeave(const QString& Userid, const QString& BeginTime, const QString& EndTime,
                      int LeaveClassid) {
    exec("insert into UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys) values (?, ?, ?, ?, '')",
         {Userid, BeginTime, EndTime, LeaveClassid});
}

// The number type drops leading zeros: an employee written as 0012 in other tables is passed here
// as 12. Checked is not among the columns, so it keeps what the schema gives it.
void CalcDb::storePunch(qint64 Userid, const QString& CheckTime, const QString& CheckType,
                        const QString& Sensorid) {
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare("Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
                          "values(:Userid,:Checktime,:Checktype,:Sensorid,:WorkType,:AttFlag)"));
    q.bindValue(":Userid", Userid);
    q.bindValue(":Checktime", CheckTime);
    q.bindValue(":Checktype", CheckType);
    q.bindValue(":Sensorid", Sensorid);
    q.bindValue(":WorkType", 0);
    q.bindValue(":AttFlag", 1);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// Empties the table first, so that exactly one row of parameters is left however often a test
// calls this.
void CalcDb::setBasePar(const TBasePar& p) {
    exec("delete from BasePara");
    exec("insert into BasePara (Company, Twoday, Noclockin, Noclockout, Isovertime, Latetime, Leavetime, "
         "Overtime, "
         "Workdaylong, WOvertime, HOvertime, FOvertime, IsovertimeIn, OvertimeIn, DeductIn, DeductOut) "
         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {p.Company, p.Twoday, p.Noclockin, p.Noclockout, p.Isovertime, p.Latetime, p.Leavetime, p.Overtime,
          p.Workdaylong, p.WOvertime, p.HOvertime, p.FOvertime, p.IsovertimeIn, p.OvertimeIn, p.DeductIn,
          p.DeductOut});
}

// The item must be a valid index of kStatItemNames, as nothing checks it here. Only the row of
// that name is replaced; the rules of other items stay.
void CalcDb::setRule(int item, const TRULE& r) {
    const QString name = QLatin1String(kStatItemNames[size_t(item)]);
    exec("delete from Statitems where Itemname=?", {name});
    exec("insert into Statitems (Itemname, Units, MinUnit, SRControl, Isaddup, Istimes) values (?, ?, ?, ?, "
         "?, ?)",
         {name, r.Units, r.MinUnit, r.SRControl, r.Isaddup, r.Istimes});
}

} // namespace calctest
