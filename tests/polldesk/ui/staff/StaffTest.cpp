// The staff page of the main window: departments, the user grid, searching, moving and deleting
// employees.
#include "DbTestSupport.h"
#include "QtPrinters.h"
#include "app/Globals.h"
#include "staff/DeptTree.h"
#include "staff/StaffFixture.h"
#include "terminal/ModelCaps.h"
#include "widgets/GridColumns.h"

using namespace polldesk;
using namespace fingerprint;

// The test adds no department itself, so the single root must already be in both the tree and the
// Dept table when the body starts.
TEST_F(StaffTest, AnEmptyDeptTableGetsItsRootAndTheGridStartsWithEveryone) {
    EXPECT_EQ(treeTexts(), QStringList{"总公司"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept WHERE SupDeptid = 0 AND DeptName = '总公司'"), 1);
    // The editor's box and the move dialog find the root that is there now: no second one.
    std::vector<DeptRow> rows;
    QString error;
    // Loads from the same database a second time. A returned list of one row shows that the
    // existing root was reused; the assertion stops the test first if the load itself fails.
    ASSERT_TRUE(LoadDeptTree(dm.Database(), "X", &rows, &error));
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(StaffTest, TheTreeShowsDepartmentsWhoseParentCameFirstAndAClickListsTheBranch) {
    // The root from the setup has to go, so that the ids 1 to 7 below are free and the tree holds
    // just these rows.
    exec("DELETE FROM Dept");
    addDept(1, "Root", 0);
    addDept(2, "Sales", 1);
    addDept(3, "North", 2);
    addDept(4, "Orphan", 9); // parent gone
    addDept(5, "Early", 6);  // its parent's row comes later in the pass
    addDept(6, "Late", 7);
    addDept(7, "Other root", 0);
    addUser("1", "A", 1);
    addUser("2", "B", 2);
    addUser("3", "C", 3);
    addUser("4", "D", 4);
    addUser("5", "E", 6);
    // The rows went straight into the database, so the form has to be shown again before the tree
    // and the grid know them.
    window->FormShow();
    // The result needs roots placed ahead of children. Late (6) precedes its parent 7 yet is
    // shown, because 7 is already in as a root. Early (5) is missing, because 6 is not yet placed
    // when 5 is reached, and Orphan has no parent 9 at all.
    EXPECT_EQ(treeTexts(),
              (QStringList{"Root", "Root/Sales", "Sales/North", "Other root", "Other root/Late"}));
    EXPECT_EQ(tree()->currentItem()->text(0), "Other root"); // the last root ends selected
    // The selected root does not filter the first listing: its branch holds just employee 5, yet
    // all five are there, including 4, whose department is not in the tree.
    EXPECT_EQ(listedUsers(), (QStringList{"1", "2", "3", "4", "5"}));
    clickDept("Sales");
    // A branch is the department and what lies below it: Sales (2) brings employee 2, its child
    // North (3) brings employee 3.
    EXPECT_EQ(listedUsers(), (QStringList{"2", "3"}));
    clickDept("North");
    EXPECT_EQ(listedUsers(), QStringList{"3"});
    clickDept("Root");
    // The first root lists all five, not just 1 to 3 from its own branch. Employee 4 sits in a
    // department the tree does not show, and could not be reached through any node if this click
    // were filtered.
    EXPECT_EQ(listedUsers().size(), 5);
}

TEST_F(StaffTest, AddRenameAndDeleteDepartments) {
    // The new department goes below the current node, so the root is made current before adding.
    tree()->setCurrentItem(tree()->topLevelItem(0));
    const int root = NodeDeptId(tree()->topLevelItem(0));
    // The name is answered before the click, because the node is looked up right after it and the
    // dialog must be over by then. The surrounding blanks are kept: both the node and the row are
    // found under the untrimmed text.
    answerName("  Sales  ");
    window->S_AddDClick();
    QTreeWidgetItem* sales = node("  Sales  ");
    ASSERT_TRUE(sales);
    EXPECT_EQ(count("SELECT SupDeptid FROM Dept WHERE DeptName = '  Sales  '"), root);

    // Blanks only, an empty edit (the dialog stays open) and Cancel add nothing; a duplicate is reported.
    const int before = count("SELECT COUNT(*) FROM Dept");
    answerName("   ");
    window->S_AddDClick();
    answerName("");
    window->S_AddDClick();
    answerName("X", false);
    window->S_AddDClick();
    // Differs from the stored name just in the case of one letter and still counts as a duplicate,
    // so the comparison ignores case.
    answerName("  sales  ");
    window->S_AddDClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept"), before);
    // One box for four attempts: blanks, the empty edit and Cancel pass silently, and the
    // duplicate alone is reported.
    EXPECT_EQ(messages.boxes, QStringList{"输入的部门名称与已有部门重复！"});

    // Renaming to another department's name keeps both names.
    tree()->setCurrentItem(sales);
    answerName("总公司");
    window->S_ModifyDClick();
    EXPECT_EQ(sales->text(0), "  Sales  ");
    // The new name differs from the old one by its blanks alone. It must be accepted, so the
    // department's own row may not count as a duplicate here.
    answerName("Sales");
    window->S_ModifyDClick();
    EXPECT_EQ(sales->text(0), "Sales");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept WHERE DeptName = 'Sales'"), 1);

    // Delete: roots and departments with sub-departments are not offered; a leaf's employees move up.
    const int salesId = count("SELECT Deptid FROM Dept WHERE DeptName = 'Sales'");
    addUser("7", "G", salesId);
    auto* del = window->findChild<QAction*>("S_DelD");
    // The popup handler works out the enabled state from the current node, so the order is fixed:
    // set the node, call the handler, then read the action.
    tree()->setCurrentItem(tree()->topLevelItem(0));
    window->dxPopupMenu2Popup();
    EXPECT_FALSE(del->isEnabled());
    tree()->setCurrentItem(sales);
    answerName("Sub");
    window->S_AddDClick();
    // Sales is made current again so that the check does not depend on where adding Sub left the
    // selection.
    tree()->setCurrentItem(sales);
    window->dxPopupMenu2Popup();
    EXPECT_FALSE(del->isEnabled());
    tree()->setCurrentItem(node("Sub"));
    window->dxPopupMenu2Popup();
    EXPECT_TRUE(del->isEnabled());
    // Holds one refusal, used up by the first deletion. The second call finds no answer left and
    // goes through as confirmed, which removes Sub.
    messages.answers = {false};
    window->S_DelDClick();
    EXPECT_TRUE(node("Sub"));
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Confirm); // OK the default
    window->S_DelDClick();
    EXPECT_FALSE(node("Sub"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept WHERE DeptName = 'Sub'"), 0);
    // A department with a sub-department is refused even when asked directly.
    tree()->setCurrentItem(sales);
    answerName("Sub2");
    window->S_AddDClick();
    tree()->setCurrentItem(sales);
    // Calls the handler directly and so goes past the disabled menu action; the handler needs its
    // own check for sub-departments, or Sub2 would lose its parent.
    window->S_DelDClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept WHERE DeptName = 'Sales'"), 1);
    tree()->setCurrentItem(node("Sub2"));
    // Read before the deletion, since the node is gone afterwards. Employee 8 must then end up in
    // Sales, the parent of Sub2.
    const int sub2 = NodeDeptId(node("Sub2"));
    addUser("8", "H", sub2);
    window->S_DelDClick();
    EXPECT_EQ(count("SELECT Deptid FROM Userinfo WHERE Userid = '8'"), salesId);
}

// Filled fields narrow the result together and empty ones do not restrict it. With all three
// empty, everyone is listed.
TEST_F(StaffTest, SearchBindsEveryFilledField) {
    addUser("123", "Wang Li");
    addUser("124", "Wang");
    addUser("200", "Wang");
    addPower("123", "2");
    addPower("200", "2");
    addPower("124", "3");
    // Employee 124 with terminal 2 finds nothing, because its right is for terminal 3. Names must
    // match in full: "Wan" finds nobody and "Wang" does not bring "Wang Li". The quotes in the
    // last row must reach the query as part of a name; pasted into the SQL text they would change
    // the condition and match everyone.
    const struct {
        const char* id;
        const char* name;
        const char* machine;
        QStringList expected;
    } cases[] = {
        {"", "", "", {"123", "124", "200"}}, {"123", "", "2", {"123"}}, {"124", "", "2", {}},
        {"", "Wang", "", {"124", "200"}},    {"", "Wan", "", {}},       {"", "Wang", "2", {"200"}},
        {"", "x' OR '1'='1", "", {}},
    };
    for (const auto& c : cases) {
        window->findChild<QLineEdit*>("E_Uid")->setText(c.id);
        window->findChild<QLineEdit*>("E_Uname")->setText(QString::fromUtf8(c.name));
        window->findChild<QLineEdit*>("E_Umachine")->setText(c.machine);
        trigger("S_SearchU");
        EXPECT_EQ(listedUsers(), c.expected) << c.id << "/" << c.name << "/" << c.machine;
    }
}

TEST_F(StaffTest, GridDrawsTerminalsTemplatesPasswordsAndAdministrators) {
    // The fourth argument is the password and the fifth the management flag. The two employees
    // differ in both, so that each drawing rule has a row where it applies and one where it does
    // not.
    addUser("1001", "A", 1, "123", 3);
    addUser("1002", "B", 1, "", 2);
    addPower("1001", "2");
    addPower("1001", "10");
    addPower("1001", "1");
    writeTemplate("1001", 0);
    writeTemplate("1001", 1);
    window->cxTreeView1Click();
    TUserGridModel& m = window->UserGrid();
    // The numbers are sorted as text, not by value: "10" stands between "1" and "2", whatever
    // order the rights were added in.
    EXPECT_EQ(m.Text(0, TUserGridModel::TerminalColumn), "1,10,2");
    EXPECT_EQ(window->GetUserTerminals("1002"), "");
    // The view draws the decoration: the present image for fingers 1 and 2, the absent one for the
    // others and for a user without templates.
    const auto picture = [](const QVariant& icon) { return icon.value<QIcon>().pixmap(16).toImage(); };
    const QImage present = picture(PresenceIcon(true));
    const QImage absent = picture(PresenceIcon(false));
    // Guards the comparisons below. If the images were null or equal, a wrong icon would pass
    // unnoticed.
    ASSERT_FALSE(present.isNull());
    ASSERT_NE(present, absent);
    for (int f = 0; f < 10; ++f) {
        const QModelIndex cell = m.index(0, TUserGridModel::FirstFingerColumn + f);
        EXPECT_EQ(m.data(cell, TUserGridModel::FlagRole).toBool(), f < 2) << f;
        EXPECT_EQ(picture(m.data(cell, Qt::DecorationRole)), f < 2 ? present : absent) << f;
        EXPECT_EQ(picture(m.data(m.index(1, TUserGridModel::FirstFingerColumn + f), Qt::DecorationRole)), absent)
            << f;
    }
    EXPECT_EQ(picture(m.data(m.index(0, TUserGridModel::PasswordColumn), Qt::DecorationRole)), present);
    // Existence is asked again at every paint.
    QFile::remove(UserTemplatePath("1001", 1));
    // The model is not reloaded after the file is removed, so a flag cached at loading time would
    // still be true here.
    EXPECT_FALSE(
        m.data(m.index(0, TUserGridModel::FirstFingerColumn + 1), TUserGridModel::FlagRole).toBool());
    EXPECT_TRUE(m.data(m.index(0, TUserGridModel::PasswordColumn), TUserGridModel::FlagRole).toBool());
    EXPECT_FALSE(m.data(m.index(1, TUserGridModel::PasswordColumn), TUserGridModel::FlagRole).toBool());
    // Employee 1001 has flag 3 and is drawn red; 1002 with flag 2 returns no colour, which leaves
    // the view's default.
    EXPECT_EQ(m.data(m.index(0, 2), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(m.data(m.index(1, 2), Qt::ForegroundRole).isValid());
    // Default columns, and the device type's choice.
    EXPECT_TRUE(grid()->isColumnHidden(4));
    EXPECT_FALSE(grid()->isColumnHidden(16));
    EXPECT_TRUE(grid()->isColumnHidden(17));
    // ApplyDeviceType works from the global setting, so the setting is changed before each call.
    // Type 5 brings column 17 into view, and type 0 hides column 1.
    Settings.DeviceType = 5;
    ApplyDeviceType(*window);
    EXPECT_FALSE(grid()->isColumnHidden(17));
    Settings.DeviceType = 0;
    ApplyDeviceType(*window);
    EXPECT_TRUE(grid()->isColumnHidden(1));
}

TEST_F(StaffTest, SelectionDrivesTheCommandsAndTheCoreSeesTheRows) {
    addUser("1", "A", 1, "11", 3);
    addUser("2", "B");
    window->cxTreeView1Click();
    // Looks the action up by name at each call, so it gives the state of that moment.
    auto enabled = [&](const char* a) { return window->findChild<QAction*>(a)->isEnabled(); };
    EXPECT_FALSE(enabled("S_ModifyU"));
    EXPECT_FALSE(enabled("S_SetPower"));
    select({"2"});
    EXPECT_TRUE(enabled("S_ModifyU"));
    EXPECT_TRUE(enabled("S_DelU"));
    trigger("S_AllU");
    // Editing needs exactly one employee: it is off with none, on with one and off again with two.
    // Copying rights stays available for several.
    EXPECT_FALSE(enabled("S_ModifyU"));
    EXPECT_TRUE(enabled("S_CopyPower"));
    // Stops the test if the count is wrong, because the calls below read the selected rows 0 and
    // 1. Their first argument counts within the selection, not within the grid.
    ASSERT_EQ(window->SelectedUserCount(), 2);
    EXPECT_EQ(window->SelectedUserText(0, UserColUserid), "1");
    EXPECT_EQ(window->SelectedUserText(0, UserColPwd), "11");
    EXPECT_EQ(window->SelectedUserText(0, UserColMgFlag), "3");
    EXPECT_EQ(window->SelectedUserText(1, UserColName), "B");
    EXPECT_EQ(window->SelectedUserText(1, UserColGroupid), "1");
    trigger("S_NoneU");
    EXPECT_EQ(window->SelectedUserCount(), 0);
    EXPECT_FALSE(enabled("S_Move"));
}

TEST_F(StaffTest, MovingEmployeesToAnotherDepartment) {
    tree()->setCurrentItem(tree()->topLevelItem(0));
    answerName("Sales");
    window->S_AddDClick();
    const int sales = count("SELECT Deptid FROM Dept WHERE DeptName = 'Sales'");
    addUser("1", "A");
    addUser("2", "B");
    addUser("3", "C");
    window->cxTreeView1Click();
    select({"1", "3"});
    // Must be set up before the trigger, which does not return until the move dialog is closed.
    // The tree is walked as a whole because Sales lies below the root.
    WhenModal([](QWidget* dialog) {
        auto* t = dialog->findChild<QTreeWidget*>("cxTreeView1");
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if ((*it)->text(0) == "Sales") t->setCurrentItem(*it);
        dialog->findChild<QPushButton*>("S_OK")->click();
    });
    trigger("S_Move");
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM Userinfo WHERE Deptid = %1").arg(sales)), 2);
    // Employee 2 was listed but not selected and has to stay in department 1.
    EXPECT_EQ(count("SELECT Deptid FROM Userinfo WHERE Userid = '2'"), 1);
}

TEST_F(StaffTest, DeletingEmployeesRemovesEverythingStoredAboutThem) {
    addUser("1", "A");
    addUser("2", "B");
    addUser("3", "C");
    // All three employees get the same rows and files, so that what is left of employee 2 proves
    // the deletion kept to the chosen ids. Templates 0 and 9 are the two ends of the ten fingers.
    for (const char* id : {"1", "2", "3"}) {
        const QString u = id;
        exec("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('" + u + "', '2024-01-01 08:00:00')");
        exec("INSERT INTO CheckLog (Userid, CheckTime) VALUES ('" + u + "', '2024-01-01 08:00:00')");
        exec("INSERT INTO Usershift (Userid, Schid) VALUES ('" + u + "', 1)");
        exec("INSERT INTO UserTempshift (Userid, Timeid) VALUES ('" + u + "', 1)");
        exec("INSERT INTO UserLeave (Userid) VALUES ('" + u + "')");
        addPower(u, "1");
        writeTemplate(u, 0);
        writeTemplate(u, 9);
    }
    window->cxTreeView1Click();
    select({"1", "3"});
    messages.answers = {false};
    trigger("S_DelU");
    // The refused question must leave the rows alone; the same command run again is confirmed and
    // deletes them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 3);
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Confirm); // OK the default
    trigger("S_DelU");
    for (const char* table :
         {"Checkinout", "CheckLog", "Usershift", "UserTempshift", "UserLeave", "UserPower", "Userinfo"})
        EXPECT_EQ(ColumnValues(dm.Database(), QString("SELECT Userid FROM %1").arg(table)), QStringList{"2"})
            << table;
    EXPECT_FALSE(QFile::exists(UserTemplatePath("1", 0)));
    EXPECT_FALSE(QFile::exists(UserTemplatePath("3", 9)));
    EXPECT_TRUE(QFile::exists(UserTemplatePath("2", 9)));
    EXPECT_EQ(listedUsers(), QStringList{"2"});
}
