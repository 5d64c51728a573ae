// Tests paged reading: the outer ORDER BY split off and pages in the chosen order.
#include "PagedQuery.h"
#include "Database.h"
#include "TempAppFolder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>

using tallydb::PagedQueryModel;

TEST(PagedQuery, SplitsOffOnlyTheOuterOrderBy) {
    const struct {
        const char* statement;
        const char* body;
        const char* order;
    } cases[] = {
        {"SELECT * FROM t", "SELECT * FROM t", ""},
        {"select * from t order by a, b desc", "select * from t", "a, b desc"},
        {"SELECT * FROM t WHERE x IN (SELECT y FROM u ORDER BY y)",
         "SELECT * FROM t WHERE x IN (SELECT y FROM u ORDER BY y)", ""},
        {"SELECT * FROM t WHERE n = 'order by z' Order  By DTime Desc",
         "SELECT * FROM t WHERE n = 'order by z'", "DTime Desc"},
        {"SELECT recorder FROM t", "SELECT recorder FROM t", ""},
    };
    for (const auto& c : cases) {
        const auto [body, order] = PagedQueryModel::SplitOrderBy(QString::fromUtf8(c.statement));
        EXPECT_EQ(body, QString::fromUtf8(c.body)) << c.statement;
        EXPECT_EQ(order, QString::fromUtf8(c.order)) << c.statement;
    }
}

// The connection "paged" to a database file with the table t of 1000 rows, k = key(i) in row i.
class PagedQueryTest : public ::testing::Test {
protected:
    void fill(const std::function<int(int)>& key) {
        QString error;
        ASSERT_TRUE(tallydb::OpenSqlite(QStringLiteral("paged"), folder.file("p.db"), &error))
            << error.toStdString();
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("paged"), false);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER)"));
        db.transaction();
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t (k) VALUES (%1)").arg(key(i))));
        db.commit();
    }
    void TearDown() override { tallydb::CloseDbConnection(QStringLiteral("paged")); }
    TempAppFolder folder;
};

// Rows far beyond the first page are read from their own page, in the order asked for; a bad
// order leaves the former one; a failing statement gives the database's reason and leaves the
// former result shown.
TEST_F(PagedQueryTest, ReadsPagesInTheChosenOrder) {
    fill([](int i) { return (i * 389) % 1000; });
    QString error;
    {
        PagedQueryModel m;
        ASSERT_TRUE(
            m.openQuery("paged", "SELECT id, k FROM t WHERE k >= :low ORDER BY id", {{"low", 10}}, &error));
        EXPECT_EQ(m.rowCount(), 990);
        ASSERT_TRUE(m.setOrder("k DESC"));
        EXPECT_EQ(m.value(0, 1).toInt(), 999);
        EXPECT_EQ(m.value(989, 1).toInt(), 10);
        EXPECT_EQ(m.value(600, 1).toInt(), 399);
        EXPECT_FALSE(m.setOrder("nosuchcolumn"));
        EXPECT_EQ(m.value(1, 1).toInt(), 998);
        int seen = 0;
        EXPECT_TRUE(m.forEachRow([&](const QSqlRecord& row) { return ++seen, row.value(1).toInt() >= 10; }));
        EXPECT_EQ(seen, 990);
        EXPECT_TRUE(m.record(990).isEmpty());
        EXPECT_FALSE(m.openQuery("paged", "SELECT * FROM missing", {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(m.isActive());
        EXPECT_EQ(m.rowCount(), 990);
        EXPECT_EQ(m.value(1, 1).toInt(), 998);
    }
}

// With the count in the background the first rows show at once and the rest follow as inserted
// rows; a count still running when the model is opened again never lands on the new result.
TEST_F(PagedQueryTest, CountsLargeResultsInTheBackground) {
    fill([](int i) { return i; });
    QString error;
    {
        const QString statement = "SELECT id, k FROM t WHERE k >= :low ORDER BY id";
        PagedQueryModel m;
        m.setBackgroundCount(true, 100);
        QSignalSpy counted(&m, &PagedQueryModel::counted);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);

        ASSERT_TRUE(m.openQuery("paged", statement, {{"low", 10}}, &error));
        EXPECT_TRUE(m.counting());
        EXPECT_EQ(m.rowCount(), 100);
        EXPECT_EQ(m.value(99, 1).toInt(), 109);
        ASSERT_TRUE(counted.wait());
        EXPECT_FALSE(m.counting());
        EXPECT_EQ(m.rowCount(), 990);
        ASSERT_EQ(inserted.size(), 1);
        EXPECT_EQ(inserted[0][1].toInt(), 100);
        EXPECT_EQ(inserted[0][2].toInt(), 989);
        EXPECT_EQ(m.value(989, 1).toInt(), 999);

        // Fewer rows than counted at once: the whole count at once.
        ASSERT_TRUE(m.openQuery("paged", statement, {{"low", 950}}, &error));
        EXPECT_FALSE(m.counting());
        EXPECT_EQ(m.rowCount(), 50);

        ASSERT_TRUE(m.openQuery("paged", statement, {{"low", 0}}, &error));
        EXPECT_TRUE(m.counting());
        ASSERT_TRUE(m.openQuery("paged", statement, {{"low", 990}}, &error));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(m.rowCount(), 10);
        EXPECT_EQ(counted.size(), 1);
    }
}
