// Tests reading a long result on a worker thread: every row on the calling thread, in order, the
// caller answering while the database works, a stop that cancels the statement where it is.
#include "RowFeed.h"
#include "Database.h"
#include "DbTestSupport.h"
#include "Schema.h"
#include "ServerCursor.h"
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

// A parameter used twice, and a quoted text that looks like one: on a server the rows come through
// a cursor whose statement takes the parameters by position.
TEST_F(RowFeedTest, ParametersKeepTheirMeaning) {
    QStringList seen;
    QString error;
    ASSERT_TRUE(tallydb::ReadRows(
        "feed",
        "SELECT Userid, ':low' AS Shown FROM Checkinout WHERE Logid > :low AND Logid <= :low + 2 "
        "AND Userid <> :skip ORDER BY Logid",
        {{":skip", "11"}, {":low", 10}, {":unused", 1}},
        [&](const QSqlRecord& row) {
            seen << row.value(0).toString() + row.value(1).toString();
            return true;
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(seen, QStringList{"10:low"});
}

// The server's positions for named parameters, as the cursor declares its statement.
TEST(PositionalStatement, NamesBecomePositionsInTheOrderTheyFirstAppear) {
    const std::vector<std::pair<QString, QVariant>> params = {
        {":b", 2}, {":a", "x"}, {":flag", true}, {":none", QVariant()}};
    const struct {
        const char* statement;
        const char* expected;
        QVariantList values;
    } cases[] = {
        {"SELECT * FROM t WHERE a = :a AND b = :b", "SELECT * FROM t WHERE a = $1 AND b = $2", {"x", 2}},
        {"WHERE a = :a OR c = :a", "WHERE a = $1 OR c = $1", {"x"}},
        {"WHERE a = ':a' AND \":b\" = :b", "WHERE a = ':a' AND \":b\" = $1", {2}},
        {"WHERE a = 'it''s :a' AND b = :b", "WHERE a = 'it''s :a' AND b = $1", {2}},
        {"SELECT x::text FROM t WHERE a=:a", "SELECT x::text FROM t WHERE a=$1", {"x"}},
        {"WHERE a = :ab AND f = :flag", "WHERE a = :ab AND f = $1", {1}},
        {"WHERE n = :none", "WHERE n = $1", {QVariant()}},
        {"WHERE t > '10:30'", "WHERE t > '10:30'", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        QVariantList values;
        EXPECT_EQ(tallydb::PositionalStatement(c.statement, params, &values), c.expected);
        EXPECT_EQ(values, c.values);
    }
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
