// Tests time tables and shifts as the editor stores them.
#include "DbTestSupport.h"
#include "OpsFixture.h"
#include "shifts/ClassEdit.h"
#include "shifts/HolidayEdit.h"
#include "shifts/SlotGrid.h"
#include "shifts/UnitClass.h"
#include "shifts/UnitClassTime.h"
#include "shifts/UnitHoliday.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace rotaworks;

namespace {

// Stores time tables, shifts and holidays in a test database and compares the resulting rows,
// first through free functions such as SaveTimeTable and SaveShift, then through the windows
// TFrmClass and TFrmHoliday. A shift's days hold time table names, while SchTime holds their ids,
// so a test must create its time tables before the shift that uses them. The fixture's helpers
// seed data through the same save functions that are under test, so a fault there also fails tests
// that only need the data. Calculations that need no database run as plain tests without the
// fixture.
class ShiftRulesTest : public OpsTest {
protected:
    // Each window reaches 30 minutes to either side of its time, so 09:00 gives 08:30 to 09:30.
    // Longtime stays "480" whatever times are passed in, so a caller with another length must set
    // it itself.
    static TimeTableFields fields(const QString& name, const QString& in = "09:00",
                                  const QString& out = "17:00") {
        TimeTableFields f;
        f.Timename = name;
        f.Intime = in;
        f.Outtime = out;
        f.BIntime = ShiftedTime(in, -30);
        f.EIntime = ShiftedTime(in, 30);
        f.BOuttime = ShiftedTime(out, -30);
        f.EOuttime = ShiftedTime(out, 30);
        f.Latetime = "5";
        f.Leavetime = "5";
        f.WorkDays = "1";
        f.Longtime = "480";
        return f;
    }
    // Id 0 asks for a new row, whose id comes back through the pointer. A function that returns a
    // value cannot use ASSERT, so after a failed save the test goes on with whatever id holds, 0
    // at the start.
    int timeTable(const QString& name, const QString& in = "09:00", const QString& out = "17:00") {
        QSqlDatabase d = db();
        int id = 0;
        EXPECT_EQ(SaveTimeTable(d, 0, fields(name, in, out), &id), TableWrite::Saved);
        return id;
    }
    // The parameters put units before cycles, but the braces passed to SaveShift take cycles
    // first. The position in days is the day of the cycle, counted from 0.
    int shift(const QString& name, int units, int cycles, const std::vector<DaySlots>& days) {
        QSqlDatabase d = db();
        int id = 0;
        EXPECT_TRUE(SaveShift(d, 0, {name, cycles, units, false}, days, &id));
        return id;
    }
    // Gives rows such as "1|5" for day 1 and time table 5. Sorting by day and id keeps the
    // comparison independent of the order of insertion.
    QStringList schTime(int schid) {
        return rows(QString("SELECT BeginDay, Timeid FROM SchTime WHERE Schid = %1 ORDER BY BeginDay, Timeid")
                        .arg(schid));
    }
};

} // namespace

TEST(ShiftRules, MinutesAndWindowsOfTimesOfDay) {
    struct Case {
        const char* from;
        const char* to;
        int minutes;
    };
    // An end before the start runs past midnight: 22:00 to 06:00 is 120 + 360 = 480 minutes. Equal
    // times mean a whole day, 1440, and not 0. A blank in front of the hour is accepted, while an
    // untouched field, hour 25 or a one-digit minute gives 0.
    for (const Case& c : {Case{"09:00", "17:00", 480}, Case{"22:00", "06:00", 480},
                          Case{"08:00", "08:00", 1440}, Case{" 9:00", "17:00", 480},
                          Case{"  :  ", "17:00", 0}, Case{"09:00", "25:00", 0}, Case{"09:00", "17:6", 0}})
        EXPECT_EQ(MinutesBetween(c.from, c.to), c.minutes) << c.from << " " << c.to;
    // Shifting wraps at midnight in both directions: 10 - 30 = -20 minutes becomes 23:40, and
    // 23:50 plus 30 becomes 00:20.
    EXPECT_EQ(ShiftedTime("00:10", -30), "23:40");
    EXPECT_EQ(ShiftedTime("00:10", 30), "00:40");
    EXPECT_EQ(ShiftedTime("23:50", -30), "23:20");
    EXPECT_EQ(ShiftedTime("23:50", 30), "00:20");
    // A field without a time gives an empty text, so it cannot turn into a valid time counted from
    // midnight.
    EXPECT_EQ(ShiftedTime("  :  ", 30), "");
    EXPECT_EQ(NormalTime(" 8:05"), "08:05");
}

TEST(ShiftRules, CycleDaysAndTheirLabels) {
    // Unit 0 counts single days, unit 1 weeks of 7 days and unit 2 months of 31 days, whatever the
    // calendar says. 100 months are therefore 3100 days.
    EXPECT_EQ(CycleDayCount(0, 5), 5);
    EXPECT_EQ(CycleDayCount(1, 2), 14);
    EXPECT_EQ(CycleDayCount(2, 1), 31);
    EXPECT_EQ(CycleDayCount(2, 100), 3100);
    // Grid rows count from 1: index 8 of a two-week cycle is the second week's Monday.
    EXPECT_EQ(CycleDayLabel(1, 9), "星期一");
    // Weeks begin on Sunday, which ties row 1 to day 0 of the cycle.
    EXPECT_EQ(CycleDayLabel(1, 1), "星期日");
    EXPECT_EQ(CycleDayLabel(2, 31), "31日");
    // Row 33 is index 32, and 32 mod 31 = 1, which is the second day of the second month.
    EXPECT_EQ(CycleDayLabel(2, 33), "2日");
    EXPECT_EQ(CycleDayLabel(0, 3), "第 3 日");
}

TEST(ShiftRules, NamesGoIntoTheFirstFreeSlotOnce) {
    DaySlots day{"", "B", "", ""};
    // All slots are searched for the name before a free one is taken. Stopping at the empty first
    // slot would put B on the day twice.
    EXPECT_EQ(AddNameToSlots(day, "B"), SlotAdd::AlreadyThere); // also behind a gap
    EXPECT_EQ(AddNameToSlots(day, "A"), SlotAdd::Added);
    EXPECT_EQ(day, (DaySlots{"A", "B", "", ""}));
    DaySlots full{"A", "B", "C", "D"};
    EXPECT_EQ(AddNameToSlots(full, "E"), SlotAdd::Full);
    // The search for the name comes before the check for space, so a full day still reports a
    // known name as present and not as full.
    EXPECT_EQ(AddNameToSlots(full, "C"), SlotAdd::AlreadyThere);
}

TEST_F(ShiftRulesTest, TimeTablesAreStoredWithTheirTimesOrNotAtAll) {
    const int id = timeTable("Day");
    // The last four values are the defaults of TimeTableFields, as the helper leaves them alone:
    // both punches required, neither floating nor overtime.
    EXPECT_EQ(
        rows(QString("SELECT Timename, Intime, Outtime, BIntime, EIntime, BOuttime, EOuttime, Latetime, "
                     "Leavetime, WorkDays, Longtime, MustIn, MustOut, IsFreeTime, IsOverTime FROM TimeTable "
                     "WHERE Timeid = %1")
                 .arg(id)),
        QStringList({"Day|09:00|17:00|08:30|09:30|16:30|17:30|5|5|1|480|1|1|0|0"}));

    QSqlDatabase d = db();
    TimeTableFields f;
    f.Timename = "Night";
    f.Intime = "22:00";
    f.Outtime = "06:00";
    f.BIntime = "21:30";
    f.EIntime = "  :  "; // an untouched field
    f.BOuttime = "05:30";
    f.EOuttime = "06:30";
    // The id pointer may be null when the caller has no use for the id.
    EXPECT_EQ(SaveTimeTable(d, 0, f, nullptr), TableWrite::BadTime);
    f.EIntime = "22:30";
    f.Latetime = "ten";
    QString error;
    EXPECT_EQ(SaveTimeTable(d, 0, f, nullptr, &error), TableWrite::BadNumber);
    // The message repeats the refused input, so the user can see which entry was meant.
    EXPECT_TRUE(error.contains("ten"));
    f.Latetime = "0";
    f.Timename = "DAY"; // the name of another one, in another case
    EXPECT_EQ(SaveTimeTable(d, 0, f, nullptr), TableWrite::SameName);
    // Only "Day" is there: none of the three refused saves left a row.
    EXPECT_EQ(scalar("SELECT count(*) FROM TimeTable").toInt(), 1);

    // A floating period saved over a fixed one keeps its lateness, early leave and required punches.
    TimeTableFields floating;
    floating.Timename = "Day";
    floating.Intime = " 9:00";
    floating.Outtime = "17:00";
    floating.BIntime = floating.EIntime = floating.BOuttime = floating.EOuttime = "12:00";
    // This lateness and the cleared MustIn below must not reach the row. The expected result still
    // shows 5 and 1.
    floating.Latetime = "99";
    floating.MustIn = false;
    floating.IsFreeTime = true;
    floating.WorkDays = "1.5";
    // The name "Day" belongs to the very row being saved, so the check for equal names must leave
    // that row out. The entered " 9:00" is stored as 09:00.
    ASSERT_EQ(SaveTimeTable(d, id, floating, nullptr), TableWrite::Saved);
    EXPECT_EQ(
        rows(QString(
                 "SELECT Intime, Latetime, Leavetime, MustIn, MustOut, IsFreeTime, WorkDays FROM TimeTable "
                 "WHERE Timeid = %1")
                 .arg(id)),
        QStringList({"09:00|5|5|1|1|1|1.5"}));
}

TEST_F(ShiftRulesTest, WorkDaysKeepTheOneDecimalOfTheirColumn) {
    const int id = timeTable("Day");
    QSqlDatabase d = db();
    // Halves are rounded up as typed in decimal. 0.25 would become 0.2 if ties went to the even
    // digit, and 0.15 is slightly below the half as a double, so rounding its exact binary value
    // would give 0.1.
    const struct {
        const char* typed;
        double stored;
    } cases[] = {{"0.25", 0.3}, {"1.05", 1.1}, {"0.15", 0.2}, {"1.5", 1.5}, {"2", 2.0}};
    for (const auto& c : cases) {
        // Each round saves over the same row under its own name, so no case depends on the one
        // before.
        TimeTableFields f = fields("Day");
        f.WorkDays = c.typed;
        ASSERT_EQ(SaveTimeTable(d, id, f, nullptr), TableWrite::Saved) << c.typed;
        EXPECT_DOUBLE_EQ(
            scalar(QString("SELECT WorkDays FROM TimeTable WHERE Timeid = %1").arg(id)).toDouble(), c.stored)
            << c.typed;
    }
}

TEST_F(ShiftRulesTest, ShiftDaysFollowTheGridAndTheTimeTablesThatExist) {
    const DriverWarnings warnings; // a refused write leaves no statement prepared on a server
    const int a = timeTable("A"), b = timeTable("B"), c = timeTable("C");
    // Day 1 holds B then A: shown again it is A, B in the order of their ids.
    const int s =
        shift("Week", 1, 2, {{}, {"B", "A", "", ""}, {}, {}, {}, {}, {}, {}, {"", "C", "", ""}, {"Gone"}});
    // "Gone" on day 9 names no existing time table: it gets no row, yet the save succeeds. Empty
    // slots and empty days get no row either.
    EXPECT_EQ(schTime(s),
              QStringList({QString("1|%1").arg(a), QString("1|%1").arg(b), QString("8|%1").arg(c)}));
    QSqlDatabase d = db();
    const auto days = LoadShiftDays(d, s, 14);
    ASSERT_EQ(days.size(), 14u);
    EXPECT_EQ(days[1], (DaySlots{"A", "B", "", ""}));
    // C was put into the second slot but comes back in the first, because gaps within a day are
    // not kept.
    EXPECT_EQ(days[8], (DaySlots{"C", "", "", ""}));
    // A shorter cycle does not show the days beyond it.
    EXPECT_EQ(LoadShiftDays(d, s, 7)[1], (DaySlots{"A", "B", "", ""}));

    // Rewriting replaces the days; a shift with no time table has no rows.
    ASSERT_TRUE(SaveShift(d, s, {"Week", 1, 1, false}, std::vector<DaySlots>(7), nullptr));
    EXPECT_TRUE(schTime(s).isEmpty());
    EXPECT_EQ(rows(QString("SELECT Schname, Cycles, Units FROM Schedule WHERE Schid = %1").arg(s)),
              QStringList({"Week|1|1"}));

    // A refused day row leaves the shift as it was.
    ASSERT_TRUE(SaveShift(d, s, {"Week", 1, 1, false}, {{"A"}}, nullptr));
    // Only rows with C's id are refused, so B on day 0 is acceptable and the failure comes from
    // day 1 alone. The whole save must then be undone, including the new name and the removal of
    // A.
    ASSERT_TRUE(
        RefuseWrites(db(), "NoC", "INSERT", "SchTime", "NEW.Timeid = " + QString::number(c), "refused"));
    QString error;
    EXPECT_FALSE(SaveShift(d, s, {"Renamed", 1, 1, false}, {{"B"}, {"C"}}, nullptr, &error));
    EXPECT_TRUE(error.contains("refused"));
    EXPECT_EQ(schTime(s), QStringList({QString("0|%1").arg(a)}));
    EXPECT_EQ(scalar(QString("SELECT Schname FROM Schedule WHERE Schid = %1").arg(s)).toString(), "Week");
    int none = 0;
    // The same holds for a new shift: its Schedule row must not stay behind without its days. The
    // one row counted below is "Week".
    EXPECT_FALSE(SaveShift(d, 0, {"New", 1, 1, false}, {{"C"}}, &none));
    EXPECT_EQ(scalar("SELECT count(*) FROM Schedule").toInt(), 1);
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

TEST_F(ShiftRulesTest, DeletionsTakeTheirUsesAlong) {
    const int a = timeTable("A"), b = timeTable("B");
    const int s1 = shift("One", 0, 1, {{"A", "B"}});
    const int s2 = shift("Two", 0, 2, {{"B"}, {"A"}});
    // Employee 1 gets both time tables on the same day, so the check below shows that only the
    // uses of the deleted one go.
    exec(QString(
             "INSERT INTO UserTempshift (Userid, Timeid, Workdate) VALUES ('1', %1, '2024-05-01'), ('1', %2, "
             "'2024-05-01')")
             .arg(a)
             .arg(b));
    exec(QString("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES ('1', %1, '2024-01-01', "
                 "'2024-12-31'), ('2', %2, '2024-01-01', '2024-12-31')")
             .arg(s1)
             .arg(s2));
    QSqlDatabase d = db();
    // Both shifts lose their rows for A but stay themselves, even though each of them used it.
    ASSERT_TRUE(DeleteTimeTable(d, a));
    EXPECT_EQ(schTime(s1), QStringList({QString("0|%1").arg(b)}));
    EXPECT_EQ(schTime(s2), QStringList({QString("0|%1").arg(b)}));
    EXPECT_EQ(rows("SELECT Timeid FROM UserTempshift"), QStringList({QString::number(b)}));
    // Takes the shift's days and its assignments to employees along, so employee 2 drops out and
    // employee 1 on the other shift stays.
    ASSERT_TRUE(DeleteShift(d, s2));
    EXPECT_EQ(rows("SELECT Userid FROM Usershift"), QStringList({"1"}));
    EXPECT_TRUE(schTime(s2).isEmpty());
    EXPECT_EQ(scalar("SELECT count(*) FROM Schedule").toInt(), 1);
}

TEST_F(ShiftRulesTest, HintNamesTheTimeTable) {
    timeTable("Day");
    QSqlDatabase d = db();
    bool found = false;
    EXPECT_EQ(
        TimeTableHint(d, "Day", &found),
        "时间段：Day\r\n\r\n上班时间：09:00\r\n下班时间：17:00\r\n记迟到时间：5  分钟\r\n记早退时间：5  "
        "分钟\r\n记多少工作日：1  日\r\n记多少时长：480  分钟");
    EXPECT_TRUE(found);
    // found is still true from the call before, so this also proves that an unknown name sets it
    // back to false.
    TimeTableHint(d, "Other", &found);
    EXPECT_FALSE(found);
}

TEST_F(ShiftRulesTest, TimeTablePageAddsWithDefaultsAndWindows) {
    TFrmClass form(*dm);
    form.show();
    // Triggering the action, and not calling the handler, also tests that the two are connected.
    form.T_Insert->trigger();
    EXPECT_EQ(form.timeMode(), 1);
    EXPECT_FALSE(form.DB_Time->isEnabled());
    EXPECT_EQ(form.T_long->text(), "480");
    form.T_name->setText("Night");
    form.T_intime->setText("00:10");
    // Setting the text by code moves no focus, so the handler for leaving the field has to be
    // called by hand. It fills the empty windows: 00:10 gives 23:40 and 00:40.
    form.T_intimeExit();
    EXPECT_EQ(form.T_in1->text(), "23:40");
    EXPECT_EQ(form.T_in2->text(), "00:40");
    form.T_outtime->setText("08:10");
    // The length follows each change of the text without leaving the field: 00:10 to 08:10 is 480
    // minutes. A half-typed time, as below, gives 0.
    EXPECT_EQ(form.T_long->text(), "480");
    form.T_outtime->setText("08:");
    EXPECT_EQ(form.T_long->text(), "0");
    form.T_outtime->setText("08:10");
    form.T_out1->setText("07:00");
    form.T_outtimeExit();
    EXPECT_EQ(form.T_out1->text(), "07:00"); // a window that holds a time stays
    EXPECT_EQ(form.T_Out2->text(), "08:40");
    form.T_Out2->clear();
    // One window left untouched: nothing is stored and the page keeps the input.
    form.T_SaveClick();
    ASSERT_EQ(messages.boxes, QStringList({"时间段设置不正确，请检查！"}));
    EXPECT_EQ(form.timeMode(), 1);
    form.T_Out2->setText("08:40");
    form.T_SaveClick();
    EXPECT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(rows("SELECT Timename, BIntime, EIntime, BOuttime, EOuttime, Longtime FROM TimeTable"),
              QStringList({"Night|23:40|00:40|07:00|08:40|480"}));
    // After a save the page goes from inserting, mode 1, back to browsing, mode 2, and the buttons
    // follow.
    EXPECT_EQ(form.timeMode(), 2);
    EXPECT_TRUE(form.T_Insert->isEnabled());
    EXPECT_FALSE(form.T_Save->isEnabled());

    // While editing the length is the user's, and the shift page's dialog leaves the input alone.
    form.T_EditClick();
    // 01:10 to 08:10 would be 420 minutes, so the 480 below shows that the length is not
    // recalculated here.
    form.T_intime->setText("01:10");
    EXPECT_EQ(form.T_long->text(), "480");
    form.T_Insert2Click();
    // The runner takes the place of the user in modal dialogs and must be set before the click
    // that opens one.
    setModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    form.B_AddClick();
    EXPECT_EQ(form.T_intime->text(), "01:10");
    form.T_Cancel2Click();
    // Cancelling brings back the stored time, 00:10, in place of the typed 01:10.
    form.T_CancelClick();
    EXPECT_EQ(form.T_intime->text(), "00:10");
}

TEST_F(ShiftRulesTest, FloatingAndOvertimeAreOfferedOnlyWhenTheSettingSaysSo) {
    const int id = timeTable("Day");
    // The flags are set directly in the table because the helper stores both as 0.
    exec(QString("UPDATE TimeTable SET IsFreeTime = 1, IsOverTime = 1 WHERE Timeid = %1").arg(id));
    MainSettings.ClassShiftType = 0;
    TFrmClass form(*dm);
    form.show();
    EXPECT_FALSE(form.B_fd->isVisible());
    // The hidden box still shows the value of the row, so the row can be floating while the user
    // has no means to change it.
    EXPECT_TRUE(form.B_fd->isChecked());
    EXPECT_FALSE(form.T_late->isEnabled()); // a floating period takes no lateness
    // Saving without any input is enough to clear both flags while the setting is off. The period
    // is then fixed, and lateness can be entered again.
    form.T_EditClick();
    form.T_SaveClick();
    EXPECT_EQ(rows("SELECT IsFreeTime, IsOverTime FROM TimeTable"), QStringList({"0|0"}));
    EXPECT_TRUE(form.T_late->isEnabled());
}

TEST_F(ShiftRulesTest, ShiftPageBuildsTheCycleAndPutsTimeTablesOnDays) {
    const int a = timeTable("A");
    timeTable("B");
    TFrmClass form(*dm);
    form.show();
    form.T_Insert2->trigger();
    // Seven days plus the header row. Two weeks give 14 + 1 = 15 below.
    EXPECT_EQ(form.B_List->rowCount(), 8);
    EXPECT_EQ(form.B_List->Cell(1, 0), "星期日");
    EXPECT_EQ(form.B_List->Cell(0, 1), "上班时段一");
    form.B_name->setText("Office");
    form.B_zq->setValue(2);
    EXPECT_EQ(form.B_List->rowCount(), 15);
    EXPECT_EQ(form.B_List->Cell(9, 0), "星期一");
    form.B_List->SetCell(2, 2, "A"); // Monday holds A already, behind a gap

    setModalRunner([&](QDialog& dialog) {
        // The cast to a reference throws if some other dialog was opened, so a wrong dialog cannot
        // pass unnoticed.
        auto& add = dynamic_cast<TFrmClassTime&>(dialog);
        EXPECT_EQ(add.CB_List->count(), 14);
        add.DB_Time->selectSourceRow(0); // A
        // Items count from 0 and grid rows from 1 below the header: item 1 is Monday in row 2,
        // item 2 is Tuesday in row 3.
        add.CB_List->item(1)->setCheckState(Qt::Checked);
        add.CB_List->item(2)->setCheckState(Qt::Checked);
        add.S_OKClick();
        return QDialog::Accepted;
    });
    form.B_AddClick();
    ASSERT_EQ(messages.boxes.size(), 1);
    // Only Monday is reported. A day that cannot take the time table does not keep it from the
    // other checked days, so Tuesday still gets A.
    EXPECT_EQ(messages.boxes[0],
              "如下时间段未能加入：\r\n\r\n星期一:A(09:00-17:00)\r\n\r\n可能的原因是本时间段同      "
              "\r\n已有的时间段重合！");
    EXPECT_EQ(form.B_List->Slots(3), (DaySlots{"A", "", "", ""}));
    form.T_Save2Click();
    const int s = scalar("SELECT Schid FROM Schedule").toInt();
    // Stored days count from 0, so grid rows 2 and 3 become days 1 and 2.
    EXPECT_EQ(schTime(s), QStringList({QString("1|%1").arg(a), QString("2|%1").arg(a)}));
    // Shown again, Monday's time table stands in the first slot.
    EXPECT_EQ(form.B_List->Slots(2), (DaySlots{"A", "", "", ""}));
    EXPECT_EQ(rows("SELECT Schname, Cycles, Units FROM Schedule"), QStringList({"Office|2|1"}));

    form.B_List->setCurrentCell(2, 1);
    EXPECT_TRUE(form.B_List->toolTip().startsWith("时间段：A\r\n"));
    // Moving to an empty slot must clear the hint, or the text of the cell before would stay.
    form.B_List->setCurrentCell(2, 3);
    EXPECT_TRUE(form.B_List->toolTip().isEmpty());
}

TEST_F(ShiftRulesTest, DeletesAskFirstAndClosingOffersToSave) {
    timeTable("A");
    shift("One", 0, 1, {{"A"}});
    TFrmClass form(*dm);
    form.show();
    // Only the first question is answered with no. The later ones get the fixture's default, which
    // is yes, as the deleted shift shows.
    messages.answers = {false};
    form.T_DelClick();
    EXPECT_EQ(messages.boxes.last(), "确定要删除选中的时间段吗？");
    EXPECT_EQ(scalar("SELECT count(*) FROM TimeTable").toInt(), 1);
    form.T_Del2Click();
    EXPECT_EQ(messages.boxes.last(), "确定要删除选中的班次吗？");
    EXPECT_EQ(scalar("SELECT count(*) FROM Schedule").toInt(), 0);

    form.T_Insert2Click();
    form.B_name->setText("Pending");
    // Closing during an insert asks first, and the yes stores the new shift before the window
    // goes.
    form.close();
    EXPECT_EQ(messages.boxes.last(), "数据已改动，是否要保存？");
    EXPECT_EQ(rows("SELECT Schname FROM Schedule"), QStringList({"Pending"}));
}

TEST(Holidays, CoverConsecutiveDays) {
    // The first day counts as one of the days, so 3 days from 1 October end on the 3rd.
    EXPECT_EQ(HolidayDays({"National", QDate(2024, 10, 1), 3}),
              QStringList({"2024-10-01", "2024-10-02", "2024-10-03"}));
}

TEST_F(ShiftRulesTest, HolidayWindowLogsEachOpeningAndStoresAsEntered) {
    const int me = addOperator("Admin", "", QString(32, 'Y'), "");
    // The log rows checked at the end carry the id of the operator logged in here.
    login(me);
    {
        TFrmHoliday form(*dm);
        form.show();
        form.T_DelClick(); // an empty list: nothing is asked
        EXPECT_TRUE(messages.boxes.isEmpty());
        form.T_InsertClick();
        EXPECT_EQ(form.mode(), 1);
        form.H_Date->setDate(QDate(2024, 10, 1));
        form.H_Day->setValue(3);
        form.T_SaveClick(); // an empty name is stored
        form.T_InsertClick();
        form.H_Name->setText("Overlap");
        form.H_Date->setDate(QDate(2024, 10, 2));
        // 2 October lies within the first holiday's three days, and the overlap is accepted. The
        // stored 1 day shows that a new insert does not keep the 3 entered before.
        form.T_SaveClick();
        // This insert is never saved. Unlike the shift window, this one goes without a question,
        // and "Never" does not reach the table.
        form.T_InsertClick();
        form.H_Name->setText("Never");
    }
    EXPECT_EQ(rows("SELECT Name, BDate, Days FROM Holiday ORDER BY Holidayid"),
              QStringList({"|2024-10-01|3", "Overlap|2024-10-02|1"}));
    {
        TFrmHoliday form(*dm);
        form.show();
        // A reopened window shows the first holiday, the one with the empty name, so the edit and
        // the deletion below both apply to it.
        EXPECT_EQ(form.H_Name->text(), "");
        EXPECT_EQ(form.H_Date->date(), QDate(2024, 10, 1));
        form.T_EditClick();
        form.H_Name->setText("National");
        form.T_SaveClick();
        form.T_DelClick();
    }
    EXPECT_EQ(messages.boxes, QStringList({"确定要删除该节日设定吗？"}));
    EXPECT_EQ(rows("SELECT Name FROM Holiday"), QStringList({"Overlap"}));
    // Two rows for two openings: the inserts, the edit and the deletion add none of their own.
    EXPECT_EQ(rows("SELECT OPid, OPlog FROM OPLog"),
              QStringList({QString("%1|操作节假日设定").arg(me), QString("%1|操作节假日设定").arg(me)}));
}

TEST_F(ShiftRulesTest, WindowsTakeTheirTextsFromTheLanguageFile) {
    // The doubled backslashes write the characters \r\n into the file, so the list of items stays
    // on one line there and is split when read. The file must exist before the windows are built.
    writeFile("Chinese.sta", "[FrmClass]\r\nFrmClass.Caption=Shifts\r\nTabsheet2.Caption=Cycles\r\n"
                             "B_dw.Items.Text=Day\\r\\nWeek\\r\\nMonth\r\nB_Add.Caption=Put\r\n"
                             "DB_TimeColumn1.Caption=Name\r\ncbAutoClass.Caption=Auto\r\n"
                             "[FrmHoliday]\r\nLabel3.Caption=Days:\r\nName.Caption=Holiday\r\n"
                             "[FrmUser]\r\nT_Save.Caption=Keep\r\n[Resource]\r\nViewDate4=Mon\r\n");
    TFrmClass form(*dm);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Shifts");
    EXPECT_EQ(form.PageControl1->tabText(1), "Cycles");
    EXPECT_EQ(form.B_dw->itemText(2), "Month");
    EXPECT_EQ(form.B_Add->text(), "Put");
    EXPECT_EQ(form.cbAutoClass->text(), "Auto");
    EXPECT_EQ(form.DB_Time->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    form.T_Insert2Click();
    // The names of the weekdays come from the shared section [Resource]. Row 2 is Monday.
    EXPECT_EQ(form.B_List->Cell(2, 0), "Mon");

    TFrmHoliday holiday(*dm);
    holiday.show();
    EXPECT_EQ(holiday.Label3->text(), "Days:");
    // This caption stands under [FrmUser], not under [FrmHoliday], so the window also takes texts
    // from another window's section.
    EXPECT_EQ(holiday.T_Save->text(), "Keep");
    EXPECT_EQ(holiday.DB_Holiday->model()->headerData(0, Qt::Horizontal).toString(), "Holiday");
}
