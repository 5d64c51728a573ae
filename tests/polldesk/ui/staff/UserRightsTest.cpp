// The user-to-terminal rights dialogs: setting the checked terminals and copying one employee's
// rights.
#include "QtPrinters.h"
#include "staff/StaffFixture.h"
#include "staff/UnitSetPower.h"

#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

using namespace polldesk;

namespace {
// Five terminals with the group indexes 0, 0, 1, 4 and 7, inserted out of order. The dialog shows
// index 0 as group 1 and 4 as group 5; terminal 9 with index 7 falls outside the five groups and
// is not shown.
class UserRightsTest : public StaffTest {
protected:
    void SetUp() override {
        StaffTest::SetUp();
        addTerminalRow("1", "A", 11, 1, "127.0.0.1", 0);
        addTerminalRow("3", "C", 13, 1, "127.0.0.1", 0);
        addTerminalRow("2", "B", 12, 1, "127.0.0.1", 1);
        addTerminalRow("0", "Z", 10, 1, "127.0.0.1", 4);
        addTerminalRow("9", "Out", 19, 1, "127.0.0.1", 7);
        addUser("1001", "A");
        addUser("1002", "B");
        addUser("1003", "C");
    }
    // "group/terminal:checked" of every node.
    static QStringList marks(QWidget* dialog) {
        // A checked node gets a trailing plus, as in "1[A]+", and an unchecked one its bare
        // caption. The iterator visits a group before its terminals, so the list also shows which
        // group each terminal is in.
        QStringList texts;
        auto* t = dialog->findChild<QTreeWidget*>("cxTreeView1");
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            texts << (*it)->text(0) + ((*it)->checkState(0) == Qt::Checked ? "+" : "");
        return texts;
    }
    // Finds the first node with exactly this caption, or returns null, so callers must pass a
    // caption that is in the tree.
    static QTreeWidgetItem* item(QWidget* dialog, const QString& text) {
        auto* t = dialog->findChild<QTreeWidget*>("cxTreeView1");
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
};
} // namespace

TEST_F(UserRightsTest, OneEmployeeOpensWithItsTerminalsCheckedAndOkWritesTheChecks) {
    addPower("1001", "1", 3);
    addPower("1001", "0");
    addPower("1001", "77"); // no such terminal: not shown, and gone after OK
    window->cxTreeView1Click();
    select({"1001"});
    // Filled while the dialog is open and compared after the trigger returns, when the dialog can
    // no longer be asked.
    QStringList seen;
    WhenModal([&](QWidget* dialog) {
        seen = marks(dialog);
        ToggleTerminalCheck(item(dialog, "3[C]"));
        ToggleTerminalCheck(item(dialog, "1[A]"));
        dialog->findChild<QPushButton*>("S_OK")->click();
    });
    trigger("S_SetPower");
    // Terminals 1 and 0 start checked because of their rights, while their group nodes do not
    // start checked.
    EXPECT_EQ(seen,
              (QStringList{"第1组", "1[A]+", "3[C]", "第2组", "2[B]", "第3组", "第4组", "第5组", "0[Z]+"}));
    // The toggles take 1 out and put 3 in, 0 stays, and 77 had no node to be checked. Entries read
    // "terminal:value", so the old value 3 went away with terminal 1.
    EXPECT_EQ(power("1001"), (QStringList{"0:0", "3:0"}));
    EXPECT_EQ(window->GetUserTerminals("1001"), "0,3");
}

TEST_F(UserRightsTest, SeveralEmployeesGetTheSameSetAndNothingCheckedRemovesAll) {
    addPower("1001", "1");
    addPower("1002", "3", 2);
    window->cxTreeView1Click();
    select({"1001", "1002"});
    QStringList seen;
    WhenModal([&](QWidget* dialog) {
        seen = marks(dialog);
        ToggleTerminalCheck(item(dialog, "2[B]"));
        dialog->findChild<QPushButton*>("S_OK")->click();
    });
    trigger("S_SetPower");
    // With several employees the dialog opens with nothing checked, although both hold rights.
    // Their rights differ, and OK replaces them: both end with terminal 2 alone.
    EXPECT_FALSE(seen.join("").contains("+"));
    EXPECT_EQ(power("1001"), QStringList{"2:0"});
    EXPECT_EQ(power("1002"), QStringList{"2:0"});

    // OK with no check is a valid choice, not a cancel. It clears the rights of both employees.
    WhenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("S_OK")->click(); });
    trigger("S_SetPower");
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserPower"), 0);
    // Cancel writes nothing.
    addPower("1001", "1");
    WhenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("S_Exit")->click(); });
    trigger("S_SetPower");
    EXPECT_EQ(power("1001"), QStringList{"1:0"});
}

// A group is checked as long as at least one of its terminals is. With 1 and 3 on, taking 1 off
// keeps it checked, and taking 3 off clears it. Toggling the group itself sets or clears both
// terminals.
TEST_F(UserRightsTest, GroupChecksFollowTheirTerminals) {
    // Built directly and without employees, since this test looks at the check marks alone and
    // needs no modal run.
    TFrmSetPower dialog({});
    dialog.LoadTerminals({});
    QTreeWidgetItem* group = item(&dialog, "第1组");
    QTreeWidgetItem* a = item(&dialog, "1[A]");
    QTreeWidgetItem* c = item(&dialog, "3[C]");
    ToggleTerminalCheck(a);
    EXPECT_EQ(group->checkState(0), Qt::Checked);
    ToggleTerminalCheck(c);
    ToggleTerminalCheck(a);
    EXPECT_EQ(group->checkState(0), Qt::Checked);
    ToggleTerminalCheck(c);
    EXPECT_EQ(group->checkState(0), Qt::Unchecked);
    ToggleTerminalCheck(group);
    EXPECT_EQ(dialog.CheckedTerminals(), (QStringList{"1", "3"}));
    ToggleTerminalCheck(group);
    EXPECT_TRUE(dialog.CheckedTerminals().isEmpty());
}

TEST_F(UserRightsTest, CopyGivesTheSourcesRowsToEveryTargetButItself) {
    // Gives the source a group and a flag of its own, so that the final count of three shows these
    // two fields were copied along with the rights.
    exec("UPDATE Userinfo SET Groupid = 5, UserFlag = 192 WHERE Userid = '1001'");
    addPower("1001", "1", 3);
    addPower("1001", "2", 0);
    // The target's earlier right for terminal 3 must be gone afterwards: copying replaces the rows
    // and does not add to them.
    addPower("1002", "3");
    window->cxTreeView1Click();
    select({"1001", "1002", "1003"});
    QList<int> progress;
    WhenModal([&progress](QWidget* dialog) {
        auto* bar = dialog->findChild<QProgressBar*>("PB_");
        // Records each change of the bar while the copy runs, because the final value alone would
        // not show the single steps.
        QObject::connect(bar, &QProgressBar::valueChanged, [&progress](int v) { progress << v; });
        dialog->findChild<QLineEdit*>("E_UID")->setText("1001");
        dialog->findChild<QPushButton*>("S_OK")->click();
    });
    trigger("S_CopyPower");
    EXPECT_EQ(messages.boxes,
              (QStringList{"确定要复制选择人员的功能权限吗？", "复制选择人员的功能权限完成！"}));
    EXPECT_EQ(messages.kinds,
              (std::vector<platform::MsgKind>{platform::MsgKind::Confirm, platform::MsgKind::Info}));
    // One step per selected employee, the skipped source included.
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
    for (const char* id : {"1001", "1002", "1003"})
        EXPECT_EQ(power(id), (QStringList{"1:3", "2:0"})) << id;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Groupid = 5 AND UserFlag = 192"), 3);
    EXPECT_EQ(window->GetUserTerminals("1003"), "1,2");
}

TEST_F(UserRightsTest, CopyFromAnUnknownOrEmptySourceWritesNothing) {
    addPower("1002", "3");
    window->cxTreeView1Click();
    select({"1002"});
    WhenModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("E_UID")->setText("4711");
        dialog->findChild<QPushButton*>("S_OK")->click();
        // An unknown number leaves the dialog open for another try, so it has to be closed here or
        // the trigger would not return.
        static_cast<QDialog*>(dialog)->reject();
    });
    trigger("S_CopyPower");
    EXPECT_EQ(messages.boxes, QStringList{"输入的人员编号不存在，请检查！"});
    EXPECT_EQ(power("1002"), QStringList{"3:0"});
    // A source without rows leaves the targets without rows.
    messages.boxes.clear();
    WhenModal([](QWidget* dialog) {
        // Employee 1003 exists but holds no rights, so this source is accepted and the target
        // loses its right for terminal 3.
        dialog->findChild<QLineEdit*>("E_UID")->setText("1003");
        dialog->findChild<QPushButton*>("S_OK")->click();
    });
    trigger("S_CopyPower");
    EXPECT_TRUE(power("1002").isEmpty());
}

TEST_F(UserRightsTest, TheSourceViewCannotWrite) {
    addPower("1001", "2");
    window->cxTreeView1Click();
    select({"1003"});
    QStringList seen;
    // Starts as true so that the check below fails if the view never opened.
    bool okEnabled = true;
    WhenModal([&](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("E_UID")->setText("1001");
        // The inner handler is set up before the button is clicked, because the click opens the
        // view and returns only once that is closed.
        WhenModal([&](QWidget* view) {
            seen = marks(view);
            okEnabled = view->findChild<QPushButton*>("S_OK")->isEnabled();
            static_cast<QDialog*>(view)->reject();
            // The outer dialog is rejected from a zero timer, after the inner view has finished,
            // and not from within the view's own run.
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
        }, dialog);
        dialog->findChild<QToolButton*>("SpeedButton1")->click();
    });
    trigger("S_CopyPower");
    EXPECT_TRUE(seen.contains("2[B]+"));
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(power("1003").isEmpty());
}
