// The transfers of employees and templates between the database and simulated terminals, started
// from the ribbon over the checked terminals.
#include "QtPrinters.h"
#include "SimUsers.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "link/Frame.h"
#include "staff/StaffFixture.h"

using namespace polldesk;
using namespace fingerprint;

namespace {
// Sets up one simulated terminal that is also row 1 of the terminal list, with a user store behind
// it. Tests compare that store with the database after each transfer.
class UserTransferTest : public StaffTest {
protected:
    void SetUp() override {
        StaffTest::SetUp();
        sim = &addSim(1);
        users = std::make_unique<termsim::SimUsers>(sim->terminal);
        users->InstallCounters();
        addTerminalRow("1", "A", *sim);
        reloadList();
    }
    // The order matters: the window that works with the terminals goes first, then the simulators,
    // and the user store outlives them. The sim pointer must not be used after the clear.
    void TearDown() override {
        window.reset();
        sims.clear();
        users.reset();
        StaffTest::TearDown();
    }
    // Fingers are numbered from 1 here, while template files count from 0: finger 1 of the
    // terminal ends up as file 0. Each template is 338 bytes filled with its finger number, so two
    // fingers never look alike.
    static termsim::SimUser simUser(uint64_t id, const char* name, std::initializer_list<int> fingers = {}) {
        termsim::SimUser u;
        u.id = id;
        u.name = name;
        for (int f : fingers)
            u.templates[f] = QByteArray(338, char(f));
        return u;
    }
    QStringList simIds() const {
        QStringList ids;
        for (const termsim::SimUser& u : users->users())
            ids << QString::number(u.id);
        return ids;
    }
    SimTerminal* sim = nullptr;
    std::unique_ptr<termsim::SimUsers> users;
};
} // namespace

TEST_F(UserTransferTest, CommandsOnSelectedEmployeesWantASelection) {
    window->cxTreeView1Click();
    // Each command must stop with the one message before any transfer starts; the request counts
    // after the loop confirm that for the two commands counted.
    for (const char* action : {"S_DownFP", "S_UpFP", "S_DelU2"}) {
        messages.boxes.clear();
        trigger(action);
        EXPECT_EQ(messages.boxes, QStringList{"尚未选择人员！"}) << action;
    }
    EXPECT_EQ(sim->requests(0x3C) + sim->requests(0x4C), 0);
}

TEST_F(UserTransferTest, UploadSendsOnlyTheSelectedEmployeesOfThisTerminal) {
    addUser("1001", "A");
    addUser("1002", "B");
    addUser("1003", "C");
    addPower("1001", "1");
    addPower("1003", "1");
    // Employee 1002 is selected too, but has a right for terminal 2 alone and must therefore not
    // reach terminal 1.
    addPower("1002", "2");
    window->cxTreeView1Click();
    select({"1001", "1002", "1003"});
    trigger("S_UpFP");
    EXPECT_EQ(simIds(), (QStringList{"1001", "1003"}));
    EXPECT_TRUE(memoTexts().contains("上传人员和指纹：1[A]")) << memoTexts().join('\n').toStdString();
    EXPECT_EQ(itemImage(0), ImageOnline);
    // The grid and the department tree take input again after the run.
    EXPECT_TRUE(window->findChild<QWidget*>("cxGrid2")->isEnabled());
}

TEST_F(UserTransferTest, DeleteFromTheTerminalDropsTheConfirmedRows) {
    users->add(simUser(1001, "A"));
    users->add(simUser(1002, "B"));
    addUser("1001", "A");
    addUser("1002", "B");
    addPower("1001", "1");
    // The right for terminal 2 must survive, as just terminal 1 confirms a deletion in this run.
    // Employee 1002 is on the terminal as well but not selected, and stays on both sides.
    addPower("1001", "2");
    addPower("1002", "1");
    window->cxTreeView1Click();
    select({"1001"});
    trigger("S_DelU2");
    EXPECT_EQ(simIds(), QStringList{"1002"});
    EXPECT_EQ(power("1001"), QStringList{"2:0"});
    EXPECT_EQ(window->GetUserTerminals("1001"), "2");
    EXPECT_EQ(window->GetUserTerminals("1002"), "1");
}

// Under AutoDisconnect the first failure ends the run as a stop does: the terminal that failed is
// marked online, the next one is not opened, and the run ends with "结束当前操作".
TEST_F(UserTransferTest, AutoDisconnectEndsTheRunAtTheFirstFailureAsAStop) {
    SimTerminal& second = addSim(2);
    addTerminalRow("2", "B", second);
    reloadList();
    Settings.AutoDisconnect = true;
    termsim::Fault silent;
    silent.noAnswer = true;
    // The first delete request gets no answer. A count of exactly one below shows that it was not
    // repeated.
    sim->terminal.pushFault(silent, Cmd::DeleteUser);
    addUser("1001", "A");
    addPower("1001", "1");
    // Gives the second terminal something to delete, so that its lack of requests comes from the
    // ended run and not from having no work.
    addPower("1001", "2");
    window->cxTreeView1Click();
    select({"1001"});
    trigger("S_DelU2");
    EXPECT_EQ(sim->requests(Cmd::DeleteUser), 1);
    EXPECT_EQ(itemImage(0), ImageOnline);
    EXPECT_EQ(second.requests(Cmd::DeleteUser) + second.requests(Cmd::GetDeviceModel), 0);
    EXPECT_EQ(itemImage(1), ImageOffline);
    EXPECT_TRUE(memoTexts().contains("结束当前操作")) << memoTexts().join('\n').toStdString();
    // No terminal confirmed a deletion, so both rights are still in the database.
    EXPECT_EQ(power("1001"), (QStringList{"1:0", "2:0"}));
}

TEST_F(UserTransferTest, BackupStoresTheTerminalsEmployeesAndTemplates) {
    // Finger 1 on the terminal is looked for as template file 0 below. Employee 6 has no template
    // but still gets a row and a right.
    users->add(simUser(5, "Five", {1}));
    users->add(simUser(6, "Six"));
    // Runs over the checked terminals and needs no selected employee, unlike upload and download.
    trigger("S_Backup");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Userid IN ('5', '6')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserPower WHERE ClientNumber = '1'"), 2);
    EXPECT_TRUE(QFile::exists(UserTemplatePath("5", 0)));
    EXPECT_EQ(window->GetUserTerminals("6"), "1");
    EXPECT_EQ(itemImage(0), ImageOnline);
}

TEST_F(UserTransferTest, BackupOfATerminalWithoutEmployeesSaysSo) {
    trigger("S_Backup");
    EXPECT_TRUE(memoTexts().contains("1[A]没有人员")) << memoTexts().join('\n').toStdString();
    EXPECT_EQ(itemImage(0), ImageOnline);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo"), 0);
}

TEST_F(UserTransferTest, RestoreSendsTheTerminalsEmployeesAndDownloadFetchesTemplates) {
    addUser("7", "Seven");
    addUser("8", "Eight");
    addPower("7", "1");
    trigger("S_Restore");
    // Employee 8 has no right for this terminal, so the restore leaves it out.
    EXPECT_EQ(simIds(), QStringList{"7"});

    // Puts a template for finger 2 on the terminal, which the download must store as file 1.
    // Employee 8 is selected as well, but gets no file.
    users->add(simUser(7, "Seven", {2}));
    window->cxTreeView1Click();
    select({"7", "8"});
    trigger("S_DownFP");
    EXPECT_TRUE(QFile::exists(UserTemplatePath("7", 1)));
    EXPECT_FALSE(QFile::exists(UserTemplatePath("7", 0)));
    EXPECT_FALSE(QFile::exists(UserTemplatePath("8", 1)));
}

// A restore that meets a password that is no number fails on that terminal: the user's line, the
// terminal offline, and the run's own end, not the text of a stop.
TEST_F(UserTransferTest, RestoreEndedByAPasswordThatIsNoNumberFailsTheTerminal) {
    // The last argument is the password; its letter is what makes the restore of this employee
    // fail.
    addUser("7", "Seven", 1, "12a");
    addPower("7", "1");
    trigger("S_Restore");
    EXPECT_TRUE(simIds().isEmpty());
    const QStringList texts = memoTexts();
    EXPECT_TRUE(window->infoLines.contains(" 恢复人员资料失败(7)：密码不是数字"))
        << texts.join('\n').toStdString();
    EXPECT_FALSE(texts.contains("结束当前操作")) << texts.join('\n').toStdString();
    EXPECT_NE(window->StatusPanelText(), "结束当前操作");
    EXPECT_EQ(itemImage(0), ImageOffline);
}
