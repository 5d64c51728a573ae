// Tests hand changes of punches, their log and undoing them.
#include "Clock.h"
#include "DbTestSupport.h"
#include "OpsFixture.h"
#include "database/DataModule.h"
#include "records/PunchEdit.h"
#include "records/UnitFInOut.h"
#include "records/UnitRLog.h"
#include "widgets/DeptWidgets.h"
#include "widgets/FieldGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

using namespace rotaworks;

namespace {

// Checks punches changed by hand, from the storing functions up to the two windows that use them.
// Each hand change leaves a CheckLog row holding the punch, the kind of change, the reason and the
// operator; restoring reads such rows and reverses them in Checkinout. The tests write both tables
// directly through the fixture's helpers, act through a function or a window, then compare the
// tables or the grid as text. The windows also share the remembered selection in Selinfo, which
// must be set before a window is shown. This fixed moment replaces the clock, so today's date and
// the change times are known.
const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Employees 1 Ann (Sales), 2 Ben (East, below Sales), 3 Cid (Other, not the operator's), 4 Dan
// (the root); the operator holds the root, Sales and East.
class PunchLogTest : public OpsTest {
protected:
    // Departments come before employees and the login, because both need the ids that dept()
    // returns. Leaving "Other" out of the operator's departments is what makes Cid the employee no
    // list or search may show.
    void SetUp() override {
        platform::setClock([] { return kNow; }); // before the settings give today's dates
        OpsTest::SetUp();
        root = dept("总公司", 0);
        sales = dept("Sales", root);
        east = dept("East", sales);
        otherDept = dept("Other", root);
        employee("1", "Ann", sales);
        employee("2", "Ben", east);
        employee("3", "Cid", otherDept);
        employee("4", "Dan", root);
        login(addOperator("Admin", "", QString(32, 'Y'), DeptItem(root) + DeptItem(sales) + DeptItem(east)));
    }
    // Takes the fixed clock away again, so that it does not leak into tests that run afterwards.
    void TearDown() override {
        platform::setClock(nullptr);
        OpsTest::TearDown();
    }
    // Stores the punch with Checked = 1. A punch that a restore rewrites ends up with 0, so the
    // flag tells touched rows from untouched ones. A failed ASSERT in here leaves just this
    // helper; the calling test runs on, marked as failed.
    void punch(const QString& userid, const QString& time, const QString& type, const QString& sensor = "5") {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, Checked) VALUES (?, ?, ?, "
                  "?, 1)");
        q.addBindValue(userid);
        q.addBindValue(time);
        q.addBindValue(type);
        q.addBindValue(sensor);
        ASSERT_TRUE(q.exec());
    }
    // The flag is the kind of change: 1 added, 2 type changed, 3 deleted. Here time is the moment
    // of the punch, which searches filter by, and dtime the moment of the change, which orders the
    // result. The default sensor is a null value and is stored as NULL.
    void logRow(const QString& userid, const QString& time, const QString& type, int flag,
                const QString& dtime = "2024-03-05 10:00:00", const QVariant& sensor = QVariant()) {
        QSqlQuery q(db());
        q.prepare(
            "INSERT INTO CheckLog (Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname, DTime) "
            "VALUES (?, ?, ?, ?, ?, 'why', 'Admin', ?)");
        q.addBindValue(userid);
        q.addBindValue(time);
        q.addBindValue(type);
        q.addBindValue(sensor);
        q.addBindValue(flag);
        q.addBindValue(dtime);
        ASSERT_TRUE(q.exec());
    }
    QStringList punches() {
        return rows("SELECT Userid, CheckTime, CheckType, Sensorid, Checked FROM Checkinout ORDER BY Userid, "
                    "CheckTime");
    }
    static QStringList entries(const QComboBox* combo) {
        QStringList r;
        for (int i = 0; i < combo->count(); ++i)
            r << combo->itemText(i);
        return r;
    }
    // A name that is not in the list gives index -1 and so clears the choice.
    static void choose(TDeptCombo* combo, const QString& name) {
        combo->setCurrentIndex(combo->findText(name));
    }
    // The grid's cells as shown, one row per line, cells joined by "|".
    static QStringList shown(const TFieldGrid* grid, std::initializer_list<int> columns) {
        QStringList r;
        const QAbstractItemModel* m = grid->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            QStringList cells;
            for (int c : columns)
                cells << m->index(row, c).data().toString();
            r << cells.join('|');
        }
        return r;
    }
    int root = 0, sales = 0, east = 0, otherDept = 0;
};

} // namespace

TEST_F(PunchLogTest, AHandPunchAndItsLogRowAreStoredTogether) {
    QSqlDatabase d = db();
    QString error;
    ASSERT_EQ(AddHandPunch(d, "1", "2024-03-04 08:00:00", "I", "忘记签到/签退处理", "Admin", &error),
              PunchWrite::Added);
    // A punch added by hand has no sensor and is not marked as checked, unlike those of the
    // punch() helper.
    EXPECT_EQ(punches(), QStringList({"1|2024-03-04 08:00:00|I|NULL|0"}));
    // The last field is the fixed clock's moment, not the time of the punch.
    const QStringList logged = {"1|2024-03-04 08:00:00|I|NULL|1|忘记签到/签退处理|Admin|2024-03-05 12:30:00"};
    const QString logSql =
        "SELECT Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname, DTime FROM CheckLog";
    EXPECT_EQ(rows(logSql), logged);

    // The type differs, "O" against "I", yet it is a duplicate: employee and time alone identify a
    // punch. The refused attempt leaves no log row.
    EXPECT_EQ(AddHandPunch(d, "1", "2024-03-04 08:00:00", "O", "w", "Admin"), PunchWrite::Duplicate);
    EXPECT_EQ(rows(logSql), logged);

    // A punch whose log row cannot be written is not stored either.
    exec("DROP TABLE CheckLog");
    EXPECT_EQ(AddHandPunch(d, "1", "2024-03-04 17:00:00", "O", "w", "Admin", &error), PunchWrite::Failed);
    EXPECT_FALSE(error.isEmpty());
    // Still the first punch alone, so the insert made before the failing log row was rolled back.
    EXPECT_EQ(punches().size(), 1);
}

TEST_F(PunchLogTest, RestoreUndoesEachKindOfChange) {
    const DriverWarnings warnings;          // a refused write leaves no statement prepared on a server
    punch("1", "2024-03-01 08:00:00", "I"); // added by hand
    punch("2", "2024-03-01 17:00:00", "i"); // its type was "O"
    // Each entry reads employee, punch time, type before the change, sensor and kind of change.
    // Three of the eight have an effect: Ann's added punch is removed, Ben's type goes back from
    // "i" to "O", and Dan's deleted punch returns. The others find nothing to do and are passed
    // over without failing the restore.
    const std::vector<CheckLogEntry> changes = {
        {"1", "2024-03-01 08:00:00", "I", {}, PunchAdded},
        {"1", "2024-03-01 08:00:00", "I", {}, PunchAdded}, // a second undo finds nothing
        {"2", "2024-03-01 17:00:00", "O", {}, PunchTypeChanged},
        {"2", "2024-03-02 17:00:00", "O", {}, PunchTypeChanged}, // no such punch
        {"4", "2024-03-01 09:00:00", "o", "7", PunchDeleted},
        {"4", "2024-03-01 09:00:00", "o", "7", PunchDeleted}, // already back
        {"4", "2024-03-01 10:00:00", "1", {}, 9},             // no change it knows
        {{}, "2024-03-01 11:00:00", "1", {}, PunchDeleted},   // names no punch
    };
    QSqlDatabase d = db();
    int restored = 0;
    // The count of restored changes takes the place of %d in the text written to OPLog, giving "恢复
    // 3".
    ASSERT_TRUE(RestoreChanges(d, changes, "恢复 %d", &restored));
    EXPECT_EQ(restored, 3);
    const QString logSql = "SELECT OPlog FROM OPLog";
    EXPECT_EQ(rows(logSql), QStringList({"恢复 3"}));
    // Ben's punch keeps its sensor 5 but its Checked flag drops from 1 to 0. Dan's comes back with
    // the sensor from the log entry.
    EXPECT_EQ(punches(), QStringList({"2|2024-03-01 17:00:00|O|5|0", "4|2024-03-01 09:00:00|o|7|0"}));

    // Any other failure undoes the whole restore.
    ASSERT_TRUE(RefuseWrites(db(), "NoNine", "INSERT", "Checkinout", "NEW.Userid = '9'", "refused"));
    QString error;
    // The first entry would remove Dan's punch and could succeed alone; the second is refused. Two
    // punches and one OPLog row afterwards show that the removal was taken back and nothing was
    // logged.
    EXPECT_FALSE(RestoreChanges(d,
                                {{"4", "2024-03-01 09:00:00", "o", {}, PunchAdded},
                                 {"9", "2024-03-01 09:00:00", "o", {}, PunchDeleted}},
                                "恢复 %d", &restored, &error));
    EXPECT_TRUE(error.contains("refused"));
    EXPECT_EQ(punches().size(), 2);
    EXPECT_EQ(rows(logSql).size(), 1);
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

TEST_F(PunchLogTest, TheLogIsSearchedByPunchTime) {
    logRow("1", "2024-03-01 00:00:00", "I", 1, "2024-03-05 10:00:00"); // before the first second
    logRow("1", "2024-03-01 00:00:01", "I", 1, "2024-03-05 10:00:00");
    logRow("1", "2024-03-03 23:59:59", "O", 3, "2024-03-05 11:00:00");
    logRow("1", "2024-03-04 00:00:00", "O", 3, "2024-03-05 11:00:00"); // after the last day
    logRow("2", "2024-03-02 08:00:00", "i", 2, "2024-03-05 09:00:00");
    logRow("3", "2024-03-02 08:00:00", "M", 2, "2024-03-05 09:00:00"); // not the operator's
    // The remembered selection that the window takes over when shown; user 0 is the first entry,
    // all employees.
    Selinfo.SelectedDept = "Sales";
    Selinfo.SelectedUser = 0;
    Selinfo.FromDate = QDate(2024, 3, 1);
    Selinfo.EndDate = QDate(2024, 3, 3);
    TFrmRLog form(*dm);
    EXPECT_FALSE(dm->QryUser.isActive()); // the names come with the log's own rows
    // Before show() the date is still today's; the remembered period replaces it only on opening.
    EXPECT_EQ(form.S_Date->date(), kNow.date());
    form.show();
    EXPECT_EQ(form.U_Dept->currentText(), "Sales");
    EXPECT_EQ(entries(form.U_Code), QStringList({"全部", "1    Ann", "2    Ben"}));
    EXPECT_EQ(form.S_Date->date(), QDate(2024, 3, 1));
    // The day starts at 00:00:01 by default, which is why the logged punch at midnight on the 1st
    // is not found, while 23:59:59 on the last day is.
    EXPECT_EQ(form.S_Time->time(), QTime(0, 0, 1));
    EXPECT_EQ(form.E_Time->time(), QTime(23, 59, 59));
    EXPECT_EQ(form.DB_Record->model()->rowCount(), 0);

    form.S_Search->trigger();
    // The newest change first; names, types and kinds of change as captions.
    EXPECT_EQ(shown(form.DB_Record, {0, 1, 2, 3, 4, 5, 6, 7}),
              QStringList({"Sales|1|Ann|2024-03-03 23:59:59|下班签退|删除|why|Admin",
                           "Sales|1|Ann|2024-03-01 00:00:01|上班签到|增加|why|Admin",
                           "East|2|Ben|2024-03-02 08:00:00|加班到|修改|why|Admin"}));
    EXPECT_EQ(form.SB_Panel1->text(), "3");

    // Index 2 is Ben, after the entry for all and Ann.
    form.U_Code->setCurrentIndex(2);
    form.S_Search->trigger();
    EXPECT_EQ(shown(form.DB_Record, {1, 3}), QStringList({"2|2024-03-02 08:00:00"}));

    // A start after the end leaves the grid as it is.
    form.S_Date->setDate(QDate(2024, 3, 4));
    form.S_Search->trigger();
    EXPECT_EQ(form.DB_Record->model()->rowCount(), 1);

    // The next opening shows the last search again.
    TFrmRLog again(*dm);
    // The second window has neither been shown nor searched, yet it holds the one row and its
    // count.
    EXPECT_EQ(again.DB_Record->model()->rowCount(), 1);
    EXPECT_EQ(again.SB_Panel1->text(), "1");
}

// The calculated columns sort as they show: the punch type's caption ("I" and "i" differ by case
// alone) and the kind of change.
TEST_F(PunchLogTest, TheCalculatedColumnsSortByTheirCaptions) {
    logRow("1", "2024-03-01 08:00:00", "i", 1);
    logRow("1", "2024-03-01 09:00:00", "I", 3);
    logRow("2", "2024-03-01 10:00:00", "O", 2);
    Selinfo.FromDate = QDate(2024, 3, 1);
    Selinfo.EndDate = QDate(2024, 3, 1);
    TFrmRLog form(*dm);
    form.show();
    form.S_Search->trigger();
    // The kinds were logged as 1, 3 and 2. Sorting by those numbers would give 增加, 修改, 删除, so the
    // expected order can come only from the captions.
    const struct {
        int column;
        QStringList ascending;
    } cases[] = {
        {4, {"上班签到", "下班签退", "加班到"}},
        {5, {"修改", "删除", "增加"}},
    };
    for (const auto& c : cases) {
        form.DB_Record->sortByColumn(c.column, Qt::AscendingOrder);
        EXPECT_EQ(shown(form.DB_Record, {c.column}), c.ascending) << c.column;
        form.DB_Record->sortByColumn(c.column, Qt::DescendingOrder);
        // All captions in a column differ, so descending order is exactly the reverse, with no
        // ties to settle.
        EXPECT_EQ(shown(form.DB_Record, {c.column}), QStringList(c.ascending.rbegin(), c.ascending.rend()))
            << c.column;
    }
}

// A search the database refuses shows its reason in the error box and keeps the rows and the count
// of the search before it.
TEST_F(PunchLogTest, AFailedSearchKeepsTheRowsAndTheCount) {
    logRow("1", "2024-03-01 08:00:00", "I", 1);
    logRow("2", "2024-03-01 10:00:00", "O", 2);
    Selinfo.FromDate = QDate(2024, 3, 1);
    Selinfo.EndDate = QDate(2024, 3, 1);
    TFrmRLog form(*dm);
    form.show();
    form.S_Search->trigger();
    ASSERT_EQ(form.DB_Record->model()->rowCount(), 2);
    // Renaming the table makes the next search fail in the database while its rows stay intact.
    ASSERT_TRUE(exec("ALTER TABLE CheckLog RENAME TO CheckLogAway"));
    // Drops earlier messages, so that the check for exactly one error counts this search alone.
    messages.boxes.clear();
    messages.kinds.clear();
    form.S_Search->trigger();
    expectOneErrorWithAReason();
    EXPECT_EQ(form.DB_Record->model()->rowCount(), 2);
    EXPECT_EQ(form.SB_Panel1->text(), "2");
    ASSERT_TRUE(exec("ALTER TABLE CheckLogAway RENAME TO CheckLog"));
}

// The server restarts under the open log: the next search opens the connection again and shows
// the rows; while it is down a search says why and keeps what it showed.
TEST_F(PunchLogTest, TheLogWorksOnAfterTheServerRestarted) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    // A server of its own can be stopped and restarted without disturbing the database other tests
    // use.
    OwnPgServer server;
    connectOwnServer(server);
    // A fatal failure inside connectOwnServer() ends that function only, so the test has to check
    // for it and leave by itself.
    if (HasFatalFailure()) return;
    QString error;
    // The rows made in SetUp are in the database used before, so this one needs its own
    // department, employees and operator.
    const int top = dept("总公司", 0);
    employee("1", "Ann", top);
    employee("2", "Ben", top);
    login(addOperator("Admin", "", QString(32, 'Y'), DeptItem(top)));
    logRow("1", "2024-03-01 08:00:00", "I", 1);
    logRow("2", "2024-03-01 10:00:00", "O", 2);
    Selinfo.SelectedDept = "总公司";
    Selinfo.FromDate = QDate(2024, 3, 1);
    Selinfo.EndDate = QDate(2024, 3, 1);
    TFrmRLog form(*dm);
    form.show();
    const QStringList rows = {"2", "1"};

    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    form.S_Search->trigger();
    // The lost connection is reopened within the search itself: the rows are there and no message
    // appeared.
    EXPECT_EQ(shown(form.DB_Record, {1}), rows);
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();

    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    form.S_Search->trigger();
    expectOneErrorWithAReason();
    // The failed search has not emptied the grid.
    EXPECT_EQ(shown(form.DB_Record, {1}), rows);

    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    QTest::qWait(3100); // the pause before the server is tried again
    form.S_Search->trigger();
    EXPECT_EQ(shown(form.DB_Record, {1}), rows);
    // The one box is still that of the search made while the server was down; the last search
    // added none.
    EXPECT_EQ(messages.boxes.size(), 1);
    // The data module outlives the local server object, so its connection is closed while the
    // server still exists.
    dm->Disconnect();
}

TEST_F(PunchLogTest, TheLogFollowsTheChosenDepartment) {
    for (const char* id : {"1", "2", "3", "4"})
        logRow(id, "2024-03-05 08:00:00", "I", 1);
    TFrmRLog form(*dm);
    form.show();
    struct Case {
        const char* dept;
        QStringList employees;
        QStringList found;
    };
    const Case cases[] = {
        // A root stands for the operator's departments: Cid's department is not one of them.
        {"总公司", {"全部", "1    Ann", "2    Ben", "4    Dan"}, {"1", "2", "4"}},
        {"Sales", {"全部", "1    Ann", "2    Ben"}, {"1", "2"}},
        {"East", {"全部", "2    Ben"}, {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dept);
        choose(form.U_Dept, c.dept);
        EXPECT_EQ(entries(form.U_Code), c.employees);
        // Choosing a department fills the employee list anew and puts the choice back on all
        // employees.
        EXPECT_EQ(form.U_Code->currentIndex(), 0);
        form.S_Date->setDate(kNow.date());
        form.S_Search->trigger();
        QStringList found = shown(form.DB_Record, {1});
        // The four rows bear the same change time, so they are compared without regard to their
        // order.
        found.sort();
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(PunchLogTest, ChosenChangesAreUndone) {
    punch("1", "2024-03-05 08:00:00", "I");
    punch("2", "2024-03-05 17:00:00", "o");
    logRow("1", "2024-03-05 08:00:00", "I", 1, "2024-03-05 10:00:00");
    logRow("2", "2024-03-05 17:00:00", "O", 2, "2024-03-05 11:00:00");
    logRow("4", "2024-03-05 12:00:00", "0", 3, "2024-03-05 12:00:00", "3");
    TFrmRLog form(*dm);
    form.show();
    choose(form.U_Dept, "总公司");
    form.S_Search->trigger();
    // The newest change comes first, so grid rows 0, 1 and 2 are Dan's deletion, Ben's change and
    // Ann's addition. The row numbers below rely on this.
    ASSERT_EQ(shown(form.DB_Record, {1}), QStringList({"4", "2", "1"}));

    // The kind of change by colour.
    const QAbstractItemModel* m = form.DB_Record->model();
    // Red marks a deletion, yellow a changed type and green an addition. The colour belongs to the
    // cell of the kind alone; its neighbour in column 4 has none.
    EXPECT_EQ(m->index(0, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(m->index(1, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    EXPECT_EQ(m->index(2, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    EXPECT_FALSE(m->index(2, 4).data(Qt::BackgroundRole).isValid());

    // selectRow() replaces the selection and the next call adds to it, which leaves rows 0 and 2
    // chosen and Ben's change between them out.
    form.DB_Record->selectRow(0);
    form.DB_Record->selectionModel()->select(m->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The one prepared answer declines the first question, and both punches stay. The second click
    // finds no prepared answer left and goes through.
    messages.answers = {false};
    form.S_restore->trigger();
    EXPECT_EQ(messages.boxes, QStringList({"确定要恢复选中的记录吗？"}));
    EXPECT_EQ(punches().size(), 2);
    form.S_restore->trigger();
    // Ann's added punch is gone and Dan's is back with the logged sensor 3. Ben's, not selected,
    // keeps its type "o" and its Checked flag.
    EXPECT_EQ(punches(), QStringList({"2|2024-03-05 17:00:00|o|5|1", "4|2024-03-05 12:00:00|0|3|0"}));
    // The log is untouched and still shown.
    EXPECT_EQ(scalar("SELECT count(*) FROM CheckLog").toInt(), 3);
    EXPECT_EQ(form.DB_Record->model()->rowCount(), 3);
    EXPECT_EQ(rows("SELECT OPlog FROM OPLog"), QStringList());
}

TEST_F(PunchLogTest, AForgottenPunchIsAddedWithItsLogRow) {
    Selinfo.SelectedDept = "Sales";
    TFrmFInout form(*dm);
    form.show();
    // Sales brings in East below it. There is no entry for all employees here, since a punch
    // belongs to one person, and nobody is chosen at first.
    EXPECT_EQ(entries(form.U_Code), QStringList({"1    Ann", "2    Ben"}));
    EXPECT_EQ(form.U_Code->currentIndex(), -1);
    EXPECT_EQ(form.U_type->currentText(), "上班签到");
    EXPECT_EQ(form.U_date->date(), kNow.date());
    EXPECT_EQ(form.U_time->time(), QTime(8, 0, 0));
    form.S_OK->click();
    EXPECT_EQ(messages.boxes, QStringList({"请选择要进行 “忘签到/签退处理” 的员工！"}));
    EXPECT_TRUE(punches().isEmpty());

    form.U_Code->setCurrentIndex(0);
    form.S_OK->click();
    EXPECT_EQ(punches(), QStringList({"1|2024-03-05 08:00:00|I|NULL|0"}));
    EXPECT_EQ(rows("SELECT Userid, Checktime, Checktype, OPFlag, Whys, OPname FROM CheckLog"),
              QStringList({"1|2024-03-05 08:00:00|I|1|忘记签到/签退处理|Admin"}));
    // After storing, the button is disabled so that a second click cannot try the same punch
    // again. Another type does not enable it, because employee and time would still be the same;
    // another time does.
    EXPECT_FALSE(form.S_OK->isEnabled());
    form.U_type->setCurrentIndex(1);
    EXPECT_FALSE(form.S_OK->isEnabled());
    form.U_time->setTime(QTime(17, 30, 0));
    EXPECT_TRUE(form.S_OK->isEnabled());
    form.S_OK->click();
    form.U_time->setTime(QTime(8, 0, 0));
    // 08:00 is already stored, so this attempt fails as a duplicate. The button stays usable for a
    // correction, and the log keeps its two rows.
    form.S_OK->click();
    EXPECT_EQ(messages.boxes.last(), "增加记录失败，可能是该记录已经存在！");
    EXPECT_TRUE(form.S_OK->isEnabled());
    EXPECT_EQ(punches(), QStringList({"1|2024-03-05 08:00:00|I|NULL|0", "1|2024-03-05 17:30:00|O|NULL|0"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM CheckLog").toInt(), 2);
}

TEST_F(PunchLogTest, ForgottenPunchesListTheDepartmentsEmployees) {
    TFrmFInout form(*dm);
    form.show();
    EXPECT_EQ(form.U_Dept->currentText(), "总公司"); // nothing remembered: the first department
    // The root stands for the departments the operator holds, so Cid from "Other" is missing.
    EXPECT_EQ(entries(form.U_Code), QStringList({"1    Ann", "2    Ben", "4    Dan"}));
    choose(form.U_Dept, "East");
    EXPECT_EQ(entries(form.U_Code), QStringList({"2    Ben"}));

    // The statistics window presets its shift row's employee and date.
    choose(form.U_Dept, "总公司");
    form.Preset("2", "Ben", QDate(2024, 2, 29));
    EXPECT_EQ(form.U_Code->currentText(), "2    Ben");
    EXPECT_EQ(form.U_date->date(), QDate(2024, 2, 29));
    // Preset sets the employee and the date; the time keeps its default.
    EXPECT_EQ(form.U_time->time(), QTime(8, 0, 0));
    form.U_type->setCurrentIndex(5);
    form.S_OK->click();
    EXPECT_EQ(punches(), QStringList({"2|2024-02-29 08:00:00|1|NULL|0"}));

    // An employee who is not in the list is not preselected.
    form.Preset("3", "Cid", QDate(2024, 2, 28));
    EXPECT_EQ(form.U_Code->currentIndex(), -1);
    form.S_OK->click();
    // click() does nothing on a disabled button, so this message also shows that the button is
    // usable again after the stored punch. It is the only one, so storing raised none.
    EXPECT_EQ(messages.boxes, QStringList({"请选择要进行 “忘签到/签退处理” 的员工！"}));
}
