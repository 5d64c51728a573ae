// Saving review marks back to the punches, the record and shift filters, and the collective late and
// early correction, each with its change-log rows.

#include "DbTestSupport.h"
#include "OpsFixture.h"
#include "records/PunchEdit.h"
#include "statistics/GroupCorrection.h"
#include "statistics/RecordCorrection.h"

using namespace rotaworks;

namespace {

// Checks how review marks and collective corrections change the punches in Checkinout, and which
// rows they leave in CheckLog. The tests insert punches directly, hand SaveRecordChange a record
// with the same employee and time, and then compare both tables. GroupTest builds on this for
// RunGroupCorrection, which clears a time window for each employee and puts one corrected punch in
// its place. In the log, OPFlag 1 marks an added punch, 2 a changed one and 3 a deleted one. The
// two filter tests work on records in memory alone.
class CorrectionTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        texts = ReviewTexts::Current();
    }
    // Checked is not given, so it takes the column's default, 0. A failing ASSERT ends only this
    // helper, and the calling test goes on.
    void punch(const QString& userid, const QString& time, const QString& type, const QString& sensor = "3") {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, ?, ?)");
        q.addBindValue(userid);
        q.addBindValue(time);
        q.addBindValue(type);
        q.addBindValue(sensor);
        ASSERT_TRUE(q.exec());
    }
    // Builds the record without reading the database, so it can also describe a punch that is not
    // stored. It carries no punch type.
    MemRecord row(const QString& userid, const QString& time, const QString& mark) {
        MemRecord r;
        r.Ucode = userid;
        r.Checktime = time;
        r.Sensorid = "3";
        r.Disposeplan = mark;
        r.Errorshow = texts.RecordErrorType[4];
        return r;
    }
    ReviewTexts texts;
};

TEST_F(CorrectionTest, MarksStandForTheirActions) {
    // Types differ by case: "I" and "O" are normal punches, "i" and "o" overtime. Marks must match
    // exactly, so a trailing blank gives -1. Deletion has an action but no type.
    const struct {
        QString mark;
        int action;
        QString type;
    } cases[] = {{"删除", 0, ""},    {"上班签到", 1, "I"}, {"下班签退", 2, "O"}, {"加班到", 3, "i"},
                 {"加班退", 4, "o"}, {"外出", 5, "0"},     {"外出回", 6, "1"},   {"", -1, ""},
                 {"返回", -1, ""},   {"加班到 ", -1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(DisposeAction(c.mark, texts), c.action) << c.mark.toStdString();
        EXPECT_EQ(ActionCheckType(c.action), c.type);
        // -1 stands for no action and has no mark to lead back to.
        if (c.action >= 0) {
            EXPECT_EQ(DisposeMark(c.action, texts), c.mark);
        }
    }
}

TEST_F(CorrectionTest, ChangedTypeIsLoggedWithTheOldTypeAndChecked) {
    // Sensor 5 here and 3 in the record are different on purpose, to show below which of the two
    // is logged.
    punch("7", "2026-03-02 18:30:00", "O", "5");
    MemRecord r = row("7", "2026-03-02 18:30:00", "加班到");
    r.Checked = false;
    QString error;
    QSqlDatabase d = db();
    ASSERT_EQ(SaveRecordChange(d, r, 3, texts, "张三", &error), RecordSave::Saved) << error.toStdString();
    EXPECT_EQ(rows("SELECT CheckType, Checked FROM Checkinout"), QStringList({"i|1"}));
    // The old type O can only come from the stored punch, as the record has none, while sensor 3
    // comes from the record.
    EXPECT_EQ(rows("SELECT Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname FROM CheckLog"),
              QStringList({"7|2026-03-02 18:30:00|O|3|2|考勤数据审核|张三"}));
    EXPECT_EQ(r.Utypename, "加班到");
    // After a save the record in memory is brought up to date: new type name, no mark, normal
    // state. Its Checked stays false, although the stored punch is now checked.
    EXPECT_EQ(r.Disposeplan, "");
    EXPECT_EQ(r.Errorshow, "正常记录");
    EXPECT_FALSE(r.Checked);
}

TEST_F(CorrectionTest, DeletionIsLoggedThenRemoved) {
    punch("7", "2026-03-02 08:01:00", "I");
    MemRecord r = row("7", "2026-03-02 08:01:00", "删除");
    QSqlDatabase d = db();
    ASSERT_EQ(SaveRecordChange(d, r, 0, texts, "张三"), RecordSave::Saved);
    EXPECT_TRUE(rows("SELECT * FROM Checkinout").isEmpty());
    // The log keeps the type of the deleted punch, without which it could not be restored.
    EXPECT_EQ(rows("SELECT Checktype, OPFlag FROM CheckLog"), QStringList({"I|3"}));
}

TEST_F(CorrectionTest, PunchNoLongerStoredWritesNothing) {
    MemRecord r = row("7", "2026-03-02 08:01:00", "删除");
    QSqlDatabase d = db();
    EXPECT_EQ(SaveRecordChange(d, r, 0, texts, "张三"), RecordSave::Missing);
    EXPECT_TRUE(rows("SELECT * FROM CheckLog").isEmpty());
    // The mark is cleared only by a successful save, so here it stays on the record.
    EXPECT_EQ(r.Disposeplan, "删除");
}

TEST_F(CorrectionTest, FailedChangeLeavesPunchAndLogUntouched) {
    const DriverWarnings warnings; // a refused write leaves no statement prepared on a server
    punch("7", "2026-03-02 08:01:00", "I");
    // The refusal hits only the update of the punch. The empty log below therefore shows that the
    // log row and the update succeed or fail together.
    ASSERT_TRUE(RefuseWrites(db(), "NoUpdate", "UPDATE", "Checkinout", "", "locked"));
    MemRecord r = row("7", "2026-03-02 08:01:00", "下班签退");
    QSqlDatabase d = db();
    QString error;
    EXPECT_EQ(SaveRecordChange(d, r, 2, texts, "张三", &error), RecordSave::Failed);
    EXPECT_TRUE(error.contains("locked"));
    EXPECT_TRUE(rows("SELECT * FROM CheckLog").isEmpty());
    EXPECT_EQ(rows("SELECT CheckType, Checked FROM Checkinout"), QStringList({"I|0"}));
    EXPECT_EQ(r.Disposeplan, "下班签退");
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

TEST_F(CorrectionTest, RecordFilterKeepsTheCheckedErrorTexts) {
    MemRecord invalid;
    invalid.Errorshow = "无效记录";
    const std::array<bool, 5> all{true, true, true, true, true};
    // Empty braces set all five to false, and with no kind checked nothing is shown.
    const std::array<bool, 5> none{};
    // Positions follow the list of error texts: 0 is the normal record and 2 the invalid one.
    const std::array<bool, 5> onlyInvalid{false, false, true, false, false};
    const std::array<bool, 5> onlyNormal{true, false, false, false, false};
    EXPECT_TRUE(RecordShown(invalid, all, texts));
    EXPECT_FALSE(RecordShown(invalid, none, texts));
    EXPECT_TRUE(RecordShown(invalid, onlyInvalid, texts));
    EXPECT_FALSE(RecordShown(invalid, onlyNormal, texts));
}

TEST_F(CorrectionTest, ShiftFilterCombinesKindsWithTheSlotFlags) {
    MemUClass late;
    late.AbnorFlag = 1;
    late.TLate = "00:10:00";
    MemUClass lateOvertime = late;
    lateOvertime.IsOverTime = true;
    MemUClass normalFloating;
    normalFloating.IsFreeTime = true;
    using F = std::array<bool, 8>;
    const F all{true, true, true, true, true, true, true, true};
    // The first six positions choose kinds, with 0 for normal and 1 for late. Position 6 admits
    // overtime slots and position 7 floating ones.
    const F lateOnly{false, true, false, false, false, false, true, true};
    const F lateNoOvertime{false, true, false, false, false, false, false, true};
    const F normalNoFloating{true, false, false, false, false, false, true, false};
    const F noKind{false, false, false, false, false, false, true, true};
    EXPECT_TRUE(SlotShown(late, all));
    EXPECT_TRUE(SlotShown(late, lateOnly));
    EXPECT_TRUE(SlotShown(lateOvertime, lateOnly));
    // The kind matches, but position 6 is off, and that alone hides the slot. The same filter
    // shows the late slot without overtime.
    EXPECT_FALSE(SlotShown(lateOvertime, lateNoOvertime));
    EXPECT_TRUE(SlotShown(late, lateNoOvertime));
    EXPECT_FALSE(SlotShown(normalFloating, normalNoFloating));
    // The last two positions only narrow the choice: switched on without a kind, they show
    // nothing.
    EXPECT_FALSE(SlotShown(late, noKind));
}

class GroupTest : public CorrectionTest {
protected:
    // The window runs from 08:00 to 10:00. The default corrected time, 07:50, lies before it, so
    // the new punch is not one the window would clear.
    GroupCorrection late(const QString& corrected = "2026-03-02 07:50:00") {
        return {"2026-03-02 08:00:00", "2026-03-02 10:00:00", corrected, "I", "集体迟到/早退处理", "张三"};
    }
    GroupCorrectionResult run(const QStringList& users, const GroupCorrection& c) {
        QSqlDatabase d = db();
        return RunGroupCorrection(d, users, c);
    }
};

TEST_F(GroupTest, PunchesOfTheWindowGiveWayToTheCorrectedOne) {
    // 07:40 lies before the window and 17:35 after it, so both stay and only 09:12 gives way.
    punch("7", "2026-03-02 07:40:00", "I");
    punch("7", "2026-03-02 09:12:00", "I", "4");
    punch("7", "2026-03-02 17:35:00", "O");
    const GroupCorrectionResult r = run({"7"}, late());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(rows("SELECT CheckTime, CheckType FROM Checkinout ORDER BY CheckTime"),
              QStringList({"2026-03-02 07:40:00|I", "2026-03-02 07:50:00|I", "2026-03-02 17:35:00|O"}));
    // The deletion is logged before the addition. The added punch came from no device, so its
    // sensor is NULL.
    EXPECT_EQ(rows("SELECT Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname FROM CheckLog ORDER "
                   "BY Logid"),
              QStringList({"7|2026-03-02 09:12:00|I|4|3|集体迟到/早退处理|张三",
                           "7|2026-03-02 07:50:00|I|NULL|1|集体迟到/早退处理|张三"}));
}

TEST_F(GroupTest, WindowEndsAreIncludedAndTheRestoreBringsThePunchesBack) {
    // These two punches lie exactly on the ends of the window and are both removed, while one
    // second past the end, 10:00:01, stays.
    punch("7", "2026-03-02 08:00:00", "I", "1");
    punch("7", "2026-03-02 10:00:00", "O", "2");
    punch("8", "2026-03-02 10:00:01", "O");
    GroupCorrection early = late("2026-03-02 09:00:00");
    // The type applies to the new punch only: the window also clears the "I" punch at 08:00.
    early.CheckType = "O";
    ASSERT_TRUE(run({"7", "8"}, early).ok);
    EXPECT_EQ(rows("SELECT Userid, CheckTime, CheckType FROM Checkinout ORDER BY Userid, CheckTime"),
              QStringList({"7|2026-03-02 09:00:00|O", "8|2026-03-02 09:00:00|O", "8|2026-03-02 10:00:01|O"}));

    std::vector<CheckLogEntry> entries;
    QSqlQuery q(db());
    ASSERT_TRUE(
        q.exec("SELECT Userid, Checktime, Checktype, Sensorid, OPFlag FROM CheckLog WHERE Userid = '7'"));
    while (q.next())
        entries.push_back({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4).toInt()});
    QSqlDatabase d = db();
    // Undoing the log rows removes the added 09:00 punch and puts the two deleted ones back with
    // their own types and sensors.
    ASSERT_TRUE(RestoreChanges(d, entries, "%d"));
    EXPECT_EQ(
        rows("SELECT CheckTime, CheckType, Sensorid FROM Checkinout WHERE Userid = '7' ORDER BY CheckTime"),
        QStringList({"2026-03-02 08:00:00|I|1", "2026-03-02 10:00:00|O|2"}));
}

TEST_F(GroupTest, CorrectedTimeInsideTheWindowReplacesTheOldPunch) {
    punch("7", "2026-03-02 08:30:00", "O");
    // The window is cleared before the corrected punch is added, so the old punch at the same time
    // is gone by then and the type changes from O to I.
    ASSERT_TRUE(run({"7"}, late("2026-03-02 08:30:00")).ok);
    EXPECT_EQ(rows("SELECT CheckTime, CheckType FROM Checkinout"), QStringList({"2026-03-02 08:30:00|I"}));
    EXPECT_EQ(rows("SELECT OPFlag FROM CheckLog ORDER BY Logid"), QStringList({"3", "1"}));
}

TEST_F(GroupTest, ExistingPunchAtTheCorrectedTimeStaysWithoutAnAdditionRow) {
    // This punch is outside the window but already at the corrected time. It keeps its type O, and
    // the run does not count that as a failure.
    punch("7", "2026-03-02 07:50:00", "O");
    punch("7", "2026-03-02 09:00:00", "I");
    const GroupCorrectionResult r = run({"7", "8"}, late());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.employees, 2);
    // Both employees count as done, but only employee 8 got a new punch.
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(rows("SELECT Userid, CheckTime, CheckType FROM Checkinout ORDER BY Userid"),
              QStringList({"7|2026-03-02 07:50:00|O", "8|2026-03-02 07:50:00|I"}));
    EXPECT_EQ(rows("SELECT Userid, OPFlag FROM CheckLog ORDER BY Logid"), QStringList({"7|3", "8|1"}));
}

TEST_F(GroupTest, OtherFailureStopsAndKeepsTheEmployeesDone) {
    const DriverWarnings warnings; // a refused write leaves no statement prepared on a server
    punch("8", "2026-03-02 09:00:00", "I");
    ASSERT_TRUE(RefuseWrites(db(), "NoDelete", "DELETE", "Checkinout", "OLD.Userid = '8'", "locked"));
    // Employees are handled in the order given, each as a unit: 7 stays corrected, 8 is undone
    // completely with punch and log, and 9 is not reached.
    const GroupCorrectionResult r = run({"7", "8", "9"}, late());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.employees, 1);
    EXPECT_EQ(rows("SELECT Userid, CheckTime FROM Checkinout ORDER BY Userid"),
              QStringList({"7|2026-03-02 07:50:00", "8|2026-03-02 09:00:00"}));
    EXPECT_EQ(rows("SELECT Userid FROM CheckLog"), QStringList({"7"}));
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

TEST_F(GroupTest, ShiftListTakesAssignmentsCoveringTheDayInTheOperatorsDepartments) {
    const int a = dept("A", 0);
    const int b = dept("B", 0);
    employee("1", "甲", a);
    employee("2", "乙", a);
    employee("3", "丙", b);
    employee("4", "丁", a);
    // Employee 1 has two assignments covering the day but must appear once. The others each miss
    // one condition: 2 starts in April, 3 is in department B, and 4 has shift 6.
    ASSERT_TRUE(
        exec("INSERT INTO Usershift VALUES ('1', 5, '2026-01-01', '2026-12-31'), ('1', 5, '2026-02-01', "
             "'2026-12-31'), ('2', 5, '2026-04-01', '2026-12-31'), ('3', 5, '2026-01-01', '2026-12-31'), "
             "('4', 6, '2026-01-01', '2026-12-31')"));
    std::vector<ShiftEmployee> found;
    QSqlDatabase d = db();
    ASSERT_TRUE(EmployeesOfShift(d, QString::number(a), 5, "2026-03-02", "2026-03-02", &found));
    // Must stop the test on a wrong size, as the next line reads the first element.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Userid, "1");
}

} // namespace
