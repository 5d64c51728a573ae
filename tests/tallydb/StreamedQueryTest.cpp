// Tests reading a large result on either engine: walked while other statements run on the same
// connection, and a grid's parameters.
#include "StreamedQuery.h"
#include "Database.h"
#include "DbTestSupport.h"
#include "PagedQuery.h"
#include "Schema.h"
#include "TempAppFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

constexpr int kRows = 600;

class StreamedQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(tallydb::OpenDbConnection("streamed", folder.dbConnection(), QString(), &error))
            << error.toStdString();
        db = QSqlDatabase::database("streamed", false);
        ASSERT_TRUE(tallydb::EnsureSchema(db, &error)) << error.toStdString();
        ASSERT_TRUE(tallydb::CreateConnectionWorkTables(db, &error)) << error.toStdString();
        ASSERT_TRUE(db.transaction());
        for (int i = 0; i < kRows; ++i) {
            const QString id = QString::number(i);
            ASSERT_TRUE(RunSql(
                db, "INSERT INTO Checkinout (Userid, CheckTime) VALUES (?, ?)",
                {id, QStringLiteral("2026-01-01 08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))}, &error))
                << error.toStdString();
            ASSERT_TRUE(RunSql(db, "INSERT INTO MemStat (Userid) VALUES (?)", {id}, &error))
                << error.toStdString();
        }
        ASSERT_TRUE(db.commit());
    }
    void TearDown() override {
        db = QSqlDatabase();
        tallydb::CloseDbConnection("streamed");
    }
    TempAppFolder folder;
    QSqlDatabase db;
};

} // namespace

// Every row arrives although each step reads and writes on the walk's own connection; that holds for
// the statistics table as well, which on a server is the connection's own and no other connection sees.
TEST_F(StreamedQueryTest, EveryRowArrivesWhileTheConnectionRunsOtherStatements) {
    for (const char* statement :
         {"SELECT Userid FROM Checkinout ORDER BY Logid", "SELECT Userid FROM MemStat ORDER BY Lsh"}) {
        SCOPED_TRACE(statement);
        ASSERT_TRUE(RunSql(db, "DELETE FROM Dept"));
        tallydb::StreamedQuery streamed(db, statement);
        QString error;
        ASSERT_TRUE(streamed.prepare(&error)) << error.toStdString();
        QSqlQuery& q = streamed.query();
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        int seen = 0;
        while (q.next()) {
            EXPECT_EQ(q.value(0).toString(), QString::number(seen));
            ++seen;
            QSqlQuery other(db);
            ASSERT_TRUE(other.exec("SELECT count(*) FROM Checkinout") && other.next());
            ASSERT_TRUE(RunSql(db, "INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, 0)",
                               {QStringLiteral("D%1").arg(seen)}, &error))
                << error.toStdString();
        }
        EXPECT_FALSE(q.lastError().isValid()) << q.lastError().text().toStdString();
        EXPECT_EQ(seen, kRows);
        EXPECT_EQ(ColumnValues(db, "SELECT count(*) FROM Dept"), QStringList{QString::number(kRows)});
    }
}

// A grid's parameters are bound as the database stores them: a flag as 0 or 1, which a server's
// integer column takes.
TEST_F(StreamedQueryTest, GridParametersAreBoundAsTheDatabaseStoresThem) {
    tallydb::PagedQueryModel m;
    QString error;
    ASSERT_TRUE(m.openQuery("streamed", "SELECT Userid FROM Checkinout WHERE Checked = :checked",
                            {{"checked", false}}, &error))
        << error.toStdString();
    EXPECT_EQ(m.rowCount(), kRows);
}
