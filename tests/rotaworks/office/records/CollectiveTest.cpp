// Tests collective sign-in and sign-out over the operator's departments.
#include "Clock.h"
#include "OpsFixture.h"
#include "database/DataModule.h"
#include "records/UnitCInOut.h"
#include "widgets/DeptWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace rotaworks;

namespace {

// The half past twelve here differs from the 08:00 the window offers, so a default time taken from
// the clock would fail the first test. The date is the one U_date must open with.
const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Employees 1 Ann (Sales), 2 Ben (East, below Sales), 3 Cid (Other, not the operator's), 4 Dan
// (the root); the operator holds the root, Sales and East.
class CollectiveTest : public OpsTest {
protected:
    // The clock is replaced before the base set-up runs. Departments are created from the top down
    // because each call needs the parent's id, and the login comes last because its department
    // string is built from those ids.
    void SetUp() override {
        platform::setClock([] { return kNow; });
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
    // The clock is set through a free function and not held by the fixture, so it has to be put
    // back here or the fixed time could reach later tests.
    void TearDown() override {
        platform::setClock(nullptr);
        OpsTest::TearDown();
    }
    // Selects a department as a user would. The name must match exactly one node at any depth; a
    // failed check leaves only this helper, so the calling test carries on with the old list.
    static void click(QTreeWidget* tree, const QString& name) {
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        tree->setCurrentItem(found.first());
        // setCurrentItem does not emit itemClicked, so the signal is raised by hand to reach
        // whatever is connected to it.
        emit tree->itemClicked(found.first(), 0);
    }
    // Gives each row as "id|name" in grid order, so comparisons check the sorting as well as the
    // content. Both cells must hold an item, since item() returns null for an unset one.
    static QStringList listed(const QTableWidget* grid) {
        QStringList r;
        for (int row = 0; row < grid->rowCount(); ++row)
            r << grid->item(row, 0)->text() + '|' + grid->item(row, 1)->text();
        return r;
    }
    // Replaces the selection with the given zero-based rows. Going through the selection model
    // with Select adds each row to the ones before it, so {0, 1} ends with two selected rows.
    static void selectRows(QTableWidget* grid, std::initializer_list<int> rowsToSelect) {
        grid->clearSelection();
        for (int row : rowsToSelect)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    int root = 0, sales = 0, east = 0, otherDept = 0;
};

TEST_F(CollectiveTest, TheWindowOpensWithTodayAndTheFirstType) {
    TFrmCinout form(*dm);
    form.show();
    EXPECT_EQ(form.windowTitle(), "集体签到/签退处理");
    EXPECT_EQ(form.U_date->date(), kNow.date());
    EXPECT_EQ(form.U_time->time(), QTime(8, 0, 0));
    EXPECT_EQ(form.U_type->currentIndex(), 0);
    EXPECT_EQ(form.U_type->count(), 6);
    EXPECT_EQ(form.U_type->itemText(5), "返回");
    // split keeps empty parts, so the blank lines at indexes 3 and 6 count towards the nine. The
    // size is asserted first because hint[8] would be out of range in a shorter text.
    const QStringList hint = form.L_Hint->text().split('\n');
    ASSERT_EQ(hint.size(), 9);
    EXPECT_TRUE(hint[3].isEmpty());
    EXPECT_TRUE(hint[6].isEmpty());
    EXPECT_EQ(hint[8], "进行查询！");
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(CollectiveTest, ADepartmentListsItselfAndItsDescendantsTheRootTheOperatorsDepartments) {
    TFrmCinout form(*dm);
    form.show();
    // A plain tree: no node shows a check box.
    for (QTreeWidgetItemIterator it(form.DeptList); *it; ++it) {
        // Both checks are needed: a tree item carries the user-checkable flag by default, while
        // the box is drawn only when the check state role holds a value.
        EXPECT_FALSE((*it)->data(0, Qt::CheckStateRole).isValid()) << (*it)->text(0).toStdString();
        EXPECT_FALSE((*it)->flags() & Qt::ItemIsUserCheckable);
    }
    click(form.DeptList, "Sales");
    EXPECT_EQ(listed(form.dxDBGrid), QStringList({"1|Ann", "2|Ben"}));
    click(form.DeptList, "East");
    EXPECT_EQ(listed(form.dxDBGrid), QStringList({"2|Ben"}));
    // Other also lies below the root, yet Cid is missing: the root does not expand to all its
    // descendants as Sales does, but to the departments the operator holds.
    click(form.DeptList, "总公司");
    EXPECT_EQ(listed(form.dxDBGrid), QStringList({"1|Ann", "2|Ben", "4|Dan"}));

    // Each click toggles the box, so the first selects all three rows and the second clears them.
    form.C_Selall->click();
    EXPECT_EQ(form.dxDBGrid->selectionModel()->selectedRows().size(), 3);
    form.C_Selall->click();
    EXPECT_TRUE(form.dxDBGrid->selectionModel()->selectedRows().isEmpty());
}

TEST_F(CollectiveTest, NothingChosenOrCancelledWritesNothing) {
    TFrmCinout form(*dm);
    form.show();
    click(form.DeptList, "总公司");
    // With no row selected the handler ends before the question, which the empty box list shows.
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty());

    selectRows(form.dxDBGrid, {0, 1});
    // The two captions are given different texts so that the check below can tell which one the
    // question uses.
    MainSettings.MsgCaption1 = "提示信息";
    MainSettings.MsgCaption2 = "请确认...";
    messages.answers = {false};
    form.S_OK->click();
    EXPECT_EQ(messages.boxes, QStringList({"确定要对选中的员工补签出勤记录吗？"}));
    // Exclamation icon with OK and Cancel, under the information caption.
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::WarningConfirm);
    EXPECT_EQ(messages.captions.back(), "提示信息");
    // Accepting would add to both tables, so both are counted after the refusal.
    EXPECT_EQ(scalar("SELECT count(*) FROM Checkinout").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM CheckLog").toInt(), 0);
}

TEST_F(CollectiveTest, EachChosenEmployeeGetsAPunchAndALogRowExceptOneAlreadyPunchedThen) {
    {
        QSqlQuery q(db());
        // Type, sensor and checked flag all differ from what the window writes (1, NULL, 0), so an
        // overwrite of this row would show.
        ASSERT_TRUE(q.exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid, Checked) "
                           "VALUES ('2', '2024-03-04 17:30:00', 'I', '7', 1)"));
    }
    TFrmCinout form(*dm);
    form.show();
    click(form.DeptList, "总公司");
    form.U_date->setDate(QDate(2024, 3, 4));
    form.U_time->setTime(QTime(17, 30, 0));
    form.U_type->setCurrentIndex(5); // "返回"
    form.C_Selall->click();
    form.S_OK->click();
    EXPECT_EQ(rows("SELECT Userid, CheckTime, CheckType, Sensorid, Checked FROM Checkinout ORDER BY Userid"),
              QStringList({"1|2024-03-04 17:30:00|1|NULL|0", "2|2024-03-04 17:30:00|I|7|1",
                           "4|2024-03-04 17:30:00|1|NULL|0"}));
    // Ben has no log row either: the log follows the punches actually written, not the selection.
    // The reason column holds the window's title and the last one the operator's name.
    EXPECT_EQ(rows("SELECT Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname FROM CheckLog "
                   "ORDER BY Userid"),
              QStringList({"1|2024-03-04 17:30:00|1|NULL|1|集体签到/签退处理|Admin",
                           "4|2024-03-04 17:30:00|1|NULL|1|集体签到/签退处理|Admin"}));
    // Three rows were selected and two written, so the bar also advances for the skipped employee.
    EXPECT_EQ(form.Process->value(), 3);
    EXPECT_TRUE(form.S_OK->isEnabled());
    EXPECT_EQ(messages.boxes, QStringList({"确定要对选中的员工补签出勤记录吗？"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM OPLog").toInt(), 0);
}

// The position in the type list picks the code: index 4 stores "0". Date and time are left alone,
// so the row carries the fixed day and the default 08:00.
TEST_F(CollectiveTest, TheTypeListStoresItsCodes) {
    EXPECT_EQ(CollectivePunchTypes, QStringList({"I", "O", "i", "o", "0", "1"}));
    TFrmCinout form(*dm);
    form.show();
    click(form.DeptList, "East");
    selectRows(form.dxDBGrid, {0});
    form.U_type->setCurrentIndex(4); // "外出"
    form.S_OK->click();
    EXPECT_EQ(rows("SELECT Userid, CheckTime, CheckType FROM Checkinout"),
              QStringList({"2|2024-03-05 08:00:00|0"}));
}

} // namespace
