// Tests the language change of the main window and the translation of dialogs and grids.
#include "FileDialog.h"
#include "IniFile.h"
#include "QtPrinters.h"
#include "ScriptedMessages.h"
#include "TempAppFolder.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/MemTableModel.h"
#include "app/UnitDM.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "settings/UnitLogin.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace polldesk;

namespace {
// Writes language files into a temporary program folder, starts real windows and dialogs on them
// and checks the texts that reach widgets, globals and Qt's own buttons. The main-window tests
// write their files before FormCreate, which reads the saved language and lists the files found,
// and then switch through the language combo. The dialog and grid tests have no main window and
// set the current language directly. The language state and Settings are process-wide, so the
// fixture resets them around each test; otherwise one test's captions would leak into the next.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { Settings = SettingsGlobals{}; }
    void TearDown() override {
        SetCurrentLanguage(QString());
        SetBuiltInLanguageState();
        Settings = SettingsGlobals{};
    }
    // The QFile closes when this returns, so the text is on disk before a window reads it. An
    // existing file of that name is overwritten. A failed ASSERT_TRUE leaves this helper only; the
    // calling test goes on.
    void writeFile(const QString& name, const QByteArray& text) {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Changes the language as a user does, through the combo's index. findText gives -1 for a name
    // that is not listed, and setting that index clears the selection. Choosing the entry that is
    // already current changes nothing.
    void choose(TFrmMain& w, const QString& language) {
        auto* combo = w.findChild<QComboBox*>("C_Language");
        combo->setCurrentIndex(combo->findText(language));
    }
    QString stopCaption(TFrmMain& w) { return w.findChild<QToolButton*>("SP_Stop")->text(); }

    // Members are built from top to bottom and destroyed in reverse, so the folder outlives the
    // data module.
    TempAppFolder folder;
    ScriptedMessages messages;
    TDM dm;
};
} // namespace

TEST_F(LanguageTest, SavedLanguageTranslatesTheMainWindowAtStartUp) {
    writeFile("English.ini", "[FrmMain]\r\nFrmMain.Caption=Terminals\r\nSP_Stop.Caption=Stop\r\n"
                             "S_OP.Caption=Password\r\nS_OP.Hint=Set the password\r\n"
                             "[Message]\r\nMsgCaption1=Information\r\nMsgCaption2=Confirm\r\n");
    // Plain lacks the form captions, MsgCaption1 and MsgCaption2, so choosing it shows what
    // becomes of texts a language does not give.
    writeFile("Plain.ini", "[Message]\r\nMsg1=x\r\n");
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nLanguage=English\r\n");
    TFrmMain w;
    ASSERT_TRUE(w.FormCreate());
    EXPECT_EQ(w.windowTitle(), "Terminals V3.9.6");
    // The application title is the bare caption from the file, while the window title has the
    // version added.
    EXPECT_EQ(ApplicationTitle, "Terminals");
    EXPECT_EQ(InfoCaption, "Information");
    EXPECT_EQ(ConfirmCaption, "Confirm");
    EXPECT_EQ(stopCaption(w), "Stop");
    auto* op = w.findChild<QAction*>("S_OP");
    EXPECT_EQ(op->text(), "Password");
    EXPECT_EQ(op->toolTip(), "Set the password");

    // A language that lacks the keys keeps the texts of the previous one; the version stays once.
    for (int i = 0; i < 3; ++i) {
        // Appending the version to a title that already holds it would give "Terminals V3.9.6
        // V3.9.6" after a few rounds. Each round ends on English so that the next choice of Plain
        // is a real change.
        choose(w, "Plain");
        EXPECT_EQ(stopCaption(w), "Stop");
        EXPECT_EQ(w.windowTitle(), "Terminals V3.9.6");
        choose(w, "English");
    }
    choose(w, "Plain");
    // Without a FrmMain.Caption key the application title equals the window title, version
    // included. The message captions differ from the widget texts here: they return to the
    // built-in Chinese instead of keeping "Information".
    EXPECT_EQ(ApplicationTitle, "Terminals V3.9.6");
    EXPECT_EQ(InfoCaption, "系统提示");
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(LanguageTest, LanguageNameMustMatchExactly) {
    writeFile("English.ini", "[FrmMain]\r\nFrmMain.Caption=Terminals\r\n");
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nLanguage=english\r\n");
    TFrmMain w;
    ASSERT_TRUE(w.FormCreate());
    // "english" differs from the listed "English" in case, so no entry is selected and both titles
    // below stay built-in.
    EXPECT_EQ(w.findChild<QComboBox*>("C_Language")->currentText(), "");
    EXPECT_EQ(w.windowTitle(), "通讯软件 V3.9.6");
    EXPECT_EQ(ApplicationTitle, "通讯软件 V3.9.6");
}

TEST_F(LanguageTest, BadFontSizeStopsTheChange) {
    writeFile("Good.ini", "[FrmMain]\r\nSP_Stop.Caption=Stop\r\n");
    writeFile("Bad.ini", "[LanguageOptions]\r\nPageCode=950\r\nFontName=MingLiU\r\nFontSize=abc\r\n"
                         "[FrmMain]\r\nSP_Stop.Caption=Halt\r\n");
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nLanguage=Good\r\n");
    TFrmMain w;
    ASSERT_TRUE(w.FormCreate());
    ASSERT_EQ(stopCaption(w), "Stop");
    choose(w, "Bad");
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_TRUE(messages.boxes[0].contains("abc"));
    // The change stops before the form texts are applied: the button keeps Good's "Stop" and never
    // becomes "Halt".
    EXPECT_EQ(stopCaption(w), "Stop");
    // The page code and font name are taken before the size fails and are not rolled back, so
    // these options come from Bad while the captions still come from Good.
    EXPECT_EQ(PageCode, 950);
    EXPECT_EQ(LangFont.FontName, "MingLiU");
}

TEST_F(LanguageTest, DialogTakesItsTextsWhenShown) {
    writeFile("English.ini", "[LanguageOptions]\r\nFontSize=11\r\n[FrmLogin]\r\nFrmLogin.Caption=Login\r\n"
                             "Label1.Caption=Password:\r\nSP_OK.Caption=&OK\r\nImage1.Caption=\r\n");
    // No main window exists to read a saved language, so the name is set and its options are
    // loaded by hand before the dialog is shown.
    SetCurrentLanguage("English");
    QString error;
    ASSERT_TRUE(LoadLanguageOptions(&error));
    TFrmLogin login(nullptr);
    login.show();
    EXPECT_EQ(login.windowTitle(), "Login");
    EXPECT_EQ(login.findChild<QLabel*>("Label1")->text(), "Password:");
    EXPECT_EQ(login.findChild<QPushButton*>("SP_OK")->text(), "&OK");
    // SP_Exit and Label2 have no key in the file and keep their built-in texts beside the
    // translated ones.
    EXPECT_EQ(login.findChild<QPushButton*>("SP_Exit")->text(), "取消(&C)");
    EXPECT_EQ(login.findChild<QLabel*>("Label2")->text(), "系统登录");
    EXPECT_EQ(login.font().pointSize(), 11);
}

TEST_F(LanguageTest, GridColumnsAreTranslatedByName) {
    writeFile("English.ini", "[FrmMessage]\r\nUcode.Caption=No.\r\nUname.Caption=Name\r\n");
    SetCurrentLanguage("English");
    QDialog form;
    // The object name picks the section of the language file, here [FrmMessage].
    form.setObjectName("FrmMessage");
    auto* grid = new QTableView(&form);
    grid->setObjectName("cxGrid1DBTableView1");
    MemTableModel<MemMessageRow> model(dm.MemMessage);
    grid->setModel(&model);
    ApplyFormLanguage(&form);
    EXPECT_EQ(model.headerData(model.columnOf("Ucode"), Qt::Horizontal).toString(), "No.");
    EXPECT_EQ(model.headerData(model.columnOf("Uname"), Qt::Horizontal).toString(), "Name");
    // Udept has no key, so its header remains the column's own name.
    EXPECT_EQ(model.headerData(model.columnOf("Udept"), Qt::Horizontal).toString(), "Udept");
}

// Qt's own texts (standard buttons, file dialogs) follow the interface's language: Chinese in the
// built-in interface, English for a language of another code page, Chinese again when the language
// returns to one of code page 936.
TEST_F(LanguageTest, MessageBoxButtonsSpeakTheInterfaceLanguage) {
    writeFile("English.ini", "[LanguageOptions]\r\nPageCode=1252\r\n");
    writeFile("Chinese.ini", "[LanguageOptions]\r\nPageCode=936\r\n");
    // Builds a new box on each call, so the button texts come from the translation in force at
    // that moment.
    const auto buttons = [] {
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        return box.button(QMessageBox::Ok)->text() + QLatin1Char('/') + box.button(QMessageBox::Cancel)->text();
    };
    TFrmMain w;
    ASSERT_TRUE(w.FormCreate());
    // No language is saved, but Chinese.ini exists, so the first start selects Chinese. The loop
    // therefore begins with a real change to English.
    EXPECT_EQ(buttons(), "确定/取消");
    const struct {
        const char* language;
        const char* expected;
    } cases[] = {{"English", "&OK/&Cancel"}, {"Chinese", "确定/取消"}};
    for (const auto& c : cases) {
        choose(w, c.language);
        // The mnemonic mark is removed from both sides, since whether a button text carries "&"
        // can depend on the platform's Qt theme.
        EXPECT_EQ(buttons().remove(QLatin1Char('&')), QString(c.expected).remove(QLatin1Char('&'))) << c.language;
    }
}

// The list holds the language files found, nothing else: without a file the combo stays empty (the
// built-in texts are used) and a first start selects "Chinese" only when its file exists. The
// combo has its caption.
TEST_F(LanguageTest, LanguageListHoldsTheLanguageFilesFound) {
    const struct {
        const char* file;
        QStringList expected;
        const char* chosen;
    } cases[] = {
        {nullptr, {}, ""}, {"English.ini", {"English"}, ""}, {"Chinese.ini", {"Chinese"}, "Chinese"}};
    for (const auto& c : cases) {
        if (c.file) writeFile(c.file, "[FrmMain]\r\n");
        // A new window per case is needed because the list is checked as it stands after start-up.
        TFrmMain w;
        ASSERT_TRUE(w.FormCreate());
        auto* combo = w.findChild<QComboBox*>("C_Language");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        items.sort();
        EXPECT_EQ(items, c.expected) << (c.file ? c.file : "no file");
        EXPECT_EQ(combo->currentText(), c.chosen) << (c.file ? c.file : "no file");
        bool labelled = false;
        for (QLabel* label : w.findChildren<QLabel*>())
            labelled = labelled || (label->buddy() == combo && !label->text().trimmed().isEmpty());
        EXPECT_TRUE(labelled);
        // Leaves the folder without English.ini, so the last case finds Chinese.ini alone.
        QFile::remove(folder.file("English.ini"));
    }
}

// The shared layers' texts come from the language file's [Message] with their Chinese defaults:
// a file refused unread and the file dialog's refusal of the open database, captioned as the
// program's other information boxes.
TEST_F(LanguageTest, TheSharedLayersTakeTheLanguagesTexts) {
    SKIP_ON_SERVER("the database file in a file dialog");
    writeFile("English.ini", "[Message]\r\nMsgCaption1=Information\r\nNotRegularFile=not a regular file\r\n");
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nLanguage=English\r\n");
    // A named pipe is not a regular file, and opening one for reading can block until a writer
    // appears. It has to be refused before any read.
    const QString fifo = folder.file("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TFrmMain w;
    ASSERT_TRUE(w.FormCreate());
    const struct {
        const char* language;
        const char* caption;
        const char* refused;
    } cases[] = {
        {"English", "Information", "not a regular file"},
        {"Chinese", "系统提示", "不是普通文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // English is already current from the settings file. No Chinese.ini is written, so
        // "Chinese" is not found, the selection is cleared and the built-in texts apply.
        choose(w, c.language);
        EXPECT_EQ(platform::IniFile(fifo).refused(), fifo + ": " + QString::fromUtf8(c.refused));
        // Emptied in each round so that the count of one below covers this round's dialog alone.
        messages.boxes.clear();
        messages.captions.clear();
        platform::FileDialog dialog(nullptr, "数据导出", folder.path());
        dialog.show();
        dialog.selectFile(folder.file("Tallydb.db"));
        dialog.accept();
        ASSERT_EQ(messages.captions.size(), 1);
        EXPECT_EQ(messages.captions[0], QString::fromUtf8(c.caption));
        // The English file has no key for this sentence, so it stays Chinese in both rounds; only
        // the caption changes.
        EXPECT_TRUE(messages.boxes[0].startsWith("该文件是正在使用的数据库文件，不能选择："))
            << messages.boxes[0].toStdString();
    }
}
