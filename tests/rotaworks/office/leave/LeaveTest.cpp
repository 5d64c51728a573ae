// Tests leave periods: overlaps refused, searches, colours and the window.
#include "OpsFixture.h"
#include "leave/LeaveEdit.h"
#include "leave/LeaveReport.h"
#include "leave/UnitFree.h"
#include "statistics/StatReports.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPdfWriter>
#include <QTimeEdit>

using namespace rotaworks;

namespace {

// Runs the leave code against a database with two employees in Sales and one in Other, as an
// operator whose departments are the root and Sales. The first tests call the saving, search,
// colour and report functions directly: save() writes a period and found() runs a search statement
// and lists its rows. The later tests drive TFrmFree through its fields and click methods and then
// compare the grid, the UserLeave rows and the recorded messages. SetUp must log the operator in
// first, because the searches by department take their reach from CZY.
class LeaveTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        root = dept("总公司", 0);
        sales = dept("Sales", root);
        other = dept("Other", root);
        employee("1", "Ann", sales);
        employee("2", "Ben", sales);
        employee("9", "Zed", other);
        // Other is left out of the operator's departments, so Zed's periods must stay out of a
        // search by department.
        me = addOperator("Admin", "", QString(32, 'Y'), DeptItem(root) + DeptItem(sales));
        login(me);
        // The insert order gives Sick the number 1 and Annual the number 2, which the tests use as
        // class numbers. The low byte of ViewColor is red: 255 is pure red, and 16711680
        // (0xFF0000) is pure blue.
        exec("INSERT INTO LeaveClass (Classname, ViewColor) VALUES ('Sick', 255), ('Annual', 16711680)");
    }
    // With lsh 0 a new period is added; another value changes the row with that Lsh. Class 0 has
    // no row in LeaveClass and stands for 公出.
    LeaveWrite save(int lsh, const QString& userid, const QString& from, const QString& to, int cls = 0) {
        QSqlDatabase d = db();
        return SaveLeave(d, lsh, {userid, from, to, cls, "why"}, nullptr);
    }
    // Gives "Userid BeginTime" per row in the order of the statement, so a comparison checks the
    // sorting too. A failed statement also yields an empty list; the EXPECT on exec tells it from
    // a search without hits.
    QStringList found(const Statement& s) {
        QSqlQuery q(db());
        q.prepare(s.sql);
        for (const auto& p : s.params)
            q.bindValue(p.first, p.second);
        EXPECT_TRUE(q.exec()) << s.sql.toStdString();
        QStringList r;
        while (q.next())
            r << q.value("Userid").toString() + " " + q.value("BeginTime").toString();
        return r;
    }
    // Selects by the item's data, which holds the user id, not by its text. An id that is not in
    // the list leaves the selection as it was.
    void choose(TFrmFree& form, const QString& userid) {
        for (int i = 0; i < form.U_code->count(); ++i)
            if (form.U_code->itemData(i).toString() == userid) form.U_code->setCurrentIndex(i);
    }
    void range(TFrmFree& form, QDate from, QTime fromTime, QDate to, QTime toTime) {
        form.Sdate->setDate(from);
        form.Stime->setTime(fromTime);
        form.Edate->setDate(to);
        form.Etime->setTime(toTime);
    }
    int root = 0, sales = 0, other = 0, me = 0;
};

} // namespace

TEST_F(LeaveTest, PeriodsOfOneEmployeeMayNotRepeatOrOverlap) {
    struct Case {
        const char* userid;
        const char* from;
        const char* to;
        LeaveWrite result;
    };
    ASSERT_EQ(save(0, "1", "2024-05-02 08:00:00", "2024-05-03 17:30:00"), LeaveWrite::Saved);
    // The cases run in order against a growing table: each one marked Saved stays and takes part
    // in the later checks. Touching is allowed, so a period may start at 17:30 when the one before
    // ends at 17:30.
    for (const Case& c : {
             Case{"1", "2024-05-02 08:00:00", "2024-05-02 09:00:00", LeaveWrite::Repeated}, // same start
             Case{"1", "2024-05-03 17:00:00", "2024-05-04 17:00:00",
                  LeaveWrite::Repeated}, // overlaps the end
             Case{"1", "2024-05-01 08:00:00", "2024-05-05 17:00:00", LeaveWrite::Repeated}, // covers it
             Case{"1", "2024-05-03 17:30:00", "2024-05-04 17:00:00", LeaveWrite::Saved},    // touches it
             Case{"2", "2024-05-02 08:00:00", "2024-05-03 17:30:00", LeaveWrite::Saved},    // someone else
         })
        EXPECT_EQ(save(0, c.userid, c.from, c.to), c.result) << c.userid << " " << c.from;
    // A period changed does not collide with itself, but does with the others.
    const int first = scalar("SELECT min(Lsh) FROM UserLeave").toInt();
    // The new times lie inside the row's own old period of 08:00 to 17:30, so the overlap check
    // has to leave out the row being changed.
    EXPECT_EQ(save(first, "1", "2024-05-02 09:00:00", "2024-05-03 17:30:00"), LeaveWrite::Saved);
    // Ending at 18:00 reaches half an hour into the period that starts at 17:30 on the same day.
    EXPECT_EQ(save(first, "1", "2024-05-02 09:00:00", "2024-05-03 18:00:00"), LeaveWrite::Repeated);
    // The first period, the touching one and Ben's; the refused ones left no row behind.
    EXPECT_EQ(scalar("SELECT count(*) FROM UserLeave").toInt(), 3);
    // Without the table the save cannot work. That must come back as Failed with a text in error,
    // not as Repeated.
    exec("DROP TABLE UserLeave");
    QSqlDatabase d = db();
    QString error;
    EXPECT_EQ(SaveLeave(d, 0, {"1", "2024-06-01 08:00:00", "2024-06-01 17:00:00", 0, ""}, nullptr, &error),
              LeaveWrite::Failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(LeaveTest, SearchFindsOverlappingPeriodsOfTheEmployeeOrTheDepartments) {
    save(0, "1", "2024-05-02 08:00:00", "2024-05-03 17:30:00");
    save(0, "9", "2024-05-02 08:00:00", "2024-05-03 17:30:00");
    save(0, "2", "2024-05-10 08:00:00", "2024-05-10 17:30:00");
    EXPECT_EQ(found(LeaveSearch("2024-05-03 00:00:00", "2024-05-03 23:59:59", "1", "")),
              QStringList({"1 2024-05-02 08:00:00"}));
    // Both ends of the search count: a search that ends at 08:00:00 finds the period that starts
    // at 08:00:00. Saving is different, as there touching periods do not overlap.
    EXPECT_EQ(found(LeaveSearch("2024-05-01 08:00:00", "2024-05-02 08:00:00", "1", "")),
              QStringList({"1 2024-05-02 08:00:00"}));
    // One second after the period's end it is no longer found.
    EXPECT_TRUE(found(LeaveSearch("2024-05-03 17:30:01", "2024-05-04 00:00:00", "1", "")).isEmpty());
    // With an empty user id the department list decides. Zed's period lies in the same month but
    // his department is not in CZY.DeptIds.
    EXPECT_EQ(found(LeaveSearch("2024-05-01 00:00:00", "2024-05-31 00:00:00", "", CZY.DeptIds)),
              QStringList({"1 2024-05-02 08:00:00", "2 2024-05-10 08:00:00"}));
    const int lsh9 = scalar("SELECT Lsh FROM UserLeave WHERE Userid = '9'").toInt();
    // The quoted text is bound as one user id and matches nobody; as part of the SQL it would also
    // bring Ben's period of 10 May. Zed's row comes in through the list of Lsh numbers, although
    // its dates lie outside the search.
    EXPECT_EQ(found(LeaveSearch("2024-05-10 00:00:00", "2024-05-10 23:00:00", "1' OR '1'='1", "", {lsh9})),
              QStringList({"9 2024-05-02 08:00:00"}));
    EXPECT_EQ(found(LeaveRows({lsh9})), QStringList({"9 2024-05-02 08:00:00"}));
    // An empty list must still give a statement that runs, and one that finds no rows.
    EXPECT_TRUE(found(LeaveRows({})).isEmpty());
}

// The leave type's name comes with the periods in the search's one statement, not from a statement
// per row: the names are those of the moment of the search.
TEST_F(LeaveTest, TheSearchBringsTheLeaveTypeOfEveryRow) {
    save(0, "1", "2024-05-02 08:00:00", "2024-05-02 17:30:00", 1);
    save(0, "1", "2024-05-03 08:00:00", "2024-05-03 17:30:00", 2);
    save(0, "2", "2024-05-02 08:00:00", "2024-05-02 17:30:00", 0);
    const Statement s = LeaveSearch("2024-05-01 00:00:00", "2024-05-31 00:00:00", "", CZY.DeptIds);
    dm->QryFree.setStatement(s.sql);
    for (const auto& p : s.params)
        dm->QryFree.setParam(p.first, p.second);
    QString error;
    ASSERT_TRUE(dm->QryFree.open(&error)) << error.toStdString();
    // Reading a field of each of the three rows now, before the names change, makes sure that no
    // row is fetched later with the new name.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(dm->QryFree.fieldValue(row, "Lsh").isNull()); // every row read
    exec("UPDATE LeaveClass SET Classname = 'renamed'");
    QStringList types;
    for (int row = 0; row < 3; ++row)
        types << dm->QryFree.fieldValue(row, "LeaveType").toString();
    // Ann's two periods come in start order, then Ben's. His has class 0, for which the search
    // itself supplies 公出.
    EXPECT_EQ(types, QStringList({"Sick", "Annual", "公出"}));
}

TEST_F(LeaveTest, ClassesGiveTheirColourAndReportCellsTheirTexts) {
    QSqlDatabase d = db();
    EXPECT_EQ(LeaveColor(d, "Sick"), QColor(255, 0, 0));
    EXPECT_EQ(LeaveColor(d, "Annual"), QColor(0, 0, 255));
    // 公出 has no row in LeaveClass and so no stored colour; it falls back to white.
    EXPECT_EQ(LeaveColor(d, "公出"), QColor(Qt::white));
    EXPECT_EQ(LeaveClassId(d, "Annual"), 2);
    // An unknown name gives 0, the same number that 公出 is saved with.
    EXPECT_EQ(LeaveClassId(d, "Nothing"), 0);
    EXPECT_EQ(LeaveClassNames(d), QStringList({"Sick", "Annual"}));

    const QDate from(2024, 5, 1), to(2024, 5, 31);
    struct Case {
        const char* cell;
        QString value;
    };
    // Cell names are matched without regard to case, as CELL2 and cell100 show, and an unknown
    // cell such as Cell9 gives an empty text.
    for (const Case& c : {Case{"Cell1", "制表：Admin"}, Case{"CELL2", "2024-05-01 至 2024-05-31"},
                          Case{"cell100", "总公司 员工请假明细表"}, Case{"Cell101", "姓名"},
                          Case{"Cell103", "起止时间"}, Case{"Cell105", "请假原因"}, Case{"Cell9", ""}})
        EXPECT_EQ(LeaveReportCell(c.cell, from, to), c.value) << c.cell;

    // A row source hands its rows to perRow one by one and has to stop, returning false, as soon
    // as perRow returns false. Its 120 rows are enough to make RenderReport return more than 1.
    const LeaveReportRows rows = [](const std::function<bool(const LeaveReportRow&)>& perRow) {
        for (int i = 0; i < 120; ++i)
            if (!perRow({"Ann", "1", "2024-05-02 08:00:00", "2024-05-03 17:30:00", "Sick", "flu"}))
                return false;
        return true;
    };
    QPdfWriter pdf(folder.file("leave.pdf"));
    EXPECT_GT(RenderReport(LeaveReportDoc(rows, from, to), pdf), 1);
}

TEST_F(LeaveTest, WindowEntersOnePeriodAtATimeForOneEmployee) {
    TFrmFree form(*dm);
    form.show();
    EXPECT_EQ(form.U_type->itemText(0), "公出");
    // 公出 comes first, followed by the two classes of SetUp, so index 1 in the list is Sick.
    EXPECT_EQ(form.U_type->count(), 3);
    EXPECT_EQ(form.Stime->time(), QTime(8, 0));
    // No single employee is chosen yet, so the click brings a message and the form does not enter
    // its adding state.
    form.T_InsertClick();
    EXPECT_EQ(messages.boxes, QStringList({"请选择的单个员工处理！"}));
    EXPECT_FALSE(form.T_Save->isEnabled());

    choose(form, "1");
    form.T_InsertClick();
    EXPECT_EQ(form.editMode(), 1);
    // The grid is locked during an entry, so the current row cannot change under it.
    EXPECT_FALSE(form.DB_Free->isEnabled());
    range(form, QDate(2024, 5, 2), QTime(8, 0), QDate(2024, 5, 3), QTime(17, 30));
    form.U_why->setText("visit");
    form.T_SaveClick();
    EXPECT_EQ(rows("SELECT Userid, BeginTime, EndTime, LeaveClassid, Whys FROM UserLeave"),
              QStringList({"1|2024-05-02 08:00:00|2024-05-03 17:30:00|0|visit"}));
    EXPECT_TRUE(form.T_Insert->isEnabled());
    // An ASSERT, because the checks below read row 0.
    ASSERT_EQ(form.DB_Free->model()->rowCount(), 1);
    const QModelIndex type = form.DB_Free->model()->index(0, 5);
    EXPECT_EQ(type.data().toString(), "公出");
    // The colour is read from an unselected row, so that the selection can have no part in it.
    form.DB_Free->clearSelection();
    EXPECT_EQ(type.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // A repeated period is refused and the entry stays open for a correction.
    form.T_InsertClick();
    form.U_type->setCurrentIndex(1);
    // 08:00 to 12:00 on 3 May lies inside the saved period, which runs until 17:30 that day.
    range(form, QDate(2024, 5, 3), QTime(8, 0), QDate(2024, 5, 3), QTime(12, 0));
    form.T_SaveClick();
    EXPECT_EQ(messages.boxes.last(), "选择的请假时间范围与已有的请假记录重复！");
    EXPECT_TRUE(form.T_Save->isEnabled());
    EXPECT_TRUE(form.T_Cancel->isEnabled());
    EXPECT_EQ(form.editMode(), 1);
    // The form is still in mode 1, so a corrected range and a second click on save are enough;
    // T_InsertClick is not needed again.
    range(form, QDate(2024, 5, 6), QTime(8, 0), QDate(2024, 5, 6), QTime(12, 0));
    form.T_SaveClick();
    EXPECT_EQ(rows("SELECT LeaveClassid FROM UserLeave ORDER BY Lsh"), QStringList({"0", "1"}));
    EXPECT_EQ(form.DB_Free->model()->rowCount(), 2);
    form.DB_Free->clearSelection();
    // Looks the Sick row up by its text, so the colour check does not depend on how the grid
    // orders the two periods.
    const int sick = form.DB_Free->model()->index(0, 5).data().toString() == "Sick" ? 0 : 1;
    EXPECT_EQ(form.DB_Free->model()->index(sick, 5).data(Qt::BackgroundRole).value<QColor>(),
              QColor(255, 0, 0));

    // Changing a row while another employee is chosen moves the period to that employee.
    form.DB_Free->selectSourceRow(0);
    choose(form, "2");
    // Loads the dates and the reason of the selected row but leaves the chosen employee alone,
    // which is why Ben has to be chosen before it.
    form.T_EditClick();
    EXPECT_EQ(form.Sdate->date(), QDate(2024, 5, 2));
    EXPECT_EQ(form.U_why->text(), "visit");
    form.T_SaveClick();
    // Still two rows in Lsh order: the first was changed in place, not added anew.
    EXPECT_EQ(rows("SELECT Userid FROM UserLeave ORDER BY Lsh"), QStringList({"2", "1"}));
}

// A header click orders the grid only: the report lists the periods as the search found them,
// each employee's together in start order.
TEST_F(LeaveTest, ReportKeepsTheSearchOrderAfterAHeaderSort) {
    // The three starts alternate between the employees: by start the ids run 1, 2, 1, while the
    // search order is 1, 1, 2.
    save(0, "1", "2024-05-02 08:00:00", "2024-05-02 17:30:00");
    save(0, "2", "2024-05-03 08:00:00", "2024-05-03 17:30:00", 1);
    save(0, "1", "2024-05-06 08:00:00", "2024-05-06 12:00:00", 2);
    TFrmFree form(*dm);
    form.show();
    range(form, QDate(2024, 5, 1), QTime(0, 0), QDate(2024, 5, 31), QTime(0, 0));
    form.T_SearchClick();
    form.DB_Free->sortByColumn(3, Qt::AscendingOrder); // "开始时间"
    QStringList shown;
    for (int r = 0; r < form.DB_Free->model()->rowCount(); ++r)
        shown << form.DB_Free->model()->index(r, 1).data().toString();
    // Makes sure the header sort took effect; otherwise the report's order below would prove
    // nothing.
    ASSERT_EQ(shown, QStringList({"1", "2", "1"}));

    QStringList lines;
    ForEachReportLine(form.ReportDocument(), [&lines](const ReportLine& line) {
        lines << QString::number(line.kind) + ":" + line.cells.join('|');
        return true;
    });
    EXPECT_EQ(lines, QStringList({"0:Ann|1|2024-05-02 08:00:00|2024-05-02 17:30:00|公出|why",
                                  "0:Ann|1|2024-05-06 08:00:00|2024-05-06 12:00:00|Annual|why",
                                  "0:Ben|2|2024-05-03 08:00:00|2024-05-03 17:30:00|Sick|why"}));
}

TEST_F(LeaveTest, WindowSearchesDeletesReportsAndLogsEachOpening) {
    save(0, "1", "2024-05-02 08:00:00", "2024-05-03 17:30:00", 1);
    save(0, "9", "2024-05-02 08:00:00", "2024-05-03 17:30:00");
    {
        TFrmFree form(*dm);
        form.show();
        EXPECT_FALSE(dm->QryUser.isActive()); // the names come with the periods
        range(form, QDate(2024, 5, 1), QTime(0, 0), QDate(2024, 5, 31), QTime(0, 0));
        form.T_SearchClick(); // the whole reach of the operator: not employee 9
        ASSERT_EQ(form.DB_Free->model()->rowCount(), 1);
        EXPECT_EQ(form.DB_Free->model()->index(0, 2).data().toString(), "Ann");
        range(form, QDate(2024, 6, 1), QTime(0, 0), QDate(2024, 5, 1), QTime(0, 0));
        form.T_SearchClick(); // start after end: the list stays
        EXPECT_EQ(form.DB_Free->model()->rowCount(), 1);

        bool previewed = false;
        // Stands in for showing the dialog: it notes whether the dialog is the preview and answers
        // Accepted at once.
        setModalRunner([&](QDialog& dialog) {
            previewed = dialog.objectName() == "ReportPreview";
            return QDialog::Accepted;
        });
        form.T_ReportClick();
        EXPECT_TRUE(previewed);

        // The answers are used in turn: the first question is declined and both rows stay, the
        // second is accepted and Ann's row goes.
        messages.answers = {false, true};
        form.T_DelClick();
        EXPECT_EQ(scalar("SELECT count(*) FROM UserLeave").toInt(), 2);
        form.T_DelClick();
        EXPECT_EQ(messages.boxes,
                  QStringList({"确定要删除该员工的请假记录吗？", "确定要删除该员工的请假记录吗？"}));
        EXPECT_EQ(rows("SELECT Userid FROM UserLeave"), QStringList({"9"}));
        EXPECT_EQ(form.DB_Free->model()->rowCount(), 0);
        form.T_DelClick(); // an empty list: nothing asked
        EXPECT_EQ(messages.boxes.size(), 2);
    }
    {
        // A second window after the first is gone: the log gets a line per opening, not one per
        // login.
        TFrmFree form(*dm);
        form.show();
    }
    EXPECT_EQ(rows("SELECT OPid, OPlog FROM OPLog"), QStringList({QString("%1|操作公出/请假处理").arg(me),
                                                                  QString("%1|操作公出/请假处理").arg(me)}));
}
