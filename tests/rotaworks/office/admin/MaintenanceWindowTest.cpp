// Tests the main window's maintenance commands and the connection dialog.
#include "Clock.h"
#include "Database.h"
#include "DbTestSupport.h"
#include "OfficeFixture.h"
#include "OwnPgServer.h"
#include "admin/DbMaintenance.h"
#include "admin/UnitCleanData.h"
#include "admin/UnitProg.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeSettings.h"
#include "app/UnitAdminPwd.h"
#include "app/UnitLogin.h"
#include "database/UnitDBLink.h"
#include "main/UnitMain.h"
#include "widgets/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QToolButton>

using namespace rotaworks;

namespace {

// Drives the main window's maintenance commands as a user would: an entry is triggered, a scripted
// runner answers the dialogs it opens, and the result is read from the message boxes, the settings
// file, the menus and the database. The fixture answers the two start-up dialogs by itself and
// hands the others to onDialog, so a test sets that before it triggers an entry. Settings and rows
// that the start has to find must be written before start() is called. Commands that work on the
// database file are skipped on a server, and a second named connection plays the other program
// that holds the file.
bool waitForFile(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        // A shell creates the file before it writes into it, so existence is not enough. A missing
        // file has size 0 as well, and the QFileInfo is made anew in each round because it may
        // keep an earlier answer.
        if (QFileInfo(path).size() > 0) return true;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return false;
}

} // namespace

// The main window after a start with the first administrator "Admin"/"secret", its maintenance
// entries installed; `onDialog` answers every other modal dialog.
class MaintenanceWindowTest : public OfficeTest {
protected:
    // The modal runner stands in for running a dialog: it fills the fields, clicks the button and
    // returns the result the click has set, so no event loop waits for a user. Both start-up
    // dialogs are counted apart from the rest, which lets a test check how many dialogs its own
    // commands opened.
    void SetUp() override {
        OfficeTest::SetUp();
        setMaintenanceBusyTimeout(50);
        setProgressPause(0);
        setModalRunner([this](QDialog& d) -> int {
            if (auto* admin = qobject_cast<TFrmAdminPwd*>(&d)) {
                ++adminAsked;
                admin->P_Pass->setText("secret");
                admin->P_Again->setText("secret");
                admin->SP_OK->click();
                return d.result();
            }
            if (auto* login = qobject_cast<TFrmLogin*>(&d)) {
                ++loginShown;
                login->U_name_cmb->setCurrentText("Admin");
                login->U_name->setText("Admin");
                login->U_Pass->setText("secret");
                login->SP_OK->click();
                return d.result();
            }
            ++dialogsShown;
            // Without a handler a dialog counts as cancelled, so an unexpected one changes nothing
            // but still shows in the counter.
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        });
    }
    // The window goes first because it works on the data module, which the base class clears up
    // last. The clock, the file handler and the two times reach beyond the fixture and must be
    // back at their usual values for the next test.
    void TearDown() override {
        window.reset();
        tallydb::CloseDbConnection("other-program");
        tallydb::CloseDbConnection("check");
        platform::setClock(nullptr);
        setOpenFileHandler(nullptr);
        setMaintenanceBusyTimeout(5000);
        setProgressPause(1000);
        OfficeTest::TearDown();
    }
    void start() {
        folder.pointProgramsAtServer();
        window = std::make_unique<TFrmmain>(*dm);
        window->InstallMaintenanceEntries();
        // Runs the whole start-up, the administrator and login dialogs included, and needs the
        // maintenance entries in place.
        ASSERT_TRUE(window->FormCreate());
    }
    // Triggering a disabled action does nothing and says nothing, so that case is made to fail
    // here. A failed ASSERT leaves this helper alone; the calling test runs on.
    void trigger(const char* entry) {
        QAction* a = window->Entry(entry);
        ASSERT_TRUE(a && a->isEnabled()) << entry;
        a->trigger();
    }
    // The communication program's connection to the same file.
    QSqlDatabase other() {
        if (!QSqlDatabase::contains("other-program")) {
            EXPECT_TRUE(tallydb::OpenSqlite("other-program", folder.file("Tallydb.db"), nullptr));
            QSqlQuery(QSqlDatabase::database("other-program")).exec("PRAGMA busy_timeout = 50");
        }
        return QSqlDatabase::database("other-program");
    }
    // Reads a file other than the one the data module is on. The connection is opened and closed
    // for each call, so it holds no lock on the file when the next command runs.
    QVariant scalarIn(const QString& file, const QString& sql) {
        tallydb::CloseDbConnection("check");
        EXPECT_TRUE(tallydb::OpenSqlite("check", file, nullptr));
        QSqlQuery q(QSqlDatabase::database("check"));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        const QVariant v = q.next() ? q.value(0) : QVariant();
        // Lets go of the statement before its connection is closed; a query still attached would
        // keep the connection in use.
        q = QSqlQuery();
        tallydb::CloseDbConnection("check");
        return v;
    }
    // The entries of "设备管理(&O)" after "连接考勤机(&L)".
    QList<QAction*> programEntries() {
        const QList<QAction*> all = window->findChild<QMenu*>("mnuDevice")->actions();
        // Everything behind L4 in the device menu is taken as a program entry, so an entry added
        // there for another purpose would be counted too. The list is read anew at each call
        // because the window rebuilds these entries.
        return all.mid(all.indexOf(window->Entry("L4")) + 1);
    }
    void writeScript(const QString& name, const QString& marker) {
        // The marker's path is absolute, so the script works from whatever directory it is started
        // in.
        writeFile(name, "#!/bin/sh\necho ran > \"" + folder.file(marker) + "\"\n");
        QFile::setPermissions(folder.file(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::unique_ptr<TFrmmain> window;
    std::function<int(QDialog&)> onDialog;
    int adminAsked = 0;
    int loginShown = 0;
    int dialogsShown = 0;
};

TEST_F(MaintenanceWindowTest, ConnectionDialogWithoutAChangeDoesNothing) {
    start();
    const QString before = folder.readText("RotaCheck.dat");
    // The first run confirms the dialog with its fields untouched and the second cancels it;
    // neither may rewrite the settings file or add a log line.
    onDialog = [](QDialog& d) {
        d.findChild<QPushButton*>("S_OK")->click();
        return d.result();
    };
    trigger("L1");
    onDialog = [](QDialog&) { return int(QDialog::Rejected); };
    trigger("L1");
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(folder.readText("RotaCheck.dat"), before);
    EXPECT_EQ(scalar("SELECT count(*) FROM OPLog").toInt(), 0);
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_TRUE(window->DBLinked());
}

TEST_F(MaintenanceWindowTest, ConnectionDialogMovesToAnotherDatabaseAndLogsItInTheOldOne) {
    SKIP_ON_SERVER("moves from one database file to another and reads the log line in the first file");
    start();
    const QString other = folder.file("Other.db");
    // Captures the path by reference, which is fine as both live until the test ends and the
    // handler runs inside trigger().
    onDialog = [&other](QDialog& d) {
        auto* source = d.findChild<QLineEdit*>("E_DataSource");
        source->setText(other);
        d.findChild<QPushButton*>("S_OK")->click();
        return d.result();
    };
    trigger("L1");
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('|').toStdString();
    EXPECT_TRUE(window->DBLinked());
    EXPECT_EQ(MainSettings.DBConnection, "Provider=SQLite;Data Source=" + other);
    EXPECT_TRUE(
        folder.readText("RotaCheck.dat").contains("DBConnection=Provider=SQLite;Data Source=" + other));
    EXPECT_EQ(db().databaseName(), other);
    // The new database got its schema and base parameters; the operator stays logged in.
    EXPECT_EQ(scalar("SELECT count(*) FROM BasePara").toInt(), 1);
    EXPECT_TRUE(CZY.LoggedIn);
    // The line belongs to the database being left, so it has to be written before the connection
    // changes. It is read through a connection of its own, because the data module is already on
    // Other.db.
    EXPECT_EQ(scalarIn(folder.file("Tallydb.db"), "SELECT OPlog FROM OPLog").toString(),
              "将数据库连接到：" + other);
}

TEST_F(MaintenanceWindowTest, MovingToAServerLogsTheServerAndKeepsThePasswordSealed) {
    SKIP_ON_SERVER("moves from the database file and reads the log line in that file");
    start();
    onDialog = [](QDialog& d) {
        // A cast to a reference throws if another dialog appears, so the test fails instead of
        // filling in the wrong window.
        auto& link = dynamic_cast<TFrmDBLink&>(d);
        link.C_Provider->setCurrentIndex(1);
        link.E_Host->setText("127.0.0.1");
        link.E_Port->setValue(1); // nothing listens there
        link.E_Database->setText("tally");
        link.E_User->setText("office");
        // With the password file switched off the typed password is the one used, which puts it on
        // its way into the settings.
        link.C_PassFile->setChecked(false);
        link.E_Password->setText("s3cret");
        link.S_OK->click();
        return d.result();
    };
    trigger("L1");
    // The message, then the driver's reason on a line of its own.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].startsWith("数据库连接失败，请重新配置数据库！\r\n")) << messages.boxes[0].toStdString();
    EXPECT_GT(messages.boxes[0].size(), QString("数据库连接失败，请重新配置数据库！\r\n").size());
    EXPECT_FALSE(window->DBLinked());
    // The new connection is kept in the settings although connecting failed, so the user finds it
    // in the dialog again and can correct it.
    EXPECT_TRUE(MainSettings.DBConnection.startsWith("Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=tally;"))
        << MainSettings.DBConnection.toStdString();
    // The password must not stand in the settings file as readable text.
    EXPECT_FALSE(folder.readText("RotaCheck.dat").contains("s3cret"));
    // The log line names host, port and database and leaves out the user and the password.
    EXPECT_EQ(scalarIn(folder.file("Tallydb.db"), "SELECT OPlog FROM OPLog").toString(),
              "将数据库连接到：127.0.0.1:1/tally");
}

// The server being left is gone: the change goes on to the file without a box, as the line of the
// change has no database to go into.
TEST_F(MaintenanceWindowTest, MovingBackFromAServerThatIsGoneShowsNoEmptyBox) {
    SKIP_ON_SERVER("moves from a server of its own back to the database file");
    if (!OwnPgServer::Installed()) GTEST_SKIP() << "needs PostgreSQL's server programs";
    OwnPgServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    // The setting of the running server is taken apart to fill the dialog's single fields, as its
    // port is not known beforehand.
    tallydb::ServerConnection parts;
    ASSERT_TRUE(tallydb::ParseServerConnection(server.Setting(), &parts));
    start();
    onDialog = [&parts](QDialog& d) {
        auto& link = dynamic_cast<TFrmDBLink&>(d);
        link.C_Provider->setCurrentIndex(1);
        link.E_Host->setText(parts.host);
        link.E_Port->setValue(parts.port);
        link.E_Database->setText(parts.database);
        link.E_User->setText(parts.user);
        link.C_PassFile->setChecked(true);
        link.S_OK->click();
        return d.result();
    };
    trigger("L1");
    ASSERT_TRUE(window->DBLinked()) << messages.boxes.join('|').toStdString();
    // Stopped while the window is still connected to it, so the log line about the next move meets
    // a dead connection.
    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    const QString file = folder.file("Tallydb.db");
    onDialog = [&file](QDialog& d) {
        dynamic_cast<TFrmDBLink&>(d).C_Provider->setCurrentIndex(0);
        d.findChild<QLineEdit*>("E_DataSource")->setText(file);
        d.findChild<QPushButton*>("S_OK")->click();
        return d.result();
    };
    messages.boxes.clear();
    trigger("L1");
    // The lost log line must pass without a message, since the move itself succeeds.
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('|').toStdString();
    EXPECT_TRUE(window->DBLinked());
    EXPECT_EQ(MainSettings.DBConnection, "Provider=SQLite;Data Source=" + file);
}

TEST_F(MaintenanceWindowTest, AFailedConnectionLeavesOnlyTheDialogAndTheExit) {
    SKIP_ON_SERVER("fails by naming a database file in a folder that does not exist");
    start();
    onDialog = [](QDialog& d) {
        d.findChild<QLineEdit*>("E_DataSource")->setText("/no/such/folder/x.db");
        d.findChild<QPushButton*>("S_OK")->click();
        return d.result();
    };
    trigger("L1");
    // The message, then the driver's reason on a line of its own.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].startsWith("数据库连接失败，请重新配置数据库！\r\n")) << messages.boxes[0].toStdString();
    EXPECT_GT(messages.boxes[0].size(), QString("数据库连接失败，请重新配置数据库！\r\n").size());
    EXPECT_FALSE(window->DBLinked());
    // Goes through the whole table of entries, so an entry added later that stays enabled without
    // a database makes this test fail.
    QStringList enabled;
    for (const MainEntry& e : MainEntries())
        if (window->Entry(e.name)->isEnabled()) enabled << e.name;
    EXPECT_EQ(enabled, QStringList({"L1", "X1"}));
}

TEST_F(MaintenanceWindowTest, ConnectingAfterAFailedStartContinuesTheStartUp) {
    // Written before start(), which reads the settings and then fails to open this database.
    writeFile("RotaCheck.dat",
              "[SYSCONTROL]\r\nDBConnection=Provider=SQLite;Data Source=/no/such/folder/x.db\r\n");
    start();
    EXPECT_EQ(loginShown, 0);
    EXPECT_FALSE(window->Entry("Y1")->isEnabled());
    messages.boxes.clear();
    onDialog = [this](QDialog& d) {
        d.findChild<QLineEdit*>("E_DataSource")->setText(folder.file("Tallydb.db"));
        d.findChild<QPushButton*>("S_OK")->click();
        return d.result();
    };
    trigger("L1");
    // The file reached at last holds no operator yet, so the first administrator is asked for and
    // the login follows, just as in a start that connects at once.
    EXPECT_EQ(adminAsked, 1);
    EXPECT_EQ(loginShown, 1);
    EXPECT_TRUE(CZY.LoggedIn);
    EXPECT_TRUE(window->DBLinked());
    EXPECT_EQ(scalar("SELECT Name FROM OPinfo").toString(), "Admin");
    for (const char* entry : {"Y1", "B3", "X2", "C2", "L4"})
        EXPECT_TRUE(window->Entry(entry)->isEnabled()) << entry;
    // Nothing was connected, so nothing was logged.
    EXPECT_EQ(scalar("SELECT count(*) FROM OPLog").toInt(), 0);
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(MaintenanceWindowTest, CompactKeepsTheRowsAndReportsALockedFile) {
    SKIP_ON_SERVER("compacting the file");
    start();
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('1', 'A')");
    // The first compaction comes from the picture button and the second from the menu entry, so
    // both ways to the command are covered.
    window->findChild<QAbstractButton*>("PNG_ShrinkData")->click();
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('|').toStdString();
    EXPECT_TRUE(window->DBLinked());
    EXPECT_EQ(scalar("SELECT count(*) FROM Userinfo").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM OPLog").toInt(), 0); // compacting changes no data

    // Holds the write lock from the second connection until the rollback below, so the compaction
    // has to give up after the short waiting time.
    QSqlQuery(other()).exec("BEGIN IMMEDIATE");
    trigger("Y1");
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].startsWith("压缩数据库失败，可能是数据库正被别的程序打开！"));
    QSqlQuery(other()).exec("ROLLBACK");
    // Compacting closes the window's connection, so it has to be opened again after a failure as
    // well.
    EXPECT_TRUE(window->DBLinked());
    EXPECT_EQ(scalar("SELECT count(*) FROM Userinfo").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM OPLog").toInt(), 0);
}

TEST_F(MaintenanceWindowTest, BackupNeverOverTheDatabaseAndAsksBeforeReplacing) {
    SKIP_ON_SERVER("the backup copy of the file");
    start();
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('1', 'A')");
    QString chosen;
    QString filter;
    // Returns whatever the variable holds at that moment, so the test picks the next file by
    // changing it; an empty text is a cancelled dialog.
    setSaveFileHandler([&chosen, &filter](const QString& f, int*) {
        filter = f;
        return chosen;
    });
    const qint64 size = QFileInfo(folder.file("Tallydb.db")).size();
    // All three names lead to the open database once the extension is set to ".db" and case is
    // ignored: "Tallydb" gains it, and "Tallydb.txt" has its own replaced.
    for (const char* self : {"Tallydb", "TALLYDB.DB", "Tallydb.txt"}) {
        chosen = folder.file(self);
        trigger("B3");
    }
    chosen.clear();
    trigger("B3");
    EXPECT_EQ(filter, "SQLite 数据库 （*.db）|*.db");
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(QFileInfo(folder.file("Tallydb.db")).size(), size);
    // Case matters in this list: a copy called TALLYDB.db would stand beside the database and be
    // found here.
    EXPECT_EQ(QDir(folder.path()).entryList({"*.db"}, QDir::Files), QStringList({"Tallydb.db"}));

    chosen = folder.file("Copy.DB");
    trigger("B3");
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(scalarIn(folder.file("Copy.db"), "SELECT Name FROM Userinfo").toString(), "A");

    // The second row tells the copies apart: the old backup holds one employee and a new one two.
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('2', 'B')");
    // The question must come for the final name: "Copy" itself does not exist, but it becomes
    // "Copy.db", which does.
    chosen = folder.file("Copy");
    messages.answers = {false};
    trigger("B3");
    EXPECT_EQ(messages.boxes,
              QStringList({"此文件夹中已包含一个名为\" Copy.db \"的文件,\r\n是否替换现有文件?"}));
    EXPECT_EQ(messages.captions.last(), "请确认...");
    EXPECT_EQ(scalarIn(folder.file("Copy.db"), "SELECT count(*) FROM Userinfo").toInt(), 1);
    messages.answers = {true};
    trigger("B3");
    EXPECT_EQ(scalarIn(folder.file("Copy.db"), "SELECT count(*) FROM Userinfo").toInt(), 2);

    messages.boxes.clear();
    chosen = folder.file("NoFolder/Copy.db");
    trigger("B3");
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].startsWith("备份数据库失败！"));
    // A backup changes no data: the operator log gets no line.
    EXPECT_EQ(scalar("SELECT count(*) FROM OPLog").toInt(), 0);
}

TEST_F(MaintenanceWindowTest, InitialiseEmptiesTheDatabaseAndTheTemplates) {
    SKIP_ON_SERVER("initialising the file");
    start();
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('1', 'A')");
    writeFile("Template/1_0.tpl", "t");
    messages.answers = {false};
    trigger("X2");
    EXPECT_EQ(messages.boxes,
              QStringList({"初始化系统将删除所有已登记的数据和设置的系统信息，\r\n确定要初始化系统吗？"}));
    // Cancel is the default button, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::ConfirmDefaultCancel}));
    EXPECT_EQ(scalar("SELECT count(*) FROM Userinfo").toInt(), 1);

    // A write lock of the other program: nothing changes, the templates stay.
    messages.boxes.clear();
    QSqlQuery(other()).exec("BEGIN IMMEDIATE");
    trigger("X2");
    QSqlQuery(other()).exec("ROLLBACK");
    // The question, which goes through because no scripted answer is left, and then the failure.
    EXPECT_EQ(messages.boxes.size(), 2);
    EXPECT_TRUE(window->DBLinked());
    EXPECT_EQ(scalar("SELECT count(*) FROM Userinfo").toInt(), 1);
    // The templates may go only once the database has been emptied; otherwise a failure would
    // leave the data without them.
    EXPECT_TRUE(QFile::exists(folder.file("Template/1_0.tpl")));

    messages.boxes.clear();
    // Noted beforehand, because the initialisation deletes the operator's row while the log line
    // still has to carry the id.
    const int opid = CZY.OPid;
    trigger("X2");
    EXPECT_EQ(messages.boxes.size(), 1); // the question only
    EXPECT_TRUE(window->DBLinked());
    EXPECT_EQ(scalar("SELECT count(*) FROM Userinfo").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM OPinfo").toInt(), 0);
    // The empty database is filled at once with what the program needs to go on: one row of base
    // parameters and one root department.
    EXPECT_EQ(scalar("SELECT count(*) FROM BasePara").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Dept WHERE SupDeptid = 0").toInt(), 1);
    // The line about the initialisation is written into the new database; written earlier it would
    // have been deleted with the rest.
    EXPECT_EQ(scalar("SELECT OPlog || '/' || OPid FROM OPLog").toString(),
              "初始化系统/" + QString::number(opid));
    // The folder goes with its templates and comes again at the next start.
    EXPECT_FALSE(QFileInfo::exists(folder.file("Template")));
    EXPECT_TRUE(CZY.LoggedIn);
}

TEST_F(MaintenanceWindowTest, ClearDataWindowAcceptsACutoffAMonthBack) {
    // Set before the start so that every date the window works out rests on 10 April 2024.
    platform::setClock([] { return QDateTime(QDate(2024, 4, 10), QTime(9, 0)); });
    start();
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('1', '2024-03-10 23:59:59', 'I'), "
         "('1', '2024-03-11 00:00:00', 'I')");
    QStringList log;
    onDialog = [this, &log](QDialog& d) {
        auto* dialog = qobject_cast<TFrmClearData*>(&d);
        EXPECT_TRUE(dialog);
        if (!dialog) return int(QDialog::Rejected);
        // The window offers the latest cutoff allowed, 30 days before 10 April.
        EXPECT_EQ(dialog->Edate->date(), QDate(2024, 3, 11));
        // One day later is 29 days back and is refused before any question is asked.
        dialog->Edate->setDate(QDate(2024, 3, 12));
        dialog->S_Clear->click();
        log << messages.boxes.join('|');
        dialog->Edate->setDate(QDate(2024, 3, 11));
        messages.answers = {false};
        dialog->S_Clear->click();
        // Both punches are still there after the no.
        log << QString::number(scalar("SELECT count(*) FROM Checkinout").toInt());
        messages.answers = {true};
        dialog->S_Clear->click();
        return d.result();
    };
    window->findChild<QAbstractButton*>("PNG_ClearData")->click();
    // The results noted inside the dialog are compared out here, which also fails if the dialog
    // never opened and the list stayed empty.
    EXPECT_EQ(log, QStringList({"只能清除一个月以前的数据，请重新选择截止日期！", "2"}));
    EXPECT_EQ(messages.boxes.last(),
              "清除过期数据将删除指定日期以前的考勤记录，排班信息以及管理员操作日志等，\r\n确定要清除吗？");
    // The punch at 23:59:59 on 10 March is gone and the one at midnight on the cutoff day stays.
    EXPECT_EQ(ColumnValues(db(), "SELECT CheckTime FROM Checkinout"), QStringList{"2024-03-11 00:00:00"});
    EXPECT_EQ(scalar("SELECT OPlog FROM OPLog").toString(), "清除 “ 2024-03-11 ” 之前的数据");
}

TEST_F(MaintenanceWindowTest, ConnectEntryStartsTheCommunicationProgramBesideThisOne) {
    start();
    trigger("L4");
    EXPECT_EQ(messages.boxes, QStringList({"找不到指定的文件：" + folder.file("Polldesk") + " ！"}));
    // Put in place while the window is open: the program is looked for at each click and not once
    // at the start.
    writeScript("Polldesk", "polldesk-ran");
    messages.boxes.clear();
    trigger("L4");
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_TRUE(waitForFile(folder.file("polldesk-ran")));
}

TEST_F(MaintenanceWindowTest, ProgramEntriesFollowTheTable) {
    // The table must exist and be filled before the start, because the window builds its entries
    // then. The connection is closed again so that the window opens its own.
    connect();
    writeScript("first.sh", "first-ran");
    writeScript("second.sh", "second-ran");
    // The three rows are a path relative to the program folder, an absolute path and a file that
    // does not exist.
    exec("INSERT INTO OutProg (ProgName, ProgPath) VALUES ('一', 'first.sh'), ('二', '" +
         folder.file("second.sh") + "'), ('三', 'third.sh')");
    dm->Disconnect();
    start();
    const QList<QAction*> entries = programEntries();
    ASSERT_EQ(entries.size(), 3);
    QStringList captions;
    for (QAction* a : entries)
        captions << a->text() + "=" + a->data().toString();
    // Each entry carries a number in its data that ties it to its row, so the click does not
    // depend on the caption.
    EXPECT_EQ(captions, QStringList({"一=1", "二=2", "三=3"}));
    entries[1]->trigger();
    EXPECT_TRUE(waitForFile(folder.file("second-ran")));
    EXPECT_FALSE(QFile::exists(folder.file("first-ran")));
    entries[2]->trigger();
    // The message shows the path as it stands in the table, not the full path worked out from it.
    EXPECT_EQ(messages.boxes, QStringList({"找不到指定的文件：third.sh ！"}));
}

TEST_F(MaintenanceWindowTest, ProgramWindowAddsChangesAndDeletesRows) {
    start();
    EXPECT_TRUE(programEntries().isEmpty());
    // The returned file does not exist; the window takes the path over without looking for it.
    setOpenFileHandler([](const QString& filter, int*) {
        EXPECT_EQ(filter, "执行程序 (*)|*");
        return QStringLiteral("/opt/calc/calc");
    });
    onDialog = [this](QDialog& d) {
        auto* w = qobject_cast<TFrmProg*>(&d);
        EXPECT_TRUE(w);
        if (!w) return int(QDialog::Rejected);
        // The mode is 2 while rows are browsed and 1 while one is being added or changed.
        EXPECT_EQ(w->EditMode(), 2);
        EXPECT_FALSE(w->T_Save->isEnabled());
        w->T_Insert->click();
        EXPECT_EQ(w->EditMode(), 1);
        EXPECT_FALSE(w->T_Insert->isEnabled() || w->T_Del->isEnabled() || w->DB_Prog->isEnabled());
        EXPECT_TRUE(w->T_Save->isEnabled() && w->T_Cancel->isEnabled());
        // Saving stops at the first missing field: here the name, and after it is filled in the
        // path. Both times the row stays open for editing.
        w->T_Save->click();
        w->W_name->setText("Calc");
        w->T_Save->click();
        EXPECT_EQ(messages.boxes, QStringList({"请输入外接程序名称！", "请选择可执行程序！"}));
        w->SpeedButton1->click();
        EXPECT_EQ(w->W_path->text(), "/opt/calc/calc");
        w->T_Save->click();
        EXPECT_EQ(w->EditMode(), 2);
        EXPECT_TRUE(w->W_name->isReadOnly());
        // Cancel after add: the table stays, the current row is shown again.
        w->T_Insert->click();
        w->W_name->setText("Other");
        w->T_Cancel->click();
        EXPECT_EQ(w->W_name->text(), "Calc");
        EXPECT_EQ(scalar("SELECT count(*) FROM OutProg").toInt(), 1);
        w->T_Edit->click();
        w->W_name->setText("Calculator");
        w->T_Save->click();
        w->T_Insert->click();
        w->W_name->setText("Shell");
        w->W_path->setText("/bin/sh");
        w->T_Save->click();
        EXPECT_EQ(w->W_name->text(), "Shell");
        // Answers no to the deletion of Shell, so both rows are still expected after the window
        // has closed.
        messages.answers = {false};
        w->T_Del->click();
        return int(QDialog::Accepted);
    };
    window->S2Click(); // the entry itself is hidden, as designed
    EXPECT_EQ(ColumnValues(db(), "SELECT ProgName || '=' || ProgPath FROM OutProg ORDER BY Progid"),
              QStringList({"Calculator=/opt/calc/calc", "Shell=/bin/sh"}));
    QStringList captions;
    for (QAction* a : programEntries())
        captions << a->text();
    // The main window reads the table again when the program window closes, so its menu follows
    // without a restart.
    EXPECT_EQ(captions, QStringList({"Calculator", "Shell"}));

    // Gives a text for the second column alone, so the first must keep its built-in caption.
    writeFile("Chinese.sta", "[FrmProg]\r\nDB_ProgColumn2.Caption=Program\r\n");
    onDialog = [](QDialog& d) {
        auto* w = qobject_cast<TFrmProg*>(&d);
        // The grid's headers are the window's own, from its language section.
        QStringList headers;
        for (int c = 0; c < w->DB_Prog->model()->columnCount(); ++c)
            if (!w->DB_Prog->isColumnHidden(c))
                headers << w->DB_Prog->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(headers, QStringList({"名称", "Program"}));
        w->DB_Prog->selectRow(0);
        EXPECT_EQ(w->W_name->text(), "Calculator");
        w->T_Del->click();
        // After the deletion the fields move on to the remaining row and do not keep showing the
        // deleted one.
        EXPECT_EQ(w->W_name->text(), "Shell");
        return int(QDialog::Accepted);
    };
    // Set before the window opens, as its handler clicks the delete button.
    messages.answers = {true};
    window->S2Click(); // the entry itself is hidden, as designed
    EXPECT_EQ(messages.boxes.last(), "确定要删除选择的外接程序吗？");
    captions.clear();
    for (QAction* a : programEntries())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"Shell"}));
}

// The entries that close and reopen the database, after windows have left the shared data sets
// open: each must run twice in a row and leave the data sets readable on the new connection.
class ReopenEntryTest : public MaintenanceWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReopenEntryTest, RunsTwiceOverOpenDataSets) {
    SKIP_ON_SERVER("compacts, initialises or moves between database files");
    start();
    // The connection dialog goes to Other.db in the first run and back to Tallydb.db in the
    // second. Naming the same file twice would be no change, and nothing would be reopened.
    const QString databases[] = {folder.file("Other.db"), folder.file("Tallydb.db")};
    int connections = 0;
    onDialog = [&](QDialog& d) {
        d.findChild<QLineEdit*>("E_DataSource")->setText(databases[connections++ % 2]);
        d.findChild<QPushButton*>("S_OK")->click();
        return d.result();
    };
    exec("INSERT INTO Dept (Deptid, DeptName, Supdeptid) VALUES (7, 'D', 0)");
    for (int run = 0; run < 2; ++run) {
        // Stands for windows that were left with open data sets; a statement still active on the
        // old connection would get in the way of closing it.
        for (TDataSet* d : {&dm->QryDept, &dm->QryUser, &dm->TabProg})
            ASSERT_TRUE(d->open());
        // Serves the question of X2; a fresh answer is set for each run because the first uses it
        // up.
        messages.answers = {true};
        trigger(GetParam());
        ASSERT_TRUE(window->DBLinked());
        // The command must close the data sets itself, as their results belong to the old
        // connection.
        ASSERT_FALSE(dm->QryDept.isActive());
        ASSERT_TRUE(dm->QryDept.open());
        // Compared with a fresh count and not a fixed number, because the entries leave different
        // departments behind: compaction keeps row 7 and initialisation deletes it.
        EXPECT_EQ(dm->QryDept.rowCount(), scalar("SELECT count(*) FROM Dept").toInt());
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, ReopenEntryTest, ::testing::Values("Y1", "X2", "L1"));

TEST_F(MaintenanceWindowTest, FileMaintenanceIsHiddenOnAServerOnly) {
    // Names the database this run of the tests uses, file or server, so the window starts on the
    // same kind.
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nDBConnection=" + folder.dbConnection() + "\r\n");
    start();
    ASSERT_TRUE(window->DBLinked()) << messages.boxes.join('|').toStdString();
    // One expectation serves both kinds of run: the three file commands are shown on a file and
    // hidden on a server.
    const bool file = !ServerTests();
    for (const char* entry : {"Y1", "B3", "X2"})
        EXPECT_EQ(window->Entry(entry)->isVisible(), file) << entry;
    // isHidden() tells whether the widget itself was hidden and gives an answer even when its
    // window is not on the screen, where isVisible() would be false for every child.
    EXPECT_EQ(window->findChild<QWidget*>("PNG_ShrinkData")->isHidden(), !file);
    EXPECT_EQ(window->findChild<QWidget*>("S_ShrinkData")->isHidden(), !file);
    // Clearing old data works on both.
    EXPECT_TRUE(window->Entry("C2")->isVisible());
    EXPECT_FALSE(window->findChild<QWidget*>("PNG_ClearData")->isHidden());
}
