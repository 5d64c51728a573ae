// Tests the connection dialog: the setting it gives back, the server fields and the test button.
#include "DBLinkDialog.h"
#include "Database.h"
#include "MessageBox.h"
#include "TempAppFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace platform;
using namespace tallydb;

namespace {

// Fills the server page of the dialog.
void enterServer(TDBLinkDialog& d, const ServerConnection& s, const QString& password) {
    d.C_Provider->setCurrentIndex(1);
    d.E_Host->setText(s.host);
    d.E_Port->setValue(s.port);
    d.E_Database->setText(s.database);
    d.E_User->setText(s.user);
    d.C_PassFile->setChecked(password.isEmpty());
    d.E_Password->setText(password);
}

// Collects messages instead of showing them, so a click in a test returns without waiting for a
// user. The handler captures this object, so the destructor has to remove it before the lists go
// away.
struct Boxes {
    Boxes() {
        setMessageHandler([this](MsgKind kind, const QString&, const QString& text) {
            shown << text;
            kinds << kind;
            // The answer handed back to the code that raised the message.
            return true;
        });
    }
    ~Boxes() { setMessageHandler(nullptr); }
    QStringList shown;
    QList<MsgKind> kinds;
};

} // namespace

TEST(DBLinkDialog, LeftUnchangedGivesTheSettingBackExactly) {
    TempAppFolder folder;
    ServerConnection sealed{"db1", 5433, "tally", "office", "pw"};
    const QString settings[] = {
        "Provider=SQLite;Data Source=Tallydb.db",
        "provider=sqlite; data source = " + folder.file("x.db"),
        "Provider=PostgreSQL;Host=db1;Database=tally;User ID=office",
        ServerConnectionString(sealed),
        // A password sealed under another user's key cannot be used here, but is not dropped
        // when nothing is changed.
        "Provider=PostgreSQL;Host=db1;Port=5432;Database=t;User ID=u;Password=dp1:AAAA",
    };
    for (const QString& setting : settings) {
        TDBLinkDialog d(setting, folder.path());
        EXPECT_EQ(d.ServerChosen(), setting.contains("PostgreSQL", Qt::CaseInsensitive)) << setting.toStdString();
        // The comparison is exact: lower-case keywords, extra spaces and a missing port must come
        // back as they were, not rebuilt from the fields.
        EXPECT_EQ(d.ConnectionString(), setting);
        // A stored password is never shown, so an empty field has to mean unchanged rather than no
        // password.
        EXPECT_TRUE(d.E_Password->text().isEmpty()) << setting.toStdString();
    }
}

TEST(DBLinkDialog, ServerFieldsMakeASettingWithTheirPasswordSealed) {
    TempAppFolder folder;
    const ServerConnection office{"db1.example", 6543, "tally", "office", {}};
    QString setting;
    {
        // Starts from a file setting, so every server value in the result comes from enterServer.
        TDBLinkDialog d(DefaultDbConnection(folder.path()), folder.path());
        EXPECT_EQ(d.E_DataSource->text(), folder.file("Tallydb.db"));
        enterServer(d, office, "s3cret");
        setting = d.ConnectionString();
    }
    EXPECT_TRUE(setting.startsWith("Provider=PostgreSQL;Host=db1.example;Port=6543;Database=tally;User ID=office;"
                                   "Password=dp1:"))
        << setting.toStdString();
    // The password may appear only in its sealed form, marked by dp1:, and parsing the setting
    // opens it again.
    EXPECT_FALSE(setting.contains("s3cret"));
    ServerConnection read;
    ASSERT_TRUE(ParseServerConnection(setting, &read));
    EXPECT_EQ(read.password, "s3cret");

    // Shown again: every field but the password, which an empty field keeps.
    TDBLinkDialog again(setting, folder.path());
    EXPECT_TRUE(again.ServerChosen());
    EXPECT_EQ(again.E_Host->text(), "db1.example");
    EXPECT_EQ(again.E_Port->value(), 6543);
    EXPECT_EQ(again.E_Database->text(), "tally");
    EXPECT_EQ(again.E_User->text(), "office");
    EXPECT_EQ(again.E_Password->text(), "");
    EXPECT_FALSE(again.C_PassFile->isChecked());
    again.E_Host->setText("db2.example");
    const QString moved = again.ConnectionString();
    // Only the host differs. The sealed password text is carried over character for character
    // although its field is empty.
    EXPECT_EQ(moved, QString(setting).replace("db1.example", "db2.example"));

    // A new password replaces it; the password file drops it.
    again.E_Password->setText("other");
    ASSERT_TRUE(ParseServerConnection(again.ConnectionString(), &read));
    EXPECT_EQ(read.password, "other");
    // The box wins over the text "other" that is still in the password field, so the setting below
    // has no password at all.
    again.C_PassFile->setChecked(true);
    EXPECT_FALSE(again.E_Password->isEnabled());
    EXPECT_EQ(again.ConnectionString(),
              "Provider=PostgreSQL;Host=db2.example;Port=6543;Database=tally;User ID=office");

    // Back to the file page: the programs' default file.
    again.C_Provider->setCurrentIndex(0);
    // The setting this dialog was opened with names no data file, so the default in the
    // application folder is used.
    EXPECT_EQ(again.ConnectionString(), SqliteConnection(folder.file("Tallydb.db")));
}

// A semicolon ends a field in the setting, so a host of "a;b" would be read back as the host "a"
// followed by a stray field.
TEST(DBLinkDialog, ANameCannotTakeTheSettingsSeparator) {
    TempAppFolder folder;
    TDBLinkDialog d(DefaultDbConnection(folder.path()), folder.path());
    for (QLineEdit* edit : {d.E_Host, d.E_Database, d.E_User}) {
        edit->clear();
        // insert() runs the field's validation as typing does, which setText() would bypass.
        edit->insert("a;b");
        EXPECT_FALSE(edit->text().contains(';')) << edit->objectName().toStdString();
    }
}

TEST(DBLinkDialog, TestButtonReportsTheServersAnswer) {
    TempAppFolder folder;
    Boxes boxes;
    TDBLinkDialog d(DefaultDbConnection(folder.path()), folder.path());
    // Nothing listens on port 1: the reason comes from the client library.
    enterServer(d, {"127.0.0.1", 1, "tally", "office", {}}, {});
    d.S_Test->click();
    // The click runs the whole test before it returns, so the message is already recorded.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.kinds[0], MsgKind::Error);
    EXPECT_TRUE(boxes.shown[0].startsWith("测试连接失败：")) << boxes.shown[0].toStdString();
    // Longer than the prefix alone, so a reason follows it.
    EXPECT_GT(boxes.shown[0].size(), QString("测试连接失败：").size());
    // After a failure the button must be usable again and the trial connection must be gone, so
    // that the next attempt starts fresh.
    EXPECT_TRUE(d.S_Test->isEnabled());
    EXPECT_FALSE(DbConnectionOpen("dblink-test"));

    // Skipping ends the test here, but the checks above have already run and still count.
    if (!ServerTests()) GTEST_SKIP() << "no test server (TALLY_TEST_PG)";
    ServerConnection server;
    ASSERT_TRUE(ParseServerConnection(qEnvironmentVariable("TALLY_TEST_PG"), &server));
    enterServer(d, server, {});
    d.S_Test->click();
    // The messages add up over the whole test, so each click must add exactly one.
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[1], "测试连接成功！");
    EXPECT_EQ(boxes.kinds[1], MsgKind::Info);

    // Only the database name changes. The server is reachable, so the error has to come from its
    // answer and name the database.
    d.E_Database->setText("no_such_database");
    d.S_Test->click();
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_EQ(boxes.kinds[2], MsgKind::Error);
    EXPECT_TRUE(boxes.shown[2].contains("no_such_database")) << boxes.shown[2].toStdString();
}
