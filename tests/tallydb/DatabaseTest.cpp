// Tests the connection setting, opening either engine and the date texts of the database.
#include "Database.h"
#include "DateText.h"
#include "OwnPgServer.h"
#include "QtPrinters.h"
#include "SqlDialect.h"
#include "StallingProxy.h"
#include "TempAppFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace platform;
using namespace tallydb;

TEST(DateText, FormsAndParsing) {
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2013, 5, 2), QTime(0, 0))), "2013-05-02 00:00:00");
    EXPECT_EQ(DateText(QDate(2013, 5, 1)), "2013-05-01");
    EXPECT_EQ(ParseDateTimeText("2013-05-02 07:08:09"), QDateTime(QDate(2013, 5, 2), QTime(7, 8, 9)));
    EXPECT_EQ(ParseDateTimeText("2013-05-02"), QDateTime(QDate(2013, 5, 2), QTime(0, 0)));
    EXPECT_FALSE(ParseDateTimeText("2013-05-02T07:08:09").isValid());
    EXPECT_FALSE(ParseDateTimeText("2013-02-30 00:00:00").isValid());
    EXPECT_EQ(ParseDateText("2013-05-02 07:08:09"), QDate(2013, 5, 2));
}

TEST(Database, ConnectionSetting) {
    EXPECT_EQ(DbPathFromConnection("Provider=SQLite;Data Source=/x/Tallydb.db", "/app"), "/x/Tallydb.db");
    EXPECT_EQ(DbPathFromConnection("provider=SQLite; data source = other.db ", "/app"), "/app/other.db");
    EXPECT_EQ(DbPathFromConnection("Provider=SQLite", "/app"), "");
    // An old Access setting names no file here, so nothing of that name is opened or created.
    EXPECT_EQ(DbPathFromConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\x\\Tallydb.mdb", "/app"),
              "");
    EXPECT_EQ(DbPathFromConnection("Data Source=other.db", "/app"), "/app/other.db");
    EXPECT_EQ(SqliteConnection("/x/a.db"), "Provider=SQLite;Data Source=/x/a.db");
    EXPECT_EQ(DefaultDbConnection("/app"), "Provider=SQLite;Data Source=/app/Tallydb.db");
}

TEST(Database, OpensInWalModeAndRefusesWhatIsNoDatabase) {
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(OpenSqlite("db-test", dir.filePath("a.db"), &error)) << error.toStdString();
    {
        QSqlQuery q(QSqlDatabase::database("db-test"));
        ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
        EXPECT_EQ(q.value(0).toString(), "wal");
    }
    CloseDbConnection("db-test");
    QFile junk(dir.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(OpenSqlite("db-test", dir.filePath("junk.db"), &error));
    EXPECT_FALSE(OpenSqlite("db-test", dir.filePath("missing/folder/a.db"), &error));
    EXPECT_FALSE(QSqlDatabase::contains("db-test"));
}

// A long write's commit leaves its write-ahead log in the log: the copy into the file comes after,
// off the caller's thread, and the automatic checkpoint is back once the hold ends.
TEST(Database, ALongWriteCopiesItsLogIntoTheFileAfterItsCommit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("aside.db");
    QString error;
    ASSERT_TRUE(OpenSqlite("aside", path, &error)) << error.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::database("aside");
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (x BLOB)"));
        ASSERT_TRUE(q.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 before = QFileInfo(path).size();
        {
            CheckpointAside aside(db);
            ASSERT_TRUE(q.exec("PRAGMA wal_autocheckpoint") && q.next());
            EXPECT_EQ(q.value(0).toInt(), 0);
            ASSERT_TRUE(db.transaction());
            ASSERT_TRUE(q.prepare("INSERT INTO t (x) VALUES (?)"));
            for (int i = 0; i < 2000; ++i) {
                q.addBindValue(QByteArray(1000, char(i)));
                ASSERT_TRUE(q.exec());
            }
            ASSERT_TRUE(db.commit());
            EXPECT_EQ(QFileInfo(path).size(), before);
            aside.CheckpointAfterCommit();
            EXPECT_GT(QFileInfo(path).size(), before + 1000000);
        }
        ASSERT_TRUE(q.exec("PRAGMA wal_autocheckpoint") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1000);
    }
    CloseDbConnection("aside");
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
        {"Provider=PostgreSQL;Host=/no/such/folder;Port=5432;Database=tally;User ID=office", false},
    };
    for (const auto& [setting, opens] : cases) {
        QString error;
        EXPECT_EQ(OpenDbConnection("db-test", setting, dir.path(), &error), opens) << setting;
        EXPECT_EQ(DbConnectionOpen("db-test"), opens) << setting;
        EXPECT_EQ(error.isEmpty(), opens) << setting;
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("a.db")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Tallydb.mdb")));
    CloseDbConnection("db-test");
    EXPECT_FALSE(DbConnectionOpen("db-test"));
}

TEST(Database, ServerConnectionSettingKeepsThePasswordSealed) {
    TempAppFolder folder; // the sealing key of the test's own user
    ServerConnection server;
    EXPECT_FALSE(ParseServerConnection("Provider=SQLite;Data Source=a.db", &server));
    EXPECT_FALSE(ParseServerConnection("Host=db1;Database=tally", &server));

    const QString setting =
        ServerConnectionString({QStringLiteral("db1.example"), 5433, QStringLiteral("tally"),
                                QStringLiteral("office"), QStringLiteral("s3cret;=x")});
    EXPECT_TRUE(setting.startsWith("Provider=PostgreSQL;Host=db1.example;Port=5433;Database=tally;User ID=office;"
                                   "Password=dp1:"))
        << setting.toStdString();
    EXPECT_FALSE(setting.contains("s3cret"));
    ASSERT_TRUE(ParseServerConnection(setting, &server));
    EXPECT_EQ(server.host, "db1.example");
    EXPECT_EQ(server.port, 5433);
    EXPECT_EQ(server.database, "tally");
    EXPECT_EQ(server.user, "office");
    EXPECT_EQ(server.password, "s3cret;=x");
    // The file path of a server setting is empty: nothing is created for it.
    EXPECT_EQ(DbPathFromConnection(setting, "/app"), "");

    const std::pair<const char*, int> ports[] = {{"", 5432}, {"Port=x;", 5432}, {"Port=70000;", 5432}, {"port = 6000;", 6000}};
    for (const auto& [port, expected] : ports) {
        ASSERT_TRUE(ParseServerConnection(QString("provider=postgresql;%1Host=h").arg(port), &server)) << port;
        EXPECT_EQ(server.port, expected) << port;
    }
    // A password written in clear by hand is not used.
    ASSERT_TRUE(ParseServerConnection("Provider=PostgreSQL;Host=h;Password=clear", &server));
    EXPECT_EQ(server.password, "");
}

TEST(Database, DisplayNameNamesTheFileOrTheServerButNeverThePassword) {
    TempAppFolder folder;
    const QString sealed = ServerConnectionString({"db1", 5433, "tally", "office", "s3cret"});
    const std::pair<QString, QString> cases[] = {
        {"Provider=SQLite;Data Source=other.db", "/app/other.db"},
        {"Provider=PostgreSQL;Host=/run/postgresql;Database=tally;User ID=u", "/run/postgresql:5432/tally"},
        {sealed, "db1:5433/tally"},
    };
    for (const auto& [setting, shown] : cases)
        EXPECT_EQ(DbDisplayName(setting, "/app"), shown) << setting.toStdString();
}

TEST(Database, UniqueViolationOfEitherEngine) {
    const struct {
        QString code;
        QString text;
        bool unique;
    } cases[] = {
        {"2067", "UNIQUE constraint failed: Checkinout.Userid, Checkinout.CheckTime", true},
        {"1555", "UNIQUE constraint failed: Dept.Deptid", true},
        {"1299", "NOT NULL constraint failed: Checkinout.Userid", false},
        {"23505", "duplicate key value violates unique constraint \"checkinoutusertime\"", true},
        {"23502", "null value in column \"userid\" violates not-null constraint", false},
        {"40P01", "deadlock detected", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUniqueViolation(QSqlError("driver", c.text, QSqlError::StatementError, c.code)), c.unique)
            << c.code.toStdString();
}

TEST(SqlDialect, SchemaStatementsInTheServersWords) {
    QSqlDatabase file = QSqlDatabase::addDatabase("QSQLITE", "dialect-file");
    QSqlDatabase server = QSqlDatabase::addDatabase("QPSQL", "dialect-server");
    ASSERT_TRUE(server.isValid()) << "the PostgreSQL driver of Qt is missing";
    const struct {
        const char* sqlite;
        const char* server;
    } cases[] = {
        {"CREATE TABLE Dept (\n  Deptid INTEGER PRIMARY KEY AUTOINCREMENT,\n  DeptName VARCHAR(50) COLLATE NOCASE,\n"
         "  SupDeptid INTEGER DEFAULT 0\n)",
         "CREATE TABLE Dept (\n  Deptid BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,\n  DeptName CITEXT,\n"
         "  SupDeptid BIGINT DEFAULT 0\n)"},
        // No counter of its own: the order of arrival gets one.
        {"CREATE TABLE Usershift (Userid VARCHAR(20) NOT NULL COLLATE NOCASE, BeginDate TEXT, Pic BLOB, N REAL)",
         "CREATE TABLE Usershift (\n  Userid CITEXT NOT NULL,\n  BeginDate TEXT,\n  Pic BYTEA,\n  N DOUBLE PRECISION,\n"
         "  rowid BIGINT GENERATED BY DEFAULT AS IDENTITY\n)"},
        {"CREATE TABLE Status (Statusid INTEGER NOT NULL PRIMARY KEY, ProgPath VARCHAR(250))",
         "CREATE TABLE Status (\n  Statusid BIGINT NOT NULL PRIMARY KEY,\n  ProgPath TEXT\n)"},
        {"CREATE TABLE T (CheckTime TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')))",
         "CREATE TABLE T (\n  CheckTime TEXT DEFAULT (to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')),\n"
         "  rowid BIGINT GENERATED BY DEFAULT AS IDENTITY\n)"},
        {"ALTER TABLE FingerClient ADD ClientNumber VARCHAR(10) COLLATE NOCASE",
         "ALTER TABLE FingerClient ADD ClientNumber CITEXT"},
        {"ALTER TABLE Userinfo ADD COLUMN workdaylong INTEGER DEFAULT 0",
         "ALTER TABLE Userinfo ADD COLUMN workdaylong BIGINT DEFAULT 0"},
        // A table made from a query keeps the query's columns and gets no counter.
        {"CREATE TABLE s2 AS SELECT Itemname, Units FROM Statitems", "CREATE TABLE s2 AS SELECT Itemname, Units FROM Statitems"},
        {"CREATE TEMP TABLE s3 AS SELECT * FROM Dept WHERE Deptid IN (1, 2)",
         "CREATE TEMP TABLE s3 AS SELECT * FROM Dept WHERE Deptid IN (1, 2)"},
        {"CREATE UNIQUE INDEX UserinfoUserid ON Userinfo (Userid)", "CREATE UNIQUE INDEX UserinfoUserid ON Userinfo (Userid)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialectSql(server, c.sqlite), c.server) << c.sqlite;
        EXPECT_EQ(DialectSql(file, c.sqlite), c.sqlite);
    }
    EXPECT_EQ(CreateTempTable(file, "CREATE TABLE MemStat (Lsh INTEGER PRIMARY KEY AUTOINCREMENT)"),
              "CREATE TEMP TABLE MemStat (Lsh INTEGER PRIMARY KEY AUTOINCREMENT)");
    EXPECT_EQ(CreateTempTable(server, "CREATE TABLE MemStat (Lsh INTEGER PRIMARY KEY AUTOINCREMENT)"),
              "CREATE TEMP TABLE MemStat (\n  Lsh BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY\n)");
    file = QSqlDatabase();
    server = QSqlDatabase();
    QSqlDatabase::removeDatabase("dialect-file");
    QSqlDatabase::removeDatabase("dialect-server");
}

// A server that restarts ends every session; the next operation opens its connection again, once,
// and while the server is down it gets the driver's own reason, never an empty one.
TEST(Database, AConnectionTheServerClosedIsOpenedAgain) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    OwnPgServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const QString name = QStringLiteral("reopened");
    ASSERT_TRUE(OpenDbConnection(name, server.Setting(), QString(), &error)) << error.toStdString();
    const auto count = [&](QString* why) {
        QSqlQuery q(LiveDatabase(name, why));
        if (!q.exec(QStringLiteral("SELECT count(*) FROM t")) || !q.next()) {
            if (why && why->isEmpty()) *why = DbErrorText(q.lastError());
            return -1;
        }
        return q.value(0).toInt();
    };
    {
        QSqlQuery q(LiveDatabase(name));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (x integer)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    }
    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    QString why;
    EXPECT_EQ(count(&why), 1) << why.toStdString();

    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    why.clear();
    EXPECT_EQ(count(&why), -1);
    EXPECT_TRUE(why.contains(QStringLiteral("failed")) || why.contains(QStringLiteral("connect")))
        << why.toStdString();
    // While it stays down the next operations get the same reason at once, without trying again:
    // windows under timers are not blocked by one connect time-out after another.
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const QString down = why;
    QElapsedTimer soon;
    soon.start();
    why.clear();
    EXPECT_EQ(count(&why), -1);
    EXPECT_EQ(why, down);
    EXPECT_LT(soon.elapsed(), 1000);

    // A few seconds on it is tried again.
    QTest::qWait(3100);
    why.clear();
    EXPECT_EQ(count(&why), 1) << why.toStdString();
    CloseDbConnection(name);
}

namespace {

// The connection setting of `server`, reached over TCP through `proxy`, with an answer limit.
QString ThroughProxy(const QString& setting, const StallingProxy& proxy, int answerLimit) {
    ServerConnection parts;
    ParseServerConnection(setting, &parts);
    parts.host = QStringLiteral("127.0.0.1");
    parts.port = proxy.port();
    parts.answerLimit = answerLimit;
    return ServerConnectionString(parts);
}

// Runs `release` after `ms` unless it goes first: a statement the watcher fails to end is let go in
// the end, so that the test fails instead of hanging.
class ReleaseLater {
public:
    ReleaseLater(int ms, std::function<void()> release)
        : thread_([this, ms, release = std::move(release)] {
              std::unique_lock hold(lock_);
              if (!gone_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return done_; })) release();
          }) {}
    ~ReleaseLater() {
        {
            const std::lock_guard hold(lock_);
            done_ = true;
        }
        gone_.notify_all();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable gone_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

// A server that accepts a connection and never answers: the opening gives up at its connect
// time-out with a reason.
TEST(Database, AServerThatNeverAnswersIsGivenUpAtTheConnectTimeOut) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    const StallingProxy silent;
    ASSERT_GT(silent.port(), 0);
    QElapsedTimer took;
    took.start();
    QString error;
    EXPECT_FALSE(OpenDbConnection("silent", ThroughProxy(qEnvironmentVariable("TALLY_TEST_PG"), silent, 60),
                                  QString(), &error));
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_FALSE(error.trimmed().isEmpty());
    CloseDbConnection("silent");
}

// A statement the server gets no answer to, one whose answer stops part-way, and one that runs too
// long: each ends near the answer limit with a message, the step that would end its transaction
// too; nothing of its transaction is stored; once the server answers again the next operation works.
TEST(Database, AStatementWithoutAnAnswerEndsWithinTheLimit) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    OwnPgServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    ServerConnection parts;
    ASSERT_TRUE(ParseServerConnection(server.Setting(), &parts));
    StallingProxy proxy(parts.host + QStringLiteral("/.s.PGSQL.%1").arg(parts.port));
    const int limit = 2;
    const QString name = QStringLiteral("stalled");
    ASSERT_TRUE(OpenDbConnection(name, ThroughProxy(server.Setting(), proxy, limit), QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(QSqlQuery(LiveDatabase(name)).exec("CREATE TABLE t (x integer)"));

    const qint64 cutMs = (limit + 5) * 1000;
    struct Case {
        const char* what;
        qint64 answerPassed; // bytes of the answer passed on before the relay stalls; -1 for all
        const char* statement;
        const char* reason;
        qint64 fromMs;
    } cases[] = {
        {"the server runs it too long", -1, "SELECT pg_sleep(30)", "statement timeout", limit * 1000 - 200},
        {"the server does not answer", 0, "SELECT count(*) FROM t", "did not answer", cutMs - 300},
        {"the answer stops part-way", 3000, "SELECT repeat('x', 100) FROM generate_series(1, 20000)",
         "did not answer", cutMs - 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSqlDatabase db = LiveDatabase(name);
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES (1)"));
        if (c.answerPassed == 0) proxy.stall(true);
        if (c.answerPassed > 0) proxy.stallAfter(c.answerPassed);
        QElapsedTimer took;
        took.start();
        {
            const ReleaseLater release(int(cutMs) + 8000, [&proxy] { proxy.stall(false); });
            EXPECT_FALSE(q.exec(QString::fromLatin1(c.statement)));
        }
        const qint64 ms = took.elapsed();
        EXPECT_GE(ms, c.fromMs);
        EXPECT_LT(ms, cutMs + 1500);
        EXPECT_TRUE(DbErrorText(q.lastError()).contains(QLatin1String(c.reason)))
            << DbErrorText(q.lastError()).toStdString();
        // Qt's driver refuses the commit of a lost connection without a word of its own.
        if (c.answerPassed >= 0) {
            EXPECT_FALSE(db.commit());
            EXPECT_TRUE(DbErrorText(db).contains(QLatin1String(c.reason))) << DbErrorText(db).toStdString();
        }
        db.rollback();
        q = QSqlQuery();
        proxy.stall(false);
        QSqlQuery after(LiveDatabase(name));
        ASSERT_TRUE(after.exec("SELECT count(*) FROM t") && after.next()) << DbErrorText(after).toStdString();
        EXPECT_EQ(after.value(0).toInt(), 0);
    }
    CloseDbConnection(name);
}

// The keys an insert of many rows gets back come one by one: a connection lost among them fails the
// insert with the reason, instead of leaving the rows not yet seen for duplicates.
TEST(Database, AnInsertWhoseKeysStopPartWayFailsWithTheReason) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    ServerConnection parts;
    ASSERT_TRUE(ParseServerConnection(qEnvironmentVariable("TALLY_TEST_PG"), &parts));
    StallingProxy proxy(parts.host + QStringLiteral("/.s.PGSQL.%1").arg(parts.port));
    const int limit = 2;
    const QString name = QStringLiteral("inserting");
    QString error;
    ASSERT_TRUE(OpenDbConnection(name, ThroughProxy(qEnvironmentVariable("TALLY_TEST_PG"), proxy, limit),
                                 QString(), &error))
        << error.toStdString();
    {
        QSqlDatabase db = LiveDatabase(name);
        ASSERT_TRUE(QSqlQuery(db).exec("CREATE TEMP TABLE keyed (x integer UNIQUE)"));
        DuplicateSkippingInsert insert(db, "keyed", {"x"}, {"x"});
        std::vector<bool> added;
        QSqlError failure;
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(insert.Insert({{-1}}, &added, &failure)) << failure.text().toStdString();
        std::vector<QVariantList> rows;
        for (int i = 0; i < 1000; ++i)
            rows.push_back({i});
        proxy.stallAfter(2000);
        {
            const ReleaseLater release((limit + 5) * 1000 + 8000, [&proxy] { proxy.stall(false); });
            EXPECT_FALSE(insert.Insert(rows, &added, &failure));
        }
        EXPECT_TRUE(DbErrorText(failure).contains(QLatin1String("did not answer")))
            << DbErrorText(failure).toStdString();
        db.rollback();
    }
    CloseDbConnection(name);
}

// The bound counts only while the program waits for an answer: a connection left idle longer than
// the limit takes a statement that needs a while, and a result read part of the way may rest while
// the program does other work.
TEST(Database, AnIdleConnectionIsNeverCut) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    ServerConnection parts;
    ASSERT_TRUE(ParseServerConnection(qEnvironmentVariable("TALLY_TEST_PG"), &parts));
    StallingProxy proxy(parts.host + QStringLiteral("/.s.PGSQL.%1").arg(parts.port));
    const int limit = 2;
    QString error;
    for (const char* name : {"idle", "resting"})
        ASSERT_TRUE(OpenDbConnection(name, ThroughProxy(qEnvironmentVariable("TALLY_TEST_PG"), proxy, limit),
                                     QString(), &error))
            << error.toStdString();
    {
        QSqlQuery resting(LiveDatabase("resting"));
        resting.setForwardOnly(true);
        ASSERT_TRUE(resting.exec("SELECT generate_series(1, 1000)") && resting.next());
        // Longer than the limit and its grace.
        std::this_thread::sleep_for(std::chrono::milliseconds((limit + 5) * 1000 + 1500));
        QSqlQuery slow(LiveDatabase("idle"));
        EXPECT_TRUE(slow.exec("SELECT pg_sleep(1)")) << DbErrorText(slow).toStdString();
        int rows = 1;
        while (resting.next())
            ++rows;
        EXPECT_EQ(rows, 1000);
        EXPECT_FALSE(resting.lastError().isValid()) << DbErrorText(resting).toStdString();
    }
    CloseDbConnection("idle");
    CloseDbConnection("resting");
}

// A server on this host's socket that stops (its process halted): the statement waiting for it ends
// near the limit as over TCP, and once it runs again the next operation works.
TEST(Database, AStoppedServerOnALocalSocketIsCutAtTheLimit) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    OwnPgServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const int limit = 2;
    const QString name = QStringLiteral("halted");
    ASSERT_TRUE(OpenDbConnection(name, server.Setting() + QStringLiteral(";Command Timeout=%1").arg(limit),
                                 QString(), &error))
        << error.toStdString();
    QSqlQuery q(LiveDatabase(name));
    ASSERT_TRUE(q.exec("SELECT pg_backend_pid()") && q.next());
    const pid_t process = pid_t(q.value(0).toLongLong());
    ASSERT_EQ(::kill(process, SIGSTOP), 0);
    const qint64 cutMs = (limit + 5) * 1000;
    QElapsedTimer took;
    took.start();
    {
        const ReleaseLater release(int(cutMs) + 8000, [process] { ::kill(process, SIGCONT); });
        EXPECT_FALSE(q.exec("SELECT 1"));
    }
    const qint64 ms = took.elapsed();
    ::kill(process, SIGCONT);
    EXPECT_GE(ms, cutMs - 300);
    EXPECT_LT(ms, cutMs + 1500);
    EXPECT_TRUE(DbErrorText(q).contains(QLatin1String("did not answer"))) << DbErrorText(q).toStdString();
    q = QSqlQuery();
    QSqlQuery after(LiveDatabase(name));
    EXPECT_TRUE(after.exec("SELECT 1") && after.next()) << DbErrorText(after).toStdString();
    after = QSqlQuery();
    CloseDbConnection(name);
}

TEST(Database, AnErrorTextIsTheReasonAndNeverEmpty) {
    EXPECT_EQ(DbErrorText(QSqlError()), "no connection to the database");
    EXPECT_EQ(DbErrorText(QSqlError("driver", "database", QSqlError::StatementError)), "database driver");
    // The driver refuses a transaction step of a closed connection and says nothing.
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(OpenSqlite("closed", dir.filePath("a.db"), &error)) << error.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::database("closed", false);
        db.close();
        EXPECT_FALSE(db.transaction());
        EXPECT_EQ(DbErrorText(db), "no connection to the database");
        EXPECT_FALSE(DbLastError(db).text().isEmpty());
    }
    CloseDbConnection("closed");
}
