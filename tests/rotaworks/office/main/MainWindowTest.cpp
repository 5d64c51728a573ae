// Tests the start-up of Rotaworks' main window and its menu entries.
#include "Clock.h"
#include "DbTestSupport.h"
#include "OfficeFixture.h"
#include "PasswordHash.h"
#include "PasswordScrambler.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeSettings.h"
#include "app/Rights.h"
#include "app/UnitAdminPwd.h"
#include "app/UnitLogin.h"
#include "employees/EmployeeWindows.h"
#include "employees/PictureEditDlgUnit.h"
#include "main/UnitMain.h"
#include "records/RecordWindows.h"
#include "records/UnitReport.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureButton.h"
#include "widgets/Registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <sys/stat.h>

using namespace rotaworks;

namespace {

// Drives the start-up's dialogs: the first administrator password, then the login.
struct StartScript {
    QString adminPassword = "secret"; // empty: cancel the first-administrator dialog
    QString loginName = "Admin";      // empty: cancel the login
    QString loginPassword = "secret";
    int adminAsked = 0;
    int loginShown = 0;
    // Null both before the dialog is shown and when it has no parent, so a test for null needs the
    // counter beside it.
    QWidget* adminParent = nullptr;
    QWidget* loginParent = nullptr;
    // Acts as the modal runner: it knows the dialog by its type, fills it in, clicks the button
    // and hands back the result the dialog's own code has set. A dialog of another type is
    // rejected.
    int operator()(QDialog& dialog) {
        if (auto* admin = qobject_cast<TFrmAdminPwd*>(&dialog)) {
            ++adminAsked;
            adminParent = dialog.parentWidget();
            // Cancels without touching the dialog, so no operator is stored.
            if (adminPassword.isEmpty()) return QDialog::Rejected;
            admin->P_Pass->setText(adminPassword);
            admin->P_Again->setText(adminPassword);
            admin->SP_OK->click();
            return dialog.result();
        }
        if (auto* login = qobject_cast<TFrmLogin*>(&dialog)) {
            ++loginShown;
            loginParent = dialog.parentWidget();
            if (loginName.isEmpty()) {
                // The login is cancelled through its own exit button, so the dialog's code for
                // leaving runs as well.
                login->SP_Exit->click();
                return dialog.result();
            }
            login->U_name_cmb->setCurrentText(loginName);
            login->U_name->setText(loginName);
            login->U_Pass->setText(loginPassword);
            // If the dialog refuses the input it stays unfinished, and its result is then still 0,
            // which equals Rejected.
            login->SP_OK->click();
            return dialog.result();
        }
        return QDialog::Rejected;
    }
};

class MainWindowTest : public OfficeTest {
protected:
    // Performs one program start. The runner keeps a reference to script, so script must live as
    // long as dialogs may still open. `expected` is what FormCreate must return: false where the
    // program has to end, true also when it goes on without a database.
    void start(StartScript& script, bool expected = true) {
        setModalRunner([&script](QDialog& d) { return script(d); });
        folder.pointProgramsAtServer();
        window = std::make_unique<TFrmmain>(*dm);
        EXPECT_EQ(window->FormCreate(), expected);
    }
    // Gives every entry a handler that counts its calls.
    void provideAll() {
        for (const MainEntry& e : MainEntries()) {
            const QString name = QString::fromLatin1(e.name);
            // X1 is left out because the main window brings its own handler for the exit, which
            // must stay in place.
            if (name != "X1") window->SetEntryHandler(name, [this, name] { opened << name; });
        }
    }
    // Lists the names in the order of MainEntries(), so comparing with kAllEntries checks the
    // order as well.
    QStringList enabledEntries() {
        QStringList r;
        for (const MainEntry& e : MainEntries())
            if (window->Entry(QString::fromLatin1(e.name))->isEnabled()) r << QString::fromLatin1(e.name);
        return r;
    }
    // Resetting it ends a run of the program; its destruction writes the settings file, as the
    // closing test shows.
    std::unique_ptr<TFrmmain> window;
    QStringList opened;
};

// Every entry but the hidden ones, which can never be used.
const QStringList kAllEntries = {"C1", "G1", "B1", "L2", "N11", "L1", "X1", "M1", "G2", "R1",
                                 "B2", "P1", "R2", "K1", "Q1",  "W1", "T1", "J1", "C4", "L3",
                                 "M2", "I1", "C2", "Y1", "B3",  "X2", "L4", "A1"};

} // namespace

TEST_F(MainWindowTest, FreshFolderAsksForTheFirstAdministratorAndLogsIn) {
    StartScript script;
    start(script);
    EXPECT_EQ(script.adminAsked, 1);
    // The first password is a window of its own; the login belongs to the main window, not shown
    // yet.
    EXPECT_EQ(script.adminParent, nullptr);
    EXPECT_EQ(script.loginParent, window.get());
    EXPECT_EQ(script.loginShown, 1);
    EXPECT_TRUE(QDir(folder.file("Template")).exists());
    // The file is made only where it is the database.
    EXPECT_EQ(QFile::exists(folder.file("Tallydb.db")), !ServerTests());
    EXPECT_EQ(scalar("SELECT count(*) FROM OPinfo").toInt(), 1);
    const QString pwd = scalar("SELECT Pwd FROM OPinfo").toString();
    // The database holds a hash and not the password, so the password can be tested only through
    // CheckStoredPassword.
    EXPECT_TRUE(platform::IsPasswordHash(pwd));
    EXPECT_TRUE(platform::CheckStoredPassword("secret", pwd, 5174, 936));
    EXPECT_EQ(CZY.Name, "Admin");
    EXPECT_EQ(CZY.Authority, AllRights());
    EXPECT_TRUE(RulesLoaded);
    EXPECT_EQ(BasePar.Company, "总公司");
    // The root department created after the login is Admin's at once, not after a restart.
    EXPECT_EQ(scalar("SELECT Deptpower FROM OPinfo").toString(), "A1Z");
    EXPECT_EQ(CZY.DeptIds, "1");
    EXPECT_TRUE(window->DBLinked());
    // Only the exit has a window so far.
    EXPECT_EQ(enabledEntries(), QStringList({"X1"}));
    EXPECT_TRUE(messages.boxes.isEmpty());

    // The next start asks no administrator password and keeps Admin's departments.
    window.reset();
    // Clears what the first login left in memory, so the departments checked below must come from
    // the database.
    CZY = TCZY{};
    StartScript again;
    start(again);
    EXPECT_EQ(again.adminAsked, 0);
    EXPECT_EQ(scalar("SELECT Deptpower FROM OPinfo").toString(), "A1Z");
    EXPECT_EQ(CZY.DeptIds, "1");
}

TEST_F(MainWindowTest, TheApplicationTitleIsReadButAddedToNoWindowTitle) {
    // Written before start(), which reads the language file. Chinese is the default language, so
    // no settings file is needed to select it.
    writeFile("Chinese.sta", "[System]\r\nApplication.Title=考勤之窗\r\n");
    StartScript script;
    start(script);
    EXPECT_EQ(MainSettings.ApplicationTitle, "考勤之窗");
    // Qt appends a display name to every window title it shows; the windows keep their own titles.
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains("考勤之窗"));
}

TEST_F(MainWindowTest, EachPictureButtonShowsThePictureOfItsFunction) {
    StartScript script;
    start(script);
    const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
        {"PNG_NoIn", QStyle::SP_DialogApplyButton},    {"PNG_Free", QStyle::SP_FileIcon},
        {"PNG_ClearData", QStyle::SP_TrashIcon},       {"PNG_Close", QStyle::SP_DialogCloseButton},
        {"PNG_Record", QStyle::SP_FileDialogListView}, {"PNG_Report", QStyle::SP_FileDialogContentsView},
    };
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        auto* button = window->findChild<TPictureButton*>(name);
        ASSERT_TRUE(button);
        // Icons cannot be compared directly, so both are drawn at 32 pixels and compared as images
        // of one format.
        const auto image = [](const QIcon& icon) {
            return icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        EXPECT_EQ(image(button->BuiltIn()), image(window->style()->standardIcon(picture)));
    }
    // No two buttons share a picture.
    QSet<QStyle::StandardPixmap> seen;
    for (const PictureEntry& e : PictureEntries())
        seen.insert(PictureOf(e.button));
    // A set keeps equal values once, so a picture used twice would make it smaller than the table.
    EXPECT_EQ(seen.size(), static_cast<qsizetype>(PictureEntries().size()));
}

TEST_F(MainWindowTest, CancellingEndsTheProgram) {
    StartScript noAdmin;
    noAdmin.adminPassword.clear();
    start(noAdmin, false);
    EXPECT_EQ(noAdmin.loginShown, 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM OPinfo").toInt(), 0);
    window.reset();

    // The first start stored no operator, so this one asks for the administrator password again
    // and gets it. Only then does the empty name cancel the login.
    StartScript cancel;
    cancel.loginName.clear();
    start(cancel, false);
    EXPECT_FALSE(CZY.LoggedIn);
    window.reset();

    StartScript wrong;
    wrong.adminPassword = "x"; // no longer asked
    wrong.loginPassword = "bad";
    // Replaces the script, which clicks OK just once per showing. The return type is written out
    // because the two returns have different types, an enum and an int.
    setModalRunner([&wrong](QDialog& d) -> int {
        // Three wrong passwords in one showing of the dialog.
        auto* login = qobject_cast<TFrmLogin*>(&d);
        if (!login) return QDialog::Rejected;
        ++wrong.loginShown;
        login->U_Pass->setText("bad");
        for (int i = 0; i < 3; ++i)
            login->SP_OK->click();
        return d.result();
    });
    // Made by hand instead of with start(), which would put its own runner in place of the one
    // above.
    window = std::make_unique<TFrmmain>(*dm);
    // The third wrong password ends the start, so FormCreate returns false.
    EXPECT_FALSE(window->FormCreate());
    EXPECT_EQ(messages.boxes.last(), "管理员密码输入错误，系统终止运行！");
}

// A settings or language file that is there but cannot be bounded (larger than any such file, or no
// regular file, which could block or never end) is not read: the program starts on its defaults and
// says why.
TEST_F(MainWindowTest, ASettingsOrLanguageFileThatIsNotReadLeavesTheDefaultsAndSaysSo) {
    // The filler alone is 1024 * 1024 = 1048576 characters, so with the lines before it the file
    // is larger than 1 MiB. Those lines ask for English; that Chinese stays shows that not even
    // the start of the file was used.
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nLanguage=English\r\n;" + QString(1024 * 1024, 'x'));
    // The English file exists, so the fall back to Chinese cannot come from a missing language
    // file.
    writeFile("English.sta", "[Resource]\r\nMsgCaption1=Information\r\n");
    StartScript script;
    start(script);
    ASSERT_FALSE(messages.boxes.isEmpty());
    EXPECT_EQ(messages.boxes[0],
              "设置文件未读取，程序按默认设置运行：" + folder.file("RotaCheck.dat") + ": 文件太大");
    EXPECT_EQ(messages.kinds[0], platform::MsgKind::Warning);
    EXPECT_EQ(messages.captions[0], "提示信息");
    EXPECT_EQ(MainSettings.Language, "Chinese");
    EXPECT_TRUE(window->DBLinked());

    window.reset();
    messages.boxes.clear();
    messages.kinds.clear();
    // Now small enough to be read, so the program does ask for English.sta.
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nLanguage=English\r\n");
    // mkfifo fails when the name is already taken, so the ordinary file has to go first.
    ASSERT_TRUE(QFile::remove(folder.file("English.sta")));
    // A named pipe exists like a file, but opening it for reading can wait forever for a writer.
    // The start has to look at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file("English.sta")).constData(), 0600), 0);
    StartScript again;
    start(again);
    ASSERT_FALSE(messages.boxes.isEmpty());
    EXPECT_EQ(messages.boxes[0],
              "语言文件未读取，程序使用内置的文字：" + folder.file("English.sta") + ": 不是普通文件");
    EXPECT_EQ(messages.kinds[0], platform::MsgKind::Warning);
    EXPECT_EQ(MainSettings.MsgCaption1, "提示信息");
}

TEST_F(MainWindowTest, AFailedConnectionLeavesOnlyTheExit) {
    // SQLite creates a missing database file but not a missing folder, so this connection fails on
    // any run where that folder does not exist.
    writeFile("RotaCheck.dat",
              "[SYSCONTROL]\r\nDBConnection=Provider=SQLite;Data Source=/no/such/folder/x.db\r\n");
    StartScript script;
    // FormCreate still returns true here: a failed connection does not end the program.
    start(script);
    // The message, then the driver's reason on a line of its own.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].startsWith("数据库连接失败，请重新配置数据库！\r\n"))
        << messages.boxes[0].toStdString();
    // Longer than the fixed text means that a reason follows it. The wording belongs to the driver
    // and is not compared.
    EXPECT_GT(messages.boxes[0].size(), QString("数据库连接失败，请重新配置数据库！\r\n").size());
    EXPECT_EQ(script.loginShown, 0);
    EXPECT_FALSE(window->DBLinked());
    // Gives the other entries handlers, so what disables them below is the lack of a connection
    // and not a lack of handlers.
    provideAll();
    EXPECT_EQ(enabledEntries(), QStringList({"L1", "X1"}));
    auto* button = window->findChild<QAbstractButton*>("PNG_Report");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(window->findChild<QAbstractButton*>("PNG_Close")->isEnabled());
}

TEST_F(MainWindowTest, MenuEntriesFollowTheRights) {
    StartScript script;
    start(script);
    provideAll();
    struct Case {
        QString authority;
        QStringList disabled;
    };
    // The position in the string is the number of the right: ten Y and an N take away right 11. A
    // right beyond the end counts as missing, so the seven characters YYYYYYN also close the
    // entries with higher numbers, and the empty string closes each entry that needs a right.
    const Case cases[] = {
        {QString(32, 'Y'), {}},
        {"N" + QString(31, 'Y'), {"G1", "N11"}},
        {QString(10, 'Y') + "N" + QString(21, 'Y'), {"W1", "T1"}},
        {QString(14, 'Y') + "NN", {"C2", "X2"}},
        {"YYYYYYN", {"L2", "R2", "K1", "R1", "Q1", "W1", "T1", "J1", "M2", "I1", "C2", "X2"}},
        {"",
         {"C1", "G1", "L2", "N11", "M1", "G2", "R1", "B2", "P1", "R2", "K1", "Q1", "W1", "T1", "J1", "M2",
          "I1", "C2", "X2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authority.toStdString());
        CZY.Authority = c.authority;
        // The entries do not follow CZY.Authority by themselves; this call enables and disables
        // them anew.
        window->ApplyRights();
        QStringList expected = kAllEntries;
        for (const QString& d : c.disabled)
            expected.removeAll(d);
        // A server connection has no file to compact, back up or initialise: those entries are hidden.
        if (ServerTests())
            for (const char* file : {"Y1", "B3", "X2"})
                expected.removeAll(file);
        EXPECT_EQ(enabledEntries(), expected);
    }
}

TEST_F(MainWindowTest, PictureButtonsTestTheirRightAtEveryClick) {
    StartScript script;
    start(script);
    provideAll();
    // 7 + 1 + 24 = 32 characters, with right 8 missing.
    CZY.Authority = QString(7, 'Y') + "N" + QString(24, 'Y');
    window->findChild<QAbstractButton*>("PNG_Report")->click();
    EXPECT_EQ(messages.boxes, QStringList({"您没有该功能的使用权限，请与管理员联系！"}));
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Info); // question-mark icon, OK
    EXPECT_TRUE(opened.isEmpty());
    window->findChild<QAbstractButton*>("PNG_Record")->click();
    window->findChild<QAbstractButton*>("PNG_ShrinkData")->click();
    // Ten characters grant rights 1 to 10. One of the two clicks below is still allowed and opens
    // Q1, the other brings the second message.
    CZY.Authority = QString(10, 'Y');
    window->findChild<QAbstractButton*>("PNG_NoIn")->click();
    // The label under a picture acts like its button and tests the right in the same way.
    QTest::mouseClick(window->findChild<QLabel*>("S_Free"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"R2", "Y1", "Q1"}));
    EXPECT_EQ(messages.boxes.size(), 2);
    // The menu entry itself was switched once, by the rights of the login.
    EXPECT_TRUE(window->Entry("K1")->isEnabled());
    window->Entry("K1")->trigger();
    EXPECT_EQ(opened.last(), "K1");
}

TEST_F(MainWindowTest, ClosingAsksFirst) {
    StartScript script;
    start(script);
    window->show();
    // Answering no must leave the window open, so close() returns false.
    messages.answers = {false};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(messages.boxes.last(), "确定要退出考勤管理系统吗？   ");
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Confirm); // OK the default
    EXPECT_EQ(messages.captions.last(), "请确认...");
    EXPECT_TRUE(window->isVisible());
    messages.answers = {true};
    // The exit entry asks the same question as closing the window, and yes closes it.
    window->Entry("X1")->trigger();
    EXPECT_FALSE(window->isVisible());

    // Set after the window was closed and before it is destroyed, so finding it in the file shows
    // that the settings are written at destruction.
    Selinfo.SelectedDept = "生产部";
    window.reset();
    EXPECT_TRUE(folder.readText("RotaCheck.dat").contains("Selected_Dept=生产部"));
}

TEST_F(MainWindowTest, ShowingAppliesTextsAndArrangesTheButtons) {
    // The keys name the control and its property within the window's section; SB_.Panels[2] is the
    // third part of the status bar, as counting starts at 0.
    writeFile("Chinese.sta",
              "[Frmmain]\r\nS_User.Caption=Staff\r\nK1.Caption=Stats\r\nmnuSystem.Caption=Sys\r\n"
              "SB_.Panels[2].Text=Acme\r\nFrmmain.Caption=Office\r\n");
    StartScript script;
    start(script);
    window->show();
    // The caption comes from the file, and the program adds the version to it.
    EXPECT_EQ(window->windowTitle(), "Office V4.6.0");
    EXPECT_EQ(window->findChild<QLabel*>("S_User")->text(), "Staff");
    // The file has no key for S_Class, so the built-in text stays.
    EXPECT_EQ(window->findChild<QLabel*>("S_Class")->text(), "班次设定");
    EXPECT_EQ(window->Entry("K1")->text(), "Stats");
    EXPECT_EQ(window->findChild<QLabel*>("SB_Panel1")->text(), "  Admin");
    EXPECT_EQ(window->findChild<QLabel*>("SB_Panel2")->text(), "Acme");
    EXPECT_FALSE(window->Entry("O2")->isVisible());
    EXPECT_TRUE(window->Entry("L4")->isVisible());

    // A fixed clock makes the time in the status bar predictable. It is removed right after the
    // timer call, so the rest of the test runs on the real time.
    platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); });
    window->Timer1Timer();
    platform::setClock(nullptr);
    EXPECT_EQ(window->findChild<QLabel*>("SB_Panel0")->text(), "  2024-03-05 07:08:09");

    auto* user = window->findChild<QWidget*>("PNG_User");
    window->resize(600, 455);
    window->ArrangeButtons();
    const QPoint narrow = user->pos();
    window->resize(620, 455);
    window->ArrangeButtons();
    EXPECT_EQ(user->pos(), narrow); // narrower than 647 and exactly 455 high: nothing moves
    // 1047 is 400 more than 647 and 855 is 400 more than 455. Half of each surplus is 200, which
    // is where the first button goes.
    window->resize(1047, 855);
    window->ArrangeButtons();
    EXPECT_EQ(user->pos(), QPoint(200, 200));
    // The next button stands in the same row, 130 pixels further right.
    EXPECT_EQ(window->findChild<QWidget*>("PNG_Class")->pos(), QPoint(330, 200));
}

TEST_F(MainWindowTest, OperatorsNamedAdminRegainEveryRight) {
    connect();
    // The departments get the numbers 1 and 2, and the regained reach must name both, as A1ZA2Z.
    exec("INSERT INTO Dept (DeptName, SupDeptid) VALUES ('Root', 0), ('A', 1)");
    QSqlQuery q(db());
    q.prepare("INSERT INTO OPinfo (Name, Pwd, Authority, Deptpower) VALUES (?, ?, 'NNN', '')");
    // The name is compared without regard to case, yet just the first match in OPid order regains
    // its rights: aDmIn does, ADMIN does not.
    for (const char* name : {"Clerk", "aDmIn", "ADMIN"}) {
        // The values fill the two question marks in order; after exec() the next round begins
        // again with the first.
        q.addBindValue(QString::fromLatin1(name));
        q.addBindValue(platform::HashPassword("pw", 1000));
        ASSERT_TRUE(q.exec());
    }
    // The start has to make its own connection and do the repair itself, so the one used for
    // preparing is closed.
    dm->Disconnect();
    StartScript script;
    // Clerk logs in, which shows that the repair does not depend on who does and gives Clerk
    // nothing.
    script.loginName = "Clerk";
    script.loginPassword = "pw";
    start(script);
    EXPECT_EQ(
        ColumnValues(db(), "SELECT Name || '=' || Authority || '/' || Deptpower FROM OPinfo ORDER BY OPid"),
        QStringList({"Clerk=NNN/", "aDmIn=" + AllRights() + "/A1ZA2Z", "ADMIN=NNN/"}));
    EXPECT_EQ(CZY.Authority, "NNN");
    EXPECT_EQ(script.adminAsked, 0);
}

TEST_F(MainWindowTest, StartsOnTheTerminalProgramsDatabase) {
    // Connects without preparing the office tables, so the database contains what the statements
    // below create.
    ASSERT_TRUE(dm->Connect(folder.dbConnection()));
    // The schema of the terminal program before the office tables joined it.
    exec("CREATE TABLE Dept (Deptid INTEGER PRIMARY KEY AUTOINCREMENT, DeptName TEXT, SupDeptid INTEGER)");
    exec("CREATE TABLE Userinfo (Userid TEXT NOT NULL, Name TEXT, Deptid INTEGER)");
    exec("CREATE TABLE Checkinout (Logid INTEGER PRIMARY KEY AUTOINCREMENT, Userid TEXT, CheckTime TEXT, "
         "CheckType TEXT)");
    exec("CREATE TABLE BasePara (Company TEXT, IsAutoDownRec INTEGER, DownRecTime TEXT)");
    dm->Disconnect();
    StartScript script;
    start(script);
    // The old schema has no operators, so the start must add the table for them and then ask for
    // the first password.
    EXPECT_EQ(script.adminAsked, 1);
    EXPECT_TRUE(CZY.LoggedIn);
    EXPECT_TRUE(RulesLoaded);
}

// A step of the upgrade that fails is shown; the start goes on.
TEST_F(MainWindowTest, AFailedUpgradeStepIsShown) {
    connect();
    // Something else holds the name of a table the program needs.
    exec("DROP TABLE Addtimeset");
    // A view and a table cannot share a name, so CREATE TABLE fails while the name is taken.
    exec("CREATE VIEW Addtimeset AS SELECT Userid FROM Userinfo");
    dm->Disconnect();
    StartScript script;
    start(script);
    ASSERT_EQ(messages.boxes.size(), 1);
    // The message quotes the statement that failed, so the table concerned can be told from it.
    EXPECT_TRUE(messages.boxes[0].startsWith("数据库结构升级未完成：\nCREATE TABLE Addtimeset"))
        << messages.boxes[0].toStdString();
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Warning}));
    EXPECT_EQ(script.loginShown, 1);
    EXPECT_TRUE(CZY.LoggedIn);
}

// The daily report window is made once after the login and stays hidden; it fills its department
// list, and says so when it cannot.
TEST_F(MainWindowTest, TheReportWindowIsMadeAfterTheLogin) {
    StartScript script;
    start(script);
    // The start in this test does not make the window, so the test calls the function itself.
    TFrmReport* report = CreateReportWindow(*window, *dm);
    ASSERT_TRUE(report);
    // Found among the main window's children, so the main window owns it and deletes it with
    // itself.
    EXPECT_EQ(window->findChild<TFrmReport*>("FrmReport"), report);
    EXPECT_FALSE(report->isVisible());
    EXPECT_GE(report->U_Dept->count(), 1);
    EXPECT_EQ(report->S_Date->date(), platform::now().date());
    EXPECT_TRUE(messages.boxes.isEmpty());

    exec("DROP VIEW V_Record");
    // With the table gone the department list cannot be read; the second call must warn instead of
    // leaving the list empty without a word.
    exec("DROP TABLE Dept");
    CreateReportWindow(*window, *dm);
    ASSERT_FALSE(messages.boxes.isEmpty());
    EXPECT_EQ(messages.boxes.last(), "读取部门列表错误，请重新进行部门管理！");
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Warning);
}

TEST_F(MainWindowTest, WithoutAConnectionNoReportWindowIsMade) {
    writeFile("RotaCheck.dat",
              "[SYSCONTROL]\r\nDBConnection=Provider=SQLite;Data Source=/no/such/folder/x.db\r\n");
    StartScript script;
    start(script);
    // Without a connection the result is null, so a caller must test it. No further message comes:
    // the one counted below is from the start.
    EXPECT_EQ(CreateReportWindow(*window, *dm), nullptr);
    // The message, then the driver's reason on a line of its own.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].startsWith("数据库连接失败，请重新配置数据库！\r\n"))
        << messages.boxes[0].toStdString();
    EXPECT_GT(messages.boxes[0].size(), QString("数据库连接失败，请重新配置数据库！\r\n").size());
}

TEST_F(MainWindowTest, EmployeeWindowAndBackgroundChooserOpenFromTheMainWindow) {
    StartScript script;
    start(script);
    // Supplies the handlers of the employee entries; until then G2 is disabled and its button has
    // nothing to open.
    RegisterEmployeeWindows(*window, *dm);
    QStringList shown;
    QString chosen;
    // Answers each dialog with Accepted and notes its name. `chosen` is captured by reference, so
    // a path set later in the test reaches the next showing of the chooser.
    setModalRunner([&](QDialog& d) {
        shown << d.objectName();
        if (auto* picture = qobject_cast<TPicEditDlg*>(&d)) picture->FileName = chosen;
        return int(QDialog::Accepted);
    });
    window->Entry("G2")->trigger();
    window->findChild<QAbstractButton*>("PNG_User")->click();
    EXPECT_EQ(shown, QStringList({"FrmUser", "FrmUser"}));

    // OK without a picture keeps the background; a chosen one is shown and kept for the next start.
    window->pmSelectBmpClick();
    EXPECT_TRUE(ReadRegString("SoftWare\\Quelt\\SysParam", "BackSelectBmp").isEmpty());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    chosen = folder.file("back.png");
    ASSERT_TRUE(picture.save(chosen));
    window->pmSelectBmpClick();
    EXPECT_EQ(ReadRegString("SoftWare\\Quelt\\SysParam", "BackSelectBmp"), chosen);
    EXPECT_FALSE(window->findChild<QLabel*>("Image1")->pixmap().isNull());
    // Two showings of the employee window and two of the picture chooser.
    EXPECT_EQ(shown.size(), 4);
}

TEST_F(MainWindowTest, EveryEntryShortcutAndPictureButtonIsClosedToAnOperatorWithoutItsRight) {
    StartScript script;
    start(script);
    provideAll();
    window->show();
    window->activateWindow();
    // Shortcuts are delivered only to an active window; without this wait the key presses below
    // could be lost, and the refusals would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const MainEntry& e : MainEntries()) {
        // An entry with right 0 checks no right, and a hidden one cannot be used, so neither can
        // be refused here.
        if (e.right == 0 || e.hidden) continue;
        const QString name = QString::fromLatin1(e.name);
        SCOPED_TRACE(name.toStdString());
        QString rights = AllRights();
        // Takes away just this entry's right, so a check of the wrong number would let the entry
        // through and be noticed.
        rights[e.right - 1] = 'N';
        CZY.Authority = rights;
        window->ApplyRights();
        opened.clear();
        messages.boxes.clear();
        messages.kinds.clear();
        EXPECT_FALSE(window->Entry(name)->isEnabled());
        // Triggering a disabled action does nothing in Qt, so the menu and the shortcut refuse
        // without a message.
        window->Entry(name)->trigger();
        if (*e.shortcut) QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(e.shortcut)));
        // Picture buttons stay enabled and test the right at the click, so this way in answers
        // with a message. The lists were cleared above, so exactly one is expected.
        for (const PictureEntry& p : PictureEntries())
            if (QString::fromLatin1(p.entry) == name) {
                window->findChild<QAbstractButton*>(p.button)->click();
                EXPECT_EQ(messages.boxes, QStringList({"您没有该功能的使用权限，请与管理员联系！"}));
                EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Info}));
            }
        EXPECT_TRUE(opened.isEmpty()) << opened.join(",").toStdString();

        // With the right the same shortcut opens the window.
        CZY.Authority = AllRights();
        window->ApplyRights();
        // The counterpart to the refusal: the same keys open the entry once the right is back, so
        // the silence before was due to the right and not to a dead shortcut.
        if (*e.shortcut) {
            QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(e.shortcut)));
            EXPECT_EQ(opened, QStringList({name}));
        }
    }
}
