// Tests the door permissions and the door-open records.
#include "OpsFixture.h"
#include "database/DataModule.h"
#include "records/UnitCDoor.h"
#include "records/UnitOpendoor.h"
#include "statistics/StatReports.h"
#include "widgets/DeptWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

using namespace rotaworks;

namespace {

// Employees 1 Ann (administrator), 2 Ben (allowed), 3 Cid (not the operator's), 4 Dan (ordinary).
class DoorTest : public OpsTest {
protected:
    // Cid gets the same flag as Ben but sits in Other, which the login leaves out. A write that
    // reached beyond the operator's employees would therefore change his value. The flags are set
    // by updates once the employees exist.
    void SetUp() override {
        OpsTest::SetUp();
        const int root = dept("总公司", 0);
        const int sales = dept("Sales", root);
        const int other = dept("Other", root);
        employee("1", "Ann", sales);
        employee("2", "Ben", sales);
        employee("3", "Cid", other);
        employee("4", "Dan", root);
        exec("UPDATE Userinfo SET MgFlag = 3 WHERE Userid = '1'");
        exec("UPDATE Userinfo SET MgFlag = 2 WHERE Userid IN ('2', '3')");
        exec("UPDATE Userinfo SET MgFlag = 1 WHERE Userid = '4'");
        login(addOperator("Admin", "", QString(32, 'Y'), DeptItem(root) + DeptItem(sales)));
    }
    // Reads all four employees from the database and not from the grid, so it shows what was
    // stored, including for Cid, whom the window does not list.
    QStringList flags() { return rows("SELECT Userid, MgFlag FROM Userinfo ORDER BY Userid"); }
    // Gives "id|department|state" for visible rows only, so the result is the same whether a
    // filter hides rows or removes them. The state is the number of Qt's check state.
    static QStringList listed(const QTableWidget* grid) {
        QStringList r;
        for (int row = 0; row < grid->rowCount(); ++row)
            if (!grid->isRowHidden(row))
                r << grid->item(row, 0)->text() + '|' + grid->item(row, 2)->text() + '|' +
                         QString::number(grid->item(row, 3)->checkState());
        return r;
    }
};

// Only flag 2 shows as checked. Ann's 3 and Dan's 1 both appear as partially checked, so the
// allowed filter leaves just Ben.
TEST_F(DoorTest, TheListShowsTheOperatorsEmployeesAndTheirDoorState) {
    TFrmCDoor form(*dm);
    form.show();
    EXPECT_EQ(form.windowTitle(), "员工门禁许可管理");
    EXPECT_TRUE(form.N4->isChecked());
    // Checked 2, unchecked 0, neither 1.
    EXPECT_EQ(listed(form.DB_User), QStringList({"1|Sales|1", "2|Sales|2", "4|总公司|1"}));
    form.N5->trigger();
    EXPECT_EQ(listed(form.DB_User), QStringList({"2|Sales|2"}));
    // The same window object is closed and shown again, which proves that the filter is reset on
    // showing and not only on construction.
    form.close();
    form.show();
    EXPECT_TRUE(form.N4->isChecked());
    EXPECT_EQ(listed(form.DB_User).size(), 3);
}

// No button is pressed: changing the check state is itself the write. Ann's 3 becomes 2 when
// checked, and Ben's 2 becomes 0 when unchecked, not the 1 that Dan has.
TEST_F(DoorTest, ACellChangeIsStoredAtOnceAndReplacesThePrivilegeLevel) {
    TFrmCDoor form(*dm);
    form.show();
    form.DB_User->item(0, 3)->setCheckState(Qt::Checked);
    EXPECT_EQ(flags(), QStringList({"1|2", "2|2", "3|2", "4|1"}));
    form.DB_User->item(1, 3)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(flags(), QStringList({"1|2", "2|0", "3|2", "4|1"}));
}

// The bulk actions work on what the filter currently lists. With N5 on, that is Ben alone, so N2
// sets him to 0 and leaves Ann at 3 and Dan at 1.
TEST_F(DoorTest, AllListedEmployeesAreSetAndOnlyThem) {
    TFrmCDoor form(*dm);
    form.show();
    form.N5->trigger();
    form.N2->trigger(); // only the listed (allowed) ones
    EXPECT_EQ(flags(), QStringList({"1|3", "2|0", "3|2", "4|1"}));
    // Ben no longer matches the allowed filter after the write, so the list is brought up to date
    // and ends empty.
    EXPECT_TRUE(listed(form.DB_User).isEmpty());
    form.N4->trigger();
    form.N1->trigger();
    // Cid had 2 from the start, so this line cannot show that he was spared; the check after N2
    // does, where he would have dropped to 0.
    EXPECT_EQ(flags(), QStringList({"1|2", "2|2", "3|2", "4|2"}));

    // One refusal is queued. It is used up by the first click, which leaves only the question; the
    // second click is accepted and ends with the completion message.
    messages.answers = {false};
    form.S_OK->click();
    EXPECT_EQ(messages.boxes, QStringList({" 确定要更新员工门禁许可吗?"}));
    form.S_OK->click();
    EXPECT_EQ(messages.boxes.last(), "更新员工门禁许可完成！");
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Info); // question-mark icon, OK
}

// Of the five punches, the first search keeps two: the 09:00 one is of type I, Cid's is outside
// the operator's departments and Ann's second M punch falls on the next day.
TEST_F(DoorTest, DoorOpenRecordsAreTheMPunchesOfTheChoice) {
    for (const char* row :
         {"1|2024-03-04 08:00:00|M|5", "1|2024-03-04 09:00:00|I|5", "2|2024-03-04 10:00:00|M|6",
          "3|2024-03-04 10:00:00|M|6", "1|2024-03-05 08:00:00|M|5"}) {
        const QStringList v = QString::fromUtf8(row).split('|');
        QSqlQuery q(db());
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, ?, ?)");
        // Values are bound by position, so the parts of each text must stand in the column order
        // of the statement: user, time, type, sensor.
        for (const QString& value : v)
            q.addBindValue(value);
        ASSERT_TRUE(q.exec());
    }
    TFrmOpenDoor form(*dm);
    form.show();
    form.U_Dept->setCurrentIndex(0); // the root: the operator's departments
    EXPECT_EQ(form.U_Code->currentIndex(), 0);
    form.S_Date->setDate(QDate(2024, 3, 4));
    form.E_Date->setDate(QDate(2024, 3, 4));
    form.S_Search->trigger();
    // Asserted rather than expected, because the lines below dereference cells of these rows.
    ASSERT_EQ(form.DB_Record->rowCount(), 2);
    EXPECT_EQ(form.SB_Panel1->text(), "2");
    EXPECT_EQ(form.DB_Record->item(0, 3)->text(), "2024-03-04 08:00:00");
    EXPECT_EQ(form.DB_Record->item(1, 1)->text(), "2");

    // The entry is found by its full text, id and name with four spaces between them.
    form.U_Code->setCurrentIndex(form.U_Code->findText("1    Ann"));
    form.E_Date->setDate(QDate(2024, 3, 5));
    form.S_Search->trigger();
    ASSERT_EQ(form.DB_Record->rowCount(), 2);
    EXPECT_EQ(form.SB_Panel1->text(), "2");
    // The count is 2 as before, so only this time proves the new choice: Ben's row has gone and
    // Ann's punch of the 5th has come in.
    EXPECT_EQ(form.DB_Record->item(1, 3)->text(), "2024-03-05 08:00:00");

    // The 6th lies after the end date of the 5th, so the search leaves the earlier rows and their
    // count in place.
    form.S_Date->setDate(QDate(2024, 3, 6));
    form.S_Search->trigger();
    EXPECT_EQ(form.DB_Record->rowCount(), 2); // start after end: nothing changes
    EXPECT_EQ(form.SB_Panel1->text(), "2");

    std::vector<DoorOpenRecord> records;
    // Loads without the window, with the ids passed directly. The end is the last second of the
    // 5th, so that whole day is included.
    ASSERT_TRUE(
        LoadDoorOpenRecords(db(), "2024-03-04 00:00:00", "2024-03-05 23:59:59", "", "1,2,3", &records));
    const ReportDoc doc = DoorOpenReport(records, QDate(2024, 3, 4), QDate(2024, 3, 5));
    EXPECT_EQ(doc.title, "总公司 员工开门记录表");
    EXPECT_EQ(doc.bandColumns, 2);
    EXPECT_EQ(doc.headerRows.first(), QStringList({"姓名", "编号", "开门时间", "机器号"}));
    // Guards the call to first() below, which needs a non-empty list.
    ASSERT_FALSE(doc.lines.isEmpty());
    EXPECT_EQ(doc.lines.first().kind, ReportLine::GroupHeader);
}

} // namespace

// The file must exist before the windows are built. It names only some of the texts, so each
// window is checked both for a replaced text and for one that keeps its built-in wording.
TEST_F(DoorTest, BothWindowsTakeTheirTextsFromTheLanguageFile) {
    writeFile("Chinese.sta",
              "[FrmCDoor]\r\nDB_UserColumn4.Caption=Door\r\nN5.Caption=Allowed only\r\n"
              "[FrmOpenDoor]\r\nDB_RecordColumn4.Caption=Opened\r\nS_Export.Caption=Export\r\n"
              "SB_.Panels[0].Text=Found:\r\nGroupBox1.Caption=Period\r\nLabel3.Caption=From\r\n");
    TFrmCDoor permissions(*dm);
    permissions.show();
    // Column keys count from one and header items from zero, so Column4 is item 3.
    EXPECT_EQ(permissions.DB_User->horizontalHeaderItem(3)->text(), "Door");
    EXPECT_EQ(permissions.DB_User->horizontalHeaderItem(0)->text(), "编号");
    EXPECT_EQ(permissions.N5->text(), "Allowed only");
    EXPECT_EQ(permissions.N1->text(), "全部员工门禁许可有效");
    TFrmOpenDoor records(*dm);
    records.show();
    EXPECT_EQ(records.DB_Record->horizontalHeaderItem(3)->text(), "Opened");
    EXPECT_EQ(records.DB_Record->horizontalHeaderItem(4)->text(), "机器号");
    EXPECT_EQ(records.S_Export->text(), "Export");
    EXPECT_EQ(records.S_Search->text(), "开始查找");
    // Panel keys count from zero, unlike the column keys: Panels[0] is the first panel.
    EXPECT_EQ(records.SB_Panel0->text(), "Found:");
    // The pickers sit in the range box, whose caption is a text of its own.
    const auto* range = records.findChild<QGroupBox*>("GroupBox1");
    // findChild searches by object name and returns null without a match, so the box is asserted
    // before it is used.
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->title(), "Period");
    // The parent must be the box itself, not merely some widget above the picker.
    EXPECT_EQ(records.S_Date->parentWidget(), range);
    EXPECT_EQ(records.E_Time->parentWidget(), range);
    EXPECT_EQ(range->findChild<QLabel*>("Label3")->text(), "From");
    EXPECT_EQ(range->findChild<QLabel*>("Label4")->text(), "到");
}
