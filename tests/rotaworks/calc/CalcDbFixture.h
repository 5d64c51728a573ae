// A fresh shared database with writers of the office tables, for the run and database-reader tests.
#pragma once

// A fresh shared database in a temporary program folder, with helpers that write the office tables
// as the programs store them, for the tests of the run and the database reader.

#include "TempAppFolder.h"
#include "input/BasePar.h"
#include "input/MemoryCalcReader.h"

#include <QSqlDatabase>
#include <QVariantList>

namespace calctest {

using namespace rotaworks;

class CalcDb {
public:
    CalcDb();
    ~CalcDb();
    CalcDb(const CalcDb&) = delete;
    CalcDb& operator=(const CalcDb&) = delete;

    QSqlDatabase db() const;
    // The connection setting of its database.
    QString setting() { return folder_.dbConnection(); }
    // Runs one statement with bound values; a failure fails the test.
    void exec(const QString& sql, const QVariantList& values = {});
    // Every row of a query, its columns as texts joined by blanks.
    QStringList rows(const QString& sql);

    // Copies the tables of an in-memory reader, ids included.
    void load(const MemoryCalcReader& m);

    int addDept(const QString& DeptName, int SupDeptid);
    void addEmployee(const QString& Userid, const QString& Name, int Deptid, bool IsAtt = true,
                     bool Isrest = true);
    int addTime(const TimeTableRow& t); // Timeid of the row as stored
    int addShift(const QString& Schname, int Cycles, int Units, const QList<std::pair<int, int>>& dayTimes);
    void assign(const QString& Userid, int Schid, const QString& BeginDate, const QString& EndDate);
    void addHoliday(const QString& BDate, int Days);
    void addLeaveClass(int Classid, const QString& Classname, const QString& Showas);
    void addLeave(const QString& Userid, const QString& BeginTime, const QString& EndTime, int LeaveClassid);
    // A punch as the terminal program stores it: the employee number bound as a number, the moment as
    // text, the punch type of the terminal state, the terminal number, work code 0, verified by finger.
    void storePunch(qint64 Userid, const QString& CheckTime, const QString& CheckType,
                    const QString& Sensorid = QStringLiteral("1"));

    void setBasePar(const TBasePar& p);
    void setRule(int item, const TRULE& r);

private:
    TempAppFolder folder_;
    QString name_;
};

} // namespace calctest
