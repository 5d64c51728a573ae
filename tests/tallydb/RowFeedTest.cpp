// Tests reading a long result on a worker thread: every row on the calling thread, in order, the
// caller answering while the database works, a stop that cancels the statement where it is.
#include "RowFeed.h"
#include "Database.h"
#include "DbTestSupport.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TempAppFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int kRows = 3000;

class RowFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(tallydb::OpenDbConnection("feed", folder.dbConnection(), QString(), &error))
            << error.toStdString();
        db = QSqlDatabase::database("feed", false);
        ASSERT_TRUE(tallydb::EnsureSchema(db, &error)) << error.toStdString();
        ASSERT_TRUE(tallydb::CreateConnectionWorkTables(db, &error)) << error.toStdString();
        ASSERT_TRUE(db.transaction());
        for (int i = 0; i < kRows; ++i)
            ASSERT_TRUE(RunSql(db, "INSERT INTO Checkinout (Userid, CheckTime) VALUES (?, ?)",
                               {QString::number(i), QStringLiteral("2026-01-01 08:00:00")}, &error))
                << error.toStdString();
        ASSERT_TRUE(RunSql(db, "INSERT INTO MemStat (Userid) VALUES ('w')"));
        ASSERT_TRUE(db.commit());
    }
    void TearDown() override {
        db = QSqlDatabase();
        tallydb::CloseDbConnection("feed");
    }
    TempAppFolder folder;
    QSqlDatabase db;
};

} // namespace

// The rows arrive on the calling thread in the statement's order with their named parameters, from
// a connection of their own; rows of this connection's own work table, and on the file those of a
// transaction still open on it, arrive as well.
TEST_F(RowFeedTest, EveryRowArrivesOnTheCallingThreadInOrder) {
    QStringList seen;
    const QThread* caller = QThread::currentThread();
    bool onCaller = true;
    QString error;
    ASSERT_TRUE(tallydb::ReadRows(
        "feed", "SELECT Userid FROM Checkinout WHERE Logid > :low ORDER BY Logid", {{":low", 10}},
        [&](const QSqlRecord& row) {
            onCaller = onCaller && QThread::currentThread() == caller;
            seen << row.value(0).toString();
            return true;
        },
        &error))
        << error.toStdString();
    EXPECT_TRUE(onCaller);
    ASSERT_EQ(seen.size(), kRows - 10);
    EXPECT_EQ(seen.front(), "10");
    EXPECT_EQ(seen.back(), QString::number(kRows - 1));

    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(
        RunSql(db, "INSERT INTO Checkinout (Userid, CheckTime) VALUES ('new', '2026-01-02 08:00:00')"));
    int count = 0;
    for (const char* statement : {"SELECT Userid FROM Checkinout", "SELECT Userid FROM MemStat"})
        EXPECT_TRUE(tallydb::ReadRows("feed", statement, {}, [&](const QSqlRecord&) {
            return ++count, true;
        })) << statement;
    // On a server the rows come through a copy of the connection, which cannot see this open
    // transaction's row: only committed rows are read there. The work table is the connection's own
    // and is read on it.
    EXPECT_EQ(count, kRows + (tallydb::IsServerDatabase(db) ? 0 : 1) + 1);
    ASSERT_TRUE(db.rollback());

    // A row callback that says no stops the reading without a reason; a failing statement gives one.
    count = 0;
    EXPECT_FALSE(tallydb::ReadRows(
        "feed", "SELECT Userid FROM Checkinout", {}, [&](const QSqlRecord&) { return ++count < 5; }, &error));
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(tallydb::ReadRows(
        "feed", "SELECT nosuch FROM Checkinout", {}, [](const QSqlRecord&) { return true; }, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A statement that works for a long time before its first row: the caller's waiting handler runs
// meanwhile, and its stop cancels the statement in the database (the test would otherwise wait for
// a count to a billion).
TEST_F(RowFeedTest, AStopWhileTheDatabaseWorksCancelsTheStatement) {
    const QString slow =
        tallydb::IsServerDatabase(db)
            ? "SELECT count(*) FROM generate_series(1, 1000000000)"
            : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
              "SELECT max(x) FROM c";
    int waits = 0;
    bool rowSeen = false;
    QString error;
    {
        const tallydb::WaitingForRows waiting([&waits] { return ++waits < 3; });
        EXPECT_FALSE(tallydb::ReadRows(
            "feed", slow, {}, [&](const QSqlRecord&) { return rowSeen = true; }, &error));
    }
    EXPECT_EQ(waits, 3);
    EXPECT_FALSE(rowSeen);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The connection goes on working.
    int count = 0;
    EXPECT_TRUE(tallydb::ReadRows("feed", "SELECT Userid FROM Checkinout", {},
                                  [&](const QSqlRecord&) { return ++count, true; }));
    EXPECT_EQ(count, kRows);
}

// A long last step runs on a worker while the caller's waiting handler keeps running; its result
// comes back.
TEST(RunWhileWaitingTest, TheCallerAnswersUntilTheWorkIsDone) {
    int waits = 0;
    const tallydb::WaitingForRows waiting([&waits] { return ++waits, false; });
    for (const bool result : {true, false}) {
        waits = 0;
        EXPECT_EQ(tallydb::RunWhileWaiting([result] {
                      QThread::msleep(300);
                      return result;
                  }),
                  result);
        EXPECT_GE(waits, 2);
    }
}
