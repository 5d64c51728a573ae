// Tests shift assignments, their copies and temporary shifts.
#include "DbTestSupport.h"
#include "OpsFixture.h"
#include "app/UnitLogin.h"
#include "main/UnitMain.h"
#include "schedules/SchedulePreview.h"
#include "schedules/ScheduleWindows.h"
#include "schedules/ShiftAssign.h"
#include "schedules/TempShift.h"
#include "schedules/UnitSelClass.h"
#include "schedules/UnitUclass.h"
#include "schedules/Unitappadd.h"
#include "shifts/ClassEdit.h"
#include "shifts/SlotGrid.h"
#include "shifts/UnitClass.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"
#include "widgets/UnitProcess.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace rotaworks;

namespace {

// Checks how shift assignments and temporary shifts are stored, copied, previewed and edited,
// against a real database. SetUp seeds a small department tree, four employees, two time tables
// and a logged-in operator whose departments leave one employee out. The first tests call the
// storage and query functions directly and compare the resulting rows; the later ones drive the
// windows by calling their click handlers. Message boxes and modal dialogs are answered from the
// test through messages and setModalRunner, so nothing waits for a user. The windows also read the
// shared Selinfo range and CZY rights, which a test sets before the step that depends on them.
class ScheduleAssignTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        root = dept("总公司", 0);
        sales = dept("Sales", root);
        east = dept("East", sales);
        other = dept("Other", root);
        employee("1", "Ann", sales);
        employee("2", "Ben", east);
        employee("3", "Cid", sales);
        employee("9", "Zed", other); // outside the operator's departments
        // The department list omits Other, so a query limited to the operator's departments can
        // return Ann, Ben and Cid but not Zed.
        me = addOperator("Admin", "", QString(32, 'Y'), DeptItem(root) + DeptItem(sales) + DeptItem(east));
        login(me);
        a = timeTable("A", "09:00", "12:00");
        b = timeTable("B", "13:00", "18:00");
    }
    // Returns the id that SaveTimeTable hands back, so tests can compare it with a stored Timeid.
    // The check is EXPECT and not ASSERT because ASSERT returns without a value and cannot be used
    // in a function that returns one.
    int timeTable(const QString& name, const QString& in, const QString& out) {
        QSqlDatabase d = db();
        TimeTableFields f{name, in, out, in, in, out, out, "0", "0", "1", "480"};
        int id = 0;
        EXPECT_EQ(SaveTimeTable(d, 0, f, &id), TableWrite::Saved);
        return id;
    }
    // The days run from Sunday at index 0, so {{}, {"A", "B"}, ...} works on Monday. An empty list
    // makes a shift without working days, enough for tests that look only at the assignment rows.
    int weekShift(const QString& name, const std::vector<DaySlots>& days) {
        QSqlDatabase d = db();
        int id = 0;
        EXPECT_TRUE(SaveShift(d, 0, {name, 1, 1, false}, days, &id));
        return id;
    }
    // Inserts the row directly, past AddAssignment, so a starting state does not depend on the
    // code being tested. The values are pasted into the statement and must contain no quotes.
    void assign(const QString& userid, int schid, const QString& from, const QString& to) {
        exec(
            QString("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES ('%1', %2, '%3', '%4')")
                .arg(userid)
                .arg(schid)
                .arg(from, to));
    }
    // Gives one "date|time table id" text per row. Sorting by rowid within a day keeps the order
    // of insertion, so a day with two time tables also shows that they were saved in slot order.
    QStringList temp(const QString& userid) {
        return rows(
            QString("SELECT Workdate, Timeid FROM UserTempshift WHERE Userid = '%1' ORDER BY Workdate, rowid")
                .arg(userid));
    }
    // Searches at all depths because the departments are nested; gives nullptr when no node bears
    // the name exactly.
    QTreeWidgetItem* node(TFrmUclass& form, const QString& name) {
        const auto found = form.DeptList->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Reads the first column, the user id, through the view's own model, so the result follows the
    // sorting and filtering the user sees.
    QStringList listed(TFrmUclass& form) {
        QStringList ids;
        for (int r = 0; r < form.DB_User->model()->rowCount(); ++r)
            ids << form.DB_User->model()->index(r, 0).data().toString();
        return ids;
    }
    int root = 0, sales = 0, east = 0, other = 0, me = 0, a = 0, b = 0;
};

} // namespace

// The end is the first of the month plus 365 days, not the same date a year on. From 2023-05-01
// the span crosses 29 February 2024 and so ends on 2024-04-30, while 2024-03-01 crosses none and
// ends on 2025-03-01.
TEST(ShiftAssign, DefaultRangeIsAYearOfDaysFromTheFirstOfTheMonth) {
    struct Case {
        QDate today, from, to;
    };
    for (const Case& c : {Case{QDate(2023, 5, 17), QDate(2023, 5, 1), QDate(2024, 4, 30)},
                          Case{QDate(2024, 3, 31), QDate(2024, 3, 1), QDate(2025, 3, 1)},
                          Case{QDate(2023, 1, 1), QDate(2023, 1, 1), QDate(2024, 1, 1)}}) {
        QDate from, to;
        DefaultAssignRange(c.today, &from, &to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

TEST_F(ScheduleAssignTest, CopiesReplaceEveryOtherEmployeesAssignmentsAtOnce) {
    const DriverWarnings warnings; // a refused write leaves no statement prepared on a server
    const int s = weekShift("S", {});
    QSqlDatabase d = db();
    ASSERT_TRUE(AddAssignment(d, "1", s, QDate(2024, 1, 1), QDate(2024, 6, 30)));
    ASSERT_TRUE(AddAssignment(d, "1", s, QDate(2024, 6, 1), QDate(2024, 3, 1))); // stored as picked
    // Ben's older row must be gone after the copy: copying replaces what the target had and does
    // not add to it.
    assign("2", s, "2020-01-01", "2020-12-31");
    std::vector<int> seen;
    // Ann is both source and target. Her rows must come through neither deleted nor doubled, yet
    // her turn is still reported, so the callback sees 0, 1 and 2.
    ASSERT_TRUE(CopyAssignments(d, "1", {"2", "1", "3"}, [&](int i) { seen.push_back(i); }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    const QStringList copy = {QString("%1|2024-01-01|2024-06-30").arg(s),
                              QString("%1|2024-06-01|2024-03-01").arg(s)};
    for (const char* id : {"1", "2", "3"})
        EXPECT_EQ(
            rows(QString("SELECT Schid, BeginDate, EndDate FROM Usershift WHERE Userid = '%1' ORDER BY rowid")
                     .arg(id)),
            copy)
            << id;

    // A refused copy changes no one.
    ASSERT_TRUE(RefuseWrites(db(), "NoCid", "INSERT", "Usershift", "NEW.Userid = '3'", "no"));
    // Zed stands before Cid in the next copy, so his row has already had its turn when Cid's
    // insert is refused. Finding the 2019 row afterwards shows that the whole copy was undone.
    assign("9", s, "2019-01-01", "2019-01-31");
    const qint64 first = scalar("SELECT min(rowid) FROM Usershift WHERE Userid = '1'").toLongLong();
    // Leaves Ann with one row while Cid still has two from the first copy. Without this
    // difference, a count of two for Cid could not tell an undone copy from a finished one.
    ASSERT_TRUE(DeleteAssignment(d, first));
    QString error;
    EXPECT_FALSE(CopyAssignments(d, "1", {"9", "3"}, nullptr, &error));
    EXPECT_EQ(rows("SELECT BeginDate FROM Usershift WHERE Userid = '9'"), QStringList({"2019-01-01"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM Usershift WHERE Userid = '3'").toInt(), 2);
    // An empty list copied removes the others' rows.
    ASSERT_TRUE(AllowWrites(db(), "NoCid", "Usershift"));
    exec("DELETE FROM Usershift WHERE Userid = '1'");
    ASSERT_TRUE(CopyAssignments(d, "1", {"2", "3"}, nullptr));
    EXPECT_EQ(scalar("SELECT count(*) FROM Usershift WHERE Userid IN ('2', '3')").toInt(), 0);
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

TEST_F(ScheduleAssignTest, TemporaryShiftsReplaceTheRangeDayByDay) {
    const DriverWarnings warnings; // a refused write leaves no statement prepared on a server
    QSqlDatabase d = db();
    const QDate mon(2024, 5, 6);
    // One day with two time tables; one with none.
    ASSERT_TRUE(SaveTempShifts(d, {"1"}, mon, mon, {{"A", "B", "", ""}}, nullptr));
    // A day with several time tables takes one row for each filled slot; the blank slots leave
    // none.
    EXPECT_EQ(temp("1"), QStringList({QString("2024-05-06|%1").arg(a), QString("2024-05-06|%1").arg(b)}));
    ASSERT_TRUE(SaveTempShifts(d, {"1"}, mon, mon, {{}}, nullptr));
    // A day without time tables is still stored, as a single row with Timeid -1, and it replaces
    // the two rows saved before.
    EXPECT_EQ(temp("1"), QStringList({"2024-05-06|-1"}));

    // A week whose Monday alone works; a name that no time table bears is stored as 0.
    std::vector<DaySlots> week(7);
    // Index 0 is the first day of the range, here Sunday 5 May, so index 1 is Monday. The other
    // six days give one -1 row each and Monday gives two, for B and the unknown name, which makes
    // eight.
    week[1] = {"", "B", "Gone", ""};
    ASSERT_TRUE(SaveTempShifts(d, {"2", "3"}, mon.addDays(-1), mon.addDays(5), week, nullptr));
    EXPECT_EQ(temp("2").size(), 8);
    // Row 0 is Sunday's -1, so Monday's two rows are at 1 and 2.
    EXPECT_EQ(temp("2")[1], QString("2024-05-06|%1").arg(b));
    EXPECT_EQ(temp("2")[2], "2024-05-06|0");
    EXPECT_EQ(scalar("SELECT count(*) FROM UserTempshift WHERE Userid = '3' AND Timeid = -1").toInt(), 6);

    // Saving over part of the range replaces only that part; removing likewise.
    ASSERT_TRUE(SaveTempShifts(d, {"2"}, mon.addDays(4), mon.addDays(6), {{"A"}, {"A"}, {"A"}}, nullptr));
    EXPECT_EQ(temp("2").size(), 9);
    // Removes 6 to 10 May, both ends included. Ben keeps the 5th, 11th and 12th; Cid, who was not
    // part of the second save, keeps the 5th and 11th.
    ASSERT_TRUE(DeleteTempShifts(d, {"2", "3"}, mon, mon.addDays(4), nullptr));
    EXPECT_EQ(rows("SELECT Workdate FROM UserTempshift WHERE Userid = '2' ORDER BY Workdate"),
              QStringList({"2024-05-05", "2024-05-11", "2024-05-12"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM UserTempshift WHERE Userid = '3'").toInt(), 2);

    // An empty range writes and removes nothing; a refused row leaves every employee as before.
    EXPECT_FALSE(SaveTempShifts(d, {"2"}, mon, mon.addDays(-1), {{"A"}}, nullptr));
    EXPECT_FALSE(DeleteTempShifts(d, {"2"}, mon, mon.addDays(-1), nullptr));
    ASSERT_TRUE(RefuseWrites(db(), "NoCid", "INSERT", "UserTempshift", "NEW.Userid = '3'", "no"));
    // Ben comes before Cid, whose row is refused. Ben's Sunday must still read -1 and not B's id,
    // so one failure undoes the employees already written.
    EXPECT_FALSE(SaveTempShifts(d, {"2", "3"}, mon.addDays(-1), mon.addDays(-1), {{"B"}}, nullptr));
    EXPECT_EQ(temp("2")[0], "2024-05-05|-1");
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

// The search text is bound, never pasted into the statement, so a quote in it neither breaks the
// search nor reaches the database as SQL; and a search keeps to the operator's departments on
// purpose, so that it never lists employees the operator may not see.
TEST_F(ScheduleAssignTest, EmployeeSearchBindsTheTextAndKeepsToTheDepartments) {
    exec("UPDATE Userinfo SET Duty = 'O''Brien desk' WHERE Userid = '3'");
    // Zed's new name begins with "Ann", so the search for Ann would be able to pick him up if it
    // ignored the departments.
    exec("UPDATE Userinfo SET Name = 'Annex' WHERE Userid = '9'");
    // Runs a built statement the way a caller would, binding its parameters by name. The sort is
    // appended to the text, so the statement has to end where an ORDER BY can follow.
    auto found = [&](const Statement& s) {
        QSqlQuery q(db());
        q.prepare(s.sql + " order by Userid");
        for (const auto& p : s.params)
            q.bindValue(p.first, p.second);
        EXPECT_TRUE(q.exec()) << s.sql.toStdString();
        QStringList ids;
        while (q.next())
            ids << q.value("Userid").toString();
        return ids;
    };
    const QString mine = CZY.DeptIds;
    EXPECT_EQ(found(SearchEmployees("Ann", mine)), QStringList({"1"}));
    EXPECT_EQ(found(SearchEmployees("O'Brien", mine)), QStringList({"3"}));
    EXPECT_EQ(found(SearchEmployees("2", mine)), QStringList({"2"}));
    // An empty search text does not narrow the list: it gives all employees of the operator's
    // departments, still without Zed.
    EXPECT_EQ(found(SearchEmployees("", mine)), QStringList({"1", "2", "3"}));
    // Only the number 2, the id of Sales, counts in this list, so Ann and Cid are found; the
    // remaining text selects nothing and is not run.
    EXPECT_EQ(found(DeptEmployees("2,x); DROP TABLE Userinfo; --")), QStringList({"1", "3"}));
}

TEST_F(ScheduleAssignTest, PreviewExpandsShiftsTemporaryShiftsAndHolidays) {
    // Monday has A and B, Tuesday A. The previewed range holds two of each: the second Monday is
    // the holiday, and the first Tuesday has a temporary shift, B, that takes the place of A.
    const int s = weekShift("Week", {{}, {"A", "B"}, {"A"}, {}, {}, {}, {}});
    assign("1", s, "2024-01-01", "2024-12-31");
    exec(QString("INSERT INTO UserTempshift (Userid, Timeid, Workdate) VALUES ('1', %1, '2024-05-07')")
             .arg(b));
    exec("INSERT INTO Holiday (Name, BDate, Days) VALUES ('H', '2024-05-13', 1)");
    QSqlDatabase d = db();
    // Both calls fill the same dm->MemClass, and the second result holds none of the first one's
    // extra rows, so a preview starts by emptying it. The sort makes the comparison independent of
    // row order.
    auto expand = [&](bool isrest) {
        QStringList out;
        EXPECT_TRUE(PreviewUserSchedule(d, "1", isrest, QDate(2024, 5, 6), QDate(2024, 5, 14), dm->MemClass));
        for (const MemClass& r : dm->MemClass.rows())
            out << r.UDate + " " + r.TimeName;
        out.sort();
        return out;
    };
    EXPECT_EQ(expand(false), QStringList({"2024-05-06 A", "2024-05-06 B", "2024-05-07 B", "2024-05-13 A",
                                          "2024-05-13 B", "2024-05-14 A"}));
    // With isrest set, the holiday on 13 May drops out; without it the holiday has no effect.
    EXPECT_EQ(expand(true), QStringList({"2024-05-06 A", "2024-05-06 B", "2024-05-07 B", "2024-05-14 A"}));
    // Takes away a view the preview reads, to force a failed query: the call must return false and
    // fill in the error text.
    exec("DROP VIEW V_Class");
    QString error;
    EXPECT_FALSE(
        PreviewUserSchedule(d, "1", false, QDate(2024, 5, 6), QDate(2024, 5, 6), dm->MemClass, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ScheduleAssignTest, AssignmentDialogEditsTheCurrentEmployeeAndCopiesOnOk) {
    const int s = weekShift("Week", {{}, {"A", "B"}, {}, {}, {}, {}, {}});
    assign("2", s, "2020-01-01", "2020-01-31");
    bool refreshed = false;
    TFrmSelClass form(*dm, "1", {{"1", "Ann"}, {"2", "Ben"}, {"3", "Cid"}}, [&] { refreshed = true; });
    form.CloseDelayMs = 0;
    form.show();
    EXPECT_EQ(form.B_List->rowCount(), 8);
    // Row 1 is Sunday, so Monday's A and B stand in row 2; the eight rows are the seven days and
    // one above them.
    EXPECT_EQ(form.B_List->Slots(2), (DaySlots{"A", "B", "", ""}));
    form.SDate->setDate(QDate(2024, 1, 1));
    form.Edate->setDate(QDate(2024, 12, 31));
    form.S_AddClick();
    form.S_AddClick(); // the same twice: two equal rows
    EXPECT_EQ(form.DB_BClass->model()->rowCount(), 2);
    EXPECT_EQ(form.DB_BClass->model()->index(0, 0).data().toString(), "Week");
    // Deletes one of two rows with equal contents, so the row must be picked by its identity and
    // not by its values. The count is read before OK, which shows that adding and deleting write
    // to the database at once.
    form.S_DelClick();
    EXPECT_EQ(scalar("SELECT count(*) FROM Usershift WHERE Userid = '1'").toInt(), 1);
    // The progress window's text as each employee's turn lets it repaint.
    QStringList texts;
    // A timer with interval 0 fires whenever events are processed. It therefore sees a text only
    // if the copy lets the event loop run during that employee's turn; a text seen twice in a row
    // is recorded once.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* progress = form.findChild<TFrmProcess*>())
            if (texts.isEmpty() || texts.last() != progress->N_Process->text())
                texts << progress->N_Process->text();
    });
    watch.start(0);
    form.S_OKClick();
    EXPECT_EQ(texts, QStringList({"正在保存员工 Ann(1) 的排班记录……", "正在保存员工 Ben(2) 的排班记录……",
                                  "正在保存员工 Cid(3) 的排班记录……", "保存员工排班记录完成！"}));
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The copies carry Ann's one remaining assignment, and Ben's row from 2020 has been replaced.
    EXPECT_EQ(rows("SELECT Userid, BeginDate, EndDate FROM Usershift ORDER BY Userid"),
              QStringList({"1|2024-01-01|2024-12-31", "2|2024-01-01|2024-12-31", "3|2024-01-01|2024-12-31"}));
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(ScheduleAssignTest, ScheduleWindowListsShowsAndSortsEmployees) {
    const int s = weekShift("Week", {{}, {"A", "B"}, {"A"}, {}, {}, {}, {}});
    assign("1", s, "2024-01-01", "2024-12-31");
    // The window takes its date range from Selinfo when it is built, so the range has to be set
    // first. 5 May 2024 is a Sunday, which puts Monday in row 2 of the grid.
    Selinfo.FromDate = QDate(2024, 5, 5);
    Selinfo.EndDate = QDate(2024, 5, 11);
    TFrmUclass form(*dm);
    form.show();
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.B_List->rowCount(), 8);
    EXPECT_EQ(form.B_List->Cell(1, 0), "05-05 星期日");
    form.DeptList->setCurrentItem(node(form, "Sales"));
    form.DeptListClick();
    EXPECT_EQ(listed(form), QStringList({"1", "3"})); // its own employees, not East's
    form.DeptList->setCurrentItem(node(form, "总公司"));
    form.DeptListClick();
    // Unlike Sales, the top department lists employees from the departments below it. Zed stays
    // out although Other lies below it too.
    EXPECT_EQ(listed(form), QStringList({"1", "2", "3"}));
    // The grid shows the schedule of the first employee listed, Ann, without a click on her row.
    EXPECT_EQ(form.B_List->Slots(2), (DaySlots{"A", "B", "", ""}));
    EXPECT_EQ(form.B_List->Slots(3), (DaySlots{"A", "", "", ""}));

    // The first click on a column sorts upwards and further clicks on it turn the order round.
    form.DB_UserColumnClick(0);
    EXPECT_EQ(listed(form), QStringList({"1", "2", "3"}));
    form.DB_UserColumnClick(0);
    EXPECT_EQ(listed(form), QStringList({"3", "2", "1"}));
    form.DB_UserColumnClick(0);
    EXPECT_EQ(listed(form), QStringList({"1", "2", "3"}));
    form.DB_UserColumnClick(2);
    form.DB_UserColumnClick(2); // department, descending by its id
    // East was created after Sales and has the higher id, so Ben comes first.
    EXPECT_EQ(listed(form).first(), "2");
    form.DB_UserColumnClick(3);
    EXPECT_EQ(listed(form).first(), "2");

    // The search stays within the operator's departments.
    form.U_Sel->setText("Zed");
    form.T_SelClick();
    EXPECT_TRUE(listed(form).isEmpty());
    form.U_Sel->setText("Ann");
    form.T_SelClick();
    EXPECT_EQ(listed(form), QStringList({"1"}));

    // An empty range takes no temporary shifts.
    form.EDate->setDate(QDate(2024, 5, 1));
    EXPECT_FALSE(form.T_Set->isEnabled());
    EXPECT_EQ(form.B_List->rowCount(), 8);
    form.close();
    EXPECT_EQ(Selinfo.EndDate, QDate(2024, 5, 1));
}

TEST_F(ScheduleAssignTest, TemporaryShiftsAreEditedInTheGridAndSavedForTheSelection) {
    const int s = weekShift("Week", {{}, {"A"}, {}, {}, {}, {}, {}});
    assign("1", s, "2024-01-01", "2024-12-31");
    Selinfo.FromDate = QDate(2024, 5, 6);
    Selinfo.EndDate = QDate(2024, 5, 7);
    TFrmUclass form(*dm);
    form.show();
    form.DeptList->setCurrentItem(node(form, "总公司"));
    form.DeptListClick();
    // With nobody selected, both commands stop at a message that names what was to be done.
    form.T_NoneClick();
    form.T_SetClick();
    EXPECT_EQ(messages.boxes.last(), "尚未选择员工，请首先选择要进行临时排班的员工！");
    form.T_ArrangeClick();
    EXPECT_EQ(messages.boxes.last(), "尚未选择员工，请首先选择要进行排班的员工！");
    form.T_AllClick();
    // Holds one refusal, used up by the next question. The second T_SetClick finds no answer
    // waiting, is taken as confirmed, and starts the editing.
    messages.answers = {false};
    form.T_SetClick();
    EXPECT_EQ(messages.boxes.last(), "确定对选择的员工从 2024-05-06 到 2024-05-07  \r\n期间进行临时排班吗？");
    EXPECT_FALSE(form.editing());
    form.T_SetClick();
    ASSERT_TRUE(form.editing());
    // The employee list is locked during editing, so the selection cannot change between filling
    // the grid and saving it.
    EXPECT_FALSE(form.DB_User->isEnabled());
    EXPECT_TRUE(form.T_Save->isEnabled());
    EXPECT_EQ(form.B_List->Slots(1), (DaySlots{"A", "", "", ""}));

    // Plays the user in the dialog that adds a time table: it offers the two days of the range,
    // and ticking C_selall puts B on both. The cast to a reference throws if another dialog opens.
    setModalRunner([&](QDialog& dialog) {
        auto& add = dynamic_cast<TFrmappadd&>(dialog);
        EXPECT_EQ(add.CB_List->count(), 2);
        add.DB_Time->selectSourceRow(1); // B
        add.C_selall->setChecked(true);
        add.S_OKClick();
        return QDialog::Accepted;
    });
    form.T_addClick();
    // Cell (1, 1) is Monday's first slot. Deleting A there leaves a gap, and B stays in the second
    // slot until the save.
    form.B_List->setCurrentCell(1, 1);
    form.T_delClick();
    EXPECT_EQ(form.B_List->Slots(1), (DaySlots{"", "B", "", ""}));
    // Saves the one edited grid for all three selected employees. The blank slot is not stored, so
    // after reloading B has moved up to Monday's first slot.
    form.T_SaveClick();
    EXPECT_FALSE(form.editing());
    for (const char* id : {"1", "2", "3"})
        EXPECT_EQ(temp(id), QStringList({QString("2024-05-06|%1").arg(b), QString("2024-05-07|%1").arg(b)}))
            << id;
    EXPECT_EQ(form.B_List->Slots(1), (DaySlots{"B", "", "", ""}));

    form.T_SetClick();
    form.T_ClearClick();
    form.T_CancelClick(); // the edits are lost
    EXPECT_EQ(form.B_List->Slots(1), (DaySlots{"B", "", "", ""}));
    form.T_DeleteClick();
    EXPECT_EQ(messages.boxes.last(),
              "确定要取消选择的员工从 2024-05-06 到 2024-05-07  \r\n期间的临时排班吗？");
    EXPECT_EQ(scalar("SELECT count(*) FROM UserTempshift").toInt(), 0);
    // With the temporary rows gone, the weekly shift shows through again and Monday is back to A.
    EXPECT_EQ(form.B_List->Slots(1), (DaySlots{"A", "", "", ""}));
}

TEST_F(ScheduleAssignTest, ShiftEditorNeedsTheShiftsRight) {
    // The fifth letter is the right for the shift editor; the others stay granted, so the refusal
    // can come only from that one.
    CZY.Authority = "YYYYNYYYYYYYYYYY";
    TFrmUclass form(*dm);
    form.show();
    bool opened = false;
    setModalRunner([&](QDialog&) {
        opened = true;
        return QDialog::Rejected;
    });
    form.T_ShiftClick();
    EXPECT_FALSE(opened);
    EXPECT_EQ(messages.boxes.last(), "您没有该功能的使用权限，请与管理员联系！");
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Info); // question-mark icon, OK
    // The same window is used again, so the right must be looked up at the click and not
    // remembered from when the window was built.
    CZY.Authority = QString(16, 'Y');
    form.T_ShiftClick();
    EXPECT_TRUE(opened);
}

TEST_F(ScheduleAssignTest, MainMenuOpensTheScheduleWindows) {
    // Drops the fixture's connection so that the main window makes its own and goes through the
    // login.
    dm->Disconnect();
    TFrmmain main(*dm);
    RegisterScheduleWindows(main, *dm);
    QStringList opened;
    // Has to be in place before FormCreate, which opens the login dialog. That dialog is filled in
    // and its own result returned; other dialogs are noted by name and closed at once, so the
    // login does not appear in opened.
    setModalRunner([&](QDialog& dialog) {
        if (auto* login = qobject_cast<TFrmLogin*>(&dialog)) {
            login->U_name_cmb->setCurrentText("Admin");
            login->SP_OK->click();
            return dialog.result();
        }
        opened << dialog.objectName();
        return int(QDialog::Rejected);
    });
    folder.pointProgramsAtServer();
    ASSERT_TRUE(main.FormCreate());
    // The entries are triggered in the order in which the window names are expected below, which
    // ties each menu entry to its window.
    for (const char* entry : {"R1", "B2", "P1", "Q1"}) {
        ASSERT_TRUE(main.Entry(entry)->isEnabled()) << entry;
        main.Entry(entry)->trigger();
    }
    EXPECT_EQ(opened, QStringList({"FrmHoliday", "FrmClass", "FrmUclass", "FrmFree"}));
}
