// Tests the first-and-last punch report's rows, day types, choices and export.
#include "records/FirstLastReport.h"
#include "OpsFixture.h"
#include "statistics/StatReports.h"

#include <gtest/gtest.h>

using namespace rotaworks;

namespace {

// Checks the report that turns punches into one row per employee and day, with worked, overtime
// and deducted time. The first tests need no database: small helpers make punches, run them
// through MemReportBuilder and flatten the rows to text, so that a whole row is compared as one
// string. The database tests take the longer way, from inserted rows through the loading functions
// or the report window to the same kind of rows, then on to the printed document and the text
// export. The cases hand the builder its punches grouped by employee and in time order.
ReportPunch punch(const QString& userid, const QString& moment, int workdaylong = 0) {
    return {userid,      "N" + userid, "Sales", QDateTime::fromString(moment, "yyyy-MM-dd HH:mm:ss"),
            workdaylong, "",           "I"};
}

// A row's shown times: first, last, total, rest, net, normal, overtime, deducted.
QString shown(const MemReportRow& r) {
    // The date leads, and a value without text still keeps its separator, so "08:00||||00:00"
    // reads as a first punch, no last, total or rest, and a net time of zero.
    return QStringList({r.date.toString("yyyy-MM-dd"), ReportTimeText(r.time1), ReportTimeText(r.time2),
                        ReportTimeText(r.totalTime), ReportTimeText(r.restTime), ReportTimeText(r.workTime),
                        ReportTimeText(r.normalTime), ReportTimeText(r.OTHours),
                        ReportTimeText(r.DeductedHours)})
        .join('|');
}

std::vector<MemReportRow> build(const std::vector<ReportPunch>& punches,
                                const std::vector<ReportHoliday>& holidays = {}) {
    // 480 minutes is the normal day for punches whose own workdaylong is 0. A punch made with 240
    // gets a normal time of 04:00 instead.
    MemReportBuilder builder(holidays, 480);
    for (const ReportPunch& p : punches)
        builder.add(p);
    // finish() must come after the last add(), since the row still being gathered, such as the one
    // of a single punch, has to be in the result too.
    return builder.finish();
}

QStringList shown(const std::vector<MemReportRow>& rows) {
    QStringList r;
    for (const MemReportRow& row : rows)
        r << row.Userid + '|' + shown(row);
    return r;
}

// 2024-03-04 is a Monday, 2024-03-08 a Friday.
TEST(FirstLastReport, RowsPerEmployeeAndDay) {
    struct Case {
        const char* name;
        std::vector<ReportPunch> punches;
        QStringList expected;
    };
    // In the first case 08:00 to 17:30 gives a total of 09:30. The pair 12:00 and 13:00 is one
    // hour of rest, which leaves 08:30 net, and 30 minutes above the 08:00 normal time are
    // overtime. When net time falls short, the difference is deducted instead: 05:00 net against
    // 08:00 gives 03:00.
    const std::vector<Case> cases = {
        {"four punches pair a break",
         {punch("1", "2024-03-04 08:00:00"), punch("1", "2024-03-04 12:00:00"),
          punch("1", "2024-03-04 13:00:00"), punch("1", "2024-03-04 17:30:00")},
         {"1|2024-03-04|08:00|17:30|09:30|01:00|08:30|08:00|00:30|"}},
        {"an open break does not count",
         {punch("1", "2024-03-04 08:00:00"), punch("1", "2024-03-04 12:00:00"),
          punch("1", "2024-03-04 13:00:00")},
         {"1|2024-03-04|08:00|13:00|05:00|00:00|05:00|08:00||03:00"}},
        {"a single punch: all the normal time is deducted",
         {punch("1", "2024-03-04 08:00:00")},
         {"1|2024-03-04|08:00||||00:00|08:00||08:00"}},
        {"a repeat within 5 minutes is passed over; the next employee is always taken",
         {punch("1", "2024-03-04 08:00:00"), punch("1", "2024-03-04 08:03:00"),
          punch("1", "2024-03-04 17:00:00"), punch("2", "2024-03-04 17:01:00")},
         {"1|2024-03-04|08:00|17:00|09:00|00:00|09:00|08:00|01:00|",
          "2|2024-03-04|17:01||||00:00|08:00||08:00"}},
        {"the employee's own normal time; a new day starts a new row",
         {punch("1", "2024-03-04 08:00:00", 240), punch("1", "2024-03-04 11:00:00", 240),
          punch("1", "2024-03-05 08:00:00", 240)},
         {"1|2024-03-04|08:00|11:00|03:00|00:00|03:00|04:00||01:00",
          "1|2024-03-05|08:00||||00:00|04:00||04:00"}},
        {"a Friday has no normal time",
         {punch("1", "2024-03-08 08:00:00"), punch("1", "2024-03-08 10:00:00")},
         {"1|2024-03-08|08:00|10:00|02:00|00:00|02:00|00:00|02:00|"}},
        {"a first punch at midnight reads as none: no total, all the normal time is deducted",
         {punch("1", "2024-03-04 00:00:00"), punch("1", "2024-03-04 08:00:00")},
         {"1|2024-03-04|00:00|08:00||00:00|00:00|08:00||08:00"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(build(c.punches)), c.expected) << c.name;
}

TEST(FirstLastReport, DayTypes) {
    // Two days from 7 March cover the 7th and the 8th. Type 2 is a holiday, 1 a Friday outside one
    // and 0 another day, and the holiday is looked at before the weekday.
    const std::vector<ReportHoliday> holidays = {{QDate(2024, 3, 7), 2}};
    auto at = [](const char* s) { return QDateTime::fromString(s, "yyyy-MM-dd HH:mm:ss"); };
    // One second before the holiday begins is still an ordinary day, while midnight itself already
    // belongs to it.
    EXPECT_EQ(ReportDayType(at("2024-03-06 23:59:59"), holidays), 0);
    EXPECT_EQ(ReportDayType(at("2024-03-07 00:00:00"), holidays), 2);
    EXPECT_EQ(ReportDayType(at("2024-03-08 18:00:00"), holidays), 2); // a Friday within the holiday
    EXPECT_EQ(ReportDayType(at("2024-03-15 08:00:00"), holidays), 1);
    // A holiday that is not a Friday keeps its normal time due.
    const auto rows = build({punch("1", "2024-03-07 08:00:00")}, holidays);
    ASSERT_EQ(rows.size(), 1u);
    // Row times are held in seconds, the builder's argument in minutes, hence the factor 60.
    EXPECT_EQ(rows[0].normalTime, 480 * 60);
}

// The printed report: per employee a heading with the number and name and below it the department,
// the day lines, the sums in hours "#.00" (a zero sum ".00"), then the signature lines.
TEST(FirstLastReport, ReportGroupsEachEmployeeWithItsHeadingAndSums) {
    // Employee 1 works 09:30 on the 4th, which is 9.50 hours with 1.50 overtime. The 5th starts at
    // midnight and so adds nothing to the sums. Employee 2 works 10 minutes, 600 / 3600 = .17
    // hours; the second punch counts because it lies beyond the 5 minutes of a repeat.
    const std::vector<MemReportRow> rows =
        build({punch("1", "2024-03-04 08:00:00"), punch("1", "2024-03-04 17:30:00"),
               punch("1", "2024-03-05 00:00:00"), punch("1", "2024-03-05 06:00:00"),
               punch("2", "2024-03-04 09:00:00"), punch("2", "2024-03-04 09:10:00")});
    const ReportDoc doc = FirstLastReportDoc(rows, QDate(2024, 3, 4), QDate(2024, 3, 5));
    QStringList lines;
    ForEachReportLine(doc, [&lines](const ReportLine& l) {
        // Day lines are left out, so the expected list shows just the frame around them: kind 1
        // for headings, 2 for sums and 3 for the signatures.
        if (l.kind != ReportLine::Detail) lines << QString::number(l.kind) + ":" + l.cells.join('|');
        return true;
    });
    EXPECT_EQ(lines, QStringList({"1:Emp. Code 1        Employee Name:  N1", "1:Dept. Sales",
                                  "2:Net hours Worked  9.50|O.T Worked  1.50|Total hours worked  9.50",
                                  "1:Emp. Code 2        Employee Name:  N2", "1:Dept. Sales",
                                  "2:Net hours Worked  .17|O.T Worked  .00|Total hours worked  .17",
                                  "3:Section Head|Approved by Dept. Head|Approved Administration Manager"}));
}

class FirstLastDbTest : public OpsTest {};

TEST_F(FirstLastDbTest, PunchesFollowTheRangeTheEmployeeAndTheDepartments) {
    const int root = dept("总公司", 0);
    const int sales = dept("Sales", root);
    const int other = dept("Other", root);
    employee("1", "Ann", sales);
    employee("2", "Ben", other);
    QSqlQuery q(db());
    for (const char* row : {"1|2024-03-04 00:00:00|I", "1|2024-03-04 08:00:00|I", "1|2024-03-04 17:00:00|M",
                            "2|2024-03-04 09:00:00|I", "1|2024-03-05 00:00:01|O"}) {
        const QStringList v = QString::fromUtf8(row).split('|');
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES (?, ?, ?)");
        q.addBindValue(v[0]);
        q.addBindValue(v[1]);
        q.addBindValue(v[2]);
        ASSERT_TRUE(q.exec());
    }
    std::vector<ReportPunch> punches;
    // Emptying the list first keeps the rows of an earlier load out of the next check, as all
    // loads fill the same vector.
    const auto load = [&](const char* from, const char* to, const QString& userid, const QString& depts) {
        punches.clear();
        return ForEachReportPunch(db(), from, to, userid, depts, [&](const ReportPunch& p) {
            punches.push_back(p);
            return true;
        });
    };
    // Both ends of the range are inclusive: the punch at 00:00:01 on the 5th is found, the one at
    // midnight on the 4th lies a second too early. Ben's punch falls away because his department
    // is not in the list.
    ASSERT_TRUE(load("2024-03-04 00:00:01", "2024-03-05 00:00:01", "", QString::number(sales)));
    QStringList got;
    for (const ReportPunch& p : punches)
        got << p.Userid + '|' + p.Name + '|' + p.DeptName + '|' + p.CheckTime.toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(got, QStringList({"1|Ann|Sales|2024-03-04 08:00:00", "1|Ann|Sales|2024-03-04 17:00:00",
                                "1|Ann|Sales|2024-03-05 00:00:01"}));
    // An empty department list sets no limit, so the employee number alone picks Ben's punch.
    ASSERT_TRUE(load("2024-03-04 00:00:00", "2024-03-05 00:00:00", "2", ""));
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(punches[0].Userid, "2");

    q.exec("INSERT INTO Holiday (Name, BDate, Days) VALUES ('h', '2024-03-07', 2)");
    std::vector<ReportHoliday> holidays;
    ASSERT_TRUE(LoadReportHolidays(db(), &holidays));
    ASSERT_EQ(holidays.size(), 1u);
    EXPECT_EQ(holidays[0].BDate, QDate(2024, 3, 7));
    EXPECT_EQ(holidays[0].Days, 2);

    // The vector still holds the second load, Ben's one punch, so the document is built from a
    // single row.
    const std::vector<MemReportRow> rows = build(punches, holidays);
    const ReportDoc doc = FirstLastReportDoc(rows, QDate(2024, 3, 4), QDate(2024, 3, 5));
    EXPECT_EQ(doc.title, "总公司 员工考勤表");
    ASSERT_FALSE(doc.headerRows.isEmpty());
    EXPECT_EQ(doc.headerRows[0].first(), "Date");
    EXPECT_EQ(doc.headerRows[0][6], "Normal Work");
}

} // namespace

#include "database/DataModule.h"
#include "records/UnitReport.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

namespace {

TEST_F(FirstLastDbTest, TheWindowSearchesAndExports) {
    const int root = dept("总公司", 0);
    const int sales = dept("Sales", root);
    employee("1", "Ann", sales);
    employee("2", "Ben", sales);
    login(addOperator("Admin", "", QString(32, 'Y'), DeptItem(root) + DeptItem(sales)));
    QSqlQuery q(db());
    for (const char* row : {"1|2024-03-04 08:00:00", "1|2024-03-04 17:00:00", "2|2024-03-04 09:00:00"}) {
        const QStringList v = QString::fromUtf8(row).split('|');
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, 'I', '3')");
        q.addBindValue(v[0]);
        q.addBindValue(v[1]);
        ASSERT_TRUE(q.exec());
    }
    // The window takes the normal day from this global setting, so it has to be set before the
    // search; the overtime and deducted cells below depend on it.
    BasePar.Workdaylong = 480;
    TFrmReport form(*dm);
    form.show();
    form.U_Dept->setCurrentIndex(form.U_Dept->findText("Sales", Qt::MatchEndsWith));
    // One entry for all employees, plus Ann and Ben.
    ASSERT_GE(form.U_Code->count(), 3);
    EXPECT_EQ(form.U_Code->currentIndex(), 0); // every employee
    form.S_Date->setDate(QDate(2024, 3, 5));
    form.E_Date->setDate(QDate(2024, 3, 4));
    form.S_Search->click();
    // The pointer is taken once and read after each later search, which works only while the grid
    // keeps the same model.
    const QAbstractItemModel* grid = form.DB_Record->model();
    const auto cell = [grid](int row, int column) { return grid->index(row, column).data().toString(); };
    EXPECT_EQ(grid->rowCount(), 0); // start after end: nothing
    form.S_Date->setDate(QDate(2024, 3, 4));
    form.S_Search->click();
    ASSERT_EQ(grid->rowCount(), 2);
    // Ann's 08:00 to 17:00 makes 09:00, one hour over the 480 minutes. Ben's single punch gives no
    // worked time, so his whole 08:00 is deducted.
    EXPECT_EQ(cell(0, 6), "09:00");
    EXPECT_EQ(cell(0, 10), "01:00");
    EXPECT_EQ(cell(1, 11), "08:00");

    form.U_Code->setCurrentIndex(form.U_Code->findText("2    Ben"));
    form.S_Search->click();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "2");

    const QString path = QDir(folder.path()).filePath("raw");
    // Stands in for the save dialog: it picks the third file type and returns a name without an
    // extension, to which the export adds ".txt".
    setSaveFileHandler([&path](const QString&, int* index) {
        *index = 3;
        return path;
    });
    form.S_Export->click();
    // The handler holds a reference to the local path, so it must not stay installed after the
    // test.
    setSaveFileHandler(nullptr);
    QFile file(path + ".txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The export follows the employee chosen for the last search, so Ann's punches are absent.
    // Fields are number, time, sensor and type; the file is opened without text translation to let
    // the CRLF be checked.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "2\t2024-03-04 09:00:00\t3\tI\r\n");
}

} // namespace
