// Tests adding, renaming and deleting departments and where their employees go.
#include "DbTestSupport.h"
#include "OpsFixture.h"
#include "admin/DeptEdit.h"
#include "admin/UnitDept.h"
#include "widgets/DeptWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

using namespace rotaworks;

namespace {

// Checks department maintenance on two levels: the write functions are called directly on the
// database, and then the department window is driven through its actions. Every test starts from
// the small tree that the set-up builds, with one operator logged in whose departments leave out
// an existing one, so that cases about unseen rows can be posed. Results are read back with SQL,
// from the widgets and from the scripted message boxes, whose list keeps growing through a test
// until it is cleared.
class DeptMaintTest : public OpsTest {
protected:
    // The order is fixed by the ids: a department needs its parent's id, an operator's power is
    // built from department ids, and login reads the finished operator row back. The root must
    // stay the first department written, because a later test counts on it having id 1.
    void SetUp() override {
        OpsTest::SetUp();
        root = dept("总公司", 0);
        sales = dept("Sales", root);
        east = dept("East", sales);
        hidden = dept("Hidden", sales); // not one of the operator's departments
        employee("1", "Ann", sales);
        employee("2", "Ben", east);
        me = addOperator("Admin", "", QString(32, 'Y'), DeptItem(root) + DeptItem(sales) + DeptItem(east));
        // Holds East alone, so that a test can delete East and look at what is left in the power
        // of an operator who is not logged in.
        other = addOperator("Other", "", QString(32, 'Y'), DeptItem(east));
        login(me);
    }
    // Searches at every depth and gives null for a name that is not in the tree, so it also serves
    // as the check that a department is or is not shown. Look the node up again after a save or a
    // deletion instead of keeping the pointer, as the tree may have been filled anew.
    QTreeWidgetItem* node(TFrmDept& form, const QString& name) {
        const auto found = form.DeptList->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QStringList opLog() { return rows("SELECT OPid, OPlog FROM OPLog ORDER BY Logid"); }
    int root = 0, sales = 0, east = 0, hidden = 0, me = 0, other = 0;
};

} // namespace

TEST_F(DeptMaintTest, WritesKeepNamesUniqueAndGrantNewDepartments) {
    QSqlDatabase d = db();
    QString error;
    int id = 0;
    ASSERT_EQ(AddDept(d, "West", sales, me, "增加部门 West", &id, &error), DeptWrite::Done);
    EXPECT_EQ(rows(QString("SELECT DeptName, SupDeptid FROM Dept WHERE Deptid = %1").arg(id)),
              QStringList({QString("West|%1").arg(sales)}));
    // The new department's item is appended to the end of the operator's power, in the same call
    // that inserts the department.
    EXPECT_EQ(scalar(QString("SELECT Deptpower FROM OPinfo WHERE OPid = %1").arg(me)).toString(),
              DeptItem(root) + DeptItem(sales) + DeptItem(east) + DeptItem(id));
    // West lies below Sales and this one would lie below the root, so names must be unique in the
    // whole table and without regard to case, not just among the children of one parent.
    EXPECT_EQ(AddDept(d, "west", root, me, "增加部门 west", &id), DeptWrite::SameName);
    EXPECT_EQ(RenameDept(d, east, "SALES", "x"), DeptWrite::SameName);
    EXPECT_EQ(RenameDept(d, east, "EAST", "部门 East 改名为 EAST"),
              DeptWrite::Done); // its own name in another case
    // The stored name is "West", so a count of 1 for 'west' also shows that the database itself
    // compares the column without case.
    EXPECT_EQ(scalar(QString("SELECT count(*) FROM Dept WHERE DeptName = 'west'")).toInt(), 1);
    // The two refused writes left no line, neither "增加部门 west" nor "x".
    EXPECT_EQ(opLog(), QStringList({QString("%1|增加部门 West").arg(me),
                                    QString("%1|部门 East 改名为 EAST").arg(me)}));

    // Any other refusal is no repeated name and undoes the grant too.
    ASSERT_TRUE(RefuseWrites(d, "NoNorth", "INSERT", "Dept", "NEW.DeptName = 'North'", "refused"));
    // Every grant is refused: a server's counter may skip the number of the refused department.
    ASSERT_TRUE(RefuseWrites(d, "NoGrant", "UPDATE", "OPinfo", "", "no grant"));
    EXPECT_EQ(AddDept(d, "North", root, me, "增加部门 North", &id, &error), DeptWrite::Failed);
    EXPECT_TRUE(error.contains("refused"));
    // The trigger for North lets this insert pass, so the call fails at the later grant. That
    // South is not in the table afterwards shows that insert and grant share one transaction.
    EXPECT_EQ(AddDept(d, "South", root, me, "增加部门 South", &id, &error), DeptWrite::Failed);
    EXPECT_EQ(scalar("SELECT count(*) FROM Dept WHERE DeptName = 'South'").toInt(), 0);
    EXPECT_EQ(opLog().size(), 2);
}

TEST_F(DeptMaintTest, DeletionMovesTheEmployeesInOneStep) {
    QSqlDatabase d = db();
    EXPECT_EQ(DeleteDept(d, sales, "删除部门 Sales"), DeptDelete::HasChildren);
    ASSERT_EQ(DeleteDept(d, east, "删除部门 East"), DeptDelete::Deleted);
    // Ben goes from East to the root and not to East's parent Sales, while Ann in Sales is not
    // touched.
    EXPECT_EQ(rows("SELECT Userid, Deptid FROM Userinfo ORDER BY Userid"),
              QStringList({QString("1|%1").arg(sales), QString("2|%1").arg(root)}));
    // DeleteDept is given no operator; the line carries the id of the one logged in.
    EXPECT_EQ(opLog(), QStringList({QString("%1|删除部门 East").arg(me)}));
    // Operators keep the entry of a department that no longer exists; its id is never reused.
    EXPECT_EQ(scalar(QString("SELECT Deptpower FROM OPinfo WHERE OPid = %1").arg(other)).toString(),
              DeptItem(east));

    // Without its log line nothing is deleted or moved.
    exec("DROP TABLE OPLog");
    QString error;
    // Hidden has no departments below it and no employees, so the missing log table is the one
    // thing that can stop this deletion.
    EXPECT_EQ(DeleteDept(d, hidden, "x", &error), DeptDelete::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(scalar(QString("SELECT count(*) FROM Dept WHERE Deptid = %1").arg(hidden)).toInt(), 1);
}

TEST_F(DeptMaintTest, EmployeesOfDeletedDepartmentsGoToDepartmentOneOrTheFirstRoot) {
    QSqlDatabase d = db();
    EXPECT_EQ(root, 1);
    EXPECT_EQ(DeptForMovedEmployees(d, east), 1);
    const int second = dept("Second", 0);
    // With ids given out in order the new root has 5 and the old one now has 50, so the first root
    // is the one with the lowest id.
    exec("UPDATE Dept SET Deptid = 50 WHERE Deptid = 1");
    EXPECT_EQ(DeptForMovedEmployees(d, east), second);
    // East still lies below Sales, so department 1 exists now without being a root.
    exec(QString("UPDATE Dept SET Deptid = 1 WHERE Deptid = %1").arg(east));
    // Department 1 is the one deleted: the first root takes its employees.
    EXPECT_EQ(DeptForMovedEmployees(d, 1), second);
}

TEST_F(DeptMaintTest, ActionsFollowTheSelectedDepartment) {
    TFrmDept form(*dm);
    form.show();
    EXPECT_EQ(form.DeptList->currentItem()->text(0), "总公司");
    EXPECT_EQ(form.SelDept->text(), "总公司");
    // The operator sees the roots and their own departments only.
    EXPECT_FALSE(node(form, "Hidden"));
    // The top department can be neither renamed nor deleted, Sales cannot be deleted because East
    // is shown below it, and East is a leaf that allows both.
    struct Case {
        const char* dept;
        bool edit;
        bool del;
    };
    for (const Case& c :
         {Case{"总公司", false, false}, Case{"Sales", true, false}, Case{"East", true, true}}) {
        form.DeptList->setCurrentItem(node(form, c.dept));
        EXPECT_TRUE(form.T_Insert->isEnabled()) << c.dept;
        EXPECT_EQ(form.T_Edit->isEnabled(), c.edit) << c.dept;
        EXPECT_EQ(form.T_Del->isEnabled(), c.del) << c.dept;
        EXPECT_EQ(form.SelDept->text(), c.dept);
    }
    EXPECT_FALSE(form.T_UP->isVisible());
    form.T_UP->trigger();
    EXPECT_EQ(form.SelDept->text(), "Sales");
    form.T_Down->trigger();
    // The second step down has nowhere to go: East is the last node, and the selection stays
    // there.
    form.T_Down->trigger();
    EXPECT_EQ(form.SelDept->text(), "East");
}

TEST_F(DeptMaintTest, NewDepartmentIsGrantedAtOnce) {
    TFrmDept form(*dm);
    form.show();
    // Collapsed first, so that the expanded nodes checked after saving are the work of the save.
    form.DeptList->collapseAll();
    form.T_Insert->trigger();
    EXPECT_EQ(form.state(), TFrmDept::State::Adding);
    EXPECT_FALSE(form.DeptList->isEnabled());
    EXPECT_FALSE(form.NewDept->isReadOnly());
    form.T_Save->trigger(); // an empty name does nothing
    EXPECT_EQ(form.state(), TFrmDept::State::Adding);
    form.NewDept->setText("West");
    form.T_Save->trigger();
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(form.state(), TFrmDept::State::Browsing);
    EXPECT_TRUE(form.NewDept->isReadOnly());
    EXPECT_TRUE(form.NewDept->text().isEmpty());
    EXPECT_FALSE(form.T_Save->isEnabled());
    QTreeWidgetItem* top = form.DeptList->topLevelItem(0);
    // The parent stays selected, not the new department, so a further one can be added beside it.
    EXPECT_EQ(form.DeptList->currentItem(), top);
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(1)->text(0), "West");
    EXPECT_TRUE(top->isExpanded());
    EXPECT_TRUE(top->child(0)->isExpanded());
    const int west = NodeDeptid(top->child(1));
    EXPECT_EQ(scalar("SELECT Deptid FROM Dept WHERE DeptName = 'West'").toInt(), west);
    // The logged-in operator's copy in memory must grow together with the stored row; lists that
    // filter by it would otherwise miss West until the next login.
    EXPECT_EQ(CZY.Deptpower, DeptItem(root) + DeptItem(sales) + DeptItem(east) + DeptItem(west));
    EXPECT_EQ(CZY.DeptIds, QString("%1,%2,%3,%4").arg(root).arg(sales).arg(east).arg(west));
    EXPECT_EQ(scalar(QString("SELECT Deptpower FROM OPinfo WHERE OPid = %1").arg(me)).toString(),
              CZY.Deptpower);
    // Adding through the window writes no log line, unlike the direct AddDept call with a log
    // text.
    EXPECT_EQ(opLog(), QStringList());

    // The department lists built afterwards show it.
    TDeptCombo combo;
    QSqlDatabase d = db();
    ASSERT_TRUE(FillDeptCombo(d, &combo));
    EXPECT_GE(combo.findText("West"), 0);
}

TEST_F(DeptMaintTest, RepeatedNamesAreRefused) {
    TFrmDept form(*dm);
    form.show();
    form.DeptList->setCurrentItem(node(form, "East"));
    form.T_Edit->trigger();
    EXPECT_EQ(form.state(), TFrmDept::State::Renaming);
    EXPECT_TRUE(form.NewDept->text().isEmpty());
    form.NewDept->setText("sales");
    form.T_Save->trigger();
    EXPECT_EQ(messages.boxes, QStringList({"输入的部门名称与已有部门重复！"}));
    // A refused name keeps the window in its renaming state with the typed text, so that the user
    // can correct it and save again.
    EXPECT_EQ(form.state(), TFrmDept::State::Renaming);
    EXPECT_EQ(form.NewDept->text(), "sales");
    EXPECT_EQ(node(form, "East")->text(0), "East");
    EXPECT_EQ(scalar(QString("SELECT DeptName FROM Dept WHERE Deptid = %1").arg(east)).toString(), "East");
    form.NewDept->setText("Hidden"); // a department the operator does not see
    form.T_Save->trigger();
    EXPECT_EQ(messages.boxes.size(), 2);
    form.NewDept->setText("Eastern");
    form.T_Save->trigger();
    EXPECT_EQ(form.state(), TFrmDept::State::Browsing);
    EXPECT_EQ(form.DeptList->currentItem()->text(0), "Eastern");
    EXPECT_EQ(form.SelDept->text(), "Eastern");
    EXPECT_EQ(scalar(QString("SELECT DeptName FROM Dept WHERE Deptid = %1").arg(east)).toString(), "Eastern");
    EXPECT_EQ(opLog(), QStringList());

    form.T_Insert->trigger();
    form.NewDept->setText("Hidden");
    form.T_Save->trigger();
    EXPECT_EQ(messages.boxes.size(), 3);
    form.T_Cancel->trigger();
    EXPECT_EQ(form.state(), TFrmDept::State::Browsing);
    EXPECT_TRUE(form.DeptList->isEnabled());
    // Four as after the set-up: the refused and then cancelled addition left no row.
    EXPECT_EQ(scalar("SELECT count(*) FROM Dept").toInt(), 4);
}

TEST_F(DeptMaintTest, DeletingAsksAndMovesTheEmployees) {
    TFrmDept form(*dm);
    form.show();
    form.DeptList->setCurrentItem(node(form, "East"));
    // One scripted answer covers the first question; the second deletion finds none left and goes
    // through as confirmed.
    messages.answers = {false};
    form.T_Del->trigger();
    EXPECT_EQ(messages.boxes, QStringList({" 确定要删除当前选择的部门吗？"}));
    EXPECT_TRUE(node(form, "East"));
    form.T_Del->trigger();
    EXPECT_FALSE(node(form, "East"));
    EXPECT_EQ(scalar("SELECT Deptid FROM Userinfo WHERE Userid = '2'").toInt(), 1);
    EXPECT_EQ(opLog(), QStringList({QString("%1|删除部门 East").arg(me)}));

    // Sales still has a department below it that this operator does not see.
    form.DeptList->setCurrentItem(node(form, "Sales"));
    EXPECT_TRUE(form.T_Del->isEnabled());
    messages.boxes.clear();
    form.T_Del->trigger();
    // The question comes first and the refusal after it: the window sees no child of Sales, and
    // the deletion itself finds Hidden in the database.
    EXPECT_EQ(messages.boxes, QStringList({" 确定要删除当前选择的部门吗？",
                                           "选择的部门“Sales ”有下属部门，不能进行删除！\r\n"
                                           "请首先删除该部门的所有下属部门后再删除该部门。"}));
    EXPECT_TRUE(node(form, "Sales"));
    EXPECT_EQ(scalar("SELECT count(*) FROM Dept").toInt(), 3);
}
