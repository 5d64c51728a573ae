// Tests reading Rotaworks' keys of the shared settings file and writing its selection back.
#include "Clock.h"
#include "IniFile.h"
#include "OfficeFixture.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "imports/ImportText.h"

#include <QDir>

using namespace rotaworks;

namespace {

class SettingsTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(8, 0)); });
    }
    void TearDown() override {
        platform::setClock(nullptr);
        OfficeTest::TearDown();
    }
};

struct SettingsCase {
    const char* name;
    const char* file; // the settings file's text; nullptr: no file
    QString loginType;
    int userMachine;
    QString language;
    int classShiftType;
    QString dbConnection; // "<default>": the database beside the program
    bool viewMenuConnDev;
    QString dept;
    int user;
    QDate from;
    QDate end;
};

} // namespace

TEST_F(SettingsTest, ReadsEveryKeyWithItsDefault) {
    const QDate today(2024, 3, 5);
    const SettingsCase cases[] = {
        {"no file", nullptr, "1", 0, "Chinese", 1, "<default>", true, "", 0, today, today},
        {"all keys",
         "[SYSCONTROL]\r\nLoginType=0\r\nUserMachine=2\r\nLanguage=English\r\nClassShiftType=3\r\n"
         "DBConnection=Provider=SQLite;Data Source=other.db\r\nViewMenuConnDev=0\r\n"
         "[OPTIONS]\r\nSelected_Dept=生产部\r\nSelected_User=7\r\nSelected_FromDate=2023-01-02\r\n"
         "Selected_EndDate=2023-02-03\r\n",
         "0", 2, "English", 3, "Provider=SQLite;Data Source=other.db", false, "生产部", 7, QDate(2023, 1, 2),
         QDate(2023, 2, 3)},
        {"other language without ClassShiftType", "[SYSCONTROL]\r\nLanguage=English\r\n", "1", 0, "English",
         0, "<default>", true, "", 0, today, today},
        {"language in other case", "[SYSCONTROL]\r\nLanguage=chinese\r\n", "1", 0, "chinese", 1, "<default>",
         true, "", 0, today, today},
        {"bad numbers and dates",
         "[SYSCONTROL]\r\nUserMachine=12abc\r\nClassShiftType=x\r\nViewMenuConnDev=1x\r\n[OPTIONS]\r\n"
         "Selected_User=seven\r\nSelected_FromDate=2023-13-40\r\nSelected_EndDate=yesterday\r\n",
         "1", 0, "Chinese", 1, "<default>", true, "", 0, today, today},
        {"empty connection and other menu value", "[SYSCONTROL]\r\nDBConnection=\r\nViewMenuConnDev=2\r\n",
         "1", 0, "Chinese", 1, "<default>", false, "", 0, today, today},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.file("RotaCheck.dat"));
        if (c.file) writeFile("RotaCheck.dat", QString::fromUtf8(c.file));
        ReadSettings();
        EXPECT_EQ(MainSettings.LoginType, c.loginType);
        EXPECT_EQ(MainSettings.UserMachine, c.userMachine);
        EXPECT_EQ(MainSettings.Language, c.language);
        EXPECT_EQ(Language(), c.language);
        EXPECT_EQ(MainSettings.ClassShiftType, c.classShiftType);
        const QString db = c.dbConnection == "<default>" ? QStringLiteral("Provider=SQLite;Data Source=") +
                                                               QDir(folder.path()).filePath("Tallydb.db")
                                                         : c.dbConnection;
        EXPECT_EQ(MainSettings.DBConnection, db);
        EXPECT_EQ(MainSettings.ViewMenuConnDev, c.viewMenuConnDev);
        EXPECT_EQ(Selinfo.SelectedDept, c.dept);
        EXPECT_EQ(Selinfo.SelectedUser, c.user);
        EXPECT_EQ(Selinfo.FromDate, c.from);
        EXPECT_EQ(Selinfo.EndDate, c.end);
    }
}

TEST_F(SettingsTest, CommonTextsComeFromTheLanguageFile) {
    ReadSettings();
    EXPECT_EQ(MainSettings.MsgCaption1, "提示信息");
    EXPECT_EQ(MainSettings.MsgCaption2, "请确认...");
    EXPECT_EQ(MainSettings.SelAll, "全部");
    EXPECT_EQ(MainSettings.CheckTypeText,
              QStringList({"上班签到", "下班签退", "加班到", "加班退", "外出", "外出回"}));
    EXPECT_EQ(Syshint.Day, "工作日");
    EXPECT_EQ(CheckTypeName("o"), "加班退");
    EXPECT_EQ(CheckTypeName("M"), "");

    writeFile("English.sta", "[Resource]\r\nMsgCaption1=Information\r\nCheckType2=Out\r\nHour=h\r\n"
                             "[LanguageOptions]\r\nPageCode=950\r\n");
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nLanguage=English\r\n");
    ReadSettings();
    EXPECT_EQ(MainSettings.MsgCaption1, "Information");
    EXPECT_EQ(MainSettings.CheckTypeText.at(1), "Out");
    EXPECT_EQ(Syshint.Hour, "h");
    EXPECT_EQ(LangCodePage(), 950);
}

TEST_F(SettingsTest, TheSharedFileIsFoundWhateverTheCaseOfItsName) {
    writeFile("ROTACHECK.DAT", "[SYSCONTROL]\r\nLoginType=2\r\n");
    EXPECT_EQ(QFileInfo(SettingsFilePath()).fileName(), "ROTACHECK.DAT");
    ReadSettings();
    EXPECT_EQ(MainSettings.LoginType, "2");
}

TEST_F(SettingsTest, OptionsAreWrittenBackAndNothingElseChanges) {
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nLanguage=Chinese\r\nAdminPwd=ABCD\r\nNETPort=5010\r\n"
                               "[OPTIONS]\r\nSelected_Dept=Old\r\nSomethingElse=1\r\n");
    ReadSettings();
    // The communication program writes the file while this program runs.
    platform::IniFile other(folder.file("RotaCheck.dat"));
    other.writeString("SYSCONTROL", "NETPort", "6000");
    ASSERT_TRUE(other.save());

    Selinfo = TSelinfo{"生产部", 3, QDate(2024, 1, 31), QDate(2024, 2, 29)};
    ASSERT_TRUE(WriteOptions());
    const platform::IniFile after(folder.file("RotaCheck.dat"));
    EXPECT_EQ(after.readString("OPTIONS", "Selected_Dept"), "生产部");
    EXPECT_EQ(after.readString("OPTIONS", "Selected_User"), "3");
    EXPECT_EQ(after.readString("OPTIONS", "Selected_FromDate"), "2024-01-31");
    EXPECT_EQ(after.readString("OPTIONS", "Selected_EndDate"), "2024-02-29");
    EXPECT_EQ(after.readString("OPTIONS", "SomethingElse"), "1");
    EXPECT_EQ(after.readString("SYSCONTROL", "AdminPwd"), "ABCD");
    EXPECT_EQ(after.readString("SYSCONTROL", "NETPort"), "6000");
    EXPECT_FALSE(after.hasKey("SYSCONTROL", "DBConnection"));
    EXPECT_FALSE(after.hasKey("SYSCONTROL", "LoginType"));

    ReadSettings();
    EXPECT_EQ(Selinfo.SelectedDept, "生产部");
    EXPECT_EQ(Selinfo.FromDate, QDate(2024, 1, 31));
}

TEST_F(SettingsTest, ImportsUseTheCodePageOfTheSharedSettingsFile) {
    const std::pair<const char*, int> cases[] = {
        {"[SYSCONTROL]\r\nLanguage=Chinese\r\n", 936},
        {"[SYSCONTROL]\r\nSystemCodePage=950\r\n", 950},
        {"[SYSCONTROL]\r\nSystemCodePage=big5\r\n", 936},
        {"[SYSCONTROL]\r\nSystemCodePage=0\r\n", 936},
    };
    for (const auto& [file, codePage] : cases) {
        SCOPED_TRACE(file);
        writeFile("RotaCheck.dat", QString::fromUtf8(file));
        ReadSettings();
        EXPECT_EQ(AnsiCodePage(), codePage);
    }
    writeFile("RotaCheck.dat", "[SYSCONTROL]\r\nSystemCodePage=950\r\n");
    ReadSettings();
    // "考勤" in Big5.
    EXPECT_EQ(ImportLines(QByteArray("\xA6\xD2\xB6\xD4"), AnsiCodePage()),
              QStringList{QStringLiteral("考勤")});
}
