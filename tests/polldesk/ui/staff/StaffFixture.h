// The main window with helpers for departments, employees and terminal rights.
#pragma once

#include "AppPath.h"
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "staff/UserGrid.h"
#include "users/StaffData.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

// The main window with helpers for departments, employees and terminal rights.
class StaffTest : public MainWindowTest {
protected:
    // A failed ASSERT returns from this helper only: the test is marked as failed, but its body
    // runs on. The other helpers that insert rows behave the same way.
    void addDept(int id, const QString& name, int parent) {
        QSqlQuery q(dm.Database());
        q.prepare("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(parent);
        ASSERT_TRUE(q.exec());
    }
    // The five bound values fill the placeholders in order, so they must keep the column order;
    // group 1 and user flag 0 are fixed for every row.
    void addUser(const QString& id, const QString& name, int dept = 1, const QString& pwd = {}, int mg = 1) {
        QSqlQuery q(dm.Database());
        q.prepare("INSERT INTO Userinfo (Userid, Name, Deptid, Pwd, MgFlag, Groupid, UserFlag) "
                  "VALUES (?, ?, ?, ?, ?, 1, 0)");
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(dept);
        q.addBindValue(pwd);
        q.addBindValue(mg);
        ASSERT_TRUE(q.exec());
    }
    void addPower(const QString& user, const QString& client, int flag = 0) {
        QSqlQuery q(dm.Database());
        q.prepare("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, ?)");
        q.addBindValue(user);
        q.addBindValue(client);
        q.addBindValue(flag);
        ASSERT_TRUE(q.exec());
    }
    QTreeWidget* tree() { return window->findChild<QTreeWidget*>("cxTreeView1"); }
    QTableView* grid() { return window->findChild<QTableView*>("cxGrid2DBTableView1"); }
    // Lists the nodes depth first, a parent before its children. A nested node is prefixed with
    // its direct parent only: under A, B and C nested in turn, the list reads "A", "A/B", "B/C".
    QStringList treeTexts() {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            texts << QString((*it)->parent() ? (*it)->parent()->text(0) + "/" : "") + (*it)->text(0);
        return texts;
    }
    // Returns the first match in tree order, so a name used under two departments finds the upper
    // one; null when there is none.
    QTreeWidgetItem* node(const QString& text) {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
    // Setting the current item makes no click, so the window's click handler is called by hand
    // afterwards.
    void clickDept(const QString& text) {
        tree()->setCurrentItem(node(text));
        window->cxTreeView1Click();
    }
    // Column 0 holds the employee number; the order is that of the grid's rows.
    QStringList listedUsers() {
        QStringList ids;
        for (int r = 0; r < window->UserGrid().rowCount(); ++r)
            ids << window->UserGrid().Text(r, 0);
        return ids;
    }
    // Replaces the selection, since each matching row is only added to it. Numbers that aren't
    // listed are skipped silently, so a test should make sure they are shown first.
    void select(const QStringList& ids) {
        grid()->clearSelection();
        for (int r = 0; r < window->UserGrid().rowCount(); ++r)
            if (ids.contains(window->UserGrid().Text(r, 0)))
                grid()->selectionModel()->select(window->UserGrid().index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Answers the next name dialog with `name` (OK) or cancels it.
    void answerName(const QString& name, bool ok = true) {
        WhenModal([name, ok](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("Edit1")->setText(name);
            dialog->findChild<QPushButton*>(ok ? "S_OK" : "S_Exit")->click();
            // A dialog that is still open after the click, for example because the name was
            // refused, is cancelled so that its modal loop ends and the test can go on.
            if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        });
    }
    // Gives one "client:flag" entry per right, sorted by client so that lists compare reliably:
    // addPower("7", "2") alone yields "2:0".
    QStringList power(const QString& user) {
        QStringList rows;
        QSqlQuery q = exec("SELECT ClientNumber, PowerFlag FROM UserPower WHERE Userid = '" + user +
                           "' ORDER BY ClientNumber");
        while (q.next())
            rows << q.value(0).toString() + ":" + q.value(1).toString();
        return rows;
    }
    // The folder is created first because opening a QFile for writing doesn't create missing
    // directories. The byte reaches the disk when the QFile closes on return.
    void writeTemplate(const QString& user, int n) {
        QDir().mkpath(platform::AppPath() + "Template");
        QFile f(fingerprint::UserTemplatePath(user, n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};
