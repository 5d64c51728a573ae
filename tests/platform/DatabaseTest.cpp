/*
 * Checks the conversions between dates and their stored text, and the opening and closing of named
 * SQLite connections. The first two tests are pure text work: dates, and settings of the form
 * "Provider=...;Data Source=..." that lead to a file path. The other two open real files in a
 * temporary folder, where a connection is known only by its name, so each test closes the name it
 * opened before the next one uses it.
 */
#include "Database.h"
#include "DateText.h"
#include "QtPrinters.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(DateText, FormsAndParsing) {
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2013, 5, 2), QTime(0, 0))), "2013-05-02 00:00:00");
    EXPECT_EQ(DateText(QDate(2013, 5, 1)), "2013-05-01");
    EXPECT_EQ(ParseDateTimeText("2013-05-02 07:08:09"), QDateTime(QDate(2013, 5, 2), QTime(7, 8, 9)));
    EXPECT_EQ(ParseDateTimeText("2013-05-02"), QDateTime(QDate(2013, 5, 2), QTime(0, 0)));
    // Parsing is strict about form and calendar: a T between date and time is refused, and so is
    // 30 February, instead of rolling over into March.
    EXPECT_FALSE(ParseDateTimeText("2013-05-02T07:08:09").isValid());
    EXPECT_FALSE(ParseDateTimeText("2013-02-30 00:00:00").isValid());
    EXPECT_EQ(ParseDateText("2013-05-02 07:08:09"), QDate(2013, 5, 2));
}

TEST(Database, ConnectionSetting) {
    EXPECT_EQ(DbPathFromConnection("Provider=SQLite;Data Source=/x/Tallydb.db", "/app"), "/x/Tallydb.db");
    // Keywords match in any case, blanks around names and values are dropped, and a relative file
    // is placed in the base folder.
    EXPECT_EQ(DbPathFromConnection("provider=SQLite; data source = other.db ", "/app"), "/app/other.db");
    EXPECT_EQ(DbPathFromConnection("Provider=SQLite", "/app"), "");
    // An old Access setting names no file here, so nothing of that name is opened or created.
    EXPECT_EQ(DbPathFromConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\x\\Tallydb.mdb", "/app"),
              "");
    // A setting without a provider counts as SQLite.
    EXPECT_EQ(DbPathFromConnection("Data Source=other.db", "/app"), "/app/other.db");
    EXPECT_EQ(SqliteConnection("/x/a.db"), "Provider=SQLite;Data Source=/x/a.db");
    EXPECT_EQ(DefaultDbConnection("/app"), "Provider=SQLite;Data Source=/app/Tallydb.db");
}

TEST(Database, OpensInWalModeAndRefusesWhatIsNoDatabase) {
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(OpenSqlite("db-test", dir.filePath("a.db"), &error)) << error.toStdString();
    {
        // The query and its connection handle live in a block of their own, because Qt wants none
        // left when a connection is removed.
        QSqlQuery q(QSqlDatabase::database("db-test"));
        ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
        EXPECT_EQ(q.value(0).toString(), "wal");
    }
    CloseSqlite("db-test");
    QFile junk(dir.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite does not look at a file's content when it opens it, so this junk is noticed only if
    // OpenSqlite also reads from the database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(OpenSqlite("db-test", dir.filePath("junk.db"), &error));
    EXPECT_FALSE(OpenSqlite("db-test", dir.filePath("missing/folder/a.db"), &error));
    // A failed open must not leave its name registered.
    EXPECT_FALSE(QSqlDatabase::contains("db-test"));
}

TEST(Database, ConnectionOfASettingRefusesOtherProviders) {
    QTemporaryDir dir;
    const std::pair<const char*, bool> cases[] = {
        {"Provider=SQLite;Data Source=a.db", true}, // in the base folder
        {"provider=sqlite; data source = b.db", true},
        {"Data Source=c.db", true},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Tallydb.mdb", false},
        {"Provider=SQLite", false},
        {"Provider=SQLite;Data Source=missing/folder/d.db", false},
    };
    // All rounds share one connection name and nothing closes it between them. After c.db has
    // opened, the refused Jet setting must therefore also end that earlier connection, or
    // DbConnectionOpen would still report true.
    for (const auto& [setting, opens] : cases) {
        QString error;
        EXPECT_EQ(OpenDbConnection("db-test", setting, dir.path(), &error), opens) << setting;
        EXPECT_EQ(DbConnectionOpen("db-test"), opens) << setting;
        EXPECT_EQ(error.isEmpty(), opens) << setting;
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("a.db")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Tallydb.mdb")));
    CloseSqlite("db-test");
    EXPECT_FALSE(DbConnectionOpen("db-test"));
}
