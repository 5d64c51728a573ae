// Tests Polldesk's start-up: a fresh folder, an unreachable database and the login.
#include "IniFile.h"
#include "PasswordHash.h"
#include "PasswordScrambler.h"
#include "QtPrinters.h"
#include "Schema.h"
#include "ScriptedMessages.h"
#include "TempAppFolder.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "main/UnitMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace polldesk;

namespace {
// This is just the first line of the message. The tests append "\r\n" and a reason to it, so the
// wording here has to match the program's character for character.
const QString kLinkDBError = "数据库连接失败，请重新配置数据库！";

// Holds one main window that is built but not started: a test writes its settings file first and
// then calls FormCreate and, where needed, FormShow itself. The window's seams are replaced by
// lambdas that add their names to steps, so the order of start-up can be compared as a plain list.
// Message boxes are collected in messages instead of waiting for a user.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings and the busy flag are globals that outlive a test, so they are reset before
        // the window is built. One test calls SetUp a second time in its body; steps is not
        // cleared here and would then still hold the names of the first start.
        Settings = SettingsGlobals{};
        BusyFlag = 0;
        window = std::make_unique<TFrmMain>();
        window->seams.InitCodeTables = [this] { steps << "InitCodeTables"; };
        // The stubs report success and leave the QString they are handed untouched. They capture
        // the fixture, so the window must not outlive it.
        window->seams.LoadTerminalList = [this](QString*) {
            steps << "LoadTerminalList";
            return true;
        };
        window->seams.ScheduleAutoDownload = [this](QString*) {
            steps << "ScheduleAutoDownload";
            return true;
        };
        window->seams.ActivateServer = [this] {
            steps << "ActivateServer";
            return true;
        };
        window->seams.FormShowSteps = [this](QString*) {
            steps << "FormShowSteps";
            return true;
        };
        window->seams.CloseServer = [this] { steps << "CloseServer"; };
    }
    void TearDown() override {
        // The window goes first, while the settings it worked with and the folder are still there.
        // The globals are reset after it, so that nothing it changes on its way out reaches the
        // next test.
        window.reset();
        Settings = SettingsGlobals{};
        BusyFlag = 0;
        SetBuiltInLanguageState();
    }
    // Replaces the whole file, so each call has to give all the sections it wants. The QFile
    // closes on return, which puts the bytes on disk before FormCreate reads them. A failed ASSERT
    // here leaves this helper but not the calling test.
    void writeSettings(const QByteArray& text) {
        QFile f(folder.file("RotaCheck.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString setting(const QString& section, const QString& key) const {
        return platform::IniFile(folder.file("RotaCheck.dat")).readString(section, key, "<none>");
    }
    // Types each password into the login dialog and presses OK.
    void answerLogin(const QStringList& passwords) {
        // Has to be called before FormCreate, which does not return while the login dialog is
        // open. The passwords are captured by value because the lambda runs after this function
        // has returned. The loop does not look whether the dialog is still open, so the password
        // that ends the login must be the last in the list.
        WhenModal([this, passwords](QWidget* dialog) {
            loginParent = dialog->parentWidget();
            auto* pass = dialog->findChild<QLineEdit*>("U_Pass");
            auto* ok = dialog->findChild<QPushButton*>("SP_OK");
            ASSERT_TRUE(pass && ok);
            for (const QString& p : passwords) {
                pass->setText(p);
                ok->click();
            }
        });
    }

    // Members are destroyed in reverse order, so the folder outlives the data module and the
    // window that use files in it.
    TempAppFolder folder;
    ScriptedMessages messages;
    TDM dm;
    std::unique_ptr<TFrmMain> window;
    QStringList steps;
    QWidget* loginParent = nullptr;
};

// A failed query or one without a row gives -1, which cannot be taken for a true count of 0.
int count(const QString& sql) {
    QSqlQuery q = DM->Qry();
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

TEST_F(StartupTest, FreshFolderStartsComplete) {
    ASSERT_TRUE(window->FormCreate());
    window->FormShow();
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join("|").toStdString();
    for (const char* name : {"Template", "Log", "AttPic"})
        EXPECT_TRUE(QFileInfo(folder.file(name)).isDir()) << name;
    EXPECT_FALSE(QFileInfo::exists(folder.file("RotaCheck.dat"))); // reading creates no file
    EXPECT_TRUE(QFileInfo::exists(folder.file("Tallydb.db")));
    ASSERT_TRUE(DM->IsOpen());
    // The test inserts nothing, so these sixteen rows come from the start-up itself when it makes
    // a new database.
    EXPECT_EQ(count("SELECT count(*) FROM Status"), 16);
    EXPECT_EQ(count("SELECT count(*) FROM UserCtrlLog"), 0);
    // InitCodeTables comes before the login and the database, as the tests with a refused login or
    // a broken database show: there it is the single step. The other four follow only once the
    // database is open.
    EXPECT_EQ(steps, QStringList({"InitCodeTables", "LoadTerminalList", "ScheduleAutoDownload",
                                  "ActivateServer", "FormShowSteps"}));
    // No language file: built-in texts.
    EXPECT_EQ(window->windowTitle(), "通讯软件 V3.9.6");
    EXPECT_EQ(ApplicationTitle, "通讯软件 V3.9.6");
    EXPECT_EQ(InfoCaption, "系统提示");
    EXPECT_FALSE(window->findChild<QToolButton*>("SP_Stop")->isEnabled());
    EXPECT_FALSE(window->VoiceThreadRunning());
    EXPECT_EQ(window->pos(), QPoint(0, 0));

    // The first close creates the file with the window's keys; no language file, no language.
    EXPECT_TRUE(window->close());
    const platform::IniFile ini(folder.file("RotaCheck.dat"));
    // The comparison covers the order of the keys as well as their presence.
    EXPECT_EQ(ini.keys("System"), QStringList({"LastRunTime", "FormWidth", "FormHeight", "Style"}));
    EXPECT_EQ(ini.keys("SYSCONTROL"), QStringList({"Language"}));
    EXPECT_EQ(ini.readString("SYSCONTROL", "Language", "<none>"), "");
    EXPECT_EQ(ini.readString("System", "Style"), "Blue");
}

// A settings or language file that is there but cannot be bounded (larger than any such file, or no
// regular file, which could block or never end) is not read: the program starts on its defaults and
// says why; the settings file is not written over at the close.
TEST_F(StartupTest, ASettingsOrLanguageFileThatIsNotReadLeavesTheDefaultsAndSaysSo) {
    // The 29 bytes before the filler are valid settings, and the semicolon turns the 1048576 'x'
    // into a comment. A program that read just the beginning would therefore take port 6000, and
    // the check for 5010 below would fail.
    const QByteArray large = "[SYSCONTROL]\r\nNETPort=6000\r\n;" + QByteArray(1024 * 1024, 'x');
    writeSettings(large);
    ASSERT_TRUE(window->FormCreate());
    ASSERT_FALSE(messages.boxes.isEmpty());
    EXPECT_EQ(messages.boxes[0],
              "设置文件未读取，程序按默认设置运行：" + folder.file("RotaCheck.dat") + ": 文件太大");
    EXPECT_EQ(messages.kinds[0], platform::MsgKind::Warning);
    EXPECT_EQ(Settings.NETPort, 5010);
    window->close();
    // The text is pure ASCII, so its length in characters equals the length in bytes. A close that
    // wrote the window's keys would leave a much shorter file.
    EXPECT_EQ(folder.readText("RotaCheck.dat").size(), large.size());

    // The old window is destroyed before SetUp builds the next one, because a plain assignment
    // would let both exist for a moment. The messages are cleared so that boxes[0] belongs to the
    // second start.
    window.reset();
    messages.boxes.clear();
    messages.kinds.clear();
    SetUp();
    // SetUp does not renew the folder, so this call has to replace the large file of the first
    // half. Language=English makes the program look for English.ini.
    writeSettings("[SYSCONTROL]\r\nLanguage=English\r\n");
    // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does here.
    // A program that opened it without looking at its type first would hang this test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file("English.ini")).constData(), 0600), 0);
    ASSERT_TRUE(window->FormCreate());
    ASSERT_FALSE(messages.boxes.isEmpty());
    EXPECT_EQ(messages.boxes[0],
              "语言文件未读取，程序使用内置的文字：" + folder.file("English.ini") + ": 不是普通文件");
    EXPECT_EQ(messages.kinds[0], platform::MsgKind::Warning);
}

TEST_F(StartupTest, UnreachableDatabaseShowsOneMessageAndStartsNothingElse) {
    QFile junk(folder.file("Broken.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite takes an empty file for a new database, so the file needs content that does not begin
    // with SQLite's header. It can still be opened as a file; the failure comes with the first
    // access to its pages.
    junk.write(QByteArray(8192, '\x5a'));
    junk.close();
    // The value of DBConnection contains "=" itself, so the key ends at the first one. The
    // relative Broken.db is looked up in the program folder. EnableTTS=1 asks for speech, which
    // gives the later check of the voice thread a meaning.
    writeSettings("[SYSCONTROL]\r\nDBConnection=Provider=SQLite;Data Source=Broken.db\r\nEnableTTS=1\r\n");
    // An unreachable database does not make FormCreate return false; a refused login does. The
    // window stays, so that the connection can be set again.
    ASSERT_TRUE(window->FormCreate());
    window->FormShow();
    // The message names the driver's reason below the request to set the connection again.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].startsWith(kLinkDBError + "\r\n")) << messages.boxes[0].toStdString();
    EXPECT_TRUE(messages.boxes[0].contains("not a database")) << messages.boxes[0].toStdString();
    EXPECT_EQ(messages.captions, QStringList({"系统提示"}));
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>{platform::MsgKind::Info}); // "?" and OK
    EXPECT_FALSE(DM->IsOpen());
    EXPECT_EQ(steps, QStringList({"InitCodeTables"}));
    EXPECT_FALSE(window->VoiceThreadRunning());
    QFile check(folder.file("Broken.db"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // A file that is no database may belong to something else, so the failed start must leave its
    // bytes as they were.
    EXPECT_EQ(check.readAll(), QByteArray(8192, '\x5a'));

    // A folder that does not exist is unreachable too.
    messages.boxes.clear();
    writeSettings("[SYSCONTROL]\r\nDBConnection=Provider=SQLite;Data Source=/no/such/folder/Tallydb.db\r\n");
    // This window keeps its own seams and adds nothing to steps. It is destroyed at the end of the
    // test body, before TearDown resets the globals.
    TFrmMain second;
    ASSERT_TRUE(second.FormCreate());
    EXPECT_EQ(messages.boxes, QStringList({kLinkDBError + "\r\nno such folder: /no/such/folder"}));
}

TEST_F(StartupTest, ThreeWrongPasswordsEndTheProgramBeforeTheDatabaseOpens) {
    writeSettings("[SYSCONTROL]\r\nAdminPwd=" + platform::EncryptPassword("1234", 8062).toLatin1() + "\r\n");
    // Each attempt is a beginning of the right password "1234", so a comparison over the typed
    // length alone would let "1" in. The attempts left go from 2 to 1, and the third failure ends
    // the login.
    answerLogin({"1", "12", "123"});
    EXPECT_FALSE(window->FormCreate());
    EXPECT_EQ(messages.boxes, QStringList({"管理员密码输入错误，还有 2 次机会，\r\n请重新输入您的密码！",
                                           "管理员密码输入错误，还有 1 次机会，\r\n请重新输入您的密码！",
                                           "管理员密码输入错误，系统终止运行！"}));
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>(3, platform::MsgKind::Info));
    EXPECT_EQ(loginParent, window.get()); // owned by the main window, not shown yet
    EXPECT_FALSE(DM->IsOpen());
    // The file is not even created: the login comes before anything touches the data.
    EXPECT_FALSE(QFileInfo::exists(folder.file("Tallydb.db")));
    EXPECT_EQ(steps, QStringList({"InitCodeTables"}));
}

TEST_F(StartupTest, CancelledLoginEndsTheProgram) {
    writeSettings("[SYSCONTROL]\r\nAdminPwd=" + platform::EncryptPassword("1234", 8062).toLatin1() + "\r\n");
    // Leaving the dialog refuses the start like three wrong passwords do, but it is not counted as
    // an attempt and shows no message.
    WhenModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("SP_Exit")->click(); });
    EXPECT_FALSE(window->FormCreate());
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file("Tallydb.db")));
}

TEST_F(StartupTest, AFolderThatCannotBeMadeStillAsksForThePassword) {
    writeSettings("[SYSCONTROL]\r\nAdminPwd=" + platform::EncryptPassword("1234", 8062).toLatin1() + "\r\n");
    // "Template" names a link to nowhere: the folder cannot be made.
    ASSERT_TRUE(QFile::link(folder.file("no/such/place"), folder.file("Template")));
    // The counter proves that the dialog really appeared. Without it, a start that gave up at the
    // folder's error would also return false and pass.
    int asked = 0;
    WhenModal([&asked](QWidget* dialog) {
        ++asked;
        dialog->findChild<QPushButton*>("SP_Exit")->click();
    });
    EXPECT_FALSE(window->FormCreate());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages.boxes.size(), 1); // the folder's error
    EXPECT_FALSE(DM->IsOpen());
}

TEST_F(StartupTest, RightPasswordAfterAWrongOneStartsAndStoresAHash) {
    // The second argument has to agree with the one the program uses; otherwise the right password
    // would be refused too, and the tests with wrong ones would pass for no good reason.
    writeSettings("[SYSCONTROL]\r\nAdminPwd=" + platform::EncryptPassword("1234", 8062).toLatin1() + "\r\n");
    answerLogin({"4321", "1234"});
    ASSERT_TRUE(window->FormCreate());
    EXPECT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(DM->IsOpen());
    // The file held the scrambled form when the program started. The accepted login has replaced
    // it with a hash, which is read back from disk here.
    EXPECT_TRUE(platform::VerifyPasswordHash("1234", setting("SYSCONTROL", "AdminPwd")));
}

TEST_F(StartupTest, ClosingAsksAndThenWritesTheWindowSettings) {
    // LoginType is a key the close does not change, so it shows that the other settings survive
    // the writing. Style starts as Black so that the later Silver differs from it.
    writeSettings("[SYSCONTROL]\r\nLanguage=Klingon\r\nLoginType=2\r\n[System]\r\nStyle=Black\r\n");
    ASSERT_TRUE(window->FormCreate());
    EXPECT_EQ(window->Style(), "Black");
    // Taken after FormCreate, so that anything the start itself stored does not count as a change
    // made by the refused close.
    const QString before = folder.readText("RotaCheck.dat");

    // The scripted answer "no" makes close() return false. Neither the settings nor the server may
    // be touched before the question is answered.
    messages.answers = {false};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(messages.boxes.last(), "确定要退出通讯软件吗？");
    EXPECT_EQ(messages.captions.last(), "请确认...");
    EXPECT_EQ(folder.readText("RotaCheck.dat"), before);
    EXPECT_FALSE(steps.contains("CloseServer"));

    // Changes the scheme between the two closes, so the stored value must be the current one and
    // not the one that was loaded.
    window->S_SilverClick();
    messages.answers = {true};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(setting("SYSCONTROL", "Language"), ""); // the saved language has no file
    EXPECT_EQ(setting("SYSCONTROL", "LoginType"), "2");
    EXPECT_EQ(setting("System", "Style"), "Silver");
    EXPECT_EQ(setting("System", "FormWidth").toInt(), window->width());
    EXPECT_EQ(setting("System", "FormHeight").toInt(), window->height());
    // The moment differs at each run, so just its length is checked; "2024-05-06 08:01:00" has 19
    // characters.
    EXPECT_EQ(setting("System", "LastRunTime").size(), 19);
    EXPECT_TRUE(steps.contains("CloseServer"));
}

TEST_F(StartupTest, AColourSchemeColoursTheWholeWindow) {
    ASSERT_TRUE(window->FormCreate());
    const auto colours = [this](const char* name) {
        auto* w = window->findChild<QWidget*>(name);
        return std::make_pair(w->palette().color(QPalette::Window), w->palette().color(QPalette::WindowText));
    };
    const struct {
        void (TFrmMain::*click)();
        QColor window;
        QColor text;
    } cases[] = {{&TFrmMain::S_BlackClick, QColor(68, 68, 70), QColor(255, 255, 255)},
                 {&TFrmMain::S_SilverClick, QColor(214, 218, 222), QColor(0, 0, 0)},
                 {&TFrmMain::S_blueClick, QColor(214, 228, 247), QColor(21, 66, 139)}};
    // All schemes run on the same window, so each has to undo the one before: after Black's white
    // text, Silver must bring back black text.
    for (const auto& c : cases) {
        (window.get()->*c.click)();
        // The ribbon's pages, its group bars and the panels around the lists follow the scheme.
        for (const char* name : {"dxRibbon1", "dxRibbon1Tab1", "dxBarManager1Bar1", "Panel2"})
            EXPECT_EQ(colours(name), std::make_pair(c.window, c.text))
                << name << " " << window->Style().toStdString();
        // The lists keep their white ground.
        EXPECT_EQ(window->findChild<QWidget*>("cxListView1")->palette().color(QPalette::Base),
                  QApplication::palette().color(QPalette::Base));
    }
}

TEST_F(StartupTest, StopButtonClearsTheBusyFlagAfterConfirmation) {
    ASSERT_TRUE(window->FormCreate());
    auto* stop = window->findChild<QToolButton*>("SP_Stop");
    // Called directly because click() does nothing on a disabled button.
    window->SP_StopClick(); // nothing runs: no question
    EXPECT_TRUE(messages.boxes.isEmpty());

    window->SetBusyFlag(true);
    EXPECT_TRUE(stop->isEnabled());
    // One answer is used per question: the first click is refused and leaves the flag at 1, the
    // second is confirmed and clears it.
    messages.answers = {false, true};
    stop->click();
    EXPECT_EQ(BusyFlag, 1);
    EXPECT_EQ(messages.boxes, QStringList({"确定要结束当前的操作吗？"}));
    stop->click();
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_FALSE(stop->isEnabled());
}

TEST_F(StartupTest, ChangingTheDatabaseConnection) {
    ASSERT_TRUE(window->FormCreate());
    // The string is the one already in use, so nothing is reopened, stored or announced.
    window->ChangeDBConnection(Settings.DBConnection);
    EXPECT_TRUE(messages.boxes.isEmpty());

    const QString unreachable = "Provider=SQLite;Data Source=/no/such/folder/x.db";
    window->ChangeDBConnection(unreachable);
    EXPECT_EQ(messages.boxes, QStringList({kLinkDBError + "\r\nno such folder: /no/such/folder"}));
    // The new string is stored even though it could not be opened, and the former database is not
    // opened again. The program runs on without one, so the user can try another connection.
    EXPECT_EQ(setting("SYSCONTROL", "DBConnection"), unreachable);
    EXPECT_FALSE(window->EndRequested());
    EXPECT_FALSE(DM->IsOpen());

    const QString other = "Provider=SQLite;Data Source=" + folder.file("Other.db");
    window->ChangeDBConnection(other);
    EXPECT_EQ(messages.boxes.last(), "数据库设置成功，需要重新登录软件！");
    EXPECT_EQ(setting("SYSCONTROL", "DBConnection"), other);
    // A database that opens asks for a new login, so the program is told to end although the
    // connection already works.
    EXPECT_TRUE(window->EndRequested());
    EXPECT_TRUE(DM->IsOpen());
}

TEST_F(StartupTest, DatabaseDialogEditsTheDataSource) {
    // Set directly, without FormCreate: the dialog fills itself from Settings and needs no open
    // database.
    Settings.DBConnection = "Provider=SQLite;Data Source=" + folder.file("Tallydb.db");
    WhenModal([this](QWidget* dialog) {
        auto* source = dialog->findChild<QLineEdit*>("E_DataSource");
        ASSERT_TRUE(source);
        EXPECT_EQ(source->text(), folder.file("Tallydb.db"));
        // The user edits the path alone; the provider part is put back in front of it, as the
        // check after the dialog shows.
        source->setText(folder.file("Copy.db"));
        dialog->findChild<QPushButton*>("S_OK")->click();
    });
    window->S_DBClick();
    EXPECT_EQ(Settings.DBConnection, "Provider=SQLite;Data Source=" + folder.file("Copy.db"));
    EXPECT_TRUE(window->EndRequested());
}

// Every large button of the ribbon has its picture at the bar's full size (a standard picture
// that the style has only at 16 pixels, the bell or the drive, would stand small among the others).
TEST(MainWindowLookTest, EveryButtonPictureFillsTheBarsIconSize) {
    TempAppFolder folder;
    TFrmMain w;
    // Counts the pictures checked, so the test cannot pass by finding no bars or no icons.
    int buttons = 0;
    for (QToolBar* bar : w.findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->icon().isNull()) continue;
            ++buttons;
            // actualSize never answers more than the size asked for and answers less when the icon
            // has no picture that large, so equality means a full-size picture.
            EXPECT_EQ(a->icon().actualSize(bar->iconSize()), bar->iconSize())
                << a->objectName().toStdString();
        }
    }
    EXPECT_GT(buttons, 0);
}

// The date/time columns of the real-time grid and the record grid hold a whole moment on one line.
TEST(MainWindowLookTest, MomentColumnsHoldAWholeMoment) {
    TempAppFolder folder;
    TFrmMain w;
    const std::pair<const char*, int> grids[] = {{"cxGrid1DBTableView1", 4}, {"cxGrid3DBTableView1", 2}};
    for (const auto& [name, column] : grids) {
        auto* view = w.findChild<QTableView*>(name);
        ASSERT_TRUE(view) << name;
        // The text is measured in the view's own font, so the check holds for whatever font the
        // machine uses. The columns are addressed by position and must be adapted here when one is
        // inserted before them.
        EXPECT_GT(view->columnWidth(column), view->fontMetrics().horizontalAdvance("2024-05-06 08:01:00"))
            << name;
    }
}
